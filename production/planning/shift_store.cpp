/*
 * Reads and writes the shift schedules in tabSetWrkGrp. A schedule has no head record: it is the
 * set of rows sharing one line, product and Curdate, with the station id kept as text in WorkTxt.
 * The readers supply the choices for a new schedule and work out the latest one from these rows.
 * saveSchedule writes a whole set in one transaction under a single stamp, and latestWorkers
 * depends on that stamp being equal in the whole set.
 */
#include "shift_store.h"

#include "action.h"
#include "dialect.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

#include <QSet>

namespace mes::production {

namespace {
const QString kOrgs = QStringLiteral("SELECT OrgID, OrgName FROM TabOrg ORDER BY OrgID");
// The inner join leaves out tasks whose product row is gone, and finish <> 1 also leaves out a
// null finish, since SQL does not count that comparison as true.
const QString kTasks = QStringLiteral(
    "SELECT tabCurTask.DuctID, tabProduct.ProductNo, tabCurTask.sNumber, tabProduct.ProductName "
    "FROM tabCurTask INNER JOIN tabProduct ON tabProduct.ID = tabCurTask.DuctID "
    "WHERE tabCurTask.GrupNum = :line AND tabCurTask.finish <> 1 ORDER BY tabCurTask.ID");
// Goes by ID alone, while kPerLine goes by Curdate first; the two agree as long as later rows
// carry later times.
const QString kLatest = QStringLiteral(
    "SELECT DuctID, OrgName FROM tabSetWrkGrp WHERE GroupNo = :line AND DuctID IS NOT NULL ORDER BY ID DESC LIMIT 1");
const QString kSteps = QStringLiteral(
    "SELECT WorkNo, proworkID FROM tabWorkFlow WHERE DuctID = :p ORDER BY OrderID, ID");
// ESCAPE pairs with escapeLike in unitWorkers, so an underscore in an id stands for itself; as a
// wildcard, A_1 would also take in AB1.
const QString kWorkers = QStringLiteral(
    "SELECT ManName FROM TabMan WHERE OrgID LIKE :org || '%' ESCAPE '\\' AND ManName IS NOT NULL ORDER BY ManName");
// The newest Curdate is taken for this line and product together, so a later schedule of another
// product does not hide these rows. An onStaff of 0 means nobody of that name is left.
const QString kLatestWorkers = QStringLiteral(
    "SELECT w.WorkTxt, w.ManName, (SELECT COUNT(*) FROM TabMan m WHERE m.ManName = w.ManName) AS onStaff "
    "FROM tabSetWrkGrp w WHERE w.GroupNo = :line AND w.DuctID = :p AND w.Curdate = "
    "(SELECT MAX(Curdate) FROM tabSetWrkGrp WHERE GroupNo = :line2 AND DuctID = :p2) ORDER BY w.ID");
// The staff rows of a name, locked so that no PC deletes them before the
// schedule naming them is committed.
const QString kLockStaff = QStringLiteral("SELECT ManID FROM TabMan WHERE ManName = :n");
const QString kDelete = QStringLiteral("DELETE FROM tabSetWrkGrp WHERE GroupNo = :line AND Curdate = :d");
const QString kInsert = QStringLiteral(
    "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID, OrgName) "
    "VALUES (:d, :w, :line, :man, :p, :org)");
// The innermost select finds a line's newest Curdate, the one around it the highest ID at that
// time, so a line gives one row however many steps were saved. The left join keeps a line whose
// product was deleted, with an empty product name.
const QString kPerLine = QStringLiteral(
    "SELECT w.GroupNo, l.lineName AS 流水线名称, p.ProductName AS 产品名称, w.Curdate AS 排班时间 "
    "FROM tabSetWrkGrp w INNER JOIN tabLine l ON l.ID = w.GroupNo LEFT JOIN tabProduct p ON p.ID = w.DuctID "
    "WHERE w.ID = (SELECT MAX(x.ID) FROM tabSetWrkGrp x WHERE x.GroupNo = w.GroupNo AND x.DuctID IS NOT NULL "
    "AND x.Curdate = (SELECT MAX(y.Curdate) FROM tabSetWrkGrp y WHERE y.GroupNo = w.GroupNo AND y.DuctID IS NOT NULL)) "
    "ORDER BY l.lineName");
}  // namespace

QList<OrgUnit> orgUnits(db::Database& db) {
    const db::ResultSet rs = db::query(db, kOrgs);
    QList<OrgUnit> out;
    for (int i = 0; i < rs.size(); ++i) out << OrgUnit{rs.text(i, 0), rs.text(i, 1)};
    return out;
}

QList<OpenTask> openTaskProducts(db::Database& db, qint64 lineId) {
    const db::ResultSet rs = db::query(db, kTasks, {{QStringLiteral(":line"), lineId}});
    QList<OpenTask> out;
    // ProductNo P100 with sNumber 500 gives the caption P100(500).
    for (int i = 0; i < rs.size(); ++i)
        out << OpenTask{rs.integer(i, 0), rs.text(i, 1) + QLatin1Char('(') + rs.text(i, 2) + QLatin1Char(')'), rs.text(i, 3)};
    return out;
}

ScheduleHead latestForLine(db::Database& db, qint64 lineId) {
    const db::ResultSet rs = db::query(db, kLatest, {{QStringLiteral(":line"), lineId}});
    if (rs.isEmpty()) return {};
    return {true, rs.integer(0, 0), rs.text(0, 1)};
}

QList<RouteStep> scheduleSteps(db::Database& db, qint64 productId) {
    const db::ResultSet rs = db::query(db, kSteps, {{QStringLiteral(":p"), productId}});
    QList<RouteStep> out;
    for (int i = 0; i < rs.size(); ++i) out << RouteStep{rs.text(i, 0), rs.integer(i, 1)};
    return out;
}

QStringList unitWorkers(db::Database& db, const QString& orgId) {
    const db::ResultSet rs = db::query(db, kWorkers, {{QStringLiteral(":org"), db::Dialect::escapeLike(orgId)}});
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0);
    return out;
}

