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

// A sale line (a store line of WinFlag 2) adds or takes itself and its
// quantity under its day and product; a line without a day counts nowhere,
// as the sales statistics' range never found it, and one without a product
// under product 0, which no product has.
const char* const kSaleOfLine =
    "INSERT INTO tabSaleTally (Day, DuctID, Lines, Number) "
    "SELECT substr({row}.Curdate, 1, 10), COALESCE({row}.DuctID, 0), {weight}, {weight} * COALESCE({row}.number, 0) "
    "WHERE {row}.WinFlag = 2 AND {row}.Curdate IS NOT NULL "
    "ON CONFLICT (Day, DuctID) DO UPDATE SET Lines = tabSaleTally.Lines + excluded.Lines, "
    "Number = tabSaleTally.Number + excluded.Number";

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

void sqliteTrigger(Database& db, const char* name, const QString& when, const QStringList& statements) {
    exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name)));
    exec(db, QStringLiteral("CREATE TRIGGER %1 %2 BEGIN\n%3END").arg(QLatin1String(name), when, body(statements)));
}

void createSqliteTriggers(Database& db) {
    sqliteTrigger(db, "tr_tabCodeBringSub_tally_in", QStringLiteral("AFTER INSERT ON tabCodeBringSub"),
                  stepStatements("NEW", 1));
    sqliteTrigger(db, "tr_tabCodeBringSub_tally_out", QStringLiteral("AFTER DELETE ON tabCodeBringSub"),
                  stepStatements("OLD", -1));
    sqliteTrigger(db, "tr_tabCodeBringSub_tally_change",
                  QStringLiteral("AFTER UPDATE OF pID, WorkTxt, ToWork, iState ON tabCodeBringSub"),
                  stepStatements("OLD", -1) + stepStatements("NEW", 1));
    sqliteTrigger(db, "tr_tabCodeBring_tally_in", QStringLiteral("AFTER INSERT ON tabCodeBring"),
                  recordStatements("NEW", 1));
    sqliteTrigger(db, "tr_tabCodeBring_tally_out", QStringLiteral("AFTER DELETE ON tabCodeBring"),
                  recordStatements("OLD", -1));
    sqliteTrigger(db, "tr_tabCodeBring_tally_change", QStringLiteral("AFTER UPDATE OF CurDate, DuctID ON tabCodeBring"),
                  recordStatements("OLD", -1) + recordStatements("NEW", 1));
}

// PL/pgSQL function NAME running OLD's statements for the row that goes and
// NEW's for the row that comes.
void postgresTallyFunction(Database& db, const char* name, const QString& oldBody, const QString& newBody) {
    exec(db, QStringLiteral(
        "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $tally$\nBEGIN\n"
        "IF TG_OP <> 'INSERT' THEN\n%2END IF;\n"
        "IF TG_OP <> 'DELETE' THEN\n%3END IF;\n"
        "RETURN NULL;\nEND\n$tally$")
        .arg(QLatin1String(name), oldBody, newBody));
}

// On PostgreSQL a row trigger runs after its whole statement: a test for
// "the record's only failed step" would see the statement's other rows too.
// The steps are therefore counted per statement, from its transition tables:
// the records it touched count again as they are now, less as they were
// (now, without the statement's new rows, with its old ones). The records
// are locked first, in order, as the stations lock one before they save it:
// PCs changing steps of one record count in turn.
const char* const kTouchedSteps =
    "WITH touched AS (SELECT pID FROM {added} UNION SELECT pID FROM {removed}), "
    "cur AS (SELECT s.ID, s.pID, s.WorkTxt, s.ToWork, s.iState FROM tabCodeBringSub s "
    "WHERE s.pID IN (SELECT pID FROM touched)), "
    "prev AS (SELECT ID, pID, WorkTxt, ToWork, iState FROM cur WHERE ID NOT IN (SELECT ID FROM {added}) "
    "UNION ALL SELECT ID, pID, WorkTxt, ToWork, iState FROM {removed}) ";
