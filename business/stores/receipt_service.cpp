/*
 * Stores purchase receipts and keeps other records in step with them: the received quantities of
 * inspection requests, the stock per place, and the finished marks of orders and requests. Saving
 * and removing book line quantities to the request through bookToRequest, whereas stock moves only
 * in audit and unaudit, through moveStock. load gives the caller a receipt with stamps of its
 * rows, and save refuses to write over a row whose stamp no longer matches. save, remove, audit
 * and unaudit each run in one transaction that begins with the lock for bill counter 2, so a
 * refusal thrown halfway does not leave a part booked.
 */
#include "receipt_service.h"

#include "action.h"
#include "bill_store.h"
#include "ids.h"
#include "retired_code.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

#include <QMap>
#include <QSet>

#include <cmath>

namespace mes::stores {

namespace {

// Rounds to cents, halves away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Serves both the INSERT in save and the line stamp. The order must match the VALUES list there,
// and the separator must stay a comma and one blank, because kLineRow splits the text at exactly
// that.
const QString kLineColumns = QStringLiteral(
    "ComeInID, ProductID, CNumber, UPrice, TaxRate, TolMoney, BackNum, BarCode, priBillID, PriBillNO, OrderSubId, OrderNO");

// Stores a missing link as a typed NULL instead of key 0; load reads NULL back as 0, so in memory
// 0 means "none".
QVariant idOrNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }

// Binds the placeholders shared by the line INSERT and UPDATE in save; the UPDATE adds :id itself.
db::Params lineParams(qint64 receipt, const ReceiptLine& l) {
    return {{":h", receipt}, {":p", idOrNull(l.productId)}, {":q", l.quantity}, {":u", l.price}, {":r", l.taxRate},
            {":t", l.total}, {":b", l.returned}, {":bar", l.barcode}, {":ib", idOrNull(l.inspectionLineId)},
            {":in", l.inspectionNo}, {":os", idOrNull(l.orderLineId)}, {":on", l.orderNo}};
}

}  // namespace

// Tax is taken on the amount already rounded, and the total is the sum of the two rounded figures,
// so the three agree to the cent. 3 at 3.33 with rate 0.13: amount 9.99, tax 1.2987 rounded to
// 1.30, total 11.29.
void priceLine(ReceiptLine& l) {
    l.amount = round2(l.quantity * l.price);
    l.tax = round2(l.amount * l.taxRate);
    l.total = l.amount + l.tax;
}

// The quantity still to be booked to the request, given that quantityRead was booked by an earlier
// save. A line read with 10 and changed to 7 gives -3, the same line deleted gives -10, and a new
// line of 7 gives 7.
double receiptDelta(const ReceiptLine& l) {
    switch (l.state) {
    case bills::LineState::New: return l.quantity;
    case bills::LineState::Changed: return l.quantity - l.quantityRead;
    case bills::LineState::Deleted: return -l.quantityRead;
    case bills::LineState::Unchanged: return 0;
    }
    return 0;
}

// Only the year and month of the date enter the number, as in "25-03"; the day plays no part.
QString receiptNo(const QDate& date, qint64 counter) {
    return bills::formatBillNo(QStringLiteral("CG-"), date.toString(QStringLiteral("yy-MM")), counter, 3);
}

// Writes header and lines in one transaction. RecNumber takes the passed quantity and CNumber, the
// quantity received so far, starts at 0, so a line with a positive passed quantity is open for
// import. The total is rounded once here, not in two steps as in priceLine.
qint64 ReceiptService::createInspectionRequest(const QString& no, const QList<InspectionLine>& lines) {
    return db::inTransaction(db_, [&] {
        const qint64 id = bills::insertReturningId(
            db_, QStringLiteral("INSERT INTO tabToTest (ComeInNo) VALUES (:no) RETURNING ComeInID"), {{":no", no}});
        for (const InspectionLine& l : lines)
            db::exec(db_, QStringLiteral(
                "INSERT INTO tabToTestSub (ComeInID, ProductID, RecNumber, CNumber, UPrice, TaxRate, TolMoney, "
                "OrderSubID, OrderNO) VALUES (:h, :p, :rec, 0, :u, :r, :t, :os, :on)"),
                {{":h", id}, {":p", l.productId}, {":rec", l.passed}, {":u", l.price}, {":r", l.taxRate},
                 {":t", round2(l.passed * l.price * (1 + l.taxRate))}, {":os", idOrNull(l.orderLineId)}, {":on", l.orderNo}});
        return id;
    });
}

