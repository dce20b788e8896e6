// Barcodes retired by a replacement. Replacing a finished product's code
// (tabReplaceCode, iFlag 2) carries the product's whole life to the new
// code; the old code stays registered but is retired. Every entry that
// takes a scanned or typed barcode (stations, bindings, store bills, repair
// bills) refuses a retired code through retiredCodeRefusal, with one text
// that names the code the product carries now.
#pragma once

#include "database.h"

#include <QString>

namespace mes::db {

// The newest code of CODE's chain of replacements; empty when CODE was
// never replaced.
QString replacedBy(Database& db, const QString& code);

// The message that refuses retired CODE, naming NEWCODE.
QString retiredCodeText(const QString& code, const QString& newCode);

// The one check of a barcode entry: the refusal text when CODE (as the
// entry keeps it, trimmed) is retired, empty when it may be used. Inside a
// transaction the code's registration row stays share-locked to its end (FOR
// KEY SHARE on PostgreSQL; SQLite's write transaction excludes writers), and
// a replacement locks that row before it moves anything: a replacement
// either committed before this check and is seen by it, or waits for the
// caller's transaction and then carries what the caller wrote. Throws
// DbError on a failed read.
QString retiredCodeRefusal(Database& db, const QString& code);

}  // namespace mes::db