const char* const kFailedOfStatement =
    "INSERT INTO tabBillTally (Day, DuctID, Bills, Failed) "
    "SELECT substr(b.CurDate, 1, 10), b.DuctID, 0, SUM(d.w) "
    "FROM (SELECT DISTINCT pID, 1 AS w FROM cur WHERE iState = 0 "
    "UNION ALL SELECT DISTINCT pID, -1 AS w FROM prev WHERE iState = 0) d "
    "INNER JOIN tabCodeBring b ON b.ID = d.pID WHERE b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL "
    "GROUP BY 1, 2 HAVING SUM(d.w) <> 0 ORDER BY 1, 2 "
    "ON CONFLICT (Day, DuctID) DO UPDATE SET Failed = tabBillTally.Failed + excluded.Failed";
const char* const kInspectionsOfStatement =
    "INSERT INTO tabStepTally (Day, DuctID, WorkTxt, ToWork, NoToWork, iState, Bills) "
    "SELECT substr(b.CurDate, 1, 10), b.DuctID, d.WorkTxt, COALESCE(d.ToWork, ''), "
    "CASE WHEN d.ToWork IS NULL THEN 1 ELSE 0 END, d.iState, SUM(d.w) "
    "FROM (SELECT DISTINCT pID, WorkTxt, ToWork, iState, 1 AS w FROM cur WHERE WorkTxt IS NOT NULL "
    "UNION ALL SELECT DISTINCT pID, WorkTxt, ToWork, iState, -1 AS w FROM prev WHERE WorkTxt IS NOT NULL) d "
    "INNER JOIN tabCodeBring b ON b.ID = d.pID WHERE b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL "
    "GROUP BY 1, 2, 3, 4, 5, 6 HAVING SUM(d.w) <> 0 ORDER BY 1, 2, 3, 4, 5, 6 "
    "ON CONFLICT (Day, DuctID, WorkTxt, ToWork, NoToWork, iState) "
    "DO UPDATE SET Bills = tabStepTally.Bills + excluded.Bills";

// The body of the statement trigger function NAME, whose statement's new
// rows are ADDED and old rows REMOVED (an empty set where it has none). An
// update that leaves every step's record, station, next station and state as
// it was (the latest mark moving on, a remark) counts nothing.
void postgresStepFunction(Database& db, const char* name, const char* added, const char* removed) {
    const auto bound = [&](const char* statement) {
        return QString::fromLatin1(statement)
            .replace(QLatin1String("{added}"), QLatin1String(added))
            .replace(QLatin1String("{removed}"), QLatin1String(removed));
    };
    QString body;
    if (QByteArray(added) == "added" && QByteArray(removed) == "removed")
        body += QStringLiteral(
            "IF NOT EXISTS (SELECT 1 FROM removed o FULL JOIN added n ON n.ID = o.ID WHERE o.ID IS NULL "
            "OR n.ID IS NULL OR o.pID IS DISTINCT FROM n.pID OR o.WorkTxt IS DISTINCT FROM n.WorkTxt "
            "OR o.ToWork IS DISTINCT FROM n.ToWork OR o.iState IS DISTINCT FROM n.iState) THEN\n"
            "RETURN NULL;\nEND IF;\n");
    body += bound(
        "PERFORM 1 FROM tabCodeBring WHERE ID IN (SELECT pID FROM {added} UNION SELECT pID FROM {removed}) "
        "ORDER BY ID FOR UPDATE;\n");
    // Only a failed step that comes or goes changes whether its record failed
    // (a passed step, nearly every one, skips that statement).
    body += bound(
                "IF EXISTS (SELECT 1 FROM {added} WHERE iState = 0) OR EXISTS (SELECT 1 FROM {removed} "
                "WHERE iState = 0) THEN\n") +
            bound(kTouchedSteps) + QLatin1String(kFailedOfStatement) + QStringLiteral(";\nEND IF;\n");
    body += bound(kTouchedSteps) + QLatin1String(kInspectionsOfStatement) + QStringLiteral(";\n");
    exec(db, QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $tally$\nBEGIN\n"
                            "%2RETURN NULL;\nEND\n$tally$")
                 .arg(QLatin1String(name), body));
}

