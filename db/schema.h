// The one schema of the system on either engine, as numbered steps. Step 1
// is the schema as it first shipped (every table, index and view, plus the
// counter rows the programs expect); each later step
// takes a database from the version before it to its own. tabSchemaInfo
// holds the version reached and the digest of the structure it implies.
#pragma once

#include "database.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace mes::db {

// One step: APPLY takes a database at VERSION - 1 to VERSION. It runs in a
// transaction of its own, under the schema lock, and must read the same on
// both engines.
// BLOCKERS (may be empty) names the rows that would stop APPLY (a unique
// index over values held twice); any refuses the step, naming them, before
// it is tried.
struct SchemaStep {
    int version = 0;
    QString what;
    std::function<void(Database&)> apply;
    std::function<QStringList(Database&)> blockers = {};
};

// The statements of step 1 on DIALECT, in order.
QStringList schemaStatements(const Dialect& dialect);

// The steps this program knows, step 1 first.
const std::vector<SchemaStep>& schemaSteps();
// Appends a step after the last one (a build that adds a step registers it
// before it connects). Its version must follow the last step's.
void addSchemaStep(SchemaStep step);
// The version the steps reach.
int programSchemaVersion(const std::vector<SchemaStep>& steps = schemaSteps());

// The version stored in DB; 0 for a new database (or one made before the
// schema had versions). Reads only the catalog when the table is missing,
// so it is safe inside a transaction.
int databaseSchemaVersion(Database& db);

// Brings DB to the last of STEPS: refuses a database newer than the steps,
// applies each missing step in its own transaction under a lock one PC
// holds at a time (an advisory lock on PostgreSQL, the write lock on
// SQLite), then checks that the tables and columns the steps imply are all
// there. PCs that start together wait for the one that migrates and then
// find nothing to do. Throws DbError (Kind::Schema for a database that does
// not fit this program, with what differs, and for a step its data stops,
// naming the step and the rows).
void applySchema(Database& db, const std::vector<SchemaStep>& steps = schemaSteps());

// What the database lacks against the structure STEPS imply ("tabX.col",
// or a whole table or view); empty when it has all of it.
QStringList schemaDifferences(Database& db, const std::vector<SchemaStep>& steps = schemaSteps());

// True when TABLE is a table of the schema (any letter case).
bool isSchemaTable(const QString& table);

}  // namespace mes::db
