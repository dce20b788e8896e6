#include "report_tallies.h"

#include "sql.h"

namespace mes::db {
namespace {

// Every statement below names the changed row {row} and its weight
// {weight} (+1 when the row comes, -1 when it goes); the triggers put NEW or
// OLD and the number in their place. Steps count by the day their record
// started and its product: a route record without either counts nowhere,
// as the reports' joins never found it.

// A step adds or takes a failed record when it is the record's only failed
// step.
const char* const kFailedOfStep =
    "INSERT INTO tabBillTally (Day, DuctID, Bills, Failed) "
    "SELECT substr(b.CurDate, 1, 10), b.DuctID, 0, {weight} FROM tabCodeBring b "
    "WHERE b.ID = {row}.pID AND b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL AND {row}.iState = 0 "
    "AND NOT EXISTS (SELECT 1 FROM tabCodeBringSub x WHERE x.pID = {row}.pID AND x.ID <> {row}.ID AND x.iState = 0) "
    "ON CONFLICT (Day, DuctID) DO UPDATE SET Failed = tabBillTally.Failed + excluded.Failed";

// A step adds or takes its record under its station, next station and
// state when no other step of the record has the same three.
const char* const kInspectionOfStep =
    "INSERT INTO tabStepTally (Day, DuctID, WorkTxt, ToWork, NoToWork, iState, Bills) "
    "SELECT substr(b.CurDate, 1, 10), b.DuctID, {row}.WorkTxt, COALESCE({row}.ToWork, ''), "
    "CASE WHEN {row}.ToWork IS NULL THEN 1 ELSE 0 END, {row}.iState, {weight} FROM tabCodeBring b "
    "WHERE b.ID = {row}.pID AND b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL AND {row}.WorkTxt IS NOT NULL "
    "AND NOT EXISTS (SELECT 1 FROM tabCodeBringSub x WHERE x.pID = {row}.pID AND x.ID <> {row}.ID "
    "AND x.WorkTxt = {row}.WorkTxt AND x.ToWork IS NOT DISTINCT FROM {row}.ToWork AND x.iState = {row}.iState) "
    "ON CONFLICT (Day, DuctID, WorkTxt, ToWork, NoToWork, iState) "
    "DO UPDATE SET Bills = tabStepTally.Bills + excluded.Bills";

// A route record adds or takes itself, failed when a step of it failed,
// and each distinct station, next station and state of its steps.
const char* const kBillOfRecord =
    "INSERT INTO tabBillTally (Day, DuctID, Bills, Failed) "
    "SELECT substr({row}.CurDate, 1, 10), {row}.DuctID, {weight}, "
    "CASE WHEN EXISTS (SELECT 1 FROM tabCodeBringSub x WHERE x.pID = {row}.ID AND x.iState = 0) THEN {weight} ELSE 0 END "
    "WHERE {row}.CurDate IS NOT NULL AND {row}.DuctID IS NOT NULL "
    "ON CONFLICT (Day, DuctID) DO UPDATE SET Bills = tabBillTally.Bills + excluded.Bills, "
    "Failed = tabBillTally.Failed + excluded.Failed";
const char* const kInspectionsOfRecord =
    "INSERT INTO tabStepTally (Day, DuctID, WorkTxt, ToWork, NoToWork, iState, Bills) "
    "SELECT substr({row}.CurDate, 1, 10), {row}.DuctID, x.WorkTxt, COALESCE(x.ToWork, ''), "
    "CASE WHEN x.ToWork IS NULL THEN 1 ELSE 0 END, x.iState, {weight} "
    "FROM (SELECT DISTINCT WorkTxt, ToWork, iState FROM tabCodeBringSub WHERE pID = {row}.ID AND WorkTxt IS NOT NULL) x "
    "WHERE {row}.CurDate IS NOT NULL AND {row}.DuctID IS NOT NULL "
    "ON CONFLICT (Day, DuctID, WorkTxt, ToWork, NoToWork, iState) "
    "DO UPDATE SET Bills = tabStepTally.Bills + excluded.Bills";

QString bind(const char* statement, const char* row, int weight) {
    return QString::fromLatin1(statement)
        .replace(QLatin1String("{row}"), QLatin1String(row))
        .replace(QLatin1String("{weight}"), QString::number(weight));
}

QStringList stepStatements(const char* row, int weight) {
    return {bind(kFailedOfStep, row, weight), bind(kInspectionOfStep, row, weight)};
}

QStringList recordStatements(const char* row, int weight) {
    return {bind(kBillOfRecord, row, weight), bind(kInspectionsOfRecord, row, weight)};
}

QString body(const QStringList& statements) {
    QString out;
    for (const QString& s : statements) out += s + QStringLiteral(";\n");
    return out;
}

void createTables(Database& db) {
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS tabBillTally (Day TEXT NOT NULL, DuctID INTEGER NOT NULL, "
                            "Bills INTEGER NOT NULL DEFAULT 0, Failed INTEGER NOT NULL DEFAULT 0, "
                            "PRIMARY KEY (Day, DuctID))"));
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS tabStepTally (Day TEXT NOT NULL, DuctID INTEGER NOT NULL, "
                            "WorkTxt TEXT NOT NULL, ToWork TEXT NOT NULL, NoToWork SMALLINT NOT NULL, "
                            "iState SMALLINT NOT NULL, Bills INTEGER NOT NULL DEFAULT 0, "
                            "PRIMARY KEY (Day, DuctID, WorkTxt, ToWork, NoToWork, iState))"));
}

