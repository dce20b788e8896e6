/*
 * Stores repair receipts and issue bills, and moves each returned machine's receipt line between
 * its states as bills are saved and removed. A save works on a copy of the caller's bill, writes
 * the header and then the lines in one transaction, and copies the result back once that has
 * succeeded. The two kinds of bill meet in tabRepairComeinSub: saving an issue takes a repaired
 * line with takeForIssue(), and changing or removing an issue returns it with giveBack(). Loading
 * computes row stamps that the next save compares with the stored rows, so an edited bill must
 * keep the stamps it was loaded with.
 */
#include "after_sales_store.h"

#include "bill_store.h"
#include "ids.h"
#include "repair_record_store.h"
#include "repair_text.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

namespace mes::repair {

using Field = RepairRefusal::Field;
namespace t = after_sales_text;

namespace {
// An unset or invalid date is stored as today, so a bill saved without a date gets the day of the
// save.
QString dateText(const QDate& d) { return (d.isValid() ? d : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd")); }
// Only the first ten characters count, so "2024-03-05 00:00:00" reads as 5 March 2024. Text that
// does not parse gives an invalid date, which dateText() turns into today at the next save.
QDate dateOf(const QString& s) { return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")); }
// Keeps the last three digits: 7 gives "007", 42 gives "042" and 1000 gives "000", so the width
// never grows.
QString zeroPad3(qint64 n) {
    const QString s = QString::number(n);
    return s.size() >= 3 ? s.right(3) : s.rightJustified(3, QLatin1Char('0'));
}
// An id of 0 or less is bound as a typed NULL instead of 0. Receipt lines use it for ProductID and
// issue lines for ComeId, where NULL means that no receipt line is named.
QVariant productRef(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }

// What the saves write of the headers and lines of receipts and issue bills:
// a save is refused over one another PC changed since it was read.
const StampedRow kReceiptRow{QStringLiteral("tabRepairComein"), QStringLiteral("ID"),
                             {QStringLiteral("ComeinNO"), QStringLiteral("ClientID"), QStringLiteral("billman"),
                              QStringLiteral("ComeinDate"), QStringLiteral("CompleteDate"), QStringLiteral("Remark"),
                              QStringLiteral("Wgoto")}};
// CSflag and FinFlag are left out because issuing a machine changes them without editing the line.
// A save that must respect them reads them afresh, as refuseInUse does in saveReceipt().
const StampedRow kReceiptLineRow{QStringLiteral("tabRepairComeinSub"), QStringLiteral("ID"),
                                 {QStringLiteral("ProductID"), QStringLiteral("MachineBarCode"),
                                  QStringLiteral("ClientModel"), QStringLiteral("ComeReason"), QStringLiteral("remark"),
                                  QStringLiteral("isok")}};
const StampedRow kIssueRow{QStringLiteral("tabRepairOut"), QStringLiteral("ID"),
                           {QStringLiteral("BillNO"), QStringLiteral("ClientID"), QStringLiteral("Gotowhere"),
                            QStringLiteral("OutDate"), QStringLiteral("Place"), QStringLiteral("Remark"),
                            QStringLiteral("billMan")}};
// ComeId is stamped too, so a save is refused when another PC has pointed the line at a different
// machine's receipt line in the meantime.
const StampedRow kIssueLineRow{QStringLiteral("tabRepairOutSub"), QStringLiteral("ID"),
                               {QStringLiteral("MachineBarCode"), QStringLiteral("remark"), QStringLiteral("ComeId")}};
}  // namespace

// A value other than 1 or 2 shows as waiting.
QString receiptStateText(int csFlag) {
    switch (csFlag) {
    case 1: return t::stateRepaired;
    case 2: return t::stateIssued;
    default: return t::stateWaiting;
    }
}

// Position 11 follows "WX-", the seven characters of year and month, and a dash: "WX-2024-05-017"
// gives "017" and so 17. Text too short to reach that position gives an empty string, which fails
// toInt() and returns nullopt.
std::optional<int> RepairReceiptNo::sequenceOf(const QString& lastNo) {
    const QString digits = lastNo.mid(11, 3).trimmed();
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

// The month comes from the date alone and does not restart the sequence. Counter 1000 in May 2024
// gives "WX-2024-05-000".
QString RepairReceiptNo::make(const QDate& today, qint64 counter) {
    return QStringLiteral("WX-") + today.toString(QStringLiteral("yyyy-MM")) + QLatin1Char('-') + zeroPad3(counter);
}

// Builds the number from counter row 31 after aligning that row with the receipt of the highest
// ID. With a last receipt "WX-2024-05-017" and the counter at 12, the counter is first set to 17
// and then raised for the new number. Aligning and raising share one transaction. A number handed
// out is used up even if its receipt is never saved.
QString AfterSalesStore::nextReceiptNo(const QDate& today) {
    return db::inTransaction(db_, [&] {
        const QString last = db::scalar(db_, QStringLiteral("SELECT ComeinNO FROM tabRepairComein WHERE ID = "
                                                             "(SELECT MAX(ID) FROM tabRepairComein)"))
                                 .toString();
        // The counter is moved up to the last receipt's sequence (never
        // down), so the raise continues it and two PCs never share a number.
        db::exec(db_, QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (31, 0) ON CONFLICT (ID) DO NOTHING"));
        // With no receipts yet, or a last number that holds no sequence, the counter is raised
        // from where it stands.
        if (const std::optional<int> seq = RepairReceiptNo::sequenceOf(last)) {
            // The comparison matters once the digits wrap. After counter 1000 produced "-000" the
            // last receipt's sequence is 0, and writing that back would restart the counter; since
            // 1000 is not below 0, it stays.
            db::exec(db_, QStringLiteral("UPDATE TabAuthor SET AuthorNum = :s WHERE ID = 31 AND AuthorNum < :t"),
                     {{":s", *seq}, {":t", *seq}});
        }
        return RepairReceiptNo::make(today, db::nextAuthorNum(db_, 31));
    });
}

// Issue bills have their own counter row, 32, which is not aligned with the last stored bill. They
// share the receipts' number format, so a receipt and an issue bill can carry the same number;
// each save checks for duplicates in its own table only.
QString AfterSalesStore::nextIssueNo(const QDate& today) {
    return RepairReceiptNo::make(today, db::nextAuthorNum(db_, 32));
}

// A bill not yet saved has id 0 and counts as not audited without a query. An id with no row gives
// an invalid value, which reads as 0 and so also as not audited.
bool AfterSalesStore::isAudited(const QString& table, qint64 id) {
    return id > 0 && db::scalar(db_, QStringLiteral("SELECT AuditFlag FROM %1 WHERE ID = :id").arg(table), {{":id", id}})
                             .toInt() == 1;
}

// Checks the bill, writes its header, then its lines, and returns the bill's ID. A refusal throws
// out of the transaction before the caller's bill is touched, so the bill keeps its old ids, line
// states and stamps and can be corrected and saved again.
qint64 AfterSalesStore::saveReceipt(ReceiptBill& bill) {
    ReceiptBill work;
    const qint64 id = db::inTransaction(db_, [&] {
        work = bill;
        work.no = work.no.trimmed();
        if (isAudited(QStringLiteral("tabRepairComein"), work.id)) throw RepairRefusal(t::audited);
        if (work.lines.all().isEmpty()) throw RepairRefusal(t::noLines);
        if (work.no.isEmpty()) throw RepairRefusal(text::emptyBillNo, Field::BillNo);
        // Leaving out the bill's own ID lets an existing receipt keep its number. A new one has id
        // 0, so it is compared with every stored receipt.
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabRepairComein WHERE ComeinNO = :n AND ID <> :id"),
                       {{":n", work.no}, {":id", work.id}})
                .toLongLong() > 0)
            throw RepairRefusal(t::receiptNoTaken, Field::BillNo);
        // The client and the lines' products stay until the receipt is saved.
        if (work.clientId > 0) requireRow(db_, db::RowKind::Partner, work.clientId);
        // Called for inserted and changed lines, but not for deleted ones, which need no product
        // any more. A line without a product passes.
        const auto holdProduct = [&](const ReceiptLine& l) {
            if (l.productId > 0) requireRow(db_, db::RowKind::Product, l.productId);
        };
        db::Params h{{":no", work.no},          {":c", work.clientId},     {":m", work.billman},
                     {":d", dateText(work.comeDate)}, {":w", dateText(work.completeDate)}, {":r", work.remark},
                     {":g", work.wgoto.trimmed()}};
        // An id of 0 marks a new receipt. The ID returned by the INSERT goes into work.id at once,
        // because the lines written below need it as their PID.
        if (work.id == 0) {
            work.id = db::scalar(db_, QStringLiteral(
                          "INSERT INTO tabRepairComein (ComeinNO, ClientID, billman, ComeinDate, CompleteDate, Remark, "
                          "Wgoto) VALUES (:no, :c, :m, :d, :w, :r, :g) RETURNING ID"),
                          h)
                          .toLongLong();
        } else {
            // The stamp has to be compared before the UPDATE, which overwrites the very columns it
            // covers.
            checkStamp(db_, kReceiptRow, work.id, work.stamp);
            h.add(QStringLiteral(":id"), work.id);
            bills::execOne(db_, QStringLiteral("UPDATE tabRepairComein SET ComeinNO = :no, ClientID = :c, billman = :m, "
                                         "ComeinDate = :d, CompleteDate = :w, Remark = :r, Wgoto = :g WHERE ID = :id"),
                     h);
        }
        // Trimmed before any line is checked or written, so the barcode comparisons below work on
        // the same form that is stored.
        for (ReceiptLine& l : work.lines.all()) l.barcode = l.barcode.trimmed();
        // Captures by reference, so a new receipt's lines get the ID assigned above. The state
        // flags are not among the values: a line edit cannot carry old ones back into the table.
        const auto values = [&](const ReceiptLine& l) {
            return db::Params{{":pid", work.id},        {":pr", productRef(l.productId)}, {":b", l.barcode},
                              {":cm", l.clientModel},   {":why", l.reason},              {":rm", l.remark},
                              {":ok", l.isok},          {":id", l.id}};
        };
        // A machine is received once until it is issued: a second open line
        // would never close. Savers take turns so two PCs cannot both pass.
        if (db_.isPostgres())
            db::exec(db_, QStringLiteral("LOCK TABLE tabRepairComeinSub IN SHARE ROW EXCLUSIVE MODE"));
        // A line is open while its FinFlag is 0, which includes a machine repaired but not yet
        // issued. The line itself is left out by its id; a new line has id 0 and is compared with
        // all stored lines. Lines already written in this transaction are seen too, so entering
        // one barcode twice on a new receipt is refused at the second line. Lines without a
        // barcode are exempt.
        const auto refuseOpenElsewhere = [&](const ReceiptLine& l) {
            if (l.barcode.isEmpty()) return;
            const QVariant bill = db::scalar(
                db_, QStringLiteral("SELECT c.ComeinNO FROM tabRepairComeinSub s INNER JOIN tabRepairComein c "
                                    "ON c.ID = s.PID WHERE s.MachineBarCode = :b AND s.FinFlag = 0 AND s.ID <> :id "
                                    "ORDER BY s.ID LIMIT 1"),
                {{":b", l.barcode}, {":id", l.id}});
            if (bill.isValid())
                throw RepairRefusal(QStringLiteral("条码") + l.barcode + t::stillOpen + bill.toString() +
                                    t::stillOpenEnd);
        };
        // A machine already repaired or issued keeps its line as it is.
        const auto refuseInUse = [&](const ReceiptLine& l, bool deleting) {
            // The flags come from the table and not from the line, because a repair or an issue
            // since loading does not change the line's stamp.
            const db::ResultSet was = db::query(
                db_, QStringLiteral("SELECT MachineBarCode, CSflag, FinFlag FROM tabRepairComeinSub WHERE ID = :id"),
                {{":id", l.id}});
            const bool inUse = !was.isEmpty() && (was.integer(0, 1) > 0 || was.integer(0, 2) > 0);
            // Only the barcode is fixed; the remark, reason and other fields may still be edited.
            // With "A1" stored and CSflag 1, changing it to "A2" is refused and the message names
            // "A1", while a new remark on "A1" is saved.
            if (inUse && (deleting || was.text(0, 0) != l.barcode)) throw RepairRefusal(t::lineInUse + was.text(0, 0));
        };
        // The handlers stand in the order insert, update, delete. Each runs its checks before its
        // own statement, and a refusal in one line undoes the header and the lines written before
        // it.
        bills::writeLines<ReceiptLine>(work.lines, {
            [&](ReceiptLine& l) {
                refuseRetired(db_, l.barcode);
                refuseOpenElsewhere(l);
                holdProduct(l);
                // A new line starts as waiting for repair whatever flags it carries, since both
                // are written as 0.
                return bills::insertReturningId(
                    db_, QStringLiteral("INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, ClientModel, "
                                        "ComeReason, remark, isok, CSflag, FinFlag) "
                                        "VALUES (:pid, :pr, :b, :cm, :why, :rm, :ok, 0, 0) RETURNING ID"),
                    values(l));
            },
            [&](ReceiptLine& l) {
                bills::checkLineStamp(db_, kReceiptLineRow, l);
                refuseInUse(l, false);
                refuseRetired(db_, l.barcode);
                refuseOpenElsewhere(l);
                holdProduct(l);
                // The PID condition keeps a line id that belongs to another receipt from being
                // changed through this one.
                bills::execOne(db_, QStringLiteral("UPDATE tabRepairComeinSub SET ProductID = :pr, MachineBarCode = :b, "
                                                   "ClientModel = :cm, ComeReason = :why, remark = :rm, isok = :ok "
                                                   "WHERE ID = :id AND PID = :pid"),
                               values(l));
            },
            [&](ReceiptLine& l) {
                // Deleting does not ask whether the barcode is retired or open elsewhere, so such
                // a line can still be taken off the receipt.
                bills::checkLineStamp(db_, kReceiptLineRow, l);
                refuseInUse(l, true);
                bills::execOne(db_, QStringLiteral("DELETE FROM tabRepairComeinSub WHERE ID = :id AND PID = :pid"),
                               {{":id", l.id}, {":pid", work.id}});
            }});
        // The stamps are taken again after the last write so that the window can save a second
        // time without reloading. With the old stamps, the next save would mistake this one's
        // changes for another PC's.
        work.stamp = lockedStamp(db_, kReceiptRow, work.id).value_or(QString());
        bills::restampLines(db_, kReceiptLineRow, work.lines);
        work.lines.settle();
        return work.id;
    });
    // Reached only when the transaction did not throw, so the new ids and stamps handed to the
    // caller belong to stored rows.
    bill = work;
    return id;
}

// Returns nullopt when the receipt does not exist. The client, product and type are joined with
// LEFT JOIN, so a receipt or line whose reference finds no row is still loaded, without the shown
// names.
std::optional<ReceiptBill> AfterSalesStore::loadReceipt(qint64 id) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT r.ID, r.ComeinNO, r.ClientID, c.ClientName, r.billman, r.ComeinDate, r.CompleteDate, "
                            "r.Remark, r.Wgoto, r.AuditFlag FROM tabRepairComein r LEFT JOIN tabClient c "
                            "ON c.ID = r.ClientID WHERE r.ID = :id"),
        {{":id", id}});
    if (r.isEmpty()) return std::nullopt;
    ReceiptBill b;
    b.id = r.integer(0, 0);
    b.no = r.text(0, 1);
    b.clientId = r.integer(0, 2);
    b.clientName = r.text(0, 3);
    b.billman = r.text(0, 4);
    b.comeDate = dateOf(r.text(0, 5));
    b.completeDate = dateOf(r.text(0, 6));
    b.remark = r.text(0, 7);
    b.wgoto = r.text(0, 8).trimmed();
    b.audited = r.integer(0, 9) == 1;
    // Taken from the row as read and not from the fields of b, where wgoto has been trimmed and
    // the dates parsed and might no longer match what is stored.
    b.stamp = rowStamp(r, 0, kReceiptRow.columns);
    const db::ResultSet l = db::query(
        db_, QStringLiteral("SELECT s.ID, s.ProductID, s.MachineBarCode, p.ProductName, p.ProductNO, t.prdtName, "
                            "s.ClientModel, s.ComeReason, s.remark, s.CSflag, s.isok, s.FinFlag "
                            "FROM tabRepairComeinSub s LEFT JOIN tabProduct p ON p.ID = s.ProductID "
                            "LEFT JOIN tabPrdtType t ON t.PrdtTypeId = p.TypeID WHERE s.PID = :id ORDER BY s.ID"),
        {{":id", id}});
    QList<ReceiptLine> lines;
    for (int i = 0; i < l.size(); ++i) {
        ReceiptLine x;
        x.id = l.integer(i, 0);
        x.productId = l.integer(i, 1);
        x.barcode = l.text(i, 2);
        x.productName = l.text(i, 3);
        x.productNo = l.text(i, 4);
        x.typeName = l.text(i, 5);
        x.clientModel = l.text(i, 6);
        x.reason = l.text(i, 7);
        x.remark = l.text(i, 8);
        x.csFlag = static_cast<int>(l.integer(i, 9));
        x.isok = static_cast<int>(l.integer(i, 10));
        x.finFlag = static_cast<int>(l.integer(i, 11));
        x.stamp = rowStamp(l, i, kReceiptLineRow.columns);
        lines << x;
    }
    b.lines.setLoaded(lines);
    return b;
}

void AfterSalesStore::removeReceipt(qint64 id) {
    db::inTransaction(db_, [&] {
        // Where the dialect has a row lock, it holds the header until the end of the transaction,
        // so the receipt cannot be audited between the checks and the delete.
        const db::ResultSet r = db::query(
            db_, QStringLiteral("SELECT FinFlag, AuditFlag FROM tabRepairComein WHERE ID = :id") + db_.dialect().forUpdate(),
            {{":id", id}});
        // Deleted by another PC since this one showed it: say so.
        if (r.isEmpty()) throw RepairRefusal(kChangedElsewhere);
        if (r.integer(0, 1) == 1) throw RepairRefusal(t::audited);
        // Recorded or issued machines hold their receipt.
        const qint64 used = db::scalar(db_, QStringLiteral(
            "SELECT COUNT(*) FROM tabRepairComeinSub WHERE PID = :id AND (CSflag > 0 OR FinFlag > 0 OR ID IN "
            "(SELECT ComeId FROM tabRepairOutSub WHERE ComeId IS NOT NULL))"),
            {{":id", id}}).toLongLong();
        // One used line is enough to keep the whole receipt: with three machines of which one is
        // repaired, nothing is deleted. An issue line naming a receipt line holds it even when
        // that line's flags are 0.
        if (r.integer(0, 0) == 1 || used > 0) throw RepairRefusal(text::referenced);
        // The lines go first, so that no line is ever left naming a receipt that is gone.
        db::exec(db_, QStringLiteral("DELETE FROM tabRepairComeinSub WHERE PID = :id"), {{":id", id}});
        db::exec(db_, QStringLiteral("DELETE FROM tabRepairComein WHERE ID = :id"), {{":id", id}});
    });
}

// Looks the barcode up in tabCrtCode. The inner join means a barcode whose product no longer
// exists counts as not registered, while a product without a type is still returned with no type
// name. A retired barcode throws instead of returning nullopt.
std::optional<MachineProduct> AfterSalesStore::machineProduct(const QString& barcode) {
    const QString code = barcode.trimmed();
    refuseRetired(db_, code);
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT p.ID, p.ProductNO, t.prdtName FROM tabCrtCode c INNER JOIN tabProduct p "
                            "ON p.ID = c.DuctID LEFT JOIN tabPrdtType t ON t.PrdtTypeId = p.TypeID WHERE c.TmpCode = :c"),
        {{":c", code}});
    if (r.isEmpty()) return std::nullopt;
    return MachineProduct{r.integer(0, 0), r.text(0, 1), r.text(0, 2)};
}

