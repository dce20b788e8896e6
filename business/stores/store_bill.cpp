/*
 * Reads, writes and deletes the TovicStore rows that make up a store bill, and keeps
 * tabCrtCode.ClientNo in step with the barcodes out-bills carry. The load functions share one
 * query and fold its rows into a header and lines, each with a stamp of its stored columns. save()
 * compares those stamps under the bill-number lock before it overwrites anything, then writes
 * lines, header and barcode owners in one transaction and renews the stamps. remove() takes the
 * same lock and undoes the barcode ownership. A failed check throws Refusal, which leaves the
 * transaction with nothing written.
 */
#include "store_bill.h"

#include "action.h"
#include "bill_store.h"
#include "ids.h"
#include "out_bill_rules.h"
#include "retired_code.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

#include <QSet>

namespace mes::stores {

namespace {

// %1 takes the condition that load() is given, which has to contain :key. The LEFT JOIN keeps a
// line whose product row is gone. The order by ID decides which row comes first, and load() takes
// the header from that row.
const QString kLoad = QStringLiteral(
    "SELECT s.ID, s.billNO, s.Curdate, s.PlaceID, s.ClientID, s.InOutType, s.man, s.Remark, "
    "p.ProductNO, p.ProductName, p.CUnit, p.specs, s.BarCode, s.uPrice, s.number, s.AllMoney, "
    "p.BarCode AS ProductBarCode, s.wholeNO, s.isSend, s.DuctID, s.BatchCode, s.ErpSerial "
    "FROM TovicStore s LEFT JOIN tabProduct p ON p.ID = s.DuctID "
    "WHERE s.WinFlag = :kind AND %1 ORDER BY s.ID");

// AllMoney has two meanings: the label count on in-bills, the line amount on out-bills. RETURNING
// hands back the ID that later updates and deletes of the line need.
const QString kInsertLine = QStringLiteral(
    "INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, PlaceID, ClientID, InOutType, man, DuctID, "
    "BarCode, number, uPrice, AllMoney, Remark, wholeNO, isCreate, isSend, crtReDate, BatchCode, ErpSerial) "
    "VALUES (:no, :kind, :x, :d, :place, :client, :type, :man, :duct, :bar, :num, :price, :money, :remark, "
    ":whole, 0, 0, :today, :batch, :erp) RETURNING ID");

// Matching wholeNO as well as ID keeps a line ID from touching a row of another bill.
const QString kUpdateLine = QStringLiteral(
    "UPDATE TovicStore SET DuctID = :duct, BarCode = :bar, number = :num, uPrice = :price, AllMoney = :money "
    "WHERE ID = :id AND wholeNO = :whole");

// Has no line ID in its condition, so it rewrites the header columns on all rows of the bill at
// once. ErpSerial is left out: it is set when a row is inserted and stays as it is.
const QString kUpdateHeader = QStringLiteral(
    "UPDATE TovicStore SET billNO = :no, Curdate = :d, PlaceID = :place, ClientID = :client, "
    "InOutType = :type, man = :man, Remark = :remark WHERE wholeNO = :whole");

// A missing key (0 or less) is stored as a typed NULL, not as 0, which would look like a reference
// to a product.
QVariant idOrNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }

// Every line row repeats the bill's header: the header's stamp is that of
// any row of the bill. A line's stamp is what its row holds of the line.
const StampedRow kHeaderRow{QStringLiteral("TovicStore"), QStringLiteral("wholeNO"),
                            {QStringLiteral("billNO"), QStringLiteral("Curdate"), QStringLiteral("PlaceID"),
                             QStringLiteral("ClientID"), QStringLiteral("InOutType"), QStringLiteral("man"),
                             QStringLiteral("Remark"), QStringLiteral("ErpSerial")}};
// These are the columns kUpdateLine writes. BatchCode is not among them, so a change to it alone
// does not make a line count as changed. A column added here or to kHeaderRow must also be
// selected by kLoad, since load() builds the stamps from that result.
const StampedRow kLineRow{QStringLiteral("TovicStore"), QStringLiteral("ID"),
                          {QStringLiteral("DuctID"), QStringLiteral("BarCode"), QStringLiteral("number"),
                           QStringLiteral("uPrice"), QStringLiteral("AllMoney")}};

// Serves both for an ERP serial that a bill already holds and, on new out-bills, for a bill number
// that is already in use.
QString takenText(BillKind kind) {
    return kind == BillKind::Out ? QStringLiteral("该出库单已经引用过!") : QStringLiteral("该入库单已经引用过!");
}

}  // namespace