// A request is listed while at least one of its lines has passed more than has been received;
// requests taken in full drop out without looking at FinFlag.
QList<InspectionRequest> ReceiptService::openRequests() {
    const db::ResultSet rs = db::query(db_, QStringLiteral(
        "SELECT t.ComeInID, t.ComeInNo FROM tabToTest t WHERE EXISTS (SELECT 1 FROM tabToTestSub s "
        "WHERE s.ComeInID = t.ComeInID AND s.RecNumber > s.CNumber) ORDER BY t.ComeInNo"));
    QList<InspectionRequest> out;
    for (int i = 0; i < rs.size(); ++i) out.append({rs.value(i, 0).toLongLong(), rs.text(i, 1)});
    return out;
}

// Builds receipt lines from what is still open: with 10 passed and 4 received, the line proposes
// 6. Nothing is booked here; that happens when the receipt is saved.
QList<ReceiptLine> ReceiptService::importRequest(qint64 id, const QString& no) {
    const db::ResultSet rs = db::query(db_, QStringLiteral(
        "SELECT s.ID, s.ProductID, p.ProductNO, p.ProductName, p.CUnit, p.specs, s.RecNumber - s.CNumber AS Open, "
        "s.UPrice, s.TaxRate, s.OrderSubID, s.OrderNO FROM tabToTestSub s LEFT JOIN tabProduct p ON p.ID = s.ProductID "
        "WHERE s.ComeInID = :id AND s.RecNumber > s.CNumber ORDER BY s.ID"), {{":id", id}});
    QList<ReceiptLine> out;
    for (int i = 0; i < rs.size(); ++i) {
        ReceiptLine l;
        l.productId = rs.value(i, "ProductID").toLongLong();
        l.productNo = rs.text(i, "ProductNO");
        l.productName = rs.text(i, "ProductName");
        l.unit = rs.text(i, "CUnit");
        l.specs = rs.text(i, "specs");
        l.quantity = rs.value(i, "Open").toDouble();
        l.price = rs.value(i, "UPrice").toDouble();
        l.taxRate = rs.value(i, "TaxRate").toDouble();
        // The link back to the request line. bookToRequest does nothing for a line without it.
        l.inspectionLineId = rs.value(i, "ID").toLongLong();
        l.inspectionNo = no;
        l.orderLineId = rs.value(i, "OrderSubID").toLongLong();
        l.orderNo = rs.text(i, "OrderNO");
        priceLine(l);
        out << l;
    }
    return out;
}

// Draws on counter 2, the number that save, remove, audit and unaudit also pass to
// lockBillNumbers.
QString ReceiptService::newReceiptNo(const QDate& date) { return receiptNo(date, bills::takeCounter(db_, 2)); }

namespace {
// What a receipt's save writes of its header and of each line: a save is
// refused over one another PC changed since it was read.
const StampedRow kHeaderRow{QStringLiteral("tabComeIn"), QStringLiteral("ComeInID"),
                            {QStringLiteral("ComeInNo"), QStringLiteral("InDate"), QStringLiteral("SupplyID"),
                             QStringLiteral("PayModeID"), QStringLiteral("ManID"), QStringLiteral("Remark"),
                             QStringLiteral("PayDate"), QStringLiteral("FinFlag"), QStringLiteral("Contract"),
                             QStringLiteral("PlaceID")}};
// Built from the INSERT's column list, so a column added there enters the stamp as well; load's
// SELECT must then deliver it too.
const StampedRow kLineRow{QStringLiteral("tabComeInSub"), QStringLiteral("ID"), kLineColumns.split(QStringLiteral(", "))};
}  // namespace

