// Creates the one schema of the system on either engine: every table, index
// and view, plus the rows the programs expect to find (counters).
#pragma once

#include "database.h"

#include <QStringList>

namespace mes::db {

// The statements that create the schema on DIALECT, in order.
QStringList schemaStatements(const Dialect& dialect);

// Creates what is missing, in one transaction; an existing database keeps
// its rows. Throws DbError.
void applySchema(Database& db);

// True when TABLE is a table of the schema (any letter case).
bool isSchemaTable(const QString& table);

}  // namespace mes::db