void createSqliteTriggers(Database& db) {
    const auto trigger = [&](const char* name, const QString& when, const QStringList& statements) {
        exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name)));
        exec(db, QStringLiteral("CREATE TRIGGER %1 %2 BEGIN\n%3END").arg(QLatin1String(name), when, body(statements)));
    };
    trigger("tr_tabCodeBringSub_tally_in", QStringLiteral("AFTER INSERT ON tabCodeBringSub"), stepStatements("NEW", 1));
    trigger("tr_tabCodeBringSub_tally_out", QStringLiteral("AFTER DELETE ON tabCodeBringSub"),
            stepStatements("OLD", -1));
    trigger("tr_tabCodeBringSub_tally_change",
            QStringLiteral("AFTER UPDATE OF pID, WorkTxt, ToWork, iState ON tabCodeBringSub"),
            stepStatements("OLD", -1) + stepStatements("NEW", 1));
    trigger("tr_tabCodeBring_tally_in", QStringLiteral("AFTER INSERT ON tabCodeBring"), recordStatements("NEW", 1));
    trigger("tr_tabCodeBring_tally_out", QStringLiteral("AFTER DELETE ON tabCodeBring"), recordStatements("OLD", -1));
    trigger("tr_tabCodeBring_tally_change", QStringLiteral("AFTER UPDATE OF CurDate, DuctID ON tabCodeBring"),
            recordStatements("OLD", -1) + recordStatements("NEW", 1));
}

// On PostgreSQL a step first locks its route record, as the stations do
// before they save one: two PCs changing steps of one record count in turn.
// A passed step (nearly every one) skips the failed records' statement.
QString postgresStepBody(const char* row, int weight) {
    return QStringLiteral("PERFORM 1 FROM tabCodeBring WHERE ID = %1.pID FOR UPDATE;\n"
                          "IF %1.iState = 0 THEN\n%2;\nEND IF;\n"
                          "IF %1.WorkTxt IS NOT NULL THEN\n%3;\nEND IF;\n")
        .arg(QLatin1String(row), bind(kFailedOfStep, row, weight), bind(kInspectionOfStep, row, weight));
}

