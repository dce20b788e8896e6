// Other PCs' writes while one PC restores the database: a save made then
// would be told "saved" and thrown away with the data it was made on, so
// for the whole restore every write transaction is refused, with the
// reason, and may be made again once the restore has ended.
//   PostgreSQL: the restoring PC holds an advisory lock on the live database;
//   each write transaction takes it shared as it begins (in the message of
//   its BEGIN, no round trip of its own) and is refused when it cannot. A
//   restoring program that dies lets go with its connection.
//   SQLite: the restoring PC marks the file (its header's user version, the
//   minute the restore began) in a write transaction; each write
//   transaction reads the mark after BEGIN IMMEDIATE. A mark an hour old is
//   one a restoring program that died left behind, and holds nothing.
#pragma once

#include "database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace mes::db {

// Key of the advisory lock of a restore (PostgreSQL).
constexpr qint64 kRestoreLockKey = 7213430311300100001LL;

// What a write refused during a restore says.
QString restoreRunningText();

// The statement a PostgreSQL write transaction sends before its BEGIN: its
// id and whether it may write (the restore lock taken shared).
QString restoreCheckSelect();

// True when the SQLite header's user version MARK says a restore holds the
// database now.
bool restoreMarked(const QVariant& mark);

// While it lives, the database of DB is held for a restore: other PCs'
// write transactions are refused. Taking it waits for the writes in
// progress to end (PostgreSQL, up to the statement time-out). Throws
// DbError when another PC's restore holds the database or the hold cannot
// be taken. DB must stay open while the hold lives (on PostgreSQL a
// connection that ends, the restore's own ending it, lets go).
class RestoreHold {
public:
    explicit RestoreHold(Database& db);
    ~RestoreHold();
    RestoreHold(const RestoreHold&) = delete;
    RestoreHold& operator=(const RestoreHold&) = delete;

private:
    Database& db_;
};

// The other sessions of the database of DB, as "address（program）", for
// the question before a restore; one entry per PC and program. Empty on
// SQLite, which does not know its readers (KNOWN is then false).
QStringList otherSessions(Database& db, bool* known);

}  // namespace mes::db