std::optional<ReceivedMachine> AfterSalesStore::receivedMachine(const QString& barcode) {
    refuseRetired(db_, barcode.trimmed());
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT s.ID, s.ProductID, p.ProductNO, p.ProductName, t.prdtName, s.ClientModel, "
                            "s.ComeReason, c.ClientName, r.ClientID, s.CSflag, s.FinFlag FROM tabRepairComeinSub s "
                            "INNER JOIN tabRepairComein r ON r.ID = s.PID LEFT JOIN tabClient c ON c.ID = r.ClientID "
                            "LEFT JOIN tabProduct p ON p.ID = s.ProductID LEFT JOIN tabPrdtType t "
                            "ON t.PrdtTypeId = p.TypeID WHERE s.MachineBarCode = :b ORDER BY s.FinFlag, s.ID DESC"),
        {{":b", barcode.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    ReceivedMachine m;
    m.lineId = r.integer(0, 0);
    m.productId = r.integer(0, 1);
    m.productNo = r.text(0, 2);
    m.productName = r.text(0, 3);
    m.typeName = r.text(0, 4);
    m.clientModel = r.text(0, 5);
    m.reason = r.text(0, 6);
    m.clientName = r.text(0, 7);
    m.clientId = r.integer(0, 8);
    m.csFlag = static_cast<int>(r.integer(0, 9));
    m.finFlag = static_cast<int>(r.integer(0, 10));
    return m;
}

// The line held by the issue line being changed is exempt because its own issue already set it to
// CSflag 2 and FinFlag 1, which would otherwise be refused. The default ownLine of 0 exempts no
// stored line. A barcode never received gives nullopt, not a refusal.
std::optional<ReceivedMachine> AfterSalesStore::machineToIssue(const QString& barcode, qint64 ownLine) {
    std::optional<ReceivedMachine> m = receivedMachine(barcode);
    // What the save's take would refuse, refused at the scan in its words.
    if (m && m->lineId != ownLine && (m->csFlag != 1 || m->finFlag != 0))
        throw RepairRefusal(t::notReady + barcode.trimmed(), Field::Barcode);
    return m;
}

void AfterSalesStore::giveBack(qint64 receiptLineId) {
    if (receiptLineId <= 0) return;
    // Repaired when a record was made for this very line; a record of the
    // machine's other return says nothing of this one.
    db::exec(db_, QStringLiteral(
        "UPDATE tabRepairComeinSub SET FinFlag = 0, CSflag = CASE WHEN EXISTS (SELECT 1 FROM tabRepairRecord "
        "WHERE WinFlag = 1 AND ComeId = :l) THEN 1 ELSE 0 END WHERE ID = :id"),
        {{":l", receiptLineId}, {":id", receiptLineId}});
}

// Succeeds only when exactly one row changes, so the line must exist, carry this barcode, be
// repaired and be open. If another bill took it first, its CSflag is already 2, no row matches and
// the throw rolls back the whole save.
void AfterSalesStore::takeForIssue(qint64 receiptLineId, const QString& barcode) {
    // One statement checks and takes: two bills cannot issue one machine.
    if (receiptLineId <= 0 ||
        db::exec(db_, QStringLiteral("UPDATE tabRepairComeinSub SET CSflag = 2, FinFlag = 1 WHERE ID = :id AND "
                                     "MachineBarCode = :b AND CSflag = 1 AND FinFlag = 0"),
                 {{":id", receiptLineId}, {":b", barcode}}) != 1)
        throw RepairRefusal(t::notReady + barcode, Field::Barcode);
}

// Follows the same steps as saveReceipt(), but writing its lines also changes the receipt lines
// they name. Both happen in one transaction, so a machine is not left marked as issued by a bill
// that was refused.
qint64 AfterSalesStore::saveIssue(IssueBill& bill) {
    IssueBill work;
    const qint64 id = db::inTransaction(db_, [&] {
        work = bill;
        work.no = work.no.trimmed();
        if (isAudited(QStringLiteral("tabRepairOut"), work.id)) throw RepairRefusal(t::audited);
        if (work.lines.all().isEmpty()) throw RepairRefusal(t::noLines);
        if (work.no.isEmpty()) throw RepairRefusal(text::emptyBillNo, Field::BillNo);
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabRepairOut WHERE BillNO = :n AND ID <> :id"),
                       {{":n", work.no}, {":id", work.id}})
                .toLongLong() > 0)
            throw RepairRefusal(t::issueNoTaken, Field::BillNo);
        // The client stays until the issue bill is saved.
        if (work.clientId > 0) requireRow(db_, db::RowKind::Partner, work.clientId);
        // The trimmed text is both stored and compared, so padding cannot hide "退库". For another
        // destination the place is stored empty: "退厂" with place "A-3" writes no place.
        const QString gotoWhere = work.gotoWhere.trimmed();
        db::Params h{{":no", work.no}, {":c", work.clientId}, {":g", gotoWhere}, {":d", dateText(work.outDate)},
                     {":pl", gotoWhere == QStringLiteral("退库") ? work.place : QString()}, {":r", work.remark},
                     {":m", work.billMan}};
        if (work.id == 0) {
            // The new ID is needed before the lines are written, as their PID.
            work.id = db::scalar(db_, QStringLiteral(
                          "INSERT INTO tabRepairOut (BillNO, ClientID, Gotowhere, OutDate, Place, Remark, billMan) "
                          "VALUES (:no, :c, :g, :d, :pl, :r, :m) RETURNING ID"),
                          h)
                          .toLongLong();
        } else {
            checkStamp(db_, kIssueRow, work.id, work.stamp);
            h.add(QStringLiteral(":id"), work.id);
            bills::execOne(db_, QStringLiteral("UPDATE tabRepairOut SET BillNO = :no, ClientID = :c, Gotowhere = :g, "
                                         "OutDate = :d, Place = :pl, Remark = :r, billMan = :m WHERE ID = :id"),
                     h);
        }
        // takeForIssue() compares the barcode for equality with the receipt line's, which was
        // trimmed when it was saved.
        for (IssueLine& l : work.lines.all()) l.barcode = l.barcode.trimmed();
        // A line names the receipt line of its machine; found by barcode
        // when the window did not say.
        const auto findReceiptLine = [&](IssueLine& l) {
            // A receipt line already chosen is kept. If the barcode was never received, comeId
            // stays 0, and takeForIssue() refuses the line when it is new.
            if (l.comeId <= 0)
                if (const std::optional<ReceivedMachine> m = receivedMachine(l.barcode)) l.comeId = m->lineId;
        };
        // Reads the receipt line the stored issue line holds, since l.comeId may already name its
        // replacement. NULL or no row reads as 0.
        const auto storedComeId = [&](const IssueLine& l) {
            return db::scalar(db_, QStringLiteral("SELECT ComeId FROM tabRepairOutSub WHERE ID = :id"), {{":id", l.id}})
                .toLongLong();
        };
        const auto values = [&](const IssueLine& l) {
            return db::Params{{":pid", work.id}, {":b", l.barcode}, {":rm", l.remark},
                              {":c", productRef(l.comeId)}, {":id", l.id}};
        };
        bills::writeLines<IssueLine>(work.lines, {
            [&](IssueLine& l) {
                refuseRetired(db_, l.barcode);
                findReceiptLine(l);
                // Taken before the INSERT, so an issue line is written only for a machine that was
                // ready. If a bill lists one barcode twice, the first line moves it to CSflag 2
                // and the second is refused here.
                takeForIssue(l.comeId, l.barcode);
                return bills::insertReturningId(
                    db_, QStringLiteral("INSERT INTO tabRepairOutSub (PID, MachineBarCode, remark, ComeId) "
                                        "VALUES (:pid, :b, :rm, :c) RETURNING ID"),
                    values(l));
            },
            [&](IssueLine& l) {
                bills::checkLineStamp(db_, kIssueLineRow, l);
                refuseRetired(db_, l.barcode);
                findReceiptLine(l);
                if (const qint64 stored = storedComeId(l); stored != l.comeId) {
                    giveBack(stored);
                    takeForIssue(l.comeId, l.barcode);
                }
                bills::execOne(db_, QStringLiteral("UPDATE tabRepairOutSub SET MachineBarCode = :b, remark = :rm, "
                                                   "ComeId = :c WHERE ID = :id AND PID = :pid"),
                               values(l));
            },
            [&](IssueLine& l) {
                bills::checkLineStamp(db_, kIssueLineRow, l);
                // Must come before the DELETE, because the receipt line to give back is read from
                // the row being deleted.
                giveBack(storedComeId(l));
                bills::execOne(db_, QStringLiteral("DELETE FROM tabRepairOutSub WHERE ID = :id AND PID = :pid"),
                               {{":id", l.id}, {":pid", work.id}});
            }});
        // Fresh stamps let the same bill be saved again without a reload, as in saveReceipt().
        work.stamp = lockedStamp(db_, kIssueRow, work.id).value_or(QString());
        bills::restampLines(db_, kIssueLineRow, work.lines);
        work.lines.settle();
        return work.id;
    });
    bill = work;
    return id;
}

