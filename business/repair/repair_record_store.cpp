/*
 * Reads and writes repair records with their lines, and moves the product's route record on when a
 * production repair is closed. save and close work on a copy of the bill inside a transaction and
 * hand it back only once that has succeeded, so after a refusal the caller's ids, states and
 * stamps are as before. Both go through write, which checks the bill, stores the header and then
 * the lines that need its id. load takes the stamps that write later compares, so a loaded bill
 * must come back with them. The winFlag given at construction separates the two kinds of record.
 */
#include "repair_record_store.h"

#include "bill_store.h"
#include "ids.h"
#include "procedures.h"
#include "retired_code.h"
#include "repair_text.h"
#include "route_store.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

namespace mes::repair {

void refuseRetired(db::Database& db, const QString& code) {
    refuseRetiredCode<RepairRefusal>(db, code, RepairRefusal::Field::Barcode);
}

std::optional<CodeProduct> productOfCode(db::Database& db, const QString& code, bool liveOnly) {
    refuseRetired(db, code);
    // The inner join means that a registered code whose DuctID matches no product row also gives
    // nullopt.
    const db::ResultSet r = db::query(
        db, QStringLiteral("SELECT p.ID, p.ProductNO, p.ProductName FROM tabCrtCode c "
                           "INNER JOIN tabProduct p ON p.ID = c.DuctID WHERE c.TmpCode = :c") +
                (liveOnly ? QStringLiteral(" AND c.iflag < 2") : QString()),
        {{":c", code}});
    if (r.isEmpty()) return std::nullopt;
    return CodeProduct{r.integer(0, 0), r.text(0, 1), r.text(0, 2)};
}

QList<CodeProduct> repairModels(db::Database& db, bool finishedOnly) {
    const db::ResultSet r = db::query(
        db, finishedOnly ? QStringLiteral("SELECT ID, ProductNO, ProductName FROM tabProduct WHERE DuctClass = '成品' "
                                          "ORDER BY ProductNO")
                         : QStringLiteral("SELECT ID, ProductNO, ProductName FROM tabProduct ORDER BY ProductNO"));
    QList<CodeProduct> out;
    for (int i = 0; i < r.size(); ++i) out.push_back({r.integer(i, 0), r.text(i, 1), r.text(i, 2)});
    return out;
}

std::optional<QString> partCodeIn(db::Database& db, const QString& component, qint64 partProduct) {
    // The product of a bound code is known from its registration, hence the join with tabCrtCode;
    // a bound code that is not registered there is not found.
    const QVariant c = db::scalar(
        db,
        QStringLiteral("SELECT r.cldCode FROM tabCodeRelation r INNER JOIN tabCrtCode k ON k.TmpCode = r.cldCode "
                       "WHERE r.ptCode = :p AND k.DuctID = :d ORDER BY r.ID LIMIT 1"),
        {{":p", component}, {":d", partProduct}});
    if (!c.isValid()) return std::nullopt;
    return c.toString();
}

// What close needs of the product's latest step. checkWaiting fills it under the route record's
// lock; workTxt and workId then name the station to return to, toWork the place where the product
// waits.
struct LatestStep {
    QString workTxt;
    int workId = 0;
    QString toWork;
};

namespace {
using Field = RepairRefusal::Field;

// The repair's own step: from where the product waits to NEXT, by the
// repairer of HEADER.
db::CodeBringStep repairStep(qint64 recordId, const LatestStep& latest, const RepairRecordHeader& header,
                             const QString& nextName, int nextId, int state) {
    // If the latest step went from station A with id 7 to repair, the repair's step starts at
    // repair and leads to A with toWorkId "7". A scrap passes -1 instead. pid is the route record,
    // not the repair bill.
    return {.pid = recordId,
            .routNo = text::repairRouting,
            .workId = 0,
            .workName = latest.toWork,
            .toWorkId = QString::number(nextId),
            .nextWorkName = nextName,
            .remark = header.remark,
            .manName = header.reMan,
            .iState = state};
}

// A null QDate is invalid too, so a missing date is stored as today and not as an empty text. load
// parses this same format back.
QString dateText(const QDate& d) { return (d.isValid() ? d : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd")); }

QString seq3(qint64 n) {
    const QString s = QString::number(n);
    // 7 gives "007", 42 gives "042" and 1234 gives "234", so counters 1000 apart end in the same
    // digits.
    return s.size() >= 3 ? s.right(3) : s.rightJustified(3, QLatin1Char('0'));
}

double numberOf(const QString& digits) { return digits.trimmed().toDouble(); }

// A product id, or a NULL of integer type when there is none.
QVariant productRef(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }

// What a save writes of a record's header and of each line: a save is
// refused over one another PC changed since it was read.
const StampedRow kRecordRow{QStringLiteral("tabRepairRecord"), QStringLiteral("ID"),
                            {QStringLiteral("BillNO"), QStringLiteral("MachineBarCode"), QStringLiteral("RepairType"),
                             QStringLiteral("ReDate"), QStringLiteral("reMan"), QStringLiteral("reason"),
                             QStringLiteral("Remark"), QStringLiteral("ClientName"), QStringLiteral("WorkPlace")}};
// load builds its stamps from its own result by these column names, so its SELECT has to return
// each of them. A column that write sets but this list lacks could be changed on another PC
// without the save noticing.
const StampedRow kRecordLineRow{QStringLiteral("tabRepairRecordSub"), QStringLiteral("ID"),
                                {QStringLiteral("moduleBarcode"), QStringLiteral("moduleNa"),
                                 QStringLiteral("repairMan"), QStringLiteral("reDate"), QStringLiteral("ComId"),
                                 QStringLiteral("componentWork"), QStringLiteral("combarcode"),
                                 QStringLiteral("componentNum"), QStringLiteral("joinWork"),
                                 QStringLiteral("joindescribe"), QStringLiteral("errorReason"),
                                 QStringLiteral("joinnum")}};
}  // namespace

// The day is not part of the number, so two bills of one month differ only in the counter digits.
QString RepairRecordStore::billNo(const QDate& today, qint64 counter) {
    return QStringLiteral("WXR-") + today.toString(QStringLiteral("yyyy-MM")) + QLatin1Char('-') + seq3(counter);
}

QString RepairRecordStore::nextBillNo(const QDate& today) { return billNo(today, db::nextAuthorNum(db_, 33)); }

// Looks across both kinds of record, since they share one number series. It knows no bill id, so a
// stored bill's own number counts as taken here; write makes the same test with the bill itself
// left out.
bool RepairRecordStore::billNoTaken(const QString& billNo) {
    return db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabRepairRecord WHERE BillNO = :b"),
                      {{":b", billNo.trimmed()}})
               .toLongLong() > 0;
}

// Callers read a result of 0 as "no route record".
qint64 RepairRecordStore::recordOf(const QString& barcode) {
    return route::RouteStore(db_).findRecord(barcode);
}

// Only reads and locks nothing, so the answer can be out of date by the time the repair is closed;
// checkWaiting therefore tests the latest step again.
ProductScan RepairRecordStore::scanProduct(const QString& barcode) {
    const QString code = barcode.trimmed();
    refuseRetired(db_, code);
    const db::ResultSet p = db::query(
        db_, QStringLiteral("SELECT tabProduct.ProductNO FROM tabCrtCode INNER JOIN tabProduct "
                            "ON tabProduct.ID = tabCrtCode.DuctID WHERE tabCrtCode.TmpCode = :c"),
        {{":c", code}});
    if (p.isEmpty()) throw RepairRefusal(text::badScan, Field::Barcode);
    ProductScan s;
    s.productNo = p.text(0, 0);
    s.recordId = recordOf(code);
    if (s.recordId == 0) throw RepairRefusal(text::notOnLine, Field::Barcode);
    const std::optional<route::Step> latest = route::RouteStore(db_).latestStep(s.recordId);
    // Without a step the defaults of ProductScan stand: waiting is true and latestToWork is empty.
    if (latest) {
        s.latestToWork = latest->toWork.trimmed();
        s.waiting = s.latestToWork == text::repairToWork;
        // The remark is taken as the defect only while the product waits for repair; after another
        // step it would describe something else.
        if (s.waiting) s.defect = latest->remark;
    }
    return s;
}

std::optional<QString> RepairRecordStore::manByBadge(const QString& badge) {
    const db::ResultSet r = db::query(db_, QStringLiteral("SELECT ManName FROM TabMan WHERE Barcode = :b"),
                                      {{":b", badge.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    return r.text(0, 0);
}

// Must run inside a transaction, because it writes several tables and can still refuse at a late
// line. It changes the bill in place (trimmed texts, new ids, stamps, states), which is why its
// callers pass a copy.
qint64 RepairRecordStore::write(RepairRecordBill& bill) {
    RepairRecordHeader& h = bill.header;
    h.billNo = h.billNo.trimmed();
    h.barcode = h.barcode.trimmed();
    const bool isNew = h.id == 0;
    refuseRetired(db_, h.barcode);
    // Only production records need a registered barcode. For after-sales records the test against
    // the receipt lines further down takes this place.
    if (winFlag_ == 0) {
        if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = :c"), {{":c", h.barcode}})
                .toLongLong() == 0)
            throw RepairRefusal(text::badBarcode, Field::Barcode);
    }
    // Either one line or a remark is enough to save; a remark of spaces counts as empty.
    if (bill.lines.all().isEmpty() && h.remark.trimmed().isEmpty())
        throw RepairRefusal(winFlag_ == 0 ? text::nothingToSave : text::nothingToSaveAfterSales);
    if (h.billNo.isEmpty()) throw RepairRefusal(text::emptyBillNo, Field::BillNo);
    // A number is this bill's or free: the unique index holds it under
    // concurrent savers, this check gives the message.
    if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabRepairRecord WHERE BillNO = :b AND ID <> :id"),
                   {{":b", h.billNo}, {":id", h.id}})
            .toLongLong() > 0)
        throw RepairRefusal(text::billNoTaken, Field::BillNo);
    // Any receipt line of the machine satisfies this, whatever its FinFlag. The linking after the
    // insert asks for an open one, so a record can be saved without being linked.
    if (winFlag_ == 1 &&
        db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c"),
                   {{":c", h.barcode}})
                .toLongLong() == 0)
        throw RepairRefusal(text::notOnReceipt, Field::Barcode);

