// Ids and running numbers handed out by the database. Each call reserves its
// number with one atomic statement, so two PCs never get the same one.
#pragma once

#include "database.h"

#include <QString>

namespace mes::db {

// Reserves the next id of TABLE: one more than both the last id reserved
// for it and its largest ID. TABLE must be a table of the schema (its name
// reaches the SQL text); anything else throws DbError(Misuse).
qint64 reserveId(Database& db, const QString& table);

// The same for any integer COLUMN of TABLE (running bill numbers).
qint64 reserveNumber(Database& db, const QString& table, const QString& column);

// Moves the id sequence of TABLE on to VALUE when it stands below it, so
// the next reserveId() gives more than VALUE. Within the caller's
// transaction, the sequence row stays locked until it ends.
void advanceId(Database& db, const QString& table, qint64 value);

// Locks the id counter of TABLE until the caller's transaction ends:
// writers that must see each other's rows (a number or name no unique
// index guards, checked before the write) take turns on it. reserveId() of
// TABLE in the same transaction goes on. Throws DbError(Misuse) as
// reserveId() does.
void lockIds(Database& db, const QString& table);

// Raises the counter row ID of TabAuthor by one and returns its new value.
qint64 nextAuthorNum(Database& db, int id);

}  // namespace mes::db