QString billPrefix(BillKind kind) { return kind == BillKind::In ? QStringLiteral("RK-") : QStringLiteral("CK-"); }

// The last argument is the width of the counter part: counter 42 ends the number in "-0042".
QString billNoFor(BillKind kind, const QDate& date, qint64 counter) {
    return bills::formatBillNo(billPrefix(kind), date.toString(QStringLiteral("yyyyMMdd")), counter, 4);
}

int counterRow(BillKind kind) { return kind == BillKind::In ? 1 : 2; }

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3", and 'g' drops
// trailing zeros. Values from 1e15 up come out in exponent form.
QString numberText(double v) { return QString::number(v, 'g', 15); }

double sellPriceOf(db::Database& db, qint64 productId) {
    return db::scalar(db, QStringLiteral("SELECT SellPrice FROM tabProduct WHERE ID = :id"), {{":id", productId}})
        .toDouble();
}

// Only peeks at the counter: at 41 it proposes a number ending in 0042, and a second window asking
// now gets the same one. save() settles this by taking a real number when the proposal was left
// unchanged.
QString StoreBillRepo::proposeBillNo(const QDate& date) {
    return billNoFor(kind_, date, bills::peekCounter(db_, counterRow(kind_)) + 1);
}

// WHERE becomes part of the SQL text, so it must be a fixed condition from this class; the
// caller's value goes in bound as :key.
std::optional<StoreBill> StoreBillRepo::load(const QString& where, const QVariant& key) {
    const db::ResultSet rs =
        db::query(db_, kLoad.arg(where), {{":kind", static_cast<int>(kind_)}, {":key", key}});
    if (rs.size() == 0) return std::nullopt;
    StoreBill b;
    StoreHeader& h = b.header;
    h.wholeNo = rs.value(0, "wholeNO").toLongLong();
    h.billNo = rs.text(0, "billNO");
    // The first ten characters are the date, so a time part after it is ignored. Text in another
    // form gives an invalid QDate.
    h.date = QDate::fromString(rs.text(0, "Curdate").left(10), QStringLiteral("yyyy-MM-dd"));
    h.place = rs.text(0, "PlaceID");
    h.clientId = rs.value(0, "ClientID").toLongLong();
    h.inOutType = rs.text(0, "InOutType");
    h.man = rs.text(0, "man");
    h.billType = rs.text(0, "Remark");
    h.erpSerial = rs.text(0, "ErpSerial");
    // Taken from the same row as the header fields above, so the stamp describes exactly what the
    // window shows.
    h.stamp = rowStamp(rs, 0, kHeaderRow.columns);
    for (int i = 0; i < rs.size(); ++i) {
        if (rs.value(i, "wholeNO").toLongLong() != h.wholeNo) continue;  // a number two bills share: the first
        // Print counts are kept per row; the highest stands for the bill. Rows with 0, 2 and 1
        // give 2, so one printed line is enough to make the bill count as printed.
        h.printCount = std::max(h.printCount, rs.value(i, "isSend").toInt());
        StoreLine l;
        l.state = bills::LineState::Unchanged;
        l.id = rs.value(i, "ID").toLongLong();
        l.productId = rs.value(i, "DuctID").toLongLong();
        l.productNo = rs.text(i, "ProductNO");
        l.productName = rs.text(i, "ProductName");
        l.unit = rs.text(i, "CUnit");
        l.specs = rs.text(i, "specs");
        l.barcode = rs.text(i, "BarCode");
        l.price = rs.value(i, "uPrice").toDouble();
        l.quantity = rs.value(i, "number").toDouble();
        const double money = rs.value(i, "AllMoney").toDouble();
        // The counterpart of the money lambda in save(): a stored 3 is three label copies on an
        // in-bill but an amount of 3 on an out-bill. Both places must agree on this split.
        if (kind_ == BillKind::In)
            l.labelCount = static_cast<int>(money);
        else
            l.amount = money;
        l.productBarcode = rs.text(i, "ProductBarCode");
        l.batchCode = rs.text(i, "BatchCode");
        l.stamp = rowStamp(rs, i, kLineRow.columns);
        b.lines.append(l);
    }
    return b;
}

std::optional<StoreBill> StoreBillRepo::loadByWholeNo(qint64 wholeNo) {
    return load(QStringLiteral("s.wholeNO = :key"), wholeNo);
}

