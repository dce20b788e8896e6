// The running record number and the production-task table: its counters,
// whether it exists, and its rebuild with one counter column per station.
// Each function takes the connection; a failure throws DbError.
#pragma once

#include "database.h"

#include <QString>

namespace mes {

// The next running record number (TabAuthor row 0), as text. One atomic
// increment: two PCs asking at once get different numbers.
QString AllocWholeNo(db::Database& db);

// Adds one to COLUMN (a station's counter, or "DoNumber") of the first open
// task, by ID, of product PRODUCTID on line LINEID that still has room in
// that column (planned count sNumber above it). Returns false when no task
// has room: nothing changes then. Concurrent callers never raise a column
// past its planned count and never lose an increment while room is left.
bool IncTaskCounter(db::Database& db, const QString& productId, const QString& column, int lineId);

// Closes the tasks whose done count has reached their planned count.
int CloseFinishedTasks(db::Database& db);

// True when a table or view named NAME exists, letter case aside.
bool TableExists(db::Database& db, const QString& name);

// The SQL name of task-table counter COLUMN: the done count as the schema
// created it (unquoted), a station's column through the one quoting function.
QString taskColumn(const QString& column);

// Drops and creates the task table with one counter column per sequenced
// station (TabWorkProcedure.workFlag 0), in one transaction: the first
// failing step (a station name no column can take, two stations of one
// name) rolls everything back, the old table and its tasks included.
void RebuildTaskTable(db::Database& db);

// Keeps the task table's counter column of one station in step with its
// row, inside the caller's transaction and keeping every task: a station
// renamed from OLDNAME takes its counter column along (its counts go to
// NAME's column when one was left there); a sequenced station (SEQUENCED,
// workFlag 0) without a column gets one. The task table is locked first,
// so PCs saving stations at once alter it one after the other (the unique
// station name keeps two PCs from adding one name twice). A station name
// that is one of the table's own columns is refused (DbError). Call it
// after the station's row is written.
void SyncStationColumn(db::Database& db, const QString& oldName, const QString& name, bool sequenced);

// Why NAME cannot be the name of station SELF (0 for a new one), in the
// system's words; empty when it can. Any station's name may become a task
// column, so one rule holds on both engines: at most
// Dialect::kMaxIdentifierBytes bytes of UTF-8 (PostgreSQL would cut a longer
// column name, and two long names would meet in one column), none of the
// task table's own columns, and not another station's name in other letter
// case (SQLite takes column names without case). Throws DbError.
QString stationNameFault(db::Database& db, const QString& name, qint64 self);

// Removes station NAME's counter column from the task table inside the
// caller's transaction, unless a task has counted there (a non-zero
// counter): false then, and nothing changes. The table is locked first, so
// no station raises the counter between the look and the drop. True when
// the station has no column. Throws DbError.
bool dropStationColumn(db::Database& db, const QString& name);

}  // namespace mes