void createPostgresTriggers(Database& db) {
    // The row triggers of the steps that earlier databases carry.
    for (const char* sql : {"DROP TRIGGER IF EXISTS tr_tabCodeBringSub_tally ON tabCodeBringSub",
                            "DROP TRIGGER IF EXISTS tr_tabCodeBringSub_tally_change ON tabCodeBringSub",
                            "DROP FUNCTION IF EXISTS tally_step()"})
        exec(db, QString::fromLatin1(sql));
    const char* const none = "(SELECT ID, pID, WorkTxt, ToWork, iState FROM tabCodeBringSub WHERE FALSE) AS nothing";
    postgresStepFunction(db, "tally_steps_in", "added", none);
    postgresStepFunction(db, "tally_steps_out", none, "removed");
    postgresStepFunction(db, "tally_steps_change", "added", "removed");
    postgresTallyFunction(db, "tally_record", body(recordStatements("OLD", -1)), body(recordStatements("NEW", 1)));
    for (const char* sql : {
             "CREATE OR REPLACE TRIGGER tr_tabCodeBringSub_tally_in AFTER INSERT ON tabCodeBringSub "
             "REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION tally_steps_in()",
             "CREATE OR REPLACE TRIGGER tr_tabCodeBringSub_tally_out AFTER DELETE ON tabCodeBringSub "
             "REFERENCING OLD TABLE AS removed FOR EACH STATEMENT EXECUTE FUNCTION tally_steps_out()",
             "CREATE OR REPLACE TRIGGER tr_tabCodeBringSub_tally_change AFTER UPDATE ON tabCodeBringSub "
             "REFERENCING OLD TABLE AS removed NEW TABLE AS added FOR EACH STATEMENT "
             "EXECUTE FUNCTION tally_steps_change()",
             "CREATE OR REPLACE TRIGGER tr_tabCodeBring_tally AFTER INSERT OR DELETE ON tabCodeBring "
             "FOR EACH ROW EXECUTE FUNCTION tally_record()",
             "CREATE OR REPLACE TRIGGER tr_tabCodeBring_tally_change AFTER UPDATE OF CurDate, DuctID ON tabCodeBring "
             "FOR EACH ROW WHEN (OLD.CurDate IS DISTINCT FROM NEW.CurDate OR OLD.DuctID IS DISTINCT FROM NEW.DuctID) "
             "EXECUTE FUNCTION tally_record()",
         })
        exec(db, QString::fromLatin1(sql));
}

// Three triggers NAME_in, NAME_out and NAME_change on TABLE that keep a count
// or a copy: after a row comes they run IN, after one goes OUT, after one of
// COLUMNS changes OUT and then IN; each only where CONDITION, written for
// {row}, holds for the row that comes or goes, so other rows wake none. On
// PostgreSQL they run the function FUNCTION, and an update that leaves
// COLUMNS as they were wakes none either.
void keepingTriggers(Database& db, const char* name, const char* table, const char* condition,
                     const QStringList& columns, const QString& out, const QString& in, const char* function) {
    const QString was = bind(condition, "OLD", 0), is = bind(condition, "NEW", 0);
    const QString on = QLatin1String(table), trigger = QLatin1String(name);
    const QString changed = QStringLiteral("UPDATE OF %1 ON %2").arg(columns.join(QStringLiteral(", ")), on);
    if (db.isPostgres()) {
        postgresTallyFunction(db, function, out + QStringLiteral(";\n"), in + QStringLiteral(";\n"));
        QStringList differs;
        for (const QString& c : columns) differs << QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(c);
        const auto create = [&](const char* suffix, const QString& when, const QString& guard) {
            exec(db, QStringLiteral("CREATE OR REPLACE TRIGGER %1%2 AFTER %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION %5()")
                         .arg(trigger, QLatin1String(suffix), when, guard, QLatin1String(function)));
        };
        create("_in", QStringLiteral("INSERT ON ") + on, is);
        create("_out", QStringLiteral("DELETE ON ") + on, was);
        create("_change", changed,
               QStringLiteral("(%1 OR %2) AND (%3)").arg(was, is, differs.join(QStringLiteral(" OR "))));
    } else {
        const auto create = [&](const char* suffix, const QString& when, const QString& guard,
                                const QStringList& statements) {
            sqliteTrigger(db, (trigger + QLatin1String(suffix)).toLatin1().constData(),
                          QStringLiteral("AFTER %1 WHEN %2").arg(when, guard), statements);
        };
        create("_in", QStringLiteral("INSERT ON ") + on, is, {in});
        create("_out", QStringLiteral("DELETE ON ") + on, was, {out});
        create("_change", changed, QStringLiteral("%1 OR %2").arg(was, is), {out, in});
    }
}

}  // namespace