QMap<qint64, QString> latestWorkers(db::Database& db, qint64 lineId, qint64 productId, QStringList* gone) {
    const db::ResultSet rs = db::query(db, kLatestWorkers,
                                       {{QStringLiteral(":line"), lineId}, {QStringLiteral(":p"), productId},
                                        {QStringLiteral(":line2"), lineId}, {QStringLiteral(":p2"), productId}});
    QMap<qint64, QString> out;
    for (int i = 0; i < rs.size(); ++i) {
        const QString name = rs.text(i, 1);
        // An empty name is a step saved without a worker, so it is kept and not reported as gone.
        if (!name.isEmpty() && rs.integer(i, 2) == 0) {
            if (gone && !gone->contains(name)) *gone << name;
            continue;
        }
        // Rows come in ID order, so the later of two rows for one station wins. Rows (5, A) and
        // (7, B) with B off the register give {5: A} and B in gone.
        out[rs.text(i, 0).toLongLong()] = name;
    }
    return out;
}

QString notOnStaff(const QString& name) {
    return QStringLiteral("员工“%1”不在员工资料中（可能已被删除），请重新选择！").arg(name);
}

QString saveSchedule(db::Database& db, qint64 lineId, qint64 productId, const QString& orgName,
                     const QList<ScheduleRow>& rows) {
    // Names locked in one order: two PCs saving at once never wait on each other in a circle.
    QStringList names;
    for (const ScheduleRow& r : rows)
        if (!r.manName.isEmpty()) names << r.manName;
    // Rows A, B, A lock just A and B; empty names were left out above, as a step may have no
    // worker.
    names = QSet<QString>(names.begin(), names.end()).values();
    names.sort();
    return db::inTransaction(db, [&] {
        // The line and the product stay until the schedule is saved: another
        // PC's delete waits for it, or came first and is told.
        requireRow(db, db::RowKind::Line, lineId);
        requireRow(db, db::RowKind::Product, productId);
        for (const QString& name : names)
            if (db::query(db, kLockStaff + db.dialect().forUpdate(), {{QStringLiteral(":n"), name}}).isEmpty())
                throw Refusal(notOnStaff(name));
        // Read once and used for the whole set: with a time per row, latestWorkers would find only
        // the rows of the newest one.
        const QString stamp = db::scalar(db, QStringLiteral("SELECT ") + db.dialect().serverNow()).toString();
        // The product is not part of the condition, so a second save of the line on the same stamp
        // replaces the first even for another product. Older stamps stay as history.
        db::exec(db, kDelete, {{QStringLiteral(":line"), lineId}, {QStringLiteral(":d"), stamp}});
        for (const ScheduleRow& r : rows)
            db::exec(db, kInsert,
                     {{QStringLiteral(":d"), stamp},
                      {QStringLiteral(":w"), QString::number(r.stationId)},
                      {QStringLiteral(":line"), lineId},
                      {QStringLiteral(":man"), r.manName},
                      {QStringLiteral(":p"), productId},
                      {QStringLiteral(":org"), orgName}});
        return stamp;
    });
}

db::ResultSet latestPerLine(db::Database& db) { return db::query(db, kPerLine); }

}  // namespace mes::production
