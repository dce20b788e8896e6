// The statistics' counts kept with the route records and the sale lines:
// equal to a count of the records and lines after every kind of write, on a
// database that had its history before the counts existed, and with many PCs
// writing steps of the same records, or sales of the same day, at once.
#include "result_set.h"
#include "schema.h"
#include "sql.h"
#include "tally_recount.h"
#include "test_db.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mes;
using namespace mes::db;

namespace {

// Writes products, route records, steps and store lines with plain SQL, then compares the tally
// tables with a recount, so the counts must be kept by the database itself. The comparison comes
// back from talliesAgainstRecount as a list of differences, and an empty list means agreement.
// Tests of single writes and statements use the fixture's database; the two upgrade tests build a
// second one, stop it at an earlier schema step, fill it and then apply the rest. The two tests
// with many PCs give each PC its own connection and compare after the PCs are done. Within a test
// the writes build on each other, so their order matters.
class ReportTallies : public ::testing::TestWithParam<std::string> {
protected:
    // Must stay declared before db: members are initialised in declaration order, and db refers
    // into this object.
    test::TestDatabase t{GetParam()};
    Database& db = t.db();
};

// Uses the number as the name too and reads the ID back by it, so a test must not use one number
// twice in a database.
qint64 insertProduct(Database& db, const QString& no) {
    exec(db, "INSERT INTO tabProduct (ProductNO, ProductName, DuctClass, grouptype) VALUES (:n, :n, '成品', '单相表')",
         {{":n", no}});
    return scalar(db, "SELECT ID FROM tabProduct WHERE ProductNO = :n", {{":n", no}}).toLongLong();
}

// Product and start are variants so that a test can leave either one null. The ID is read back by
// CrtCode, so each code may be used once per database.
qint64 insertRecord(Database& db, const QString& code, const QVariant& product, const QVariant& started) {
    exec(db, "INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore) VALUES (:c, :p, :d, 0, 1, 0)",
         {{":c", code}, {":p", product}, {":d", started}});
    return scalar(db, "SELECT ID FROM tabCodeBring WHERE CrtCode = :c", {{":c", code}}).toLongLong();
}

// State 0 is a failure and 1 a pass. The ID comes from RETURNING, not from a search, because tests
// insert steps that are equal in every column given here. The step's own date is fixed; tests that
// need another day change the record's start instead.
qint64 insertStep(Database& db, qint64 record, const QVariant& work, const QVariant& to, int state) {
    return scalar(db, "INSERT INTO tabCodeBringSub (pID, CurDate, WorkTxt, ToWork, iState, isEnd) "
                      "VALUES (:p, '2026-11-01', :w, :t, :s, 0) RETURNING ID",
                  {{":p", record}, {":w", work}, {":t", to}, {":s", state}})
        .toLongLong();
}

// A null that still carries its type, text here and a 64-bit number below. It is not the same as
// an empty string, which the steps' next station may also hold.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());
const QVariant kNoNumber = QVariant(QMetaType::fromType<qint64>());

// A store line of kind WINFLAG (2: a sale).
qint64 insertStoreLine(Database& db, int winFlag, const QVariant& day, const QVariant& product, const QVariant& number,
                       const QString& code) {
    // The quantity is a variant so that it can be null, a whole number or decimal text. Decimal
    // text reaches the database without passing through a double.
    return scalar(db, "INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, DuctID, BarCode, number, wholeNO) "
                      "VALUES ('XS1', :w, -1, :d, :p, :c, :n, 1) RETURNING ID",
                  {{":w", winFlag}, {":d", day}, {":p", product}, {":c", code}, {":n", number}})
        .toLongLong();
}

TEST_P(ReportTallies, EveryKindOfWriteKeepsThemEqualToARecount) {
    const qint64 p1 = insertProduct(db, "P1"), p2 = insertProduct(db, "P2");
    const qint64 b1 = insertRecord(db, "B1", p1, "2026-11-01 08:00:00");
    const qint64 b2 = insertRecord(db, "B2", p1, "2026-11-01 09:30:00");
    const qint64 b3 = insertRecord(db, "B3", p2, "2026-11-02 08:00:00");
    // This record has no product and the next no start. Both get a failed step below, so that
    // giving them the missing value later has a failure to carry along as well as the record.
    const qint64 b4 = insertRecord(db, "B4", QVariant(QMetaType::fromType<qint64>()), "2026-11-02 08:00:00");
    const qint64 b5 = insertRecord(db, "B5", p2, kNull);
    insertStep(db, b1, "G1(组装)", "G2(过程检验)", 1);
    // A record counts as failed once, however often it failed the same way. Deleting this step
    // must therefore leave the record failed through its twin, and deleting the twin as well must
    // end it.
    const qint64 failed1 = insertStep(db, b1, "G2(过程检验)", "G3(初调)", 0);
    const qint64 failed2 = insertStep(db, b1, "G2(过程检验)", "G3(初调)", 0);  // the same failure again
    insertStep(db, b1, "G2(过程检验)", kNull, 1);
    insertStep(db, b1, "G2(过程检验)", "", 1);  // no next station, apart from an unknown one
    const qint64 b2Step = insertStep(db, b2, "G1(组装)", "G2(过程检验)", 1);
    // A step whose own station is unknown, while its next station is known.
    insertStep(db, b2, kNull, "G2(过程检验)", 1);
    insertStep(db, b3, "G1(组装)", "G2(过程检验)", 0);
    insertStep(db, b4, "G1(组装)", "G2(过程检验)", 0);
    insertStep(db, b5, "G1(组装)", "G2(过程检验)", 0);

    struct Write {
        const char* what;
        // The writes capture the ids above by reference and run in the loop below, while those
        // locals still exist.
        std::function<void()> run;
    };
    // Each entry acts on what the earlier ones left, so reordering them changes what is tested.
    // b2Step, for example, starts as a pass, becomes a failure, gets a remark, is renamed to
    // another station and then moves to B3. When B2 is deleted, the one step still pointing at it
    // is the step without a station, and that is what the entry after it removes.
    const Write writes[] = {
        {"nothing yet", [] {}},
        {"one of two equal failures deleted",
         [&] { exec(db, "DELETE FROM tabCodeBringSub WHERE ID = :i", {{":i", failed1}}); }},
        {"the last failure deleted", [&] { exec(db, "DELETE FROM tabCodeBringSub WHERE ID = :i", {{":i", failed2}}); }},
        {"a step's state changed",
         [&] { exec(db, "UPDATE tabCodeBringSub SET iState = 0 WHERE ID = :i", {{":i", b2Step}}); }},
        {"a failed step's remark written and another's cleared",
         [&] {
             // b2Step is a failure by now, through the entry before. The second statement reaches
             // the other failures left, those of B3, B4 and B5, the last two of which still lack a
             // product or a start.
             exec(db, "UPDATE tabCodeBringSub SET Remark = '外观不良' WHERE ID = :i", {{":i", b2Step}});
             exec(db, "UPDATE tabCodeBringSub SET Remark = NULL WHERE iState = 0 AND ID <> :i", {{":i", b2Step}});
         }},
        {"a failed step changed to passed",
         [&] { exec(db, "UPDATE tabCodeBringSub SET iState = 1 WHERE pID = :b", {{":b", b4}}); }},
        {"a step's station renamed",
         [&] { exec(db, "UPDATE tabCodeBringSub SET WorkTxt = 'G5(整检)' WHERE ID = :i", {{":i", b2Step}}); }},
        {"a step moved to another record",
         [&] { exec(db, "UPDATE tabCodeBringSub SET pID = :b WHERE ID = :i", {{":b", b3}, {":i", b2Step}}); }},
        {"the latest mark moved (counts nothing)",
         [&] {
             // B1's newest step is the one with the empty next station, as both of its failures
             // are deleted by now.
             exec(db, "UPDATE tabCodeBringSub SET isEnd = 1 WHERE ID = (SELECT MAX(ID) FROM tabCodeBringSub WHERE pID = :b)",
                  {{":b", b1}});
         }},
        {"a record's start moved to another day",
         [&] { exec(db, "UPDATE tabCodeBring SET CurDate = '2026-11-03 10:00:00' WHERE ID = :b", {{":b", b1}}); }},
        {"a record's product changed",
         [&] { exec(db, "UPDATE tabCodeBring SET DuctID = :p WHERE ID = :b", {{":p", p1}, {":b", b3}}); }},
        {"a record without a product gets one",
         [&] { exec(db, "UPDATE tabCodeBring SET DuctID = :p WHERE ID = :b", {{":p", p2}, {":b", b4}}); }},
        {"a record without a start gets one",
         [&] { exec(db, "UPDATE tabCodeBring SET CurDate = '2026-11-02 11:00:00' WHERE ID = :b", {{":b", b5}}); }},
        {"a record deleted before its steps",
         [&] { exec(db, "DELETE FROM tabCodeBring WHERE ID = :b", {{":b", b2}}); }},
        {"its steps deleted after it", [&] { exec(db, "DELETE FROM tabCodeBringSub WHERE pID = :b", {{":b", b2}}); }},
        {"every step of a record deleted",
         [&] { exec(db, "DELETE FROM tabCodeBringSub WHERE pID = :b", {{":b", b1}}); }},
    };
    for (const Write& w : writes) {
        // The check follows each write, so a difference is reported with the name of the write
        // that first brought it. The first entry writes nothing and so checks the inserts above.
        // EXPECT lets the later writes run after a difference, and these may then report the same
        // one again.
        w.run();
        const QStringList wrong = test::talliesAgainstRecount(db);
        EXPECT_TRUE(wrong.isEmpty()) << w.what << ":\n" << wrong.join('\n').toStdString();
    }
    // Counted at all: the first record's day holds it and the second.
    EXPECT_EQ(scalar(db, "SELECT SUM(Bills) FROM tabBillTally").toInt(), 4);
}

// Issue 46: one statement writing several steps of one record (a data fix
// in SQL) left the counts wrong on PostgreSQL, whose row triggers run after
// the whole statement and saw its other rows: two equal failures inserted
// at once counted no failed record, a record's steps deleted at once took it
// twice.
TEST_P(ReportTallies, StatementsWritingSeveralStepsOfARecordKeepThemEqualToARecount) {
    const qint64 p1 = insertProduct(db, "P1");
    const qint64 b1 = insertRecord(db, "B1", p1, "2026-11-01 08:00:00");
    const qint64 b2 = insertRecord(db, "B2", p1, "2026-11-01 09:00:00");
    const qint64 b3 = insertRecord(db, "B3", p1, "2026-11-02 08:00:00");
    insertStep(db, b1, "G1(组装)", "G2(过程检验)", 1);
    // The common start of the inserts. The entries wrap it in a QString because two plain C
    // strings cannot be joined with +.
    const char* const values = "INSERT INTO tabCodeBringSub (pID, CurDate, WorkTxt, ToWork, iState, isEnd) VALUES ";
    struct Write {
        const char* what;
        // Holds :a, :b and :c for the ids of the three records. They are replaced as plain text,
        // not bound, so a statement must not contain these two-character sequences for anything
        // else, nor a longer name that begins with one of them.
        QString sql;
    };
    // The entries build on each other. After the steps of :a and :b are made equal, :a has two
    // failures and a pass and :b the same. Moving them onto :c gives it eight steps with its own
    // two. Its five failures then move to :a, leaving three passes. The delete after that takes
    // the five and the pass at G1, and the last one takes the two passes left.
    const Write writes[] = {
        {"two equal failures of one record in one insert", QString(values) +
                                                               "(:a, '2026-11-01', 'G2(过程检验)', 'G3(初调)', 0, 0), "
                                                               "(:a, '2026-11-01', 'G2(过程检验)', 'G3(初调)', 0, 0)"},
        {"passes and failures of two records in one insert",
         QString(values) +
             "(:b, '2026-11-01', 'G1(组装)', 'G2(过程检验)', 1, 0), "
             "(:b, '2026-11-01', 'G2(过程检验)', NULL, 0, 0), (:b, '2026-11-01', 'G2(过程检验)', NULL, 0, 0), "
             "(:c, '2026-11-02', 'G2(过程检验)', 'G3(初调)', 0, 0), (:c, '2026-11-02', 'G1(组装)', '', 1, 0)"},
        {"a record's steps passed in one update", "UPDATE tabCodeBringSub SET iState = 1 WHERE pID = :a"},
        {"and failed again in one update", "UPDATE tabCodeBringSub SET iState = 0 WHERE pID = :a"},
        {"one of two equal failures passed",
         "UPDATE tabCodeBringSub SET iState = 1 WHERE ID = (SELECT MAX(ID) "
         "FROM tabCodeBringSub WHERE pID = :a)"},
        {"steps made equal in one update",
         "UPDATE tabCodeBringSub SET WorkTxt = 'G5(整检)', ToWork = NULL "
         "WHERE pID IN (:a, :b)"},
        {"remarks written (counts nothing)", "UPDATE tabCodeBringSub SET Remark = '返工' WHERE pID IN (:a, :b, :c)"},
        {"two records' steps moved onto a third", "UPDATE tabCodeBringSub SET pID = :c WHERE pID IN (:a, :b)"},
        {"some of them moved back", "UPDATE tabCodeBringSub SET pID = :a WHERE pID = :c AND iState = 0"},
        {"equal failures deleted together with a pass",
         "DELETE FROM tabCodeBringSub WHERE pID = :a OR (pID = :c AND iState = 1 AND WorkTxt = 'G1(组装)')"},
        {"a record's steps deleted in one delete", "DELETE FROM tabCodeBringSub WHERE pID = :c"},
    };
    // w is const and replace() changes the string it is called on, so each statement is filled in
    // on a copy.
    for (const Write& w : writes) {
        // The records' own ids in the text: each statement names those it writes.
        exec(db, QString(w.sql)
                     .replace(":a", QString::number(b1))
                     .replace(":b", QString::number(b2))
                     .replace(":c", QString::number(b3)));
        const QStringList wrong = test::talliesAgainstRecount(db);
        EXPECT_TRUE(wrong.isEmpty()) << w.what << ":\n" << wrong.join('\n').toStdString();
    }
    // No statement touched the records themselves, so all three still count although their steps
    // are gone.
    EXPECT_EQ(scalar(db, "SELECT SUM(Bills) FROM tabBillTally").toInt(), 3);
    // No step is left, so no record may still count as failed. Taking a record away twice would
    // pull a row below zero.
    EXPECT_EQ(scalar(db, "SELECT SUM(Failed) FROM tabBillTally").toInt(), 0);
}

TEST_P(ReportTallies, EveryChangeOfASaleLineKeepsTheSalesEqualToARecount) {
    const qint64 p1 = insertProduct(db, "P1"), p2 = insertProduct(db, "P2");
    const qint64 a = insertStoreLine(db, 2, "2026-11-01 08:00:00", p1, 1, "S1");
    const qint64 b = insertStoreLine(db, 2, "2026-11-01 09:00:00", p1, QStringLiteral("2.5"), "S2");
    // The next three lines each lack one value: the product, the day or the quantity. The line
    // after them is no sale, so it must stay out of the counts until its kind is changed.
    const qint64 noProduct = insertStoreLine(db, 2, "2026-11-01 10:00:00", kNoNumber, 1, "S3");
    const qint64 noDay = insertStoreLine(db, 2, kNull, p2, 1, "S4");
    const qint64 noNumber = insertStoreLine(db, 2, "2026-11-02 08:00:00", p2, kNoNumber, "S5");
    const qint64 purchase = insertStoreLine(db, 1, "2026-11-01 08:00:00", p1, 7, "R1");
    struct Write {
        const char* what;
        std::function<void()> run;
    };
    // The assignment becomes part of the SQL text, so it has to be valid SQL with its own quotes;
    // the id alone is bound.
    const auto set = [&](const QString& assignment, qint64 id) {
        exec(db, QStringLiteral("UPDATE TovicStore SET %1 WHERE ID = :i").arg(assignment), {{":i", id}});
    };
    // The entries run in order on the same few lines. S1 changes its quantity, then its day, then
    // its product, gets a remark and is deleted. S2 loses its quantity first, so it leaves the
    // sales later as a line with a null quantity.
    const Write writes[] = {
        {"nothing yet", [] {}},
        {"a quantity changed", [&] { set(QStringLiteral("number = 3"), a); }},
        {"a quantity cleared", [&] { set(QStringLiteral("number = NULL"), b); }},
        {"a quantity given", [&] { set(QStringLiteral("number = 4"), noNumber); }},
        {"a sale moved to another day", [&] { set(QStringLiteral("Curdate = '2026-11-03 08:00:00'"), a); }},
        {"a sale's product changed", [&] { set(QStringLiteral("DuctID = %1").arg(p2), a); }},
        {"a line without a product gets one", [&] { set(QStringLiteral("DuctID = (SELECT MIN(ID) FROM tabProduct)"), noProduct); }},
        {"a line without a day gets one", [&] { set(QStringLiteral("Curdate = '2026-11-02 12:00:00'"), noDay); }},
        {"a purchase line made a sale", [&] { set(QStringLiteral("WinFlag = 2"), purchase); }},
        {"a sale line made something else", [&] { set(QStringLiteral("WinFlag = 3"), b); }},
        {"two lines of the largest quantity on one day",
         [&] {
             // Given as text because the value has 18 significant digits, more than a double holds
             // exactly. No other line falls on this day, and the two together make
             // 199999999999999.9998, one digit more before the point than either line has, so the
             // total needs more room than a single quantity.
             for (const char* code : {"S6", "S7"})
                 insertStoreLine(db, 2, "2026-11-05 08:00:00", p1, QStringLiteral("99999999999999.9999"), code);
         }},
        {"a remark changed (counts nothing)", [&] { set(QStringLiteral("Remark = '改'"), a); }},
        {"a sale deleted", [&] { exec(db, "DELETE FROM TovicStore WHERE ID = :i", {{":i", a}}); }},
        {"every line deleted", [&] { exec(db, "DELETE FROM TovicStore"); }},
    };
    for (const Write& w : writes) {
        w.run();
        const QStringList wrong = test::talliesAgainstRecount(db);
        EXPECT_TRUE(wrong.isEmpty()) << w.what << ":\n" << wrong.join('\n').toStdString();
        // The number below holds before any change, so it is checked after the first entry alone.
        // The entry is found by its text: renaming it would silently skip the check. QByteArray
        // compares the characters, where two bare C strings would compare addresses.
        if (QByteArray(w.what) == "nothing yet") {
            // Six lines were made. The purchase is no sale and S4 has no day, which leaves S1, S2,
            // S3 and S5: a missing product or quantity does not keep a line out of the count.
            EXPECT_EQ(scalar(db, "SELECT SUM(Lines) FROM tabSaleTally").toInt(), 4);  // no day: counted nowhere
        }
    }
}

// A database whose history was written before the counts existed gets it
// counted when it takes the step that brings them, and is kept from then on.
TEST_P(ReportTallies, AnOlderDatabaseHasItsHistoryCounted) {
    // A second database, apart from the fixture's, which is already at the last step. The false
    // keeps the schema from being applied, so the test can choose the steps itself.
    test::TestDatabase older(GetParam(), false);
    Database& old = older.db();
    std::vector<SchemaStep> before;
    for (const SchemaStep& s : schemaSteps())
        if (s.version < 10) before.push_back(s);
    applySchema(old, before);
    // Stops the test if the cut did not end at version 9, since the rows below are meant to be
    // written before the counts exist.
    ASSERT_EQ(databaseSchemaVersion(old), 9);
    const qint64 p = insertProduct(old, "P1");
    // Spreads 30 records over three days; i = 4, for example, gives 2026-11-02. The first step
    // fails for 8 of them (every fourth), the second for 6 (every fifth). Every sixth record gets
    // its second step twice, and for i = 0 that is a failure, so the history holds one record that
    // failed twice in the same way.
    for (int i = 0; i < 30; ++i) {
        const qint64 b = insertRecord(old, QStringLiteral("H%1").arg(i), p, QStringLiteral("2026-11-%1 08:00:00").arg(1 + i % 3, 2, 10, QLatin1Char('0')));
        insertStep(old, b, "G1(组装)", "G2(过程检验)", i % 4 == 0 ? 0 : 1);
        insertStep(old, b, "G2(过程检验)", "G3(初调)", i % 5 == 0 ? 0 : 1);
        if (i % 6 == 0) insertStep(old, b, "G2(过程检验)", "G3(初调)", i % 5 == 0 ? 0 : 1);
        // An even i gives kind 2, a sale, and an odd one kind 1, so 15 of the 30 lines are sales.
        // This is the 15 expected below.
        insertStoreLine(old, 2 - i % 2, QStringLiteral("2026-11-%1 09:00:00").arg(1 + i % 4, 2, 10, QLatin1Char('0')), p,
                        1 + i % 3, QStringLiteral("S%1").arg(i));
    }
    applySchema(old);
    EXPECT_EQ(databaseSchemaVersion(old), programSchemaVersion());
    EXPECT_EQ(scalar(old, "SELECT SUM(Bills) FROM tabBillTally").toInt(), 30);
    EXPECT_EQ(scalar(old, "SELECT SUM(Lines) FROM tabSaleTally").toInt(), 15);
    EXPECT_TRUE(test::talliesAgainstRecount(old).isEmpty()) << test::talliesAgainstRecount(old).join('\n').toStdString();
    // From here on the counts have to follow new writes. The record and the sale fall on a day and
    // product that the history already has, so they add to counts made by the upgrade.
    const qint64 b = insertRecord(old, "H99", p, "2026-11-01 12:00:00");
    insertStep(old, b, "G1(组装)", "G2(过程检验)", 0);
    insertStoreLine(old, 2, "2026-11-01 12:00:00", p, 1, "S99");
    EXPECT_TRUE(test::talliesAgainstRecount(old).isEmpty()) << test::talliesAgainstRecount(old).join('\n').toStdString();
}

// An earlier database kept its counts by the steps' row triggers, which a
// statement writing several steps of a record left wrong, and its sales
// views matched a return without barcode to every sale without one. The
// step that mends both takes the row triggers away, makes the counts afresh
// and makes the views again.
TEST_P(ReportTallies, AnEarlierDatabaseGetsItsCountsMadeAfreshAndItsSalesViewsMended) {
    test::TestDatabase older(GetParam(), false);
    Database& old = older.db();
    std::vector<SchemaStep> before;
    for (const SchemaStep& s : schemaSteps()) {
        // The step is found by its name, not its number, and the steps before it are kept.
        if (s.what == QStringLiteral("多行语句的计数与销售视图的条码")) break;
        before.push_back(s);
    }
    // If no step had that name, the loop would have taken them all and the upgrade below would
    // have nothing to do. This stops the test in that case.
    ASSERT_LT(before.size(), schemaSteps().size());
    applySchema(old, before);
    const qint64 p = insertProduct(old, "P1");
    const qint64 b = insertRecord(old, "H1", p, "2026-11-01 08:00:00");
    insertStep(old, b, "G2(过程检验)", "G3(初调)", 0);
    // What the old triggers left behind, and the old views.
    exec(old, "UPDATE tabBillTally SET Failed = -5");
    // Both counts are now wrong by amounts that no later write would put right, so the upgrade
    // passes only if it makes them again from the records and steps.
    exec(old, "UPDATE tabStepTally SET Bills = 4");
    // Stands in for the old row trigger and adds 100 to Failed for each step inserted or deleted.
    // If the upgrade left it in place, the two steps inserted at the end would add 200 and the
    // last recount would differ.
    if (old.isPostgres()) {
        exec(old,
             "CREATE FUNCTION tally_step() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "UPDATE tabBillTally SET Failed = Failed + 100; RETURN NULL; END $$");
        exec(old,
             "CREATE TRIGGER tr_tabCodeBringSub_tally AFTER INSERT OR DELETE ON tabCodeBringSub "
             "FOR EACH ROW EXECUTE FUNCTION tally_step()");
    }
    exec(old, "DROP VIEW saleRepairview2");
    // The old form joins returns to sales on the barcode alone. An empty string equals an empty
    // string, so a return without a barcode matches a sale without one, and num and isOk both
    // become 1.
    exec(old,
         "CREATE VIEW saleRepairview2 AS SELECT p.grouptype AS grouptype, s.number AS CurNumber, "
         "CASE WHEN r.MachineBarCode IS NULL THEN 0 ELSE 1 END AS num, COALESCE(r.isok, 0) AS isOk, "
         "s.Curdate AS SaleTime, s.ClientID AS ClientId, p.ProductName AS productName, p.ProductNO AS productNo, "
         "r.ComeReason AS ComeReason, s.BarCode AS barcode FROM TovicStore s "
         "LEFT JOIN tabProduct p ON p.ID = s.DuctID LEFT JOIN (SELECT MachineBarCode, MAX(isok) AS isok, "
         "MAX(ComeReason) AS ComeReason FROM tabRepairComeinSub GROUP BY MachineBarCode) r "
         "ON r.MachineBarCode = s.BarCode WHERE s.WinFlag = 2");
    insertStoreLine(old, 2, "2026-11-01 09:00:00", p, 1, "");
    exec(old,
         "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, ComeReason, isok, CSflag, FinFlag) "
         "VALUES (1, :p, '', '不通电', 1, 2, 0)",
         {{":p", p}});
    // Shows that the old view does make the false match with these rows. Without this, the zero
    // after the upgrade would prove nothing.
    ASSERT_EQ(scalar(old, "SELECT SUM(num) FROM saleRepairview2").toInt(), 1);

    applySchema(old);
    EXPECT_EQ(databaseSchemaVersion(old), programSchemaVersion());
    EXPECT_TRUE(test::talliesAgainstRecount(old).isEmpty())
        << test::talliesAgainstRecount(old).join('\n').toStdString();
    // The same sale and return are still there, but they may no longer match: before the upgrade
    // this sum would have been 2, one for num and one for isOk.
    EXPECT_EQ(scalar(old, "SELECT SUM(num) + SUM(isOk) FROM saleRepairview2").toInt(), 0);
    // The second sales view is held to the same rule, although only the first was put back to its
    // old form above.
    EXPECT_EQ(scalar(old, "SELECT SUM(Num) + SUM(ISoK) FROM salerepiarVIEW").toInt(), 0);
    // Kept from then on, by the new triggers alone.
    exec(old,
         "INSERT INTO tabCodeBringSub (pID, CurDate, WorkTxt, ToWork, iState, isEnd) VALUES "
         "(:b, '2026-11-01', 'G5(整检)', NULL, 0, 0), (:b, '2026-11-01', 'G5(整检)', NULL, 0, 0)",
         {{":b", b}});
    EXPECT_TRUE(test::talliesAgainstRecount(old).isEmpty())
        << test::talliesAgainstRecount(old).join('\n').toStdString();
}

// Many PCs add and take steps of the same few records at once, each in its
// own transaction: the counts stay those of the records.
TEST_P(ReportTallies, ManyPcsWritingStepsOfTheSameRecordsKeepThemExact) {
    if (GetParam() != "postgres") GTEST_SKIP() << "many PCs at once run on PostgreSQL";
    const qint64 p = insertProduct(db, "P1");
    // Four records of one product on two days, two on each, so the PCs meet on the same day's
    // counts even when they write to different records.
    QList<qint64> records;
    for (int i = 0; i < 4; ++i)
        records << insertRecord(db, QStringLiteral("H%1").arg(i), p, QStringLiteral("2026-11-0%1 08:00:00").arg(1 + i % 2));
    const QStringList errors = test::onEveryPc(t, 8, [&](int pc, Database& d) {
        for (int round = 0; round < 40; ++round) {
            // Each PC goes through the four records in turn, and PCs whose numbers differ by 4 use
            // the same record in rounds of the same number. The state below repeats every 3
            // rounds, so over 12 rounds a PC writes both passes and failures to each record.
            const qint64 record = records[(pc + round) % records.size()];
            const int state = (pc + round) % 3 == 0 ? 0 : 1;
            inTransaction(d, [&] {
                const qint64 step = insertStep(d, record, "G2(过程检验)", "G3(初调)", state);
                // Every fourth round takes the step back in the transaction that added it, so the
                // two changes must cancel out.
                if (round % 4 == 3) exec(d, "DELETE FROM tabCodeBringSub WHERE ID = :i", {{":i", step}});
            });
            // Statements that write several steps of the record at once.
            if (round % 7 == 6)
                exec(d,
                     "INSERT INTO tabCodeBringSub (pID, CurDate, WorkTxt, ToWork, iState, isEnd) "
                     "VALUES (:p, '2026-11-01', 'G2(过程检验)', 'G3(初调)', 0, 0), "
                     "(:p, '2026-11-01', 'G2(过程检验)', 'G3(初调)', 0, 0)",
                     {{":p", record}});
            if (round % 9 == 8)
                inTransaction(d, [&] {
                    // Turns each pass of the record into a failure and the reverse, including
                    // steps that other PCs wrote.
                    exec(d, "UPDATE tabCodeBringSub SET iState = 1 - iState WHERE pID = :p", {{":p", record}});
                });
            if (round % 5 == 4)
                inTransaction(d, [&] {
                    // Two PCs may pick the same oldest step. It can be deleted once, so the counts
                    // may go down once.
                    exec(d, "DELETE FROM tabCodeBringSub WHERE ID = (SELECT MIN(ID) FROM tabCodeBringSub WHERE pID = :p)",
                         {{":p", record}});
                });
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QStringList wrong = test::talliesAgainstRecount(db);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    // Makes sure the recount did not compare nothing with nothing. Each PC adds 40 steps, takes
    // back 10, adds 10 in pairs and deletes at most 8, so at least 256 remain. The exact number
    // depends on how often two PCs chose the same oldest step.
    EXPECT_GT(scalar(db, "SELECT COUNT(*) FROM tabCodeBringSub").toInt(), 0);
}

// Many PCs sell and take back lines of one day and product at once.
TEST_P(ReportTallies, ManyPcsSellingOnOneDayKeepTheSalesExact) {
    if (GetParam() != "postgres") GTEST_SKIP() << "many PCs at once run on PostgreSQL";
    const qint64 p = insertProduct(db, "P1");
    const QStringList errors = test::onEveryPc(t, 8, [&](int pc, Database& d) {
        for (int round = 0; round < 40; ++round)
            inTransaction(d, [&] {
                // Day and product are the same for all PCs, so they all change the same count. The
                // barcode holds the PC and the round and so never repeats, as the schema refuses
                // two sales of one barcode.
                const qint64 line = insertStoreLine(d, 2, "2026-11-01 08:00:00", p, 1 + round % 3,
                                                    QStringLiteral("S%1-%2").arg(pc).arg(round));
                if (round % 4 == 3) exec(d, "DELETE FROM TovicStore WHERE ID = :i", {{":i", line}});
                // In rounds 19 and 39 the line has just been deleted, so this update finds no row
                // and must change no count.
                if (round % 5 == 4) exec(d, "UPDATE TovicStore SET number = number + 1 WHERE ID = :i", {{":i", line}});
            });
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QStringList wrong = test::talliesAgainstRecount(db);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    // Each PC sells 40 lines and takes back those of rounds 3, 7 and so on up to 39, which is 10,
    // leaving 30.
    EXPECT_EQ(scalar(db, "SELECT SUM(Lines) FROM tabSaleTally").toInt(), 8 * 30);
}

}  // namespace

// The TEST_P bodies run only for a suite instantiated with parameters; the engine names given here
// are what GetParam() returns.
MES_INSTANTIATE_ENGINES(ReportTallies);