// Reads header and lines with their stamps, or nothing when the receipt is gone. remove, audit and
// unaudit call it inside their own transaction, so they decide on the stored state and not on what
// a window still shows.
std::optional<Receipt> ReceiptService::load(qint64 id) {
    const db::ResultSet h = db::query(db_, QStringLiteral(
        "SELECT ComeInID, ComeInNo, InDate, SupplyID, PayModeID, ManID, Remark, PayDate, FinFlag, Contract, PlaceID, "
        "WholeNo, AuditFlag FROM tabComeIn WHERE ComeInID = :id"), {{":id", id}});
    if (h.size() == 0) return std::nullopt;
    Receipt r;
    ReceiptHeader& x = r.header;
    x.id = id;
    x.no = h.text(0, "ComeInNo");
    x.date = QDate::fromString(h.text(0, "InDate"), QStringLiteral("yyyy-MM-dd"));
    x.supplierId = h.value(0, "SupplyID").toLongLong();
    x.payMode = h.value(0, "PayModeID").toInt();
    x.manId = h.text(0, "ManID");
    x.remark = h.text(0, "Remark");
    x.payDate = QDate::fromString(h.text(0, "PayDate"), QStringLiteral("yyyy-MM-dd"));
    x.paid = h.value(0, "FinFlag").toInt() == 1;
    x.contract = h.text(0, "Contract");
    x.placeId = h.value(0, "PlaceID").toLongLong();
    x.wholeNo = h.value(0, "WholeNo").toLongLong();
    x.audited = h.value(0, "AuditFlag").toInt() == 1;
    x.stamp = rowStamp(h, 0, kHeaderRow.columns);
    // s.ComeInID is selected only for the stamp, which covers all columns of kLineRow.
    const db::ResultSet rs = db::query(db_, QStringLiteral(
        "SELECT s.ID, s.ProductID, p.ProductNO, p.ProductName, p.CUnit, p.specs, s.CNumber, s.UPrice, s.TaxRate, "
        "s.TolMoney, s.OrderSubId, s.OrderNO, s.BackNum, s.priBillID, s.BarCode, s.PriBillNO, s.ComeInID "
        "FROM tabComeInSub s "
        "LEFT JOIN tabProduct p ON p.ID = s.ProductID WHERE s.ComeInID = :id ORDER BY s.ID"), {{":id", id}});
    for (int i = 0; i < rs.size(); ++i) {
        ReceiptLine l;
        l.state = bills::LineState::Unchanged;
        l.id = rs.value(i, "ID").toLongLong();
        l.productId = rs.value(i, "ProductID").toLongLong();
        l.productNo = rs.text(i, "ProductNO");
        l.productName = rs.text(i, "ProductName");
        l.unit = rs.text(i, "CUnit");
        l.specs = rs.text(i, "specs");
        // quantityRead keeps the stored quantity while quantity is edited; receiptDelta needs
        // both.
        l.quantity = l.quantityRead = rs.value(i, "CNumber").toDouble();
        l.price = rs.value(i, "UPrice").toDouble();
        l.taxRate = rs.value(i, "TaxRate").toDouble();
        // Fills amount and tax, which are not read from the table. The stored total has to be set
        // afterwards, or the recomputed one would replace it.
        priceLine(l);
        l.total = rs.value(i, "TolMoney").toDouble();
        l.orderLineId = rs.value(i, "OrderSubId").toLongLong();
        l.orderNo = rs.text(i, "OrderNO");
        l.returned = rs.value(i, "BackNum").toDouble();
        l.inspectionLineId = rs.value(i, "priBillID").toLongLong();
        l.barcode = rs.text(i, "BarCode");
        l.inspectionNo = rs.text(i, "PriBillNO");
        l.stamp = rowStamp(rs, i, kLineRow.columns);
        r.lines << l;
    }
    return r;
}

