// The production tasks (tabCurTask) as the scheduling lists and the task
// editor see them: the three lists, one task's fields, save with the
// finish rule, delete with its plan line, and the defective-goods bill
// delete. Each call throws db::DbError on failure.
#pragma once

#include "database.h"
#include "result_set.h"
#include "row_stamp.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mes::schedule {

// The list kinds of the scheduling window.
enum ScheduleKind { kSchedule = 0, kStatus = 1, kErrBills = 81 };

// A date range as the lists use it: the earlier date first, and the last
// day counted whole (the end bound is the day after, exclusive).
struct DateRange {
    QString from;     // "yyyy-MM-dd"
    QString toAfter;  // the day after the later date, "yyyy-MM-dd"
};
DateRange makeRange(const QDate& a, const QDate& b);

// Kind 0: the tasks issued in RANGE, with product and line.
db::ResultSet listSchedule(db::Database& db, const DateRange& range);
// Kind 1: open tasks with one counter column per sequenced station that
// the task table has (stations added since the table was built are left
// out until it is built again).
db::ResultSet listStatus(db::Database& db);
// Kind 81: the defective-goods bills of RANGE.
db::ResultSet listErrBills(db::Database& db, const DateRange& range);

// The sequenced stations' names in the task table's column order.
QStringList stationColumnNames(db::Database& db);
// The quoted counter-column list of the status statement ("" for none).
QString statusColumns(const QStringList& stationNames);

// Red in the schedule: an unfinished task whose due date lies more than one
// day before NOW.
bool isOverdue(const QString& status, const QString& due, const QDateTime& now);

struct TaskRecord {
    qint64 id = 0;  // 0: a new task
    qint64 productId = 0;
    QString productNo;
    QString productName;
    int planned = 0;   // sNumber
    int done = 0;      // DoNumber, as read
    QString issued;    // NowDate
    QString due;       // LastDate
    QString taskNo;    // proType
    QString remark;
    qint64 lineId = 0;
    QString lineName;
    QString stamp;  // the task as loaded (rowStamp over taskStamp()); empty for a new one
};
// The columns the task editor shows and writes; the counters the stations
// raise are not among them, so a save goes on while the line produces.
const StampedRow& taskStamp();
bool loadTask(db::Database& db, qint64 id, TaskRecord& out);

enum class TaskSave { Saved, BelowDone, NotFound, BadDate };
// True for a date in the stored form: "yyyy-MM-dd", or with " HH:mm:ss".
bool isStoredDate(const QString& text);
// The date a stored text names, also in a form stored before ("2026-1-5",
// "2026/01/05"); invalid when it names none.
QDate storedDate(const QString& text);
// Both dates must be in the stored form, or nothing is written (BadDate).
// New task (id 0): inserted, returns Saved with out id set. Change: refused
// (BelowDone) when the planned count is below the current done count; else
// the fields are written and finish is set from the counts in the same
// statement (a task whose planned count now exceeds its done count opens
// again). One transaction. A change over a task another PC changed or
// deleted since TASK.stamp was read, and a product another PC deleted, are
// refused (Refusal); nothing is written then. The stamp is the saved row's
// on return.
TaskSave saveTask(db::Database& db, TaskRecord& task);

// Deletes task ID and takes its planned count back from the plan line of
// its product in the plan numbered by its remark, reopening that plan. One
// transaction: a failure leaves the plan as it was. False when no task.
bool deleteTask(db::Database& db, qint64 id);

// True when the bill is audited (AuditFlag 1).
bool errBillAudited(db::Database& db, qint64 id);

enum class BillDelete { Deleted, Audited, NotFound };
// Deletes the defective-goods bill unless it is audited; PRODUCTNO gets
// the bill's product number for the log.
BillDelete deleteErrBill(db::Database& db, qint64 id, QString* productNo = nullptr);

struct LineChoice {
    qint64 id = 0;
    QString name;
    QString remark;
};
QList<LineChoice> lineChoices(db::Database& db);

}  // namespace mes::schedule