void createPostgresTriggers(Database& db) {
    exec(db, QStringLiteral(
        "CREATE OR REPLACE FUNCTION tally_step() RETURNS trigger LANGUAGE plpgsql AS $tally$\nBEGIN\n"
        "IF TG_OP <> 'INSERT' THEN\n%1END IF;\n"
        "IF TG_OP <> 'DELETE' THEN\n%2END IF;\n"
        "RETURN NULL;\nEND\n$tally$")
        .arg(postgresStepBody("OLD", -1), postgresStepBody("NEW", 1)));
    exec(db, QStringLiteral(
        "CREATE OR REPLACE FUNCTION tally_record() RETURNS trigger LANGUAGE plpgsql AS $tally$\nBEGIN\n"
        "IF TG_OP <> 'INSERT' THEN\n%1END IF;\n"
        "IF TG_OP <> 'DELETE' THEN\n%2END IF;\n"
        "RETURN NULL;\nEND\n$tally$")
        .arg(body(recordStatements("OLD", -1)), body(recordStatements("NEW", 1))));
    for (const char* sql : {
             "CREATE OR REPLACE TRIGGER tr_tabCodeBringSub_tally AFTER INSERT OR DELETE ON tabCodeBringSub "
             "FOR EACH ROW EXECUTE FUNCTION tally_step()",
             "CREATE OR REPLACE TRIGGER tr_tabCodeBringSub_tally_change AFTER UPDATE OF pID, WorkTxt, ToWork, iState "
             "ON tabCodeBringSub FOR EACH ROW WHEN (OLD.pID IS DISTINCT FROM NEW.pID "
             "OR OLD.WorkTxt IS DISTINCT FROM NEW.WorkTxt OR OLD.ToWork IS DISTINCT FROM NEW.ToWork "
             "OR OLD.iState IS DISTINCT FROM NEW.iState) EXECUTE FUNCTION tally_step()",
             "CREATE OR REPLACE TRIGGER tr_tabCodeBring_tally AFTER INSERT OR DELETE ON tabCodeBring "
             "FOR EACH ROW EXECUTE FUNCTION tally_record()",
             "CREATE OR REPLACE TRIGGER tr_tabCodeBring_tally_change AFTER UPDATE OF CurDate, DuctID ON tabCodeBring "
             "FOR EACH ROW WHEN (OLD.CurDate IS DISTINCT FROM NEW.CurDate OR OLD.DuctID IS DISTINCT FROM NEW.DuctID) "
             "EXECUTE FUNCTION tally_record()",
         })
        exec(db, QString::fromLatin1(sql));
}

}  // namespace

void createReportTallies(Database& db) {
    createTables(db);
    // The triggers come first: on PostgreSQL making them locks both tables
    // against writers until the step commits, so the count below misses
    // nothing and nothing is counted twice.
    if (db.isPostgres())
        createPostgresTriggers(db);
    else
        createSqliteTriggers(db);
    exec(db, QStringLiteral("DELETE FROM tabBillTally"));
    exec(db, QStringLiteral("DELETE FROM tabStepTally"));
    exec(db, QStringLiteral(
        "INSERT INTO tabBillTally (Day, DuctID, Bills, Failed) "
        "SELECT substr(b.CurDate, 1, 10), b.DuctID, COUNT(*), "
        "SUM(CASE WHEN b.ID IN (SELECT s.pID FROM tabCodeBringSub s WHERE s.iState = 0) THEN 1 ELSE 0 END) "
        "FROM tabCodeBring b WHERE b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL "
        "GROUP BY substr(b.CurDate, 1, 10), b.DuctID"));
    exec(db, QStringLiteral(
        "INSERT INTO tabStepTally (Day, DuctID, WorkTxt, ToWork, NoToWork, iState, Bills) "
        "SELECT substr(b.CurDate, 1, 10), b.DuctID, s.WorkTxt, COALESCE(s.ToWork, ''), "
        "CASE WHEN s.ToWork IS NULL THEN 1 ELSE 0 END, s.iState, COUNT(DISTINCT b.ID) "
        "FROM tabCodeBring b INNER JOIN tabCodeBringSub s ON s.pID = b.ID "
        "WHERE b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL AND s.WorkTxt IS NOT NULL "
        "GROUP BY substr(b.CurDate, 1, 10), b.DuctID, s.WorkTxt, COALESCE(s.ToWork, ''), "
        "CASE WHEN s.ToWork IS NULL THEN 1 ELSE 0 END, s.iState"));
}

}  // namespace mes::db