std::optional<StoreBill> StoreBillRepo::loadByBillNo(const QString& billNo) {
    // save() trims the number before storing it, so the search trims too.
    return load(QStringLiteral("s.billNO = :key"), billNo.trimmed());
}

std::optional<StoreBill> StoreBillRepo::loadByErpSerial(const QString& serial) {
    // A bill without an ERP source stores NULL here, so a blank serial cannot name a bill.
    if (serial.trimmed().isEmpty()) return std::nullopt;
    return load(QStringLiteral("s.ErpSerial = :key"), serial.trimmed());
}

// Steps by wholeNO, the order in which keys were reserved, and not by bill date or number. Gaps
// left by deleted bills are skipped because MIN and MAX pick the nearest key that exists.
std::optional<qint64> StoreBillRepo::neighbour(qint64 wholeNo, bool next) {
    // WHOLE_NO 0 stands for a new bill, beyond the last one.
    QString sql = next ? QStringLiteral("SELECT MIN(wholeNO) FROM TovicStore WHERE WinFlag = :kind AND wholeNO > :w")
                       : QStringLiteral("SELECT MAX(wholeNO) FROM TovicStore WHERE WinFlag = :kind AND wholeNO < :w");
    // Nothing lies after a new bill. Going back from it must reach the last bill, which "wholeNO <
    // 0" would not find, so the query asks for the highest key above 0 instead.
    if (wholeNo <= 0) {
        if (next) return std::nullopt;
        sql = QStringLiteral("SELECT MAX(wholeNO) FROM TovicStore WHERE WinFlag = :kind AND wholeNO > :w");
    }
    const QVariant v = db::scalar(db_, sql, {{":kind", static_cast<int>(kind_)}, {":w", wholeNo}});
    // MIN and MAX over no rows still return one row, holding NULL. That is how the first or last
    // bill shows that there is no neighbour.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// Does not filter by WinFlag, because in- and out-bills share one range of numbers.
bool StoreBillRepo::billNoExists(const QString& billNo) {
    return db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TovicStore WHERE billNO = :no"), {{":no", billNo}})
               .toLongLong() > 0;
}

PickList StoreBillRepo::inOutTypes() {
    const db::ResultSet kinds =
        db::query(db_, QStringLiteral("SELECT RecordID, MyCode FROM TabGramCode WHERE TypeID = :t ORDER BY RecordID"),
                  {{":t", kind_ == BillKind::In ? 20 : 19}});
    PickList out;
    for (int i = 0; i < kinds.size(); ++i) {
        out.keys << kinds.integer(i, 0);
        out.texts << kinds.text(i, 1);
    }
    return out;
}

// Refuses an out-bill with a barcode that was replaced, stands on another out-bill or is scrapped.
// save() runs it inside the transaction and before the lines are written, so a refusal costs no
// undoing.
void StoreBillRepo::checkSold(qint64 wholeNo, const QList<StoreLine>& lines) {
    for (const StoreLine& l : lines) {
        // Lines without a barcode are legal and have nothing to compare; without this they would
        // all match each other's empty text.
        if (l.barcode.isEmpty()) continue;
        // A replaced code's sale went to the code that replaced it: sold
        // again under the old one, the machine would count twice.
        refuseRetiredCode(db_, l.barcode);
        // The bill's own key is excluded, otherwise saving a loaded bill again would trip over its
        // own stored rows.
        const QVariant other = db::scalar(
            db_, QStringLiteral("SELECT billNO FROM TovicStore WHERE WinFlag = 2 AND BarCode = :b AND wholeNO <> :w"),
            {{":b", l.barcode}, {":w", wholeNo}});
        if (other.isValid())
            throw Refusal(QStringLiteral("条码") + l.barcode + QStringLiteral("已在出库单") + other.toString() +
                          QStringLiteral("中出库，不能重复销售!"));
        // A barcode with no row in tabCrtCode reads as 0 here and passes.
        if (db::scalar(db_, QStringLiteral("SELECT IsScrap FROM tabCrtCode WHERE TmpCode = :b"), {{":b", l.barcode}})
                .toInt() == 1)
            throw Refusal(QStringLiteral("条码") + l.barcode + QStringLiteral("已报废，不能出库!"));
    }
}

// Clears the client of codes that have left an out-bill. A code is left alone when it now belongs
// to another client or when a different out-bill still holds it. WHOLE_NO itself is excluded from
// that search, so the bill giving up the code does not block its release. A code listed twice does
// no harm: the second update finds ClientNo already NULL.
void StoreBillRepo::releaseCodes(const QStringList& codes, qint64 clientId, qint64 wholeNo) {
    for (const QString& code : codes) {
        if (code.isEmpty()) continue;
        db::exec(db_, QStringLiteral(
            "UPDATE tabCrtCode SET ClientNo = NULL WHERE TmpCode = :b AND ClientNo = :c AND NOT EXISTS "
            "(SELECT 1 FROM TovicStore WHERE WinFlag = 2 AND BarCode = :b2 AND wholeNO <> :w)"),
            {{":b", code}, {":c", clientId}, {":b2", code}, {":w", wholeNo}});
    }
}

// Must run after the lines are written and within the same transaction, since it reads the rows
// back. A mismatch throws and so takes the written lines back as well.
void StoreBillRepo::checkErpQuantities(qint64 wholeNo, const QList<StoreLine>& erpLines) {
    // What the bill holds now, whoever wrote it: the scanned totals of its
    // stored lines, in line order.
    const db::ResultSet rs = db::query(
        db_, QStringLiteral("SELECT s.ID, s.DuctID, p.ProductName, s.number FROM TovicStore s "
                            "LEFT JOIN tabProduct p ON p.ID = s.DuctID WHERE s.wholeNO = :w ORDER BY s.ID"),
        {{":w", wholeNo}});
    ScannedTotals totals;
    for (int i = 0; i < rs.size(); ++i) {
        StoreLine l;
        l.productId = rs.value(i, "DuctID").toLongLong();
        l.productName = rs.text(i, "ProductName");
        l.quantity = rs.value(i, "number").toDouble();
        totals.add(l);
    }
    if (const std::optional<QString> wrong = checkAgainstErp(totals.totals(), erpLines)) throw Refusal(*wrong);
}

// The order matters: checks on the input alone come first, then the lock, then checks against
// stored data, then the lines, the header and last the barcode owners. Key, number and stamps go
// back to the caller only at the end.
qint64 StoreBillRepo::save(StoreHeader& header, bills::BillLines<StoreLine>& lines, bool newBill,
                           const QString& proposal, const QList<StoreLine>& erpLines) {
    if (lines.visibleCount() == 0) throw Refusal(QStringLiteral("单据无明细不需要保存!"));
    header.billNo = header.billNo.trimmed();
    header.erpSerial = header.erpSerial.trimmed();
    if (header.billNo.isEmpty()) throw Refusal(QStringLiteral("编号不能为空!"), kSystemCaption, 1);
    if (header.clientId <= 0) throw Refusal(QStringLiteral("客户不能为空!"));
    // Applies to both kinds. Out-bill lines pass with the default count of 1.
    for (const StoreLine& l : lines.visible())
        if (l.labelCount < 0 || l.labelCount > kMaxLabelCount)
            throw Refusal(QStringLiteral("相同签数必须是0到%1之间的整数!").arg(kMaxLabelCount));

    const int kind = static_cast<int>(kind_);
    // Lines removed before the first save have no row to delete, so they are dropped. The rest are
    // forced to New with id 0, because a line taken over from elsewhere may carry another state or
    // ID and would then be updated instead of inserted.
    if (newBill) {
        // A new bill writes every line it shows, typed or taken over.
        QList<StoreLine> keep;
        for (StoreLine l : lines.all()) {
            if (l.state == bills::LineState::Deleted) continue;
            l.state = bills::LineState::New;
            l.id = 0;
            keep << l;
        }
        lines.all() = keep;
    }
    return db::inTransaction(db_, [&] {
        // In- and out-bills share their numbers: one lock row for both.
        bills::lockBillNumbers(db_, 1);
        // The stored barcodes and client have to be read before the lines are written; afterwards
        // the old values are gone and the dropped codes could not be found.
        QStringList oldCodes;
        qint64 oldClient = 0;
        if (!newBill) {
            // Gone, or its header changed by another PC since it was loaded:
            // a save would overwrite what that PC saved.
            checkStamp(db_, kHeaderRow, header.wholeNo, header.stamp);
            const db::ResultSet rs = db::query(
                db_, QStringLiteral("SELECT BarCode, isSend, ClientID, billNO, ErpSerial FROM TovicStore "
                                    "WHERE wholeNO = :w AND WinFlag = :k ORDER BY ID"),
                {{":w", header.wholeNo}, {":k", kind}});
            if (rs.size() == 0) throw Refusal(kChangedElsewhere);
            for (int i = 0; i < rs.size(); ++i) {
                // One printed row locks the whole in-bill. The count is read from the database and
                // not from the header, so a print made after loading is noticed.
                if (rs.value(i, "isSend").toInt() > 0 && kind_ == BillKind::In)
                    throw Refusal(QStringLiteral("该入库单已打印批次条码，不能修改!"));
                oldCodes << rs.text(i, "BarCode");
                oldClient = rs.value(i, "ClientID").toLongLong();
            }
            // A bill taken over from the ERP keeps that ERP bill and its
            // number: the number is what the ERP and the papers know it by.
            header.erpSerial = rs.text(0, "ErpSerial");
            // The serial was just replaced by the stored one, so the caller cannot attach or
            // detach an ERP bill on a loaded bill. Bills without a serial may change their number
            // freely.
            if (!header.erpSerial.isEmpty() && header.billNo != rs.text(0, "billNO"))
                throw Refusal(QStringLiteral("该单据由ERP单据导入，单号不能修改!"), kSystemCaption, 1);
        } else if (!header.erpSerial.isEmpty() &&
                   db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TovicStore WHERE WinFlag = :k AND ErpSerial = :s"),
                              {{":k", kind}, {":s", header.erpSerial}})
                           .toLongLong() > 0) {
            // Tested under the lock, so two PCs saving the same ERP bill cannot both find it free.
            throw Refusal(takenText(kind_));
        }
        // Kept apart from header.billNo until the end, so a refused save leaves the header with
        // the number the window shows. If the proposal ended in 0042 and another PC took that
        // number first, this bill takes the next one.
        QString no = header.billNo;
        if (newBill && no == proposal)
            no = billNoFor(kind_, header.date, bills::takeCounter(db_, counterRow(kind_)));
        // Looks at both kinds, and also at a number just taken from the counter, since someone may
        // have typed that number before. A new bill has no key yet; -1 excludes no row.
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TovicStore WHERE billNO = :no AND wholeNO <> :w"),
                       {{":no", no}, {":w", newBill ? qint64(-1) : header.wholeNo}})
                .toLongLong() > 0) {
            // A new out-bill delivers the ERP bill of its number: once.
            if (newBill && kind_ == BillKind::Out) throw Refusal(takenText(kind_));
            throw Refusal(QStringLiteral("已有相同入库单号, 请重新输入入库单号。"), kSystemCaption, 1);
        }
        // The client and the lines' products stay until the bill is saved:
        // another PC's delete waits for this save, or came first and is told.
        requireRow(db_, db::RowKind::Partner, header.clientId);
        // A line without a product (id 0) is stored with NULL and has no row to hold.
        const auto holdProduct = [&](const StoreLine& l) {
            if (l.productId > 0) requireRow(db_, db::RowKind::Product, l.productId);
        };
        // One key for the whole bill: all lines inserted below share it, and that is what makes
        // them one bill.
        const qint64 wholeNo =
            newBill ? db::reserveNumber(db_, QStringLiteral("TovicStore"), QStringLiteral("wholeNO")) : header.wholeNo;
        if (kind_ == BillKind::Out) checkSold(wholeNo, lines.visible());

        const QString today = bills::billDateText(QDate::currentDate());
        // Chooses what goes into AllMoney; load() reads it back by the same rule.
        const auto money = [this](const StoreLine& l) {
            return kind_ == BillKind::In ? double(l.labelCount) : l.amount;
        };
        // The three callbacks insert, update and delete a line, in that order. Update and delete
        // first compare the line's stamp with its stored row, so a line changed on another PC is
        // refused rather than overwritten. The insert passes the whole header because each row
        // repeats it.
        bills::writeLines<StoreLine>(lines, {
            [&](const StoreLine& l) {
                holdProduct(l);
                return bills::insertReturningId(db_, kInsertLine, {
                    {":no", no}, {":kind", kind}, {":x", kind_ == BillKind::In ? 1 : -1},
                    {":d", bills::billDateText(header.date)}, {":place", header.place}, {":client", header.clientId},
                    {":type", header.inOutType}, {":man", header.man}, {":duct", idOrNull(l.productId)},
                    {":bar", l.barcode}, {":num", l.quantity}, {":price", l.price}, {":money", money(l)},
                    {":remark", header.billType}, {":whole", wholeNo}, {":today", today},
                    {":batch", l.batchCode.isEmpty() ? db::nullText() : QVariant(l.batchCode)},
                    {":erp", header.erpSerial.isEmpty() ? db::nullText() : QVariant(header.erpSerial)}});
            },
            [&](const StoreLine& l) {
                bills::checkLineStamp(db_, kLineRow, l);
                holdProduct(l);
                bills::execOne(db_, kUpdateLine, {{":duct", idOrNull(l.productId)}, {":bar", l.barcode},
                                                  {":num", l.quantity}, {":price", l.price}, {":money", money(l)},
                                                  {":id", l.id}, {":whole", wholeNo}});
            },
            [&](const StoreLine& l) {
                // Deleting needs the stamp check too, otherwise a change made on another PC would
                // vanish with the row. The product is not held here, as the row no longer refers
                // to it.
                bills::checkLineStamp(db_, kLineRow, l);
                bills::execOne(db_, QStringLiteral("DELETE FROM TovicStore WHERE ID = :id AND wholeNO = :whole"),
                               {{":id", l.id}, {":whole", wholeNo}});
            },
        });
        // Runs after the lines so that untouched rows get the same header as new ones. Without it,
        // a bill with one added line would hold two different headers, and the header stamp could
        // be taken from either.
        db::exec(db_, kUpdateHeader, {{":no", no}, {":d", bills::billDateText(header.date)}, {":place", header.place},
                                      {":client", header.clientId}, {":type", header.inOutType}, {":man", header.man},
                                      {":remark", header.billType}, {":whole", wholeNo}});
        // An out-bill that delivers an ERP bill holds that bill's quantities,
        // however its lines came and went, on this PC or another.
        if (kind_ == BillKind::Out && !header.erpSerial.isEmpty()) checkErpQuantities(wholeNo, erpLines);
        // Brings barcode ownership in line with the saved bill. If it held A and B and now shows B
        // and C, then B and C get the client and A is released.
        if (kind_ == BillKind::Out) {
            QSet<QString> now;
            for (const StoreLine& l : lines.visible()) {
                if (l.barcode.isEmpty()) continue;
                now.insert(l.barcode);
                db::exec(db_, QStringLiteral("UPDATE tabCrtCode SET ClientNo = :c WHERE TmpCode = :b"),
                         {{":c", header.clientId}, {":b", l.barcode}});
            }
            QStringList gone;
            for (const QString& c : oldCodes)
                if (!now.contains(c)) gone << c;
            // The dropped codes still carry the client the bill had before this save. With
            // header.clientId a save that also changes the client would match none of them.
            releaseCodes(gone, oldClient, wholeNo);
        }
        // Handed back after the last check, so a refusal above leaves the caller's key, number and
        // stamp as they were.
        header.wholeNo = wholeNo;
        header.billNo = no;
        header.stamp = lockedStamp(db_, kHeaderRow, wholeNo).value_or(QString());
        // Without fresh stamps, the next save from the same window would take its own changes for
        // those of another PC.
        bills::restampLines(db_, kLineRow, lines);
        return wholeNo;
    });
}

