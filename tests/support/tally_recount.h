// The statistics' counts kept with the route records and the store lines,
// and the failed steps' copy, against a count of the records, lines and
// steps themselves: the rows where they differ, none when equal.
#pragma once

#include "result_set.h"
#include "sql.h"

#include <QStringList>

namespace mes::test {

// Reads each kept table and its recount as lines of text and compares the two sets. Both queries
// of a pair must therefore select the same columns in the same order and form. A wrong figure
// usually gives two entries: if the tally says 5 bills and the records say 6, one "kept" line
// shows the 5 and one "counted" line the 6.
inline QStringList talliesAgainstRecount(db::Database& db) {
    const auto rows = [&](const char* sql) {
        const db::ResultSet rs = db::query(db, QString::fromUtf8(sql));
        QStringList out;
        for (int i = 0; i < rs.size(); ++i) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c) cells << rs.text(i, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    // Tests membership in both directions, so a row missing from either side is reported and row
    // order plays no part.
    const auto differences = [](const QString& what, const QStringList& kept, const QStringList& counted) {
        QStringList out;
        for (const QString& r : kept)
            if (!counted.contains(r)) out << what + QStringLiteral(" kept ") + r;
        for (const QString& r : counted)
            if (!kept.contains(r)) out << what + QStringLiteral(" counted ") + r;
        return out;
    };
    // Rows with both figures at zero are left out because a recount groups existing records and
    // can't produce them. A row with 0 bills but some failed stays in and shows up as a
    // difference.
    const QStringList bills = rows(
        "SELECT Day, DuctID, Bills, Failed FROM tabBillTally WHERE Bills <> 0 OR Failed <> 0 ORDER BY Day, DuctID");
    // EXISTS counts a record as failed once, however many of its steps failed: two failed steps on
    // one record add 1 to Failed.
    const QStringList billCount = rows(
        "SELECT substr(b.CurDate, 1, 10), b.DuctID, COUNT(*), "
        "SUM(CASE WHEN EXISTS (SELECT 1 FROM tabCodeBringSub s WHERE s.pID = b.ID AND s.iState = 0) THEN 1 ELSE 0 END) "
        "FROM tabCodeBring b WHERE b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL "
        "GROUP BY substr(b.CurDate, 1, 10), b.DuctID ORDER BY 1, 2");
    // NoToWork keeps a missing next station apart from an empty one: the recount turns NULL into
    // '' with flag 1, while a real '' has flag 0.
    const QStringList steps = rows(
        "SELECT Day, DuctID, WorkTxt, ToWork, NoToWork, iState, Bills FROM tabStepTally WHERE Bills <> 0 "
        "ORDER BY 1, 2, 3, 4, 5, 6");
    // Each record once per station, next station (NULL apart from '') and state.
    const QStringList stepCount = rows(
        "SELECT d.Day, d.DuctID, d.WorkTxt, COALESCE(d.ToWork, ''), CASE WHEN d.ToWork IS NULL THEN 1 ELSE 0 END, "
        "d.iState, COUNT(*) FROM (SELECT DISTINCT substr(b.CurDate, 1, 10) AS Day, b.DuctID, b.ID, s.WorkTxt, "
        "s.ToWork, s.iState FROM tabCodeBring b INNER JOIN tabCodeBringSub s ON s.pID = b.ID "
        "WHERE b.CurDate IS NOT NULL AND b.DuctID IS NOT NULL AND s.WorkTxt IS NOT NULL) d "
        "GROUP BY d.Day, d.DuctID, d.WorkTxt, COALESCE(d.ToWork, ''), CASE WHEN d.ToWork IS NULL THEN 1 ELSE 0 END, "
        "d.iState ORDER BY 1, 2, 3, 4, 5, 6");
    const QStringList sales = rows(
        "SELECT Day, DuctID, Lines, CAST(Number AS NUMERIC(30,4)) FROM tabSaleTally WHERE Lines <> 0 ORDER BY 1, 2");
    // A sales line without a product counts under 0, and one without a number adds 0 but still
    // counts as a line. Both sides use the same cast because the sums are compared as text.
    const QStringList saleCount = rows(
        "SELECT substr(Curdate, 1, 10), COALESCE(DuctID, 0), COUNT(*), CAST(COALESCE(SUM(number), 0) AS NUMERIC(30,4)) "
        "FROM TovicStore WHERE WinFlag = 2 AND Curdate IS NOT NULL "
        "GROUP BY substr(Curdate, 1, 10), COALESCE(DuctID, 0) ORDER BY 1, 2");
    // Compared row by row including ID, so the copy must keep the original step's ID and follow
    // its WorkTxt and Remark.
    const QStringList failed = rows("SELECT ID, pID, WorkTxt, Remark FROM tabFailedStep ORDER BY ID");
    const QStringList failedSteps =
        rows("SELECT ID, pID, WorkTxt, Remark FROM tabCodeBringSub WHERE iState = 0 ORDER BY ID");
    return differences(QStringLiteral("records"), bills, billCount) +
           differences(QStringLiteral("steps"), steps, stepCount) +
           differences(QStringLiteral("sales"), sales, saleCount) +
           differences(QStringLiteral("failed steps"), failed, failedSteps);
}

}  // namespace mes::test
