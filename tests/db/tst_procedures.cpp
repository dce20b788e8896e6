// The stored procedures on every engine: their effects and the rules the
// route records keep.
#include "db_error.h"
#include "ids.h"
#include "procedures.h"
#include "sql.h"
#include "test_db.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace mes;
using namespace mes::db;

namespace {

// Calls each procedure over one connection and reads the tables back to check what it wrote, what
// it refused and what a rollback left behind. Tests build their own rows first, usually a route
// record from getCodeBring whose ID the steps then carry. Several wrap the calls in Transaction or
// inWholeTransaction, where an inner failure or a missing commit decides which rows survive. The
// date test at the end calls a plain function and needs no database.
class Procedures : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    // Bound to the connection inside t, so t has to stay declared before it: members are
    // initialised in the order of declaration.
    Database& db = t.db();

    qint64 count(const QString& sql, const Params& p = {}) { return scalar(db, sql, p).toLongLong(); }
    CodeBringStep step(qint64 pid, int work, int next) {
        CodeBringStep s;
        s.pid = pid;
        s.routNo = "0001";
        s.workId = work;
        s.workName = QString("工位%1").arg(work);
        // The next station travels as text, yet the tests read ToworkID back as a number, -1
        // included.
        s.toWorkId = QString::number(next);
        s.nextWorkName = QString("工位%1").arg(next);
        s.manName = "Admin";
        return s;
    }
};

TEST_P(Procedures, GetCodeBringMakesOneRecordPerBarcode) {
    const qint64 a = getCodeBring(db, "5", "1", "P0001", "V1");
    // Everything but the barcode differs from the first call, so getting the same ID back shows
    // that the barcode alone finds the record.
    const qint64 b = getCodeBring(db, "9", "2", "P0001", "V2");
    EXPECT_EQ(a, b);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), 1);
    const ResultSet r = query(db, "SELECT DuctID, GroupNo, iType, Instore, EditionNo FROM tabCodeBring");
    // The lower-case name must find the column selected as DuctID. PostgreSQL folds unquoted names
    // to lower case and SQLite does not, so lookup by name has to ignore case.
    EXPECT_EQ(r.integer(0, "ductid"), 5);  // the first call made it
    EXPECT_EQ(r.integer(0, "GroupNo"), 1);
    EXPECT_EQ(r.integer(0, "iType"), 0);
    EXPECT_EQ(r.text(0, "EditionNo"), "V1");
}

TEST_P(Procedures, SaveCodeBringSubKeepsOneLatestStepTheNewest) {
    const qint64 pid = getCodeBring(db, "1", "1", "P1", "没有找到工艺文件");
    saveCodeBringSub(db, step(pid, 1, 2));
    saveCodeBringSub(db, step(pid, 2, 3));
    // saveCodeBringSub returns the ID of the step it wrote, which is compared below with the one
    // row still marked isEnd.
    const qint64 last = saveCodeBringSub(db, step(pid, 3, -1));
    const ResultSet latest = query(db, "SELECT ID, WorkID, ToworkID FROM tabCodeBringSub WHERE pID = :p AND isEnd = 1",
                                   {{":p", pid}});
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest.integer(0, "ID"), last);
    EXPECT_EQ(latest.integer(0, "ToworkID"), -1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE pID = :p", {{":p", pid}}), 3);
}

TEST_P(Procedures, StepOfAMissingRecordIsRefused) {
    // No route record has the ID 4242 in this new database. The count afterwards shows that the
    // refused step left no row behind.
    EXPECT_THROW(saveCodeBringSub(db, step(4242, 1, 2)), DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 0);
}

TEST_P(Procedures, ProceduresJoinTheCallersTransaction) {
    const qint64 pid = getCodeBring(db, "1", "1", "P1", "V");
    saveCodeBringSub(db, step(pid, 1, 2));
    {
        Transaction tx(db);
        saveCodeBringSub(db, step(pid, 2, 3));
        saveCodeRelation(db, "P1", "M-BATCH");
        getCodeBring(db, "1", "1", "P2", "V");
        // no commit: the caller's failure takes everything back
    }
    // Saving the second step had moved the isEnd mark off the first one. The rollback must put
    // that mark back as well as remove the new row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE isEnd = 1 AND WorkID = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), 1);
}