// Reads the rows before deleting them, since their barcodes and client are needed afterwards. Both
// statements match on kind as well, so a key of the other kind is refused as gone.
void StoreBillRepo::remove(qint64 wholeNo) {
    db::inTransaction(db_, [&] {
        bills::lockBillNumbers(db_, 1);
        const db::ResultSet rs = db::query(
            db_, QStringLiteral("SELECT BarCode, ClientID, isSend FROM TovicStore WHERE wholeNO = :w AND WinFlag = :k"),
            {{":w", wholeNo}, {":k", static_cast<int>(kind_)}});
        if (rs.size() == 0) throw Refusal(kChangedElsewhere);
        QStringList codes;
        qint64 client = 0;
        for (int i = 0; i < rs.size(); ++i) {
            if (kind_ == BillKind::In && rs.value(i, "isSend").toInt() > 0)
                throw Refusal(QStringLiteral("该入库单已打印批次条码，不能删除!"));
            codes << rs.text(i, "BarCode");
            client = rs.value(i, "ClientID").toLongLong();
        }
        db::exec(db_, QStringLiteral("DELETE FROM TovicStore WHERE wholeNO = :w AND WinFlag = :k"),
                 {{":w", wholeNo}, {":k", static_cast<int>(kind_)}});
        // In-bills never set a client on barcodes in this class, so there is nothing to release
        // for them.
        if (kind_ == BillKind::Out) releaseCodes(codes, client, wholeNo);
    });
}

}  // namespace mes::stores