// Returns nullopt when the bill does not exist. An issue line stores only its barcode, remark and
// ComeId; the product, model, reason and client shown for it come from the receipt line behind
// ComeId and stay blank when there is none. A line's client is the receipt's and can differ from
// the client of the issue bill.
std::optional<IssueBill> AfterSalesStore::loadIssue(qint64 id) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT o.ID, o.BillNO, o.ClientID, c.ClientName, o.Gotowhere, o.Place, o.OutDate, o.Remark, "
                            "o.billMan, o.AuditFlag FROM tabRepairOut o LEFT JOIN tabClient c ON c.ID = o.ClientID "
                            "WHERE o.ID = :id"),
        {{":id", id}});
    if (r.isEmpty()) return std::nullopt;
    IssueBill b;
    b.id = r.integer(0, 0);
    b.no = r.text(0, 1);
    b.clientId = r.integer(0, 2);
    b.clientName = r.text(0, 3);
    b.gotoWhere = r.text(0, 4).trimmed();
    b.place = r.text(0, 5);
    b.outDate = dateOf(r.text(0, 6));
    b.remark = r.text(0, 7);
    b.billMan = r.text(0, 8);
    b.audited = r.integer(0, 9) == 1;
    b.stamp = rowStamp(r, 0, kIssueRow.columns);
    const db::ResultSet l = db::query(
        db_, QStringLiteral("SELECT o.ID, o.MachineBarCode, o.remark, o.ComeId, p.ProductName, p.ProductNO, t.prdtName, "
                            "s.ClientModel, s.ComeReason, c.ClientName FROM tabRepairOutSub o "
                            "LEFT JOIN tabRepairComeinSub s ON s.ID = o.ComeId "
                            "LEFT JOIN tabRepairComein r ON r.ID = s.PID LEFT JOIN tabClient c ON c.ID = r.ClientID "
                            "LEFT JOIN tabProduct p ON p.ID = s.ProductID "
                            "LEFT JOIN tabPrdtType t ON t.PrdtTypeId = p.TypeID WHERE o.PID = :id ORDER BY o.ID"),
        {{":id", id}});
    QList<IssueLine> lines;
    for (int i = 0; i < l.size(); ++i) {
        IssueLine x;
        x.id = l.integer(i, 0);
        x.barcode = l.text(i, 1);
        x.remark = l.text(i, 2);
        x.comeId = l.integer(i, 3);
        x.productName = l.text(i, 4);
        x.productNo = l.text(i, 5);
        x.typeName = l.text(i, 6);
        x.clientModel = l.text(i, 7);
        x.reason = l.text(i, 8);
        x.clientName = l.text(i, 9);
        x.stamp = rowStamp(l, i, kIssueLineRow.columns);
        lines << x;
    }
    b.lines.setLoaded(lines);
    return b;
}

