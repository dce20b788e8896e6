/*
 * Reads and writes the rows of tabLine for the line windows and supplies the pick lists of lines,
 * stations and staff. Reads are plain queries on the caller's connection, while insert, update and
 * delete each run inside db::inTransaction. loadLine puts a stamp of the row into the record, and
 * updateLine compares it with the stored row before writing, so the record must travel from load
 * to update with its stamp intact. deleteLine asks db::firstUse first and takes the text for the
 * user from lineInUse.
 */
#include "line_store.h"

#include "action.h"
#include "ids.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

namespace mes::production {

namespace {
const QString kList = QStringLiteral(
    "SELECT ID, LineNum AS 流水线编号, lineName AS 流水线名称, Remark AS 描述, manName AS 负责人 "
    "FROM tabLine ORDER BY ID");
const QString kLoad = QStringLiteral("SELECT ID, LineNum, lineName, Remark, manName FROM tabLine WHERE ID = :id");
// Names the row and the columns its stamp is built from. loadLine and updateLine both go through
// it, so the two stamps compare like with like. A column added to kLoad and kUpdate must be added
// here too, or a change to it on another PC goes unnoticed.
const StampedRow kLineRow{
    QStringLiteral("tabLine"),
    QStringLiteral("ID"),
    {QStringLiteral("LineNum"), QStringLiteral("lineName"), QStringLiteral("Remark"), QStringLiteral("manName")}};
const QString kInsert = QStringLiteral(
    "INSERT INTO tabLine (ID, LineNum, lineName, Remark, manName) VALUES (:id, :num, :name, :remark, :man)");
const QString kUpdate = QStringLiteral(
    "UPDATE tabLine SET LineNum = :num, lineName = :name, Remark = :remark, manName = :man WHERE ID = :id");
const QString kDelete = QStringLiteral("DELETE FROM tabLine WHERE ID = :id");
// Each of these tables names the line in a column of its own, but the placeholder is :id in all
// three counts, so lineInUse can pass one parameter set to them all.
const QString kTasks = QStringLiteral("SELECT COUNT(*) FROM tabCurTask WHERE GrupNum = :id");
const QString kShifts = QStringLiteral("SELECT COUNT(*) FROM tabSetWrkGrp WHERE GroupNo = :id");
const QString kStock = QStringLiteral("SELECT COUNT(*) FROM tabWorkshopDuct WHERE LineID = :id");
const QString kSetupLines = QStringLiteral("SELECT ID, LineNum, lineName, Remark FROM tabLine ORDER BY ID");
const QString kShiftLines = QStringLiteral("SELECT ID, lineName, Remark FROM tabLine");
const QString kSetupStations = QStringLiteral("SELECT ID, WorkName, WholeNo, Remark FROM TabWorkProcedure ORDER BY ID");
const QString kStaff = QStringLiteral("SELECT ManName FROM TabMan WHERE ManName IS NOT NULL ORDER BY ManName");
}  // namespace

db::ResultSet listLines(db::Database& db) { return db::query(db, kList); }

bool loadLine(db::Database& db, qint64 id, LineRecord& out) {
    const db::ResultSet rs = db::query(db, kLoad, {{QStringLiteral(":id"), id}});
    // Without a row the caller's record stays exactly as it was.
    if (rs.isEmpty()) return false;
    out.id = rs.integer(0, QStringLiteral("ID"));
    out.lineNum = int(rs.integer(0, QStringLiteral("LineNum")));
    out.lineName = rs.text(0, QStringLiteral("lineName"));
    out.remark = rs.text(0, QStringLiteral("Remark"));
    out.manName = rs.text(0, QStringLiteral("manName"));
    // Built from the result just read, so the stamp belongs to the very values the editor shows.
    out.stamp = rowStamp(rs, 0, kLineRow.columns);
    return true;
}

// The record's own id and stamp are ignored; the id comes from reserveId, inside the transaction
// that inserts the row.
qint64 insertLine(db::Database& db, const LineRecord& line) {
    return db::inTransaction(db, [&] {
        const qint64 id = db::reserveId(db, QStringLiteral("tabLine"));
        db::exec(db, kInsert,
                 {{QStringLiteral(":id"), id},
                  {QStringLiteral(":num"), line.lineNum},
                  {QStringLiteral(":name"), line.lineName},
                  {QStringLiteral(":remark"), line.remark},
                  {QStringLiteral(":man"), line.manName}});
        return id;
    });
}

bool updateLine(db::Database& db, const LineRecord& line) {
    return db::inTransaction(db, [&] {
        const std::optional<QString> stored = lockedStamp(db, kLineRow, line.id);
        if (!stored) return false;
        // Throwing here leaves before the UPDATE, so nothing is written. An empty stamp skips the
        // comparison, and the record then overwrites whatever is stored.
        if (!line.stamp.isEmpty() && *stored != line.stamp) throw Refusal(kLineChanged);
        return db::exec(db, kUpdate,
                        {{QStringLiteral(":id"), line.id},
                         {QStringLiteral(":num"), line.lineNum},
                         {QStringLiteral(":name"), line.lineName},
                         {QStringLiteral(":remark"), line.remark},
                         {QStringLiteral(":man"), line.manName}}) > 0;
    });
}

// Collects every kind of user, not just the first. With 2 tasks, 0 schedules and 5 stock rows the
// text reads 该流水线仍被生产任务、工位物料库存引用，不能删除！
QString lineInUse(db::Database& db, qint64 id) {
    const db::Params p{{QStringLiteral(":id"), id}};
    QStringList users;
    if (db::scalar(db, kTasks, p).toLongLong() > 0) users << QStringLiteral("生产任务");
    if (db::scalar(db, kShifts, p).toLongLong() > 0) users << QStringLiteral("生产排班");
    if (db::scalar(db, kStock, p).toLongLong() > 0) users << QStringLiteral("工位物料库存");
    if (users.isEmpty()) return {};
    return QStringLiteral("该流水线仍被%1引用，不能删除！").arg(users.join(QStringLiteral("、")));
}

QString deleteLine(db::Database& db, qint64 id) {
    return db::inTransaction(db, [&] {
        // Locked before the uses are read: a save naming the line (a task,
        // a schedule, a loading) committed before is seen, a later one
        // finds the line gone.
        if (db::firstUse(db, db::RowKind::Line, id)) return lineInUse(db, id);
        // Reached only when firstUse found nothing; the empty text returned after it is what tells
        // the caller that the line is gone.
        db::exec(db, kDelete, {{QStringLiteral(":id"), id}});
        return QString();
    });
}

QStringList staffNames(db::Database& db) {
    const db::ResultSet rs = db::query(db, kStaff);
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0);
    return out;
}

db::ResultSet setupLines(db::Database& db) { return db::query(db, kSetupLines); }
db::ResultSet shiftLines(db::Database& db) { return db::query(db, kShiftLines); }
db::ResultSet setupStations(db::Database& db) { return db::query(db, kSetupStations); }

}  // namespace mes::production
