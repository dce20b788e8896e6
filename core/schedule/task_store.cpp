/*
 * Holds the production tasks (tabCurTask) and the reject bills (tabErrDuct): listing them by date,
 * loading, saving and deleting. Lists take a half-open text range from makeRange, which works
 * because dates are stored as sortable text; saveTask refuses other forms to keep it so. A change
 * to a task is held back by two tests: the stamp from loadTask covers the edited columns, and the
 * update itself compares the planned count with the finished one. Deleting a task also gives its
 * quantity back to the plan named in its remark, in the same transaction.
 */
#include "task_store.h"

#include "dialect.h"
#include "plan_updates.h"
#include "procedures.h"
#include "sql.h"
#include "task_table.h"
#include "transaction.h"

namespace mes::schedule {

namespace {
const QString kScheduleSql = QStringLiteral(
    "SELECT tabCurTask.ID, tabCurTask.DuctID, tabProduct.ProductNo AS 产品编号, tabProduct.ProductName AS 产品名称, "
    "tabCurTask.sNumber AS 生产数量, tabCurTask.DoNumber AS 完成数量, tabCurTask.proType AS 任务单号, "
    "tabCurTask.NowDate AS 下达时间, tabCurTask.LastDate AS 完成时间, tabCurTask.Remark AS 备注, "
    "CASE WHEN tabCurTask.finish = 1 THEN '完成' ELSE '未完成' END AS 状态, tabLine.lineName AS 流水线 "
    "FROM tabCurTask INNER JOIN tabProduct ON tabProduct.ID = tabCurTask.DuctID "
    "INNER JOIN tabLine ON tabLine.ID = tabCurTask.GrupNum "
    "WHERE tabCurTask.NowDate >= :from AND tabCurTask.NowDate < :to ORDER BY tabCurTask.ID");
// %1 takes the station columns, each with its own leading comma, so it follows the last fixed
// column without one.
const QString kStatusSql = QStringLiteral(
    "SELECT tabCurTask.DuctID, tabCurTask.GrupNum AS 流水线, tabProduct.ProductNo AS 商品编号, "
    "tabProduct.ProductName AS 商品名称, tabCurTask.sNumber AS 任务数量, tabCurTask.DoNumber AS 完成数量, "
    "tabCurTask.proType AS 任务单号, tabCurTask.NowDate AS 下达时间, tabCurTask.LastDate AS 完成时间%1 "
    "FROM tabCurTask INNER JOIN tabProduct ON tabProduct.ID = tabCurTask.DuctID "
    "WHERE tabCurTask.finish <> 1 ORDER BY tabCurTask.GrupNum, tabCurTask.ID");
// The left join and the subselect keep a bill in the list when its product or client row is
// missing; those cells are then NULL.
const QString kErrBillsSql = QStringLiteral(
    "SELECT tabErrDuct.ID, tabErrDuct.OrderNo AS 单号, tabProduct.ProductNo AS 编号, tabProduct.ProductName AS 名称, "
    "tabErrDuct.CodeBar AS 条码或批次, tabErrDuct.ComeNum AS 总数量, tabErrDuct.errNum AS 不合格数量, "
    "tabErrDuct.Reason AS 不合格描述, tabErrDuct.Howdeal AS 处理意见, "
    "(SELECT ClientName FROM tabClient WHERE tabClient.ID = tabErrDuct.Clientid) AS 往来单位, "
    "tabErrDuct.workMan AS 责任人, tabErrDuct.curDate AS 时间 "
    "FROM tabErrDuct LEFT JOIN tabProduct ON tabProduct.ID = tabErrDuct.DuctID "
    "WHERE tabErrDuct.curDate >= :from AND tabErrDuct.curDate < :to ORDER BY tabErrDuct.ID");
const QString kStations = QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE workFlag = 0 ORDER BY ID");
// The condition is never true, so no rows come back, just the column names.
const QString kTaskColumns = QStringLiteral("SELECT * FROM tabCurTask WHERE 1 = 0");
// The task's own columns under their own names: they make its stamp.
const QString kLoadTask = QStringLiteral(
    "SELECT tabCurTask.ID, tabCurTask.DuctId, tabCurTask.sNumber, tabCurTask.DoNumber, tabCurTask.NowDate, "
    "tabCurTask.LastDate, tabCurTask.proType, tabCurTask.Remark, tabCurTask.GrupNum, tabLine.lineName, "
    "tabProduct.ProductNo, tabProduct.ProductName "
    "FROM tabCurTask INNER JOIN tabProduct ON tabProduct.ID = tabCurTask.DuctId "
    "LEFT JOIN tabLine ON tabLine.ID = tabCurTask.GrupNum WHERE tabCurTask.ID = :id");
// RETURNING hands back the generated ID in the same statement. DoNumber starts at 0.
const QString kInsertTask = QStringLiteral(
    "INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, NowDate, LastDate, proType, Remark, GrupNum) "
    "VALUES (:duct, :n, 0, :now, :last, :type, :remark, :line) RETURNING ID");
// The finish flag follows the counts as they stand when the row is written.
const QString kUpdateTask = QStringLiteral(
    "UPDATE tabCurTask SET DuctId = :duct, sNumber = :n, NowDate = :now, LastDate = :last, proType = :type, "
    "Remark = :remark, GrupNum = :line, finish = CASE WHEN :n2 <= DoNumber THEN 1 ELSE 0 END "
    "WHERE ID = :id AND DoNumber <= :n3");
// Asked after an update that hit no row, to tell a missing task from one with too many finished.
const QString kTaskDone = QStringLiteral("SELECT DoNumber FROM tabCurTask WHERE ID = :id");
const QString kTaskForDelete = QStringLiteral("SELECT DuctId, sNumber, Remark FROM tabCurTask WHERE ID = :id");
const QString kDeleteTask = QStringLiteral("DELETE FROM tabCurTask WHERE ID = :id");
const QString kReopenPlan = QStringLiteral("UPDATE tabProducePlan SET Dofin = 0 WHERE PlanNO = :no");
const QString kBill = QStringLiteral(
    "SELECT tabErrDuct.AuditFlag, tabProduct.ProductNo FROM tabErrDuct "
    "LEFT JOIN tabProduct ON tabProduct.ID = tabErrDuct.DuctID WHERE tabErrDuct.ID = :id");
// The flag is tested again in the delete itself, so a bill audited after it was read is still
// kept.
const QString kDeleteBill = QStringLiteral("DELETE FROM tabErrDuct WHERE ID = :id AND AuditFlag <> 1");
const QString kLines = QStringLiteral("SELECT ID, Remark, lineName FROM tabLine ORDER BY ID");
}  // namespace

// Takes the two days in either order. For March 31 and March 1 it gives March 1 as the start and
// April 1 as the end, which is excluded. A text for March 31 with a time of 18:00:00 sorts before
// April 1 and is therefore included.
DateRange makeRange(const QDate& a, const QDate& b) {
    const QDate from = std::min(a, b), to = std::max(a, b);
    return {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
}

db::ResultSet listSchedule(db::Database& db, const DateRange& range) {
    return db::query(db, kScheduleSql, {{QStringLiteral(":from"), range.from}, {QStringLiteral(":to"), range.toAfter}});
}

// Gives the stations with workFlag 0, in ID order, that have a column of their own in tabCurTask.
// A station without one is left out, since selecting a missing column would make the whole status
// query fail.
QStringList stationColumnNames(db::Database& db) {
    const db::ResultSet stations = db::query(db, kStations);
    const db::ResultSet cols = db::query(db, kTaskColumns);
    QStringList out;
    for (int i = 0; i < stations.size(); ++i) {
        const QString name = stations.text(i, 0);
        // The quoted column keeps its exact name on both engines; Qt's SQLite
        // driver reports column names without their double quotes.
        for (const QString& c : cols.columns())
            if (QString(c).remove(QLatin1Char('"')) == QString(name).remove(QLatin1Char('"'))) {
                // Returns the name as the station table has it, not the column's spelling with
                // quotes removed.
                out << name;
                break;
            }
    }
    return out;
}

// For two stations the text holds two items, each starting with a comma; for none it is empty and
// the query stays valid.
QString statusColumns(const QStringList& stationNames) {
    QString out;
    for (const QString& n : stationNames) out += QStringLiteral(", tabCurTask.") + taskColumn(n);
    return out;
}

db::ResultSet listStatus(db::Database& db) {
    return db::query(db, kStatusSql.arg(statusColumns(stationColumnNames(db))));
}

db::ResultSet listErrBills(db::Database& db, const DateRange& range) {
    return db::query(db, kErrBillsSql, {{QStringLiteral(":from"), range.from}, {QStringLiteral(":to"), range.toAfter}});
}

// A task is overdue once more than a full day has passed since its due time. Due on the 10th
// without a time counts from midnight, so it turns overdue just after 00:00 on the 11th; due on
// the 10th at 08:00 turns overdue after 08:00 on the 11th. Finished tasks and unreadable dates are
// not overdue.
bool isOverdue(const QString& status, const QString& due, const QDateTime& now) {
    if (status == QStringLiteral("完成")) return false;
    // Cutting at 19 characters drops fractions of a second. A text with a date alone does not fit
    // this format and is read by the next line.
    QDateTime d = QDateTime::fromString(due.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) d = QDateTime(QDate::fromString(due.left(10), Qt::ISODate), QTime(0, 0));
    if (!d.isValid()) return false;
    return d.addDays(1) < now;
}

// DoNumber and finish are left out on purpose of the stamp: work counted while the editor is open
// does not block the save, and kUpdateTask compares the current DoNumber instead.
const StampedRow& taskStamp() {
    static const StampedRow row{
        QStringLiteral("tabCurTask"),
        QStringLiteral("ID"),
        {QStringLiteral("DuctId"), QStringLiteral("sNumber"), QStringLiteral("NowDate"), QStringLiteral("LastDate"),
         QStringLiteral("proType"), QStringLiteral("Remark"), QStringLiteral("GrupNum")}};
    return row;
}

// The line is joined with LEFT JOIN, so a task without a line still loads; a missing product gives
// false, and the record is left unchanged.
bool loadTask(db::Database& db, qint64 id, TaskRecord& t) {
    const db::ResultSet rs = db::query(db, kLoadTask, {{QStringLiteral(":id"), id}});
    if (rs.isEmpty()) return false;
    t.id = rs.integer(0, QStringLiteral("ID"));
    t.productId = rs.integer(0, QStringLiteral("DuctId"));
    t.planned = int(rs.integer(0, QStringLiteral("sNumber")));
    t.done = int(rs.integer(0, QStringLiteral("DoNumber")));
    t.issued = rs.text(0, QStringLiteral("NowDate"));
    t.due = rs.text(0, QStringLiteral("LastDate"));
    t.taskNo = rs.text(0, QStringLiteral("proType"));
    t.remark = rs.text(0, QStringLiteral("Remark"));
    t.lineId = rs.integer(0, QStringLiteral("GrupNum"));
    t.lineName = rs.text(0, QStringLiteral("lineName"));
    t.productNo = rs.text(0, QStringLiteral("ProductNo"));
    t.productName = rs.text(0, QStringLiteral("ProductName"));
    t.stamp = rowStamp(rs, 0, taskStamp().columns);
    return true;
}

// The length picks the format: 10 characters for a date, 19 with a time. The parse then refuses
// impossible days, such as February 30.
bool isStoredDate(const QString& text) {
    if (text.size() == 10) return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
    if (text.size() == 19) return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    return false;
}

// More lenient than isStoredDate: the text is normalised first and the time is cut off. A text
// that still does not parse gives an invalid QDate.
QDate storedDate(const QString& text) {
    return QDate::fromString(db::normaliseDateTime(text).left(10), QStringLiteral("yyyy-MM-dd"));
}

// Inserts when the id is 0 and otherwise updates. The dates are checked before the transaction
// opens, so BadDate costs no database work.
TaskSave saveTask(db::Database& db, TaskRecord& t) {
    // A date in another form would drop the task out of its month and the
    // overdue check, which compare the stored text.
    if (!isStoredDate(t.issued) || !isStoredDate(t.due)) return TaskSave::BadDate;
    return db::inTransaction(db, [&] {
        // The product and the line stay while their task is saved.
        requireRow(db, db::RowKind::Product, t.productId);
        // A line id of 0 means that no line was chosen, and there is no row to require.
        if (t.lineId > 0) requireRow(db, db::RowKind::Line, t.lineId);
        if (t.id == 0) {
            t.id = db::scalar(db, kInsertTask,
                              {{QStringLiteral(":duct"), t.productId},
                               {QStringLiteral(":n"), t.planned},
                               {QStringLiteral(":now"), t.issued},
                               {QStringLiteral(":last"), t.due},
                               {QStringLiteral(":type"), t.taskNo},
                               {QStringLiteral(":remark"), t.remark},
                               {QStringLiteral(":line"), t.lineId}})
                       .toLongLong();
            // The stamp is taken from the row as stored, so the caller can go on to change the new
            // task with the same record.
            t.stamp = lockedStamp(db, taskStamp(), t.id).value_or(QString());
            return TaskSave::Saved;
        }
        // Written only over the task as the editor read it: another PC's
        // change is not put back.
        checkStamp(db, taskStamp(), t.id, t.stamp, QStringLiteral("该任务已被其他电脑修改或删除"));
        // The planned count is bound three times under separate names. With 60 finished, a plan of
        // 80 is written with finish 0, a plan of 60 with finish 1, and a plan of 50 matches no
        // row, so nothing changes.
        const int n = db::exec(db, kUpdateTask,
                               {{QStringLiteral(":duct"), t.productId},
                                {QStringLiteral(":n"), t.planned},
                                {QStringLiteral(":now"), t.issued},
                                {QStringLiteral(":last"), t.due},
                                {QStringLiteral(":type"), t.taskNo},
                                {QStringLiteral(":remark"), t.remark},
                                {QStringLiteral(":line"), t.lineId},
                                {QStringLiteral(":n2"), t.planned},
                                {QStringLiteral(":n3"), t.planned},
                                {QStringLiteral(":id"), t.id}});
        if (n > 0) {
            t.stamp = lockedStamp(db, taskStamp(), t.id).value_or(QString());
            return TaskSave::Saved;
        }
        const QVariant done = db::scalar(db, kTaskDone, {{QStringLiteral(":id"), t.id}});
        // No valid value means that the row is gone; otherwise the finished count was the reason,
        // and it is returned in t.done.
        if (!done.isValid()) return TaskSave::NotFound;
        t.done = done.toInt();
        return TaskSave::BelowDone;
    });
}

// Returns false when the task no longer exists, with no plan touched.
bool deleteTask(db::Database& db, qint64 id) {
    return db::inTransaction(db, [&] {
        // The dialect's locking suffix goes with this read, because the quantity and plan number
        // read here must still be the row's own when it is deleted.
        const db::ResultSet rs = db::query(db, kTaskForDelete + db.dialect().forUpdate(), {{QStringLiteral(":id"), id}});
        if (rs.isEmpty()) return false;
        const QString planNo = rs.text(0, QStringLiteral("Remark"));
        // The quantity is passed as a negative: deleting a task of 200 passes -200 for its plan
        // and product.
        addPlanSubDone(db, planNo, int(rs.integer(0, QStringLiteral("DuctId"))),
                       -int(rs.integer(0, QStringLiteral("sNumber"))));
        db::exec(db, kDeleteTask, {{QStringLiteral(":id"), id}});
        // With its quantity given back the plan is open again, so its Dofin mark is cleared. A
        // remark that matches no PlanNO updates nothing, and the task is deleted all the same.
        db::exec(db, kReopenPlan, {{QStringLiteral(":no"), planNo}});
        return true;
    });
}

// False covers both an unaudited bill and a missing one; deleteErrBill tells the two apart.
bool errBillAudited(db::Database& db, qint64 id) {
    const db::ResultSet rs = db::query(db, kBill, {{QStringLiteral(":id"), id}});
    return !rs.isEmpty() && rs.integer(0, QStringLiteral("AuditFlag")) == 1;
}

// productNo may be null. It is filled for a bill that is found, even when the answer is Audited,
// and left alone on NotFound.
BillDelete deleteErrBill(db::Database& db, qint64 id, QString* productNo) {
    return db::inTransaction(db, [&] {
        const db::ResultSet rs = db::query(db, kBill, {{QStringLiteral(":id"), id}});
        if (rs.isEmpty()) return BillDelete::NotFound;
        if (productNo) *productNo = rs.text(0, QStringLiteral("ProductNo"));
        if (rs.integer(0, QStringLiteral("AuditFlag")) == 1) return BillDelete::Audited;
        // Zero rows here means the bill changed after the read above, and this is reported as
        // Audited.
        return db::exec(db, kDeleteBill, {{QStringLiteral(":id"), id}}) > 0 ? BillDelete::Deleted
                                                                           : BillDelete::Audited;
    });
}

// The ID order fixes the order of the editor's combo box, whose first entry is its default.
QList<LineChoice> lineChoices(db::Database& db) {
    const db::ResultSet rs = db::query(db, kLines);
    QList<LineChoice> out;
    for (int i = 0; i < rs.size(); ++i)
        out << LineChoice{rs.integer(i, QStringLiteral("ID")), rs.text(i, QStringLiteral("lineName")),
                          rs.text(i, QStringLiteral("Remark"))};
    return out;
}

}  // namespace mes::schedule