void AfterSalesStore::removeIssue(qint64 id) {
    db::inTransaction(db_, [&] {
        // Locks the header where the dialect supports it, so that the flags checked below still
        // hold when the bill is deleted.
        const db::ResultSet r = db::query(
            db_, QStringLiteral("SELECT FinFlag, AuditFlag FROM tabRepairOut WHERE ID = :id") + db_.dialect().forUpdate(),
            {{":id", id}});
        // Deleted by another PC since this one showed it: say so.
        if (r.isEmpty()) throw RepairRefusal(kChangedElsewhere);
        if (r.integer(0, 1) == 1) throw RepairRefusal(t::audited);
        if (r.integer(0, 0) == 1) throw RepairRefusal(text::referenced);
        // The receipt lines are collected and given back before the issue lines are deleted, since
        // afterwards nothing would tell which machines this bill had issued.
        const db::ResultSet lines =
            db::query(db_, QStringLiteral("SELECT ComeId FROM tabRepairOutSub WHERE PID = :id"), {{":id", id}});
        for (int i = 0; i < lines.size(); ++i) giveBack(lines.integer(i, 0));
        db::exec(db_, QStringLiteral("DELETE FROM tabRepairOutSub WHERE PID = :id"), {{":id", id}});
        db::exec(db_, QStringLiteral("DELETE FROM tabRepairOut WHERE ID = :id"), {{":id", id}});
    });
}