TEST_P(Procedures, InnerFailureRollsBackOnlyItsSavepoint) {
    Transaction tx(db);
    saveCodeRelation(db, "P1", "C1");
    // After an error PostgreSQL refuses further statements until the transaction goes back to a
    // savepoint. The procedure therefore has to undo its own level before the error reaches the
    // caller, or saving C2 would fail.
    EXPECT_THROW(saveCodeBringSub(db, step(999, 1, 2)), DbError);
    // The outer transaction is still usable on both engines.
    saveCodeRelation(db, "P1", "C2");
    tx.commit();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 2);
}

TEST_P(Procedures, WholeTransactionCommitsAllOrNothing) {
    // Its procedures commit with it ...
    const qint64 pid = inWholeTransaction(db, [&] {
        const qint64 id = getCodeBring(db, "1", "1", "P1", "V");
        saveCodeBringSub(db, step(id, 1, 2));
        saveCodeBringSub(db, step(id, 2, 3));
        saveCodeRelation(db, "P1", "C1");
        return id;
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE pID = :p AND isEnd = 1 AND WorkID = 2", {{":p", pid}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 1);
    EXPECT_EQ(db.transactionDepth(), 0);
    // ... and an inner failure, even one caught inside, lands nothing of it.
    EXPECT_THROW(inWholeTransaction(db, [&] {
                     saveCodeRelation(db, "P1", "C2");
                     try {
                         // The error is swallowed here and the lambda ends normally, so the
                         // DbError expected outside has to come from inWholeTransaction itself.
                         saveCodeBringSub(db, step(999, 1, 2));
                     } catch (const DbError&) {
                     }
                     // PostgreSQL would refuse another statement in a transaction that has already
                     // failed. On SQLite the lambda goes on writing, and C3 must vanish together
                     // with C2.
                     if (!db.isPostgres()) saveCodeRelation(db, "P1", "C3");
                 }),
                 DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 1);
    EXPECT_EQ(db.transactionDepth(), 0);
    // Inside a caller's transaction it nests with a savepoint, as inTransaction does.
    Transaction tx(db);
    saveCodeRelation(db, "P1", "C4");
    EXPECT_THROW(inWholeTransaction(db, [&] { saveCodeBringSub(db, step(999, 1, 2)); }), DbError);
    saveCodeRelation(db, "P1", "C5");
    tx.commit();
    // C1 from the first block plus C4 and C5 make three. The failed call between them took back
    // only its own level.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 3);
}

TEST_P(Procedures, NestedLevelsCommitAndRollBackApart) {
    // Each binding is a procedure call with a level of its own, one deeper than the Transaction
    // open around it.
    auto bind = [&](const char* child) { saveCodeRelation(db, "P", child); };
    Transaction outer(db);
    bind("A");                      // a committed level 2 ...
    {
        Transaction middle(db);     // ... and its sibling
        bind("B");                  // level 3 inside it
        {
            Transaction inner(db);
            bind("C");
            // Committing an inner level only hands its work to the level around it, so C still
            // falls with the rollback of middle.
            inner.commit();
        }
        middle.rollback();          // takes back B and C, keeps A
    }
    // Written after the rollback but before outer commits: D is kept only if the rollback ended
    // middle alone and left outer open.
    bind("D");
    {
        Transaction again(db);
        bind("E");
        again.commit();
    }
    outer.commit();
    const ResultSet r = query(db, "SELECT cldCode FROM tabCodeRelation ORDER BY cldCode");
    QStringList kept;
    for (int i = 0; i < r.size(); ++i) kept << r.text(i, 0);
    EXPECT_EQ(kept, (QStringList{"A", "D", "E"}));
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_P(Procedures, SaveCodeRelationTwiceKeepsOneBinding) {
    saveCodeRelation(db, "P1", "C1");
    saveCodeRelation(db, "P1", "C1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 1);
}

TEST_P(Procedures, StockMovementsAddUpOnOneRow) {
    // The fifth value is the quantity and the sixth the batch barcode; the last one is stored as
    // xFlag. Movements that differ only in quantity and flag share one stock row.
    proSaveWorkShopNum(db, {1, 7, 3, 11, 10.0, "B-1", "Admin", 0});
    proSaveWorkShopNum(db, {1, 7, 3, 11, 5.5, "B-1", "Admin", 0});
    proSaveWorkShopNum(db, {1, 7, 3, 11, -2.5, "B-1", "Admin", 1});
    proSaveWorkShopNum(db, {1, 7, 3, 11, 4.0, "B-2", "Admin", 0});
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabAddMaterial"), 4);
    // Batch B-1 holds 10.0 + 5.5 - 2.5 = 13.0. The view adds up the batches of the same line,
    // station and product, so B-2 brings it to 17.0.
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT SNumber FROM tabWorkshopDuct WHERE MBarCode = 'B-1'").toDouble(), 13.0);
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT SNum FROM ViewWorkShopDuct WHERE LineID = 1 AND ProWorkID = 3 AND DuctID = 11")
                         .toDouble(), 17.0);
    // Only the third movement is negative, so this picks one row and shows that the quantity is
    // stored with its sign.
    const ResultSet r = query(db, "SELECT manName, xFlag, Curdate FROM tabAddMaterial WHERE SNumber < 0");
    EXPECT_EQ(r.integer(0, "xFlag"), 1);
    // 19 characters is the length of a full "yyyy-MM-dd HH:mm:ss" time.
    EXPECT_EQ(r.text(0, "Curdate").size(), 19);
}

TEST_P(Procedures, AddBarCodeStoresOneDateFormAndRefusesDuplicates) {
    struct Row { const char* given; const char* stored; };
    const Row rows[] = {{"2024-3-5", "2024-03-05 00:00:00"},
                        {"2024/03/05 8:01:02", "2024-03-05 08:01:02"},
                        {"2024-12-31 23:59", "2024-12-31 23:59:00"}};
    int n = 0;
    for (const Row& r : rows) {
        const QString code = QString("C%1").arg(++n);
        addBarCode(db, r.given, 3, code, 1, "2");
        EXPECT_EQ(scalar(db, "SELECT CrtDate FROM tabCrtCode WHERE TmpCode = :c", {{":c", code}}).toString(),
                  r.stored);
    }
    // The text has the right form but names a day that does not exist, so it must be refused and
    // not rolled over into March.
    EXPECT_THROW(addBarCode(db, "2024-02-30", 3, "BAD", 1, "2"), DbError);
    try {
        // C1 was registered by the first pass of the loop above. The repeat has to arrive as a
        // Constraint error, so that callers can tell a duplicate from other failures.
        addBarCode(db, "2024-01-01", 3, "C1", 1, "2");
        FAIL() << "a registered code was registered again";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Constraint) << e.text().toStdString();
    }
}

TEST_P(Procedures, AddBarCodeStoresTheClientAsItsIdAndThePrintDate) {
    const qint64 client = scalar(db, "INSERT INTO tabClient (ClientNO, ClientName) VALUES ('C0007', 'x') RETURNING ID").toLongLong();
    struct Row { QString given; QVariant stored; };
    // An invalid QVariant stands for an expected NULL. The client may be given by ID or by number,
    // and text that matches neither is dropped without refusing the barcode.
    const Row rows[] = {{"", QVariant()},
                        {QString::number(client), client},
                        {"C0007", client},              // the client's number
                        {" 99999 ", QVariant()},        // no such client
                        {"散客", QVariant()}};           // free text
    int n = 0;
    for (const Row& r : rows) {
        const QString code = QString("K%1").arg(++n);
        addBarCode(db, "2024-01-02", 3, code, 1, r.given);
        const ResultSet rs = query(db, "SELECT ClientNo, Printdate FROM tabCrtCode WHERE TmpCode = :c", {{":c", code}});
        ASSERT_EQ(rs.size(), 1);
        EXPECT_EQ(rs.isNull(0, "ClientNo"), !r.stored.isValid()) << r.given.toStdString();
        if (r.stored.isValid()) {
            EXPECT_EQ(rs.integer(0, "ClientNo"), r.stored.toLongLong()) << r.given.toStdString();
        }
        // No print date is passed in, so addBarCode has to fill it itself, in a form that parses
        // back.
        EXPECT_TRUE(QDateTime::fromString(rs.text(0, "Printdate"), "yyyy-MM-dd HH:mm:ss").isValid())
            << rs.text(0, "Printdate").toStdString();
    }
}

TEST_P(Procedures, AddStoreBooksOnlyItsOwnPlace) {
    // The route records must exist first, because booking sets Instore on them and the test counts
    // those marks.
    for (const char* code : {"P1", "P2", "P3"}) getCodeBring(db, "1", "1", code, "V");
    auto pack = [&](const char* code, const char* place) {
        exec(db, "INSERT INTO tempEnter (EnterDate, DuctID, DuctNO, Ductname, barcode, finFlag, PlaceID) "
                 "VALUES ('2024-01-01', 1, 'P001', '电表', :b, 0, :pl)", {{":b", code}, {":pl", place}});
    };
    pack("P1", "1/5");
    pack("P2", "1/5");
    pack("P3", "main");
    const QStringList booked = addStore(db, "BOX-1", "1/5");
    EXPECT_EQ(booked, (QStringList{"P1", "P2"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = 'BOX-1'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE Instore = 1"), 2);
    // The first call moved the rows of this place out of tempEnter, so a second box finds nothing
    // and gets an empty list, not an error.
    EXPECT_TRUE(addStore(db, "BOX-2", "1/5").isEmpty());
}

TEST_P(Procedures, IdsAndCountersNeverRepeatAndStayAheadOfRows) {
    // A row inserted with its own ID bypasses the sequence. The next reserved ID must still pass
    // the highest one present: 40 gives 41.
    exec(db, "INSERT INTO tabProduct (ID, ProductNO, ProductName) VALUES (40, 'X', 'x')");
    EXPECT_EQ(reserveId(db, "tabProduct"), 41);
    // No row was inserted with 41, so the reservation itself has to be remembered; looking only at
    // the rows would hand out 41 again.
    EXPECT_EQ(reserveId(db, "tabProduct"), 42);
    EXPECT_EQ(reserveId(db, "TABPRODUCT"), 43);  // one sequence whatever the case
    EXPECT_EQ(reserveId(db, "tabLine"), 1);
    EXPECT_EQ(nextAuthorNum(db, 1), 1);
    EXPECT_EQ(nextAuthorNum(db, 1), 2);
    EXPECT_EQ(nextAuthorNum(db, 77), 1);  // a counter row that was missing is made
    // A table name cannot be bound as an SQL parameter, so reserveId has to reject unsuitable
    // names itself. Even sqlite_master, a real table on SQLite, is refused.
    EXPECT_THROW(reserveId(db, "tabProduct; DROP TABLE tabLine"), DbError);
    EXPECT_THROW(reserveId(db, "sqlite_master"), DbError);
}

MES_INSTANTIATE_ENGINES(Procedures);

// Year, month and day may be separated by dashes or dots and lack leading zeros, and a missing
// time or missing seconds become zeros. Day-first order, impossible days and empty input give an
// empty string instead of an exception.
TEST(Dates, NormaliseDateTime) {
    EXPECT_EQ(normaliseDateTime("2008-3-15"), "2008-03-15 00:00:00");
    EXPECT_EQ(normaliseDateTime("2008.03.15 7:05"), "2008-03-15 07:05:00");
    EXPECT_EQ(normaliseDateTime("15/03/2008"), "");
    EXPECT_EQ(normaliseDateTime("2008-02-30"), "");
    EXPECT_EQ(normaliseDateTime(""), "");
}

}  // namespace
