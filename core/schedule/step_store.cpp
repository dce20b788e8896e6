/*
 * Keeps the route steps in tabWorkFlow: it reads one step with its product's names, saves a new or
 * changed one, and lists a product's steps. A StepRecord is filled by loadStep, edited, then
 * handed to saveStep, carrying the stamp that ties the save to the row as it was read. The same
 * column list from stepStamp serves for the stamp at load, for the check before an update and for
 * the new stamp after it. saveStep does its checks before its writes, inside one transaction.
 */
#include "step_store.h"

#include "ids.h"
#include "sql.h"
#include "transaction.h"

namespace mes::schedule {

namespace {
const QString kStations = QStringLiteral("SELECT ID, WorkName FROM TabWorkProcedure ORDER BY ID");
const QString kModules = QStringLiteral("SELECT ID, moduleName FROM tabModule ORDER BY ID");
// The inner join means a step whose product row is missing gives no row, and loadStep then returns
// false. loadStep and rowStamp find values by column name, so a column added to stepStamp must be
// selected here too.
const QString kLoad = QStringLiteral(
    "SELECT tabWorkFlow.ID, tabWorkFlow.DuctID, tabWorkFlow.OrderID, tabWorkFlow.proworkID, tabWorkFlow.WorkNo, "
    "tabWorkFlow.WorkName, tabWorkFlow.Remark, tabProduct.ProductNo, tabProduct.ProductName, tabProduct.CUnit, "
    "tabWorkFlow.workFlag, tabWorkFlow.isEnd, tabWorkFlow.workNum, tabWorkFlow.MinNum, tabWorkFlow.MaxNum, "
    "tabWorkFlow.mNO, tabWorkFlow.modelNO, tabWorkFlow.mUnit "
    "FROM tabWorkFlow INNER JOIN tabProduct ON tabProduct.ID = tabWorkFlow.DuctID WHERE tabWorkFlow.ID = :id");
const QString kStationName = QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE ID = :st");
// The ID <> :id test leaves out the step being saved, so keeping its own station is no clash. A
// new step passes 0 there.
const QString kTaken = QStringLiteral(
    "SELECT COUNT(*) FROM tabWorkFlow WHERE DuctID = :duct AND proworkID = :st AND ID <> :id");
// Needs the final ID of the saved step, so that its own mark is spared.
const QString kClearEnd = QStringLiteral("UPDATE tabWorkFlow SET isEnd = 0 WHERE DuctID = :duct AND ID <> :id");
const QString kInsert = QStringLiteral(
    "INSERT INTO tabWorkFlow (ID, DuctID, OrderID, WorkNo, WorkName, Remark, workFlag, isEnd, workNum, MinNum, "
    "MaxNum, mUnit, mNO, modelNO, proworkID) VALUES (:id, :duct, :ord, :wno, :wname, :remark, :flag, :end, :wnum, "
    ":min, :max, :unit, :mno, :model, :st)");
const QString kUpdate = QStringLiteral(
    "UPDATE tabWorkFlow SET DuctID = :duct, OrderID = :ord, WorkNo = :wno, WorkName = :wname, Remark = :remark, "
    "workFlag = :flag, isEnd = :end, workNum = :wnum, MinNum = :min, MaxNum = :max, mUnit = :unit, mNO = :mno, "
    "modelNO = :model, proworkID = :st WHERE ID = :id");
const QString kSteps = QStringLiteral(
    "SELECT ID, OrderID, WorkNo, WorkName, isEnd, proworkID FROM tabWorkFlow WHERE DuctID = :duct ORDER BY OrderID, ID");

// Reads by position: the first column of the SQL must be the id and the second the text to show.
QList<Choice> choices(db::Database& db, const QString& sql) {
    const db::ResultSet rs = db::query(db, sql);
    QList<Choice> out;
    for (int i = 0; i < rs.size(); ++i) out << Choice{rs.integer(i, 0), rs.text(i, 1)};
    return out;
}

// One set of 15 bindings serves both kInsert and kUpdate, which use the same placeholder names. A
// new column has to go into both statements, here, kLoad and stepStamp. Note the crossing: WorkNo
// takes the station's name and WorkName takes the description.
db::Params stepParams(const StepRecord& s) {
    return {{QStringLiteral(":id"), s.id},
            {QStringLiteral(":duct"), s.productId},
            {QStringLiteral(":ord"), s.orderId},
            {QStringLiteral(":wno"), s.stationName},
            {QStringLiteral(":wname"), s.description},
            {QStringLiteral(":remark"), s.remark},
            {QStringLiteral(":flag"), s.scheduled ? 1 : 0},
            {QStringLiteral(":end"), s.finishing ? 1 : 0},
            {QStringLiteral(":wnum"), s.workNum},
            {QStringLiteral(":min"), s.minNum},
            {QStringLiteral(":max"), s.maxNum},
            {QStringLiteral(":unit"), s.mUnit},
            {QStringLiteral(":mno"), s.mNo},
            {QStringLiteral(":model"), s.moduleId},
            {QStringLiteral(":st"), s.stationId}};
}
}  // namespace

// Lists the 14 columns kUpdate writes. The product's own name and unit come from the join and are
// left out, so a change to those alone does not block saving the step.
const StampedRow& stepStamp() {
    static const StampedRow row{
        QStringLiteral("tabWorkFlow"),
        QStringLiteral("ID"),
        {QStringLiteral("DuctID"), QStringLiteral("OrderID"), QStringLiteral("WorkNo"), QStringLiteral("WorkName"),
         QStringLiteral("Remark"), QStringLiteral("workFlag"), QStringLiteral("isEnd"), QStringLiteral("workNum"),
         QStringLiteral("MinNum"), QStringLiteral("MaxNum"), QStringLiteral("mUnit"), QStringLiteral("mNO"),
         QStringLiteral("modelNO"), QStringLiteral("proworkID")}};
    return row;
}

QList<Choice> stationChoices(db::Database& db) { return choices(db, kStations); }
QList<Choice> moduleChoices(db::Database& db) { return choices(db, kModules); }

// On false the record is left as the caller passed it.
bool loadStep(db::Database& db, qint64 id, StepRecord& s) {
    const db::ResultSet rs = db::query(db, kLoad, {{QStringLiteral(":id"), id}});
    if (rs.isEmpty()) return false;
    s.id = rs.integer(0, QStringLiteral("ID"));
    s.productId = rs.integer(0, QStringLiteral("DuctID"));
    s.orderId = int(rs.integer(0, QStringLiteral("OrderID")));
    s.stationId = rs.integer(0, QStringLiteral("proworkID"));
    s.stationName = rs.text(0, QStringLiteral("WorkNo"));
    s.description = rs.text(0, QStringLiteral("WorkName"));
    s.remark = rs.text(0, QStringLiteral("Remark"));
    s.productNo = rs.text(0, QStringLiteral("ProductNo"));
    s.productName = rs.text(0, QStringLiteral("ProductName"));
    s.unit = rs.text(0, QStringLiteral("CUnit"));
    s.scheduled = rs.integer(0, QStringLiteral("workFlag")) == 1;
    s.finishing = rs.integer(0, QStringLiteral("isEnd")) == 1;
    s.workNum = rs.number(0, QStringLiteral("workNum"));
    s.minNum = rs.number(0, QStringLiteral("MinNum"));
    s.maxNum = rs.number(0, QStringLiteral("MaxNum"));
    s.mNo = int(rs.integer(0, QStringLiteral("mNO")));
    s.moduleId = rs.integer(0, QStringLiteral("modelNO"));
    s.mUnit = rs.text(0, QStringLiteral("mUnit"));
    // The stamp is made from the same result set as the fields, so it matches exactly what the
    // editor shows.
    s.stamp = rowStamp(rs, 0, stepStamp().columns);
    return true;
}

StepSave saveStep(db::Database& db, StepRecord& s) {
    return db::inTransaction(db, [&] {
        // Kept apart because s.id is overwritten for a new step below, while the checks need the
        // id the caller came with.
        const qint64 self = s.id;
        // The product and the station stay while the step is saved (held
        // before the step itself, in the order a station's rename takes
        // them), and the step goes by the station's name as it stands.
        requireRow(db, db::RowKind::Product, s.productId);
        requireRow(db, db::RowKind::Station, s.stationId);
        s.stationName = db::scalar(db, kStationName, {{QStringLiteral(":st"), s.stationId}}).toString();
        // Example: product 7 has step 12 at station 3. A new step there counts 1 and returns
        // StationTaken, while saving step 12 again counts 0 and goes on.
        if (db::scalar(db, kTaken,
                       {{QStringLiteral(":duct"), s.productId}, {QStringLiteral(":st"), s.stationId},
                        {QStringLiteral(":id"), self}})
                .toLongLong() > 0)
            return StepSave::StationTaken;
        if (self == 0) {
            // The id is reserved before the insert because stepParams binds it, and the clearing
            // of other finishing marks needs it afterwards.
            s.id = db::reserveId(db, QStringLiteral("tabWorkFlow"));
            db::exec(db, kInsert, stepParams(s));
        } else {
            checkStamp(db, stepStamp(), self, s.stamp, QStringLiteral("该记录已被其他电脑修改或删除"));
            if (db::exec(db, kUpdate, stepParams(s)) == 0) return StepSave::NotFound;
        }
        // If step 12 was the finishing one and step 15 is saved as finishing, 12 drops to isEnd 0.
        // Saving an unmarked step clears nothing, so a route may have no finishing step.
        if (s.finishing) db::exec(db, kClearEnd, {{QStringLiteral(":duct"), s.productId}, {QStringLiteral(":id"), s.id}});
        // Read back after the write, so the same record can be saved again without its own change
        // counting as someone else's.
        s.stamp = lockedStamp(db, stepStamp(), s.id).value_or(QString());
        return StepSave::Saved;
    });
}

// Steps sharing an OrderID come in ID order, which keeps the list steady between reads.
db::ResultSet productSteps(db::Database& db, qint64 productId) {
    return db::query(db, kSteps, {{QStringLiteral(":duct"), productId}});
}

}  // namespace mes::schedule
