// The production lines (tabLine): the register list, one line's fields,
// new, change and delete, and the staff names offered as line heads.
// Each call takes the connection and throws db::DbError on failure.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QString>
#include <QStringList>

namespace mes::production {

struct LineRecord {
    qint64 id = 0;
    int lineNum = 1;
    QString lineName;
    QString remark;
    QString manName;
    QString stamp;  // the row as loaded (row stamp); empty for a new line
};

// The register: ID, 流水线编号, 流水线名称, 描述, 负责人, by ID.
db::ResultSet listLines(db::Database& db);
// The line ID; false when there is none.
bool loadLine(db::Database& db, qint64 id, LineRecord& out);
// Inserts a line under an id never handed out before (a deleted line's id
// is not taken again, so nothing that still names it moves to the new
// line). Returns the id.
qint64 insertLine(db::Database& db, const LineRecord& line);
// What an update says (as a Refusal) when another PC changed the line since
// it was loaded.
inline const QString kLineChanged = QStringLiteral("该流水线已被其他电脑修改，请重新打开后再修改！");
// Updates the four fields of line line.id, in one transaction that locks the
// row first; false when no row has that id. Refuses (Refusal, kLineChanged)
// a line whose row is no longer as loaded.
bool updateLine(db::Database& db, const LineRecord& line);

// Why a line cannot go: tasks, schedules or station stock still name it.
// Empty when it may be deleted.
QString lineInUse(db::Database& db, qint64 id);
// Deletes the line unless lineInUse() names a reason, which is returned
// (nothing deleted). Empty text: deleted. Check and delete are one
// transaction.
QString deleteLine(db::Database& db, qint64 id);

// Every staff name of TabMan, by name.
QStringList staffNames(db::Database& db);

// The lines to choose from: ID, LineNum, lineName, Remark, by ID (station
// set-up); ID, lineName, Remark in the database's order (shift window).
db::ResultSet setupLines(db::Database& db);
db::ResultSet shiftLines(db::Database& db);
// The stations to choose from: ID, WorkName, WholeNo, Remark, by ID.
db::ResultSet setupStations(db::Database& db);

}  // namespace mes::production