// Steps through the receipts by key, leaving out those with StrikeFlag set. With keys 3, 5 and 9,
// next from 5 is 9 and previous is 3. An id of 0 or less stands after the last one: previous gives
// the highest key and next gives nothing.
std::optional<qint64> ReceiptService::neighbour(qint64 id, bool next) {
    if (id <= 0 && next) return std::nullopt;
    const QVariant v =
        id <= 0 ? db::scalar(db_, QStringLiteral("SELECT MAX(ComeInID) FROM tabComeIn WHERE StrikeFlag = 0"))
        : next  ? db::scalar(db_, QStringLiteral("SELECT MIN(ComeInID) FROM tabComeIn WHERE StrikeFlag = 0 AND ComeInID > :id"),
                             {{":id", id}})
                : db::scalar(db_, QStringLiteral("SELECT MAX(ComeInID) FROM tabComeIn WHERE StrikeFlag = 0 AND ComeInID < :id"),
                             {{":id", id}});
    // MAX and MIN over no rows still return one row holding NULL, which means there is no
    // neighbour.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// The retired-code check comes before the lookup, so such a code is refused even if tabCrtCode
// still holds it. A code that is merely unknown gives an empty result.
std::optional<CodeProduct> ReceiptService::productOfBarcode(const QString& code) {
    const QString c = code.trimmed();
    refuseRetiredCode(db_, c);
    const db::ResultSet rs =
        db::query(db_,
                  QStringLiteral("SELECT p.ID, p.ProductNO, p.ProductName, p.CUnit, p.specs FROM tabProduct p "
                                 "INNER JOIN tabCrtCode c ON c.DuctID = p.ID WHERE c.TmpCode = :c"),
                  {{":c", c}});
    if (rs.size() == 0) return std::nullopt;
    return CodeProduct{rs.value(0, "ID").toLongLong(), rs.text(0, "ProductNO"), rs.text(0, "ProductName"),
                       rs.text(0, "CUnit"), rs.text(0, "specs")};
}

// Adds delta to the received quantity first and checks the result afterwards, relying on the
// caller's transaction to undo the update when it throws. With 10 passed and 8 received, a delta
// of 3 makes 11 and is refused. A negative delta needs no check, since it cannot exceed the limit,
// and 0.00005 allows for rounding noise.
void ReceiptService::bookToRequest(const ReceiptLine& l, double delta) {
    if (l.inspectionLineId <= 0 || delta == 0) return;
    bills::execOne(db_, QStringLiteral("UPDATE tabToTestSub SET CNumber = CNumber + :d WHERE ID = :id"),
                   {{":d", delta}, {":id", l.inspectionLineId}});
    if (delta > 0 &&
        db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabToTestSub WHERE ID = :id AND CNumber > RecNumber + 0.00005"),
                   {{":id", l.inspectionLineId}}).toInt() > 0)
        throw Refusal(QStringLiteral("商品[") + l.productName + QStringLiteral("]的入库数量超过送检合格数量!"));
}

