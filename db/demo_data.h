// The first account of a new database, and the demo factory that a new
// database gets only when asked: one line, stations, a material and a
// product with its route, a workshop with
// its staff, a task of this month with the line's shift, and ten registered
// product barcodes DEMO0001..DEMO0010.
#pragma once

#include "database.h"

#include <QString>

namespace mes::db {

// True when the database holds no account yet.
bool needsFirstAccount(Database& db);

// An empty factory: the account `Admin` (all rights) and the rows the code
// relies on: the fixed list of station functions, the default supplier and
// client (ids 1 and 2) and the root "总分类" of each category tree.
// ADMINHASH is its stored password hash. Does nothing when an account
// exists already. Throws DbError.
void createFirstAccount(Database& db, const QString& adminHash);

// Fills an empty database with the demo factory and its Admin; ADMINHASH is the stored
// password hash of `Admin`. Does nothing when an account exists already.
// Throws DbError.
void seedDemoFactory(Database& db, const QString& adminHash);

}  // namespace mes::db
