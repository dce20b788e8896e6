// Shift schedules (tabSetWrkGrp): what the scheduling window offers and
// saves. A line's schedule is its rows with a product: the login rows of
// the shift record (no product, a date alone) never count as one.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QList>
#include <QMap>
#include <QString>

namespace mes::production {

struct OrgUnit {
    QString id, name;
};
QList<OrgUnit> orgUnits(db::Database& db);

struct OpenTask {
    qint64 productId = 0;
    QString caption;  // ProductNo(planned)
    QString productName;
};
// The line's open tasks, one entry per task.
QList<OpenTask> openTaskProducts(db::Database& db, qint64 lineId);

struct ScheduleHead {
    bool found = false;
    qint64 productId = 0;
    QString orgName;
};
// The line's latest schedule row with a product (highest ID).
ScheduleHead latestForLine(db::Database& db, qint64 lineId);

struct RouteStep {
    QString workNo;
    qint64 stationId = 0;
};
QList<RouteStep> scheduleSteps(db::Database& db, qint64 productId);

// Staff of the unit and every unit below it (OrgID begins with ORGID), by name.
QStringList unitWorkers(db::Database& db, const QString& orgId);

// The workers of the line's latest schedule of PRODUCT, by station id,
// only those still on the staff register: the names of the others (deleted
// since) are added to GONE when given, once each.
QMap<qint64, QString> latestWorkers(db::Database& db, qint64 lineId, qint64 productId, QStringList* gone = nullptr);

struct ScheduleRow {
    qint64 stationId = 0;
    QString manName;
};
// What a schedule naming someone not on the staff register says.
QString notOnStaff(const QString& name);

// Saves a schedule stamped with the server's time: rows of the line with
// that stamp are replaced. One transaction, which first locks the staff
// rows of every worker named and refuses (Refusal, notOnStaff) a name that
// no staff member has: a schedule names only staff who exist when it is
// saved. The line and the product are held against another PC's delete
// (requireRow; refused when gone). Returns the stamp.
QString saveSchedule(db::Database& db, qint64 lineId, qint64 productId, const QString& orgName,
                     const QList<ScheduleRow>& rows);

// Each line's latest schedule: GroupNo (key), 流水线名称, 产品名称, 排班时间.
db::ResultSet latestPerLine(db::Database& db);

}  // namespace mes::production