// Checks the input before opening the transaction, then writes the header and the lines by their
// state. The caller's objects are updated as well: h receives its key, WholeNo and new stamp, and
// the lines are stamped afresh so that editing can go on.
qint64 ReceiptService::save(ReceiptHeader& h, bills::BillLines<ReceiptLine>& lines, bool newReceipt) {
    h.no = h.no.trimmed();
    if (lines.visibleCount() == 0) throw Refusal(QStringLiteral("单据无明细不需要保存!"));
    if (h.no.isEmpty()) throw Refusal(QStringLiteral("编号不能为空!"), kSystemCaption, 1);
    if (h.contract.trimmed().isEmpty()) throw Refusal(QStringLiteral("送检单不为空, 请重新导入。"));
    if (h.placeId <= 0) throw Refusal(QStringLiteral("请选择仓库"));
    if (h.manId.isEmpty()) throw Refusal(QStringLiteral("请选择业务员"));
    if (h.supplierId <= 0) throw Refusal(QStringLiteral("请选择供应商"));
    return db::inTransaction(db_, [&] {
        // Taken before the count of equal numbers below; otherwise another PC could insert the
        // same number between the count and this save's write.
        bills::lockBillNumbers(db_, 2);
        if (!newReceipt) {
            // Gone, or its header changed by another PC since it was loaded:
            // this save would overwrite what that PC saved.
            checkStamp(db_, kHeaderRow, h.id, h.stamp);
            // AuditFlag is not among the stamped header columns, so an audit on another PC leaves
            // the stamp as it was and has to be looked for separately.
            if (db::scalar(db_, QStringLiteral("SELECT AuditFlag FROM tabComeIn WHERE ComeInID = :id"), {{":id", h.id}})
                    .toInt() == 1)
                throw Refusal(QStringLiteral("采购单已审核，请销审后再修改."));
        }
        // The receipt itself is left out of the count, so it may keep its number. A new one has no
        // key yet and passes -1 to compare with all rows.
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabComeIn WHERE ComeInNo = :no AND ComeInID <> :id"),
                       {{":no", h.no}, {":id", newReceipt ? qint64(-1) : h.id}}).toLongLong() > 0)
            throw Refusal(QStringLiteral("已有相同采购单号, 请重新输入采购单号。"), kSystemCaption, 1);
        // The supplier and the products the receipt names stay until it is
        // saved: another PC's delete waits for this save, or came first.
        requireRow(db_, db::RowKind::Partner, h.supplierId);
        // A barcode the line takes (not one it kept) must not be retired.
        const auto checkLine = [&](const ReceiptLine& l, const QString& kept) {
            if (l.productId > 0) requireRow(db_, db::RowKind::Product, l.productId);
            const QString code = l.barcode.trimmed();
            if (!code.isEmpty() && code != kept) refuseRetiredCode(db_, code);
        };
        // Adds up the amounts before tax, over visible lines only, so deleted lines do not count.
        double payNum = 0;
        for (const ReceiptLine& l : lines.visible()) payNum += l.amount;
        // A missing payment date is stored as the receipt's date. The same parameters serve INSERT
        // and UPDATE, and each branch adds its own extra one.
        db::Params p{{":no", h.no}, {":d", bills::billDateText(h.date)}, {":s", h.supplierId}, {":pm", h.payMode},
                     {":pn", payNum}, {":m", h.manId}, {":r", h.remark},
                     {":pd", bills::billDateText(h.payDate.isValid() ? h.payDate : h.date)}, {":f", h.paid ? 1 : 0},
                     {":c", h.contract.trimmed()}, {":pl", h.placeId}};
        if (newReceipt) {
            // WholeNo is drawn once, when the receipt is created; the UPDATE leaves it alone.
            h.wholeNo = db::nextAuthorNum(db_, 0);
            p.add(":w", h.wholeNo);
            h.id = bills::insertReturningId(db_, QStringLiteral(
                "INSERT INTO tabComeIn (ComeInNo, InDate, SupplyID, PayModeID, PayNum, ManID, Remark, PayDate, FinFlag, "
                "Contract, PlaceID, WholeNo) VALUES (:no, :d, :s, :pm, :pn, :m, :r, :pd, :f, :c, :pl, :w) RETURNING ComeInID"), p);
        } else {
            p.add(":id", h.id);
            bills::execOne(db_, QStringLiteral(
                "UPDATE tabComeIn SET ComeInNo = :no, InDate = :d, SupplyID = :s, PayModeID = :pm, PayNum = :pn, "
                "ManID = :m, Remark = :r, PayDate = :pd, FinFlag = :f, Contract = :c, PlaceID = :pl WHERE ComeInID = :id"), p);
        }
        const qint64 receipt = h.id;
        // The three callbacks insert, update and delete a line in that order. Each of them also
        // books the line's delta to the request, so the received quantities change in the same
        // transaction as the lines.
        bills::writeLines<ReceiptLine>(lines, {
            [&](const ReceiptLine& l) {
                checkLine(l, QString());
                const qint64 id = bills::insertReturningId(db_, QStringLiteral(
                    "INSERT INTO tabComeInSub (%1) VALUES (:h, :p, :q, :u, :r, :t, :b, :bar, :ib, :in, :os, :on) RETURNING ID")
                    .arg(kLineColumns), lineParams(receipt, l));
                bookToRequest(l, receiptDelta(l));
                return id;
            },
            [&](const ReceiptLine& l) {
                bills::checkLineStamp(db_, kLineRow, l);
                checkLine(l, db::scalar(db_, QStringLiteral("SELECT BarCode FROM tabComeInSub WHERE ID = :id"),
                                        {{":id", l.id}}).toString().trimmed());
                db::Params lp = lineParams(receipt, l);
                lp.add(":id", l.id);
                // The condition on ComeInID keeps the update to lines of this receipt, even if a
                // line carried the key of another one's.
                bills::execOne(db_, QStringLiteral(
                    "UPDATE tabComeInSub SET ProductID = :p, CNumber = :q, UPrice = :u, TaxRate = :r, TolMoney = :t, "
                    "BackNum = :b, BarCode = :bar, priBillID = :ib, PriBillNO = :in, OrderSubId = :os, OrderNO = :on "
                    "WHERE ID = :id AND ComeInID = :h"), lp);
                bookToRequest(l, receiptDelta(l));
            },
            [&](const ReceiptLine& l) {
                // The stamp also guards the booking: receiptDelta subtracts quantityRead, which is
                // right only while the row still holds the quantity that was read.
                bills::checkLineStamp(db_, kLineRow, l);
                bills::execOne(db_, QStringLiteral("DELETE FROM tabComeInSub WHERE ID = :id AND ComeInID = :h"),
                               {{":id", l.id}, {":h", receipt}});
                bookToRequest(l, receiptDelta(l));
            },
        });
        // Takes the stamps of the rows as just written. With the old ones, the next save from the
        // same window would take its own changes for another PC's.
        h.stamp = lockedStamp(db_, kHeaderRow, receipt).value_or(QString());
        bills::restampLines(db_, kLineRow, lines);
        return receipt;
    });
}

