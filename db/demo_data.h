// A small demo factory for a new database: the Admin account, one line,
// four stations, a material and a product with a four-step route, a
// workshop with its staff, a task of this month with the line's shift, and
// ten registered product barcodes DEMO0001..DEMO0010.
#pragma once

#include "database.h"

#include <QString>

namespace mes::db {

// True when the database holds no account yet.
bool needsFirstAccount(Database& db);

// Fills an empty database with the demo factory; ADMINHASH is the stored
// password hash of `Admin`. Does nothing when an account exists already.
// Throws DbError.
void seedDemoFactory(Database& db, const QString& adminHash);

}  // namespace mes::db