void createSaleTallies(Database& db) {
    // The quantity without bounds: a day's total may pass what one line holds.
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS tabSaleTally (Day TEXT NOT NULL, DuctID INTEGER NOT NULL, "
                            "Lines INTEGER NOT NULL DEFAULT 0, Number NUMERIC NOT NULL DEFAULT 0, "
                            "PRIMARY KEY (Day, DuctID))"));
    // Each change is one upsert that adds to the row: writers of one day and
    // product wait for each other on that row, and nothing is read first.
    // Only a sale line, or one that was or becomes one, wakes a trigger: the
    // stations' store entries pass untouched.
    keepingTriggers(db, "tr_TovicStore_tally", "TovicStore", "{row}.WinFlag = 2",
                    {QStringLiteral("WinFlag"), QStringLiteral("Curdate"), QStringLiteral("DuctID"),
                     QStringLiteral("number")},
                    bind(kSaleOfLine, "OLD", -1), bind(kSaleOfLine, "NEW", 1), "tally_sale");
    exec(db, QStringLiteral("DELETE FROM tabSaleTally"));
    exec(db, QStringLiteral(
        "INSERT INTO tabSaleTally (Day, DuctID, Lines, Number) "
        "SELECT substr(Curdate, 1, 10), COALESCE(DuctID, 0), COUNT(*), COALESCE(SUM(number), 0) FROM TovicStore "
        "WHERE WinFlag = 2 AND Curdate IS NOT NULL GROUP BY substr(Curdate, 1, 10), COALESCE(DuctID, 0)"));
}

void createFailedSteps(Database& db) {
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS tabFailedStep (ID INTEGER NOT NULL PRIMARY KEY, "
                            "pID INTEGER NOT NULL, WorkTxt TEXT, Remark TEXT)"));
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tabFailedStep_pID ON tabFailedStep (pID)"));
    // A copy per failed step, keyed by the step: no two writers share a row,
    // and a passed step (nearly every one) wakes no trigger.
    keepingTriggers(db, "tr_tabCodeBringSub_failed", "tabCodeBringSub", "{row}.iState = 0",
                    {QStringLiteral("ID"), QStringLiteral("pID"), QStringLiteral("WorkTxt"), QStringLiteral("Remark"),
                     QStringLiteral("iState")},
                    QStringLiteral("DELETE FROM tabFailedStep WHERE ID = OLD.ID"),
                    QStringLiteral("INSERT INTO tabFailedStep (ID, pID, WorkTxt, Remark) "
                                   "SELECT NEW.ID, NEW.pID, NEW.WorkTxt, NEW.Remark WHERE NEW.iState = 0"),
                    "copy_failed_step");
    exec(db, QStringLiteral("DELETE FROM tabFailedStep"));
    exec(db, QStringLiteral("INSERT INTO tabFailedStep (ID, pID, WorkTxt, Remark) "
                            "SELECT ID, pID, WorkTxt, Remark FROM tabCodeBringSub WHERE iState = 0"));
}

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