// Only an unaudited receipt can go, so there is no stock to take back. Returns and payments are
// checked before the first write, because both refer to the receipt.
void ReceiptService::remove(qint64 id) {
    db::inTransaction(db_, [&] {
        bills::lockBillNumbers(db_, 2);
        const std::optional<Receipt> r = load(id);
        if (!r) throw Refusal(kChangedElsewhere);
        if (r->header.audited) throw Refusal(QStringLiteral("采购单已审核，请销审后再修改."));
        // Return lines refer to a receipt by its number, whereas the payments below use its key.
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TabComeInBackSub WHERE ComeInNo = :no"),
                       {{":no", r->header.no}}).toLongLong() > 0)
            throw Refusal(QStringLiteral("此采购单已被退货单引用过，不可删除！"));
        if (db::scalar(db_, QStringLiteral("SELECT COALESCE(SUM(PayIt), 0) FROM tabPaySub WHERE ComeInID = :id"),
                       {{":id", id}}).toDouble() > 0)
            throw Refusal(QStringLiteral("此采购单已付过款，不可删除！"));
        // Gives the quantities back to the request: with 10 received in total, removing a line of
        // 6 leaves 4, and those 6 can be imported again.
        for (const ReceiptLine& l : r->lines) bookToRequest(l, -l.quantity);
        db::exec(db_, QStringLiteral("DELETE FROM tabComeInSub WHERE ComeInID = :id"), {{":id", id}});
        bills::execOne(db_, QStringLiteral("DELETE FROM tabComeIn WHERE ComeInID = :id"), {{":id", id}});
        // The header's contract field holds the number of the inspection request, which is open
        // again now.
        if (!r->header.contract.trimmed().isEmpty())
            db::exec(db_, QStringLiteral("UPDATE tabToTest SET FinFlag = 0 WHERE ComeInNo = :c"),
                     {{":c", r->header.contract.trimmed()}});
    });
}

// Tries the UPDATE first and inserts a stock row only when none was touched, so the first receipt
// of a product at a place needs no preparation. A negative BY takes stock out; whether there is
// enough must be checked beforehand, as unaudit does.
void ReceiptService::moveStock(qint64 place, qint64 product, double by) {
    if (db::exec(db_, QStringLiteral("UPDATE tabStorage SET sNumber = sNumber + :n WHERE PlaceID = :pl AND ProductID = :p"),
                 {{":n", by}, {":pl", place}, {":p", product}}) == 0)
        db::exec(db_, QStringLiteral("INSERT INTO tabStorage (PlaceID, ProductID, sNumber) VALUES (:pl, :p, :n)"),
                 {{":pl", place}, {":p", product}, {":n", by}});
}