    // Shared by INSERT and UPDATE. :wf is a stored value in the first and a condition in the
    // second, so an edit cannot move a record to the other kind.
    const db::Params values{{":no", h.billNo},           {":bc", h.barcode},       {":rt", h.repairType.trimmed()},
                            {":d", dateText(h.date)},    {":man", h.reMan},        {":why", h.reason},
                            {":rm", h.remark},           {":cn", h.clientName},    {":wp", h.workPlace},
                            {":wf", winFlag_}};
    if (isNew) {
        // The new id has to be known before the lines are written, since each takes it as its PID.
        h.id = db::scalar(db_, QStringLiteral(
                   "INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, ReDate, reMan, reason, Remark, "
                   "ClientName, WorkPlace, WinFlag, FinFlag) VALUES (:no, :bc, :rt, :d, :man, :why, :rm, :cn, :wp, "
                   ":wf, 0) RETURNING ID"),
                   values)
                   .toLongLong();
        // The record names the machine's open receipt line (the statistics
        // count it for that line's client), which is repaired now; issued
        // lines of earlier receipts keep their state. The line is locked, so
        // a record deleted at the same time cannot reopen it past this one.
        if (winFlag_ == 1) {
            const QVariant line = db::scalar(db_, QStringLiteral(
                "SELECT ID FROM tabRepairComeinSub WHERE MachineBarCode = :c AND FinFlag = 0 "
                "ORDER BY ID DESC LIMIT 1") + db_.dialect().forUpdate(),
                {{":c", h.barcode}});
            // With no open line, ComeId is left alone and a later remove has no receipt line to
            // reopen.
            if (line.isValid() && !line.isNull()) {
                // A line already marked as repaired is left as it is, and the number of changed
                // rows is not checked. ComeId is set in either case, so several records may name
                // one receipt line; remove allows for that.
                db::exec(db_, QStringLiteral("UPDATE tabRepairComeinSub SET CSflag = 1 WHERE ID = :l AND CSflag = 0"),
                         {{":l", line}});
                db::exec(db_, QStringLiteral("UPDATE tabRepairRecord SET ComeId = :l WHERE ID = :id"),
                         {{":l", line}, {":id", h.id}});
            }
        }
    } else {
        // Has to come before the UPDATE, which overwrites the very columns the stamp covers.
        checkStamp(db_, kRecordRow, h.id, h.stamp);
        db::Params p = values;
        p.add(QStringLiteral(":id"), h.id);
        // The count also catches an id of the other kind: the WinFlag condition then matches no
        // row and the save is refused.
        if (db::exec(db_, QStringLiteral(
                "UPDATE tabRepairRecord SET BillNO = :no, MachineBarCode = :bc, RepairType = :rt, ReDate = :d, "
                "reMan = :man, reason = :why, Remark = :rm, ClientName = :cn, WorkPlace = :wp "
                "WHERE ID = :id AND WinFlag = :wf"),
                p) != 1)
            throw RepairRefusal(kChangedElsewhere);
    }
    // Runs before lineValues reads the texts, so the bill handed back to the caller holds them as
    // they were stored.
    for (RepairRecordLine& l : bill.lines.all()) l.cutToWidths();
    // Built anew for each line and after the header is stored, so :pid is the real id even for a
    // new bill. The part quantity is bound as a number, the defect quantity as text; when empty
    // they become 0 and "0".
    const auto lineValues = [&](const RepairRecordLine& l) {
        return db::Params{{":pid", h.id},
                          {":mb", l.componentBarcode},
                          {":mn", productRef(l.componentProduct)},
                          {":man", l.repairMan},
                          {":d", dateText(l.repairDate)},
                          {":ci", productRef(l.partProduct)},
                          {":cw", l.partStation},
                          {":cb", l.partBarcode},
                          {":cn", numberOf(l.partQuantity)},
                          {":jw", l.defectStation},
                          {":jd", l.defectProcess},
                          {":er", l.responsibility},
                          {":jn", l.defectQuantity.trimmed().isEmpty() ? QStringLiteral("0") : l.defectQuantity},
                          {":id", l.id}};
    };
    // The products a line names stay until the record is saved.
    const auto holdProducts = [&](const RepairRecordLine& l) {
        // An id of 0 names no product and is stored as NULL by productRef, so there is no row to
        // hold.
        if (l.componentProduct > 0) requireRow(db_, db::RowKind::Product, l.componentProduct);
        if (l.partProduct > 0) requireRow(db_, db::RowKind::Product, l.partProduct);
    };
    // The three functions insert an added line, update a changed one and delete a removed one; the
    // state of each line decides which is called.
    bills::writeLines<RepairRecordLine>(bill.lines, {
        [&](RepairRecordLine& l) {
            holdProducts(l);
            return bills::insertReturningId(
                db_, QStringLiteral("INSERT INTO tabRepairRecordSub (PID, moduleBarcode, moduleNa, repairMan, reDate, "
                                    "ComId, componentWork, combarcode, componentNum, joinWork, joindescribe, "
                                    "errorReason, joinnum) VALUES (:pid, :mb, :mn, :man, :d, :ci, :cw, :cb, :cn, :jw, "
                                    ":jd, :er, :jn) RETURNING ID"),
                lineValues(l));
        },
        [&](RepairRecordLine& l) {
            // The stamp is compared before anything is written, so a line edited on another PC is
            // refused and not overwritten.
            bills::checkLineStamp(db_, kRecordLineRow, l);
            holdProducts(l);
            // PID in the condition ties the line to this bill: a line id that belongs to another
            // bill matches no row.
            bills::execOne(db_, QStringLiteral(
                "UPDATE tabRepairRecordSub SET moduleBarcode = :mb, moduleNa = :mn, repairMan = :man, reDate = :d, "
                "ComId = :ci, componentWork = :cw, combarcode = :cb, componentNum = :cn, joinWork = :jw, "
                "joindescribe = :jd, errorReason = :er, joinnum = :jn WHERE ID = :id AND PID = :pid"),
                lineValues(l));
        },
        [&](RepairRecordLine& l) {
            // A deletion is checked like a change, otherwise another PC's edit of the line would
            // vanish unseen.
            bills::checkLineStamp(db_, kRecordLineRow, l);
            bills::execOne(db_, QStringLiteral("DELETE FROM tabRepairRecordSub WHERE ID = :id AND PID = :pid"),
                           {{":id", l.id}, {":pid", h.id}});
        }});
    for (RepairRecordLine& l : bill.lines.all()) l.pid = h.id;
    // Read back from the database, not put together from the bill, so it matches the stored form
    // and the same bill can be saved again without a reload.
    h.stamp = lockedStamp(db_, kRecordRow, h.id).value_or(QString());
    bills::restampLines(db_, kRecordLineRow, bill.lines);
    // Comes last, when the states have done their work. If they stayed, a second save would insert
    // the new lines again.
    bill.lines.settle();
    return h.id;
}

qint64 RepairRecordStore::save(RepairRecordBill& bill) {
    RepairRecordBill work = bill;
    const qint64 id = db::inTransaction(db_, [&] {
        // Starts from the caller's bill inside the function, so if the function is run again, no
        // id or state of a failed run is carried over.
        work = bill;
        // A type the user chose is kept here, while close sets it in every case.
        if (winFlag_ == 0 && work.header.repairType.trimmed().isEmpty()) work.header.repairType = text::typeRepair;
        if (winFlag_ == 0) work.header.clientName = text::workshop;
        return write(work);
    });
    // Reached only when the transaction did not throw, so a bill whose save failed keeps id 0 and
    // is still treated as new.
    bill = work;
    return id;
}

// Locks the route record first and reads its state and latest step afterwards, so what is checked
// here still holds when close appends its step in the same transaction.
void RepairRecordStore::checkWaiting(qint64 recordId, LatestStep* latest) {
    route::RouteStore store(db_);
    // close looked the record up before its transaction began, so it may be gone by now.
    if (!store.lockRecord(recordId)) throw RepairRefusal(text::notOnLine, Field::Barcode);
    const QVariant state =
        db::scalar(db_, QStringLiteral("SELECT iType FROM tabCodeBring WHERE ID = :p"), {{":p", recordId}});
    // Tested before the step, so the user is told that the product is scrapped and not merely that
    // it waits elsewhere.
    if (state.toInt() == route::Scrapped) throw RepairRefusal(text::scrapped, Field::Barcode);
    const std::optional<route::Step> step = store.latestStep(recordId);
    // A record without a step gives an empty text, which is refused like any other place than
    // repair.
    const QString toWork = step ? step->toWork.trimmed() : QString();
    if (toWork != text::repairToWork) throw RepairRefusal(text::notForRepair + toWork, Field::Barcode);
    latest->workTxt = step->workTxt;
    latest->workId = step->workId;
    // Copied untrimmed, unlike the text compared above, so the repair's step repeats the name
    // exactly as it is stored.
    latest->toWork = step->toWork;
}

namespace {
// Closing asks for a remark even when the bill has lines, which a plain save does not: the remark
// is also written into the product's new route step.
void checkCanClose(const RepairRecordBill& bill, qint64 recordId) {
    if (bill.header.remark.trimmed().isEmpty()) throw RepairRefusal(text::remarkEmpty, Field::Remark);
    if (recordId == 0) throw RepairRefusal(text::scanFirst, Field::Barcode);
}
}  // namespace

qint64 RepairRecordStore::repairDone(RepairRecordBill& bill) { return close(bill, false); }

qint64 RepairRecordStore::scrap(RepairRecordBill& bill) { return close(bill, true); }

qint64 RepairRecordStore::close(RepairRecordBill& bill, bool scrapIt) {
    // A retired code lost its record to the code that replaced it: say so,
    // not "scan first".
    refuseRetired(db_, bill.header.barcode.trimmed());
    // Only the id found here is used later; everything that can change about the record is read
    // again under the lock.
    const qint64 recordId = recordOf(bill.header.barcode.trimmed());
    checkCanClose(bill, recordId);
    RepairRecordBill work = bill;
    const qint64 id = db::inTransaction(db_, [&] {
        work = bill;
        LatestStep latest;
        // Comes before write, so a product that another PC has already closed is refused before
        // the bill is touched.
        checkWaiting(recordId, &latest);
        // Replaces whatever type the bill carried, so the record always agrees with what happens
        // to the product.
        work.header.repairType = scrapIt ? text::typeScrap : text::typeRepair;
        work.header.clientName = text::workshop;
        // billId is the repair record and goes back to the caller; recordId is the product's route
        // record and receives the step.
        const qint64 billId = write(work);
        route::RouteStore store(db_);
        if (scrapIt) {
            // The scrap step leads nowhere: no station takes the product again.
            store.appendStep(repairStep(recordId, latest, work.header, text::scrapToWork, -1, 0));
            store.scrap(recordId);
        } else {
            // Back to the station that sent it: the new latest step points there.
            store.appendStep(repairStep(recordId, latest, work.header, latest.workTxt, latest.workId, 1));
            // This is the iType that checkWaiting reads. It is set in the same transaction as the
            // step, so the two cannot get out of line.
            db::exec(db_, QStringLiteral("UPDATE tabCodeBring SET iType = 0 WHERE ID = :p"), {{":p", recordId}});
        }
        return billId;
    });
    bill = work;
    return id;
}

std::optional<RepairRecordBill> RepairRecordStore::load(qint64 id) {
    // A record whose barcode is not registered (any more) still loads.
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT r.ID, r.BillNO, r.MachineBarCode, r.RepairType, r.ReDate, r.reMan, r.reason, "
                            "r.Remark, r.ClientName, r.WorkPlace, p.ProductNO FROM tabRepairRecord r "
                            "LEFT JOIN tabCrtCode c ON c.TmpCode = r.MachineBarCode "
                            "LEFT JOIN tabProduct p ON p.ID = c.DuctID WHERE r.ID = :id AND r.WinFlag = :wf"),
        {{":id", id}, {":wf", winFlag_}});
    // The id of a record of the other kind also ends here, because of the WinFlag condition.
    if (r.isEmpty()) return std::nullopt;
    RepairRecordBill b;
    RepairRecordHeader& h = b.header;
    h.id = r.integer(0, QStringLiteral("ID"));
    h.billNo = r.text(0, QStringLiteral("BillNO"));
    h.barcode = r.text(0, QStringLiteral("MachineBarCode"));
    h.repairType = r.text(0, QStringLiteral("RepairType"));
    // The first ten characters are the date, so a stored value with a time after it still parses.
    // Anything else gives an invalid QDate.
    h.date = QDate::fromString(r.text(0, QStringLiteral("ReDate")).left(10), QStringLiteral("yyyy-MM-dd"));
    h.reMan = r.text(0, QStringLiteral("reMan"));
    h.reason = r.text(0, QStringLiteral("reason"));
    h.remark = r.text(0, QStringLiteral("Remark"));
    h.clientName = r.text(0, QStringLiteral("ClientName"));
    h.workPlace = r.text(0, QStringLiteral("WorkPlace"));
    b.productNo = r.text(0, QStringLiteral("ProductNO"));
    // Taken from the same result as the fields above, so it stands for exactly what the user sees.
    // A second read could already contain another PC's change and hide it from the later check.
    h.stamp = rowStamp(r, 0, kRecordRow.columns);
    const db::ResultSet l = db::query(
        db_, QStringLiteral("SELECT s.ID, s.PID, s.moduleBarcode, s.moduleNa, m.ProductNO AS mNo, s.repairMan, "
                            "s.reDate, s.ComId, s.componentWork, s.combarcode, s.componentNum, s.joinWork, "
                            "s.joindescribe, s.errorReason, s.joinnum, c.ProductName AS cName, c.ProductNO AS cNo "
                            "FROM tabRepairRecordSub s LEFT JOIN tabProduct m ON m.ID = s.moduleNa "
                            "LEFT JOIN tabProduct c ON c.ID = s.ComId WHERE s.PID = :id ORDER BY s.ID"),
        {{":id", h.id}});
    QList<RepairRecordLine> lines;
    for (int i = 0; i < l.size(); ++i) {
        RepairRecordLine x;
        x.id = l.integer(i, QStringLiteral("ID"));
        x.pid = h.id;
        x.componentBarcode = l.text(i, QStringLiteral("moduleBarcode"));
        x.componentProduct = l.integer(i, QStringLiteral("moduleNa"));
        x.componentModel = l.text(i, QStringLiteral("mNo"));
        x.repairMan = l.text(i, QStringLiteral("repairMan"));
        x.repairDate = QDate::fromString(l.text(i, QStringLiteral("reDate")).left(10), QStringLiteral("yyyy-MM-dd"));
        x.partProduct = l.integer(i, QStringLiteral("ComId"));
        x.partStation = l.text(i, QStringLiteral("componentWork"));
        x.partBarcode = l.text(i, QStringLiteral("combarcode"));
        x.partName = l.text(i, QStringLiteral("cName"));
        x.partModel = l.text(i, QStringLiteral("cNo"));
        // The column is written as a number, and the cast shows 2.0 as "2". Left as "2.0", the
        // text would lose its point in digitsOnly at the next save and become 20.
        x.partQuantity = QString::number(static_cast<qint64>(l.number(i, QStringLiteral("componentNum"))));
        x.defectStation = l.text(i, QStringLiteral("joinWork"));
        x.defectProcess = l.text(i, QStringLiteral("joindescribe"));
        x.responsibility = l.text(i, QStringLiteral("errorReason"));
        x.defectQuantity = l.text(i, QStringLiteral("joinnum"));
        // Covers the stored columns only. The joined product names and numbers are not among them,
        // so renaming a product does not make the line count as changed.
        x.stamp = rowStamp(l, i, kRecordLineRow.columns);
        lines << x;
    }
    b.lines.setLoaded(lines);
    return b;
}