// An UPDATE that changes no row means the bill does not exist, and is refused like an unsaved one.
// AuditFlag is not among the stamped columns, so auditing and un-auditing do not make a loaded
// bill's stamp outdated.
void AfterSalesStore::setAudited(bool receipt, qint64 id, bool audited) {
    if (id <= 0) throw RepairRefusal(t::nothingToAudit);
    const QString sql = receipt ? QStringLiteral("UPDATE tabRepairComein SET AuditFlag = :a WHERE ID = :id")
                                : QStringLiteral("UPDATE tabRepairOut SET AuditFlag = :a WHERE ID = :id");
    if (db::exec(db_, sql, {{":a", audited ? 1 : 0}, {":id", id}}) != 1) throw RepairRefusal(t::nothingToAudit);
}

// Steps over gaps and does not need ID itself to exist: with bills 3, 5 and 9, going forward from
// 5 gives 9 and back gives 3.
std::optional<qint64> AfterSalesStore::neighbour(bool receipt, qint64 id, bool forward) {
    const QString table = receipt ? QStringLiteral("tabRepairComein") : QStringLiteral("tabRepairOut");
    const QVariant v = db::scalar(db_, forward ? QStringLiteral("SELECT MIN(ID) FROM %1 WHERE ID > :id").arg(table)
                                               : QStringLiteral("SELECT MAX(ID) FROM %1 WHERE ID < :id").arg(table),
                                  {{":id", id}});
    // MIN and MAX over no rows still return one row holding NULL, so the end of the list shows up
    // as a null value.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// With 41 as the largest ID this gives 42, from which neighbour() going back finds 41. It is only
// a position and reserves nothing; the INSERT assigns the bill's real ID.
qint64 AfterSalesStore::startId(bool receipt) {
    return db::scalar(db_, receipt ? QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM tabRepairComein")
                                   : QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM tabRepairOut"))
               .toLongLong() +
           1;
}

}  // namespace mes::repair