// Brings the lines into stock at the receipt's place. The flag is read again under the lock, so a
// second audit of the same receipt is refused and cannot add the stock twice.
void ReceiptService::audit(qint64 id) {
    db::inTransaction(db_, [&] {
        bills::lockBillNumbers(db_, 2);
        const std::optional<Receipt> r = load(id);
        if (!r) throw Refusal(kChangedElsewhere);
        if (r->header.audited) throw Refusal(QStringLiteral("此采购单已审核入库！"));
        bills::execOne(db_, QStringLiteral("UPDATE tabComeIn SET AuditFlag = 1 WHERE ComeInID = :id"), {{":id", id}});
        // Several lines may come from one order; the set has each order updated once.
        QSet<QString> orders;
        for (const ReceiptLine& l : r->lines) {
            moveStock(r->header.placeId, l.productId, l.quantity);
            if (!l.orderNo.isEmpty()) orders.insert(l.orderNo);
        }
        // An order is marked finished only when none of its lines has CurNumber above FetchNum;
        // one such line leaves it as it is.
        for (const QString& o : orders)
            db::exec(db_, QStringLiteral(
                "UPDATE TabInOrder SET FinFlag = 1 WHERE OrderNo = :o AND NOT EXISTS (SELECT 1 FROM TabInOrderSub s "
                "WHERE s.OrderID = TabInOrder.OrderID AND s.CurNumber > s.FetchNum)"), {{":o", o}});
        // A request the receipt took whole is finished. Its own audit mark is
        // not the receipt's to set: un-auditing refuses while the request is
        // audited, so marking it here would lock the receipt for good.
        const QString c = r->header.contract.trimmed();
        if (!c.isEmpty())
            db::exec(db_, QStringLiteral(
                "UPDATE tabToTest SET FinFlag = 1 WHERE ComeInNo = :c AND NOT EXISTS "
                "(SELECT 1 FROM tabToTestSub s WHERE s.ComeInID = tabToTest.ComeInID AND s.RecNumber > s.CNumber)"),
                {{":c", c}});
    });
}

// Reverses audit: takes the stock out again, clears the flag and reopens the orders and the
// request. It is refused while the request is audited or when the goods are no longer in stock.
void ReceiptService::unaudit(qint64 id) {
    db::inTransaction(db_, [&] {
        bills::lockBillNumbers(db_, 2);
        const std::optional<Receipt> r = load(id);
        if (!r) throw Refusal(kChangedElsewhere);
        const QString c = r->header.contract.trimmed();
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabToTest WHERE ComeInNo = :c AND AuditFlag = 1"),
                       {{":c", c}}).toLongLong() > 0)
            throw Refusal(QStringLiteral("请先将送捡单销审，否则入库单不能销审！"));
        if (!r->header.audited) throw Refusal(QStringLiteral("此采购单没有审核！"));
        QMap<qint64, double> perProduct;  // one product on several lines: their sum must be in stock
        // With lines of 4 and 3 for one product and 5 in stock, each line alone would pass, but
        // the sum of 7 is refused.
        for (const ReceiptLine& l : r->lines) perProduct[l.productId] += l.quantity;
        for (auto it = perProduct.begin(); it != perProduct.end(); ++it) {
            const double stock = db::scalar(db_, QStringLiteral(
                "SELECT COALESCE(SUM(sNumber), 0) FROM tabStorage WHERE PlaceID = :pl AND ProductID = :p"),
                {{":pl", r->header.placeId}, {":p", it.key()}}).toDouble();
            // Products are checked and moved one after another, so a refusal at a later one relies
            // on the transaction to put the earlier ones back. The small margin keeps rounding
            // noise from blocking an exact match.
            if (it.value() > stock + 0.00005) throw Refusal(QStringLiteral("商品已出库不能销审！"));
            moveStock(r->header.placeId, it.key(), -it.value());
        }
        bills::execOne(db_, QStringLiteral("UPDATE tabComeIn SET AuditFlag = 0 WHERE ComeInID = :id"), {{":id", id}});
        // Orders are reopened without looking at their open quantities; the next audit tests these
        // and may set the mark again.
        for (const ReceiptLine& l : r->lines)
            if (!l.orderNo.isEmpty())
                db::exec(db_, QStringLiteral("UPDATE TabInOrder SET FinFlag = 0 WHERE OrderNo = :o"), {{":o", l.orderNo}});
        db::exec(db_, QStringLiteral("UPDATE tabToTest SET FinFlag = 0 WHERE ComeInNo = :c"), {{":c", c}});
    });
}

}  // namespace mes::stores