// Goes by id within one kind, over any gaps: with ids 4, 7 and 9, the neighbours of 7 are 9 and 4.
// The given id need not exist.
std::optional<qint64> RepairRecordStore::neighbour(qint64 id, bool forward) {
    const QVariant v = db::scalar(
        db_, forward ? QStringLiteral("SELECT MIN(ID) FROM tabRepairRecord WHERE ID > :id AND WinFlag = :wf")
                     : QStringLiteral("SELECT MAX(ID) FROM tabRepairRecord WHERE ID < :id AND WinFlag = :wf"),
        {{":id", id}, {":wf", winFlag_}});
    // MIN and MAX over no rows still return one row holding NULL, so the null test is what detects
    // the end of the list.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// A starting point for browsing, not a reserved id: if the largest id is 41 this gives 42, and
// neighbour going backward from there finds 41. COALESCE turns an empty list into 0, hence 1.
qint64 RepairRecordStore::startId() {
    return db::scalar(db_, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM tabRepairRecord WHERE WinFlag = :wf"),
                      {{":wf", winFlag_}})
        .toLongLong();
}

void RepairRecordStore::remove(qint64 id) {
    db::inTransaction(db_, [&] {
        // The row is locked as it is read, so FinFlag and ComeId cannot change between the checks
        // and the deletion.
        const db::ResultSet r = db::query(
            db_, QStringLiteral("SELECT FinFlag, ComeId FROM tabRepairRecord WHERE ID = :id AND WinFlag = :wf") +
                     db_.dialect().forUpdate(),
            {{":id", id}, {":wf", winFlag_}});
        // Deleted by another PC since this one showed it: say so.
        if (r.isEmpty()) throw RepairRefusal(kChangedElsewhere);
        if (r.integer(0, QStringLiteral("FinFlag")) == 1) throw RepairRefusal(text::referenced);
        // Kept now, because the row that holds it is deleted before the receipt line is dealt
        // with.
        const QVariant line = r.value(0, QStringLiteral("ComeId"));
        db::exec(db_, QStringLiteral("DELETE FROM tabRepairRecordSub WHERE PID = :id"), {{":id", id}});
        db::exec(db_, QStringLiteral("DELETE FROM tabRepairRecord WHERE ID = :id"), {{":id", id}});
        // The receipt line the record was made for waits again once no
        // record names it; the machine's other returns keep their state
        // (an issue takes the line only while it is repaired, in the
        // issue's own statement).
        if (winFlag_ == 1 && line.isValid() && !line.isNull()) {
            // Run for its lock, so the result is dropped. write locks the same line before it
            // links a new record, so the two take turns on it.
            db::query(db_, QStringLiteral("SELECT ID FROM tabRepairComeinSub WHERE ID = :l") + db_.dialect().forUpdate(),
                      {{":l", line}});
            db::exec(db_, QStringLiteral("UPDATE tabRepairComeinSub SET CSflag = 0 WHERE ID = :l AND CSflag = 1 AND "
                                         "FinFlag = 0 AND NOT EXISTS (SELECT 1 FROM tabRepairRecord "
                                         "WHERE WinFlag = 1 AND ComeId = :l2)"),
                     {{":l", line}, {":l2", line}});
        }
    });
}

}  // namespace mes::repair
