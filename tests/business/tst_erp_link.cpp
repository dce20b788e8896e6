// The ERP link against an SQLite copy of the ERP's tables, on both engines of
// our own database: the goods and partner imports (again without duplicates
// or new ids), failures reported as failures, the read-only connection and
// the bills listed by date.
#include "catalog.h"
#include "erp_bills.h"
#include "erp_fixture.h"
#include "erp_import.h"
#include "oracle_db.h"
#include "sql.h"
#include "sql_trace.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <functional>
#include <QMap>

using namespace mes;
using namespace mes::erp;

namespace {

// Runs the goods import, the partner import and the bill queries against a SQLite copy of the ERP,
// writing into a fresh database of the engine named by the test parameter. Members are built in
// the order they stand here: tracePath needs the folder of erpDb, trace needs tracePath, and erp
// is given the address of trace, so reordering them breaks the set-up. SetUp then connects erp,
// and a fatal failure there keeps the test body from running. Tests change the ERP side through
// erpDb.exec and read the outcome back through ids and count.
class ErpLink : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    db::Database& db = t.db();
    test::ErpFixture erpDb;
    QString tracePath = erpDb.folder() + QStringLiteral("/Bak.Txt");
    SqlTrace trace{tracePath};
    TOracleDB erp{&trace};

    void SetUp() override { ASSERT_TRUE(erp.ConnectFromConfig(erpDb.writeConfig())) << erp.lastError().toStdString(); }

    // Maps the text of column 0 to the integer of column 1. An equal key replaces the earlier one,
    // so comparing two of these maps catches changed ids and added or missing numbers, but does
    // not count rows.
    QMap<QString, qint64> ids(const QString& sql) {
        QMap<QString, qint64> out;
        const db::ResultSet rs = db::query(db, sql);
        for (int r = 0; r < rs.size(); ++r) out.insert(rs.text(r, 0), rs.integer(r, 1));
        return out;
    }
    qint64 count(const QString& sql) { return db::scalar(db, sql).toLongLong(); }
};

TEST_P(ErpLink, GoodsImportKeepsIdsAndLocalDataWhenRunAgain) {
    // A product made here before the ERP knew it: its id, price and category stay.
    db::exec(db, "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, SellPrice) "
                 "VALUES (40, '1002', '旧主板', 7, 12.5)");
    ImportReport first = ImportGoods(erp, db);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.rows, 5);  // no mnemonic code, blank code, invalid: not listed
    // The three inserted, the one updated (1002 from above) and the one refused (1008) add up to
    // the five rows read.
    EXPECT_EQ(first.inserted, 3);
    EXPECT_EQ(first.updated, 1);
    ASSERT_EQ(first.refused.size(), 1);
    EXPECT_TRUE(first.refused[0].startsWith("1008 来源不明")) << first.refused[0].toStdString();

    // After the import the name, bar code and class of 1002 come from the ERP, while ID 40, type 7
    // and price 12.5 must survive.
    const db::ResultSet board = db::query(db, "SELECT ID, ProductName, TypeID, SellPrice, BarCode, DuctClass "
                                              "FROM tabProduct WHERE ProductNO = '1002'");
    EXPECT_EQ(board.integer(0, "ID"), 40);
    EXPECT_EQ(board.text(0, "ProductName"), "主板");
    EXPECT_EQ(board.integer(0, "TypeID"), 7);
    EXPECT_DOUBLE_EQ(board.number(0, "SellPrice"), 12.5);
    EXPECT_EQ(board.text(0, "BarCode"), "ZB2");
    EXPECT_EQ(board.text(0, "DuctClass"), "半成品");
    EXPECT_EQ(db::scalar(db, "SELECT DuctClass FROM tabProduct WHERE ProductNO = '1003'").toString(), "成品");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct WHERE ProductNO IN ('1005', '1006', '1007', '1008')"), 0);

    // Taken after the first import, so it holds the ids of the new products as well as 40 for
    // 1002.
    const auto before = ids("SELECT ProductNO, ID FROM tabProduct");
    erpDb.exec("UPDATE LSWLZD SET LSWLZD_WLMC = '智能电表 B 型' WHERE LSWLZD_WLBH = '1003'");
    int steps = 0;
    // The callback runs once for each row read, refused ones included. Comparing done with ++steps
    // checks the order too: it must report 1, 2, 3, 4, 5.
    ImportReport again = ImportGoods(erp, db, [&](int done, int total) {
        EXPECT_EQ(total, 5);
        EXPECT_EQ(done, ++steps);
    });
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.inserted, 0);
    // The three products inserted before plus 1002. A row counts as updated even if nothing in it
    // changed, since just 1003 was altered in the ERP.
    EXPECT_EQ(again.updated, 4);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(ids("SELECT ProductNO, ID FROM tabProduct"), before);
    EXPECT_EQ(db::scalar(db, "SELECT ProductName FROM tabProduct WHERE ProductNO = '1003'").toString(), "智能电表 B 型");
}

TEST_P(ErpLink, PartnersGetOwnIdsAndNeverTouchDefaultsOrLocalClients) {
    // ID 5 is the highest id in use, which the check on new ids below relies on. Client 5 also
    // carries a number that an ERP partner has, to force a clash.
    db::exec(db, "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                 "(1, '0001', '默认供应商', 1), (2, '0002', '默认客户', 0), (5, '3001', '本地客户', 0)");
    // Gives the name 华东 the record number 3, which partner 2 is expected to have as its TypeID
    // further down.
    db::exec(db, "INSERT INTO TabGramCode (TypeID, RecordID, MyCode) VALUES (1, 3, '华东')");
    ImportReport first = ImportPartners(erp, db);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.rows, 5);
    EXPECT_EQ(first.inserted, 3);
    // One is refused for its malformed number X12, the other because its number already belongs to
    // the local client 3001.
    ASSERT_EQ(first.refused.size(), 2);
    EXPECT_TRUE(first.refused.join("|").contains("X12 编号有误")) << first.refused.join("|").toStdString();
    EXPECT_TRUE(first.refused.join("|").contains("本地客户"));

    // The defaults and the local client are as they were.
    EXPECT_EQ(db::scalar(db, "SELECT ClientName FROM tabClient WHERE ID = 2").toString(), "默认客户");
    EXPECT_EQ(db::scalar(db, "SELECT ClientName FROM tabClient WHERE ID = 1").toString(), "默认供应商");
    EXPECT_EQ(db::scalar(db, "SELECT ClientName FROM tabClient WHERE ID = 5").toString(), "本地客户");

    // Looked up by ErpNo because the ERP's partner 2 must not land on the row with ID 2, the
    // default customer. It gets an id of its own above 5, and its ERP number is kept in ErpNo and
    // ClientNO.
    const db::ResultSet far = db::query(db, "SELECT ID, ClientNO, CSFlag, TypeID, ClGrdID, Phone FROM tabClient "
                                            "WHERE ErpNo = 2");
    ASSERT_EQ(far.size(), 1);
    EXPECT_GT(far.integer(0, "ID"), 5);
    EXPECT_EQ(far.text(0, "ClientNO"), "2");
    EXPECT_EQ(far.integer(0, "CSFlag"), 1);
    EXPECT_EQ(far.integer(0, "TypeID"), 3);
    EXPECT_EQ(far.text(0, "ClGrdID"), "50000");
    EXPECT_EQ(far.text(0, "Phone"), "0571-88880000");
    // Kind 2 is no supplier: a client, visible in the client list.
    EXPECT_EQ(db::scalar(db, "SELECT CSFlag FROM tabClient WHERE ErpNo = 1002").toInt(), 0);

    const auto before = ids("SELECT ClientNO, ID FROM tabClient");
    erpDb.exec("UPDATE ZWWLDW SET ZWWLDW_TELE = '010-12345678' WHERE ZWWLDW_DWBH = 1001");
    ImportReport again = ImportPartners(erp, db);
    EXPECT_EQ(again.inserted, 0);
    // The same three partners are found again by number and the same two are refused, so a
    // repeated run neither adds rows nor lets a refused one through.
    EXPECT_EQ(again.updated, 3);
    EXPECT_EQ(again.refused.size(), 2);
    EXPECT_EQ(ids("SELECT ClientNO, ID FROM tabClient"), before);
    EXPECT_EQ(db::scalar(db, "SELECT Phone FROM tabClient WHERE ErpNo = 1001").toString(), "010-12345678");
}

TEST_P(ErpLink, FailedQueryIsAFailureAndWritesNothing) {
    erpDb.exec("DROP TABLE LSWLZD");
    const ImportReport r = ImportGoods(erp, db);
    EXPECT_FALSE(r.ok);
    // The error has to name the table, so the database's own message must reach the report rather
    // than a general text alone.
    EXPECT_TRUE(r.error.contains("LSWLZD")) << r.error.toStdString();
    EXPECT_TRUE(summaryText(r).startsWith("读取 ERP 数据失败"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct"), 0);

    // The partner table still exists in the ERP copy, so this failure comes from the closed
    // connection and not from a missing table.
    erp.Disconnect();
    EXPECT_FALSE(ImportPartners(erp, db).ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient"), 0);
}

TEST_P(ErpLink, ConnectionIsReadOnlyAndThePasswordStaysOutOfTheTrace) {
    EXPECT_FALSE(erp.RunQuery("DELETE FROM LSWLZD"));
    // A refused statement must leave the connection usable for the next query.
    EXPECT_TRUE(erp.RunQuery("SELECT COUNT(*) FROM LSWLZD"));
    // Shares the trace with erp, so whatever a failed connection writes is part of the text
    // searched below.
    TOracleDB other(&trace);
    EXPECT_FALSE(other.ConnectFromConfig(erpDb.folder() + "/missing.ini"));
    QFile f(tracePath);
    // The trace object is still alive here, so its lines must reach the file as they are written
    // and not when it is destroyed.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("F: DELETE FROM LSWLZD"));
    EXPECT_TRUE(text.contains("T: SELECT COUNT(*) FROM LSWLZD"));
    EXPECT_FALSE(text.contains("erp-secret"));
    EXPECT_FALSE(erp.lastError().contains("erp-secret"));
}

TEST_P(ErpLink, BillsArePickedByDate) {
    struct Case {
        int mode;
        QDate from, to;
        QStringList serials;
    };
    // Both ends of the range count: 1 December to 1 December still finds R0002. Mode 19 is no bill
    // mode, and its query must succeed with no rows instead of failing.
    const Case cases[] = {
        {kErpInBills, {2024, 12, 1}, {2024, 12, 31}, {"R0002", "R0003", "R0004"}},
        {kErpInBills, {2024, 12, 1}, {2024, 12, 1}, {"R0002"}},  // the first of a month alone
        {kErpOutBills, {2024, 12, 1}, {2025, 1, 31}, {"C0001", "C0002", "C0003"}},
        {kErpOutBills, {2024, 12, 2}, {2024, 12, 31}, {"C0002"}},
        {19, {2000, 1, 1}, {2030, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        db::ResultSet rows;
        ASSERT_TRUE(queryErpBills(erp, c.mode, c.from, c.to, &rows)) << erp.lastError().toStdString();
        QStringList got;
        for (int r = 0; r < rows.size(); ++r) got << rows.text(r, 0);
        // Compares whole lists, so the order of the bills matters as well as which ones are found.
        EXPECT_EQ(got, c.serials) << c.mode << " " << c.from.toString().toStdString();
    }
    db::ResultSet in;
    ASSERT_TRUE(queryErpBills(erp, kErpInBills, {2024, 12, 15}, {2024, 12, 15}, &in));
    // Only R0003 falls on 15 December, so row 0 gives its three values and row 1, past the end,
    // gives an empty list.
    EXPECT_EQ(erpBillChoice(in, 0), (QStringList{"R0003", "02", "1001"}));
    EXPECT_EQ(in.text(0, 5), "成品库");
    EXPECT_TRUE(erpBillChoice(in, 1).isEmpty());
}

// PCs importing the same goods or partners at once end with one row per
// number, each inserted by exactly one PC, and none is reported refused (a
// partner told "refused" with the unique index's text though it landed was
// the fault). Many rounds of fresh numbers, so the insert race is met often.
TEST_P(ErpLink, ConcurrentImportsMakeOneRowPerNumberAndRefuseNone) {
    const int rounds = 10;
    const int perRound = 20;
    // Lets the last check count all clients, including rows without an ErpNo, which the partner
    // query below filters out.
    const qint64 clientsBefore = count("SELECT COUNT(*) FROM tabClient");
    // One kind of record to race: add stores number n through the given PC's connection. The
    // counts of rows and of distinct numbers agree only while no number is stored twice.
    struct Kind {
        const char* name;
        std::function<db::CatalogResult(db::Database&, int)> add;
        QString rows, distinct;
    };
    const Kind kinds[] = {
        {"goods",
         [](db::Database& pc, int n) {
             db::ProductFields g;
             // Pads to four digits, so n = 7 gives G0007.
             g.productNo = QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0'));
             g.productName = g.productNo;
             return db::AddProduct(pc, g);
         },
         "SELECT COUNT(*) FROM tabProduct", "SELECT COUNT(DISTINCT ProductNO) FROM tabProduct"},
        {"partners",
         [](db::Database& pc, int n) {
             db::ClientFields c;
             c.partnerNo = 700000 + n;
             c.clientName = QStringLiteral("往来%1").arg(n);
             // Alternates the flag, so both suppliers and clients take part in the race.
             c.csFlag = n % 2;
             return db::AddClient(pc, c);
         },
         "SELECT COUNT(*) FROM tabClient WHERE ErpNo IS NOT NULL", "SELECT COUNT(DISTINCT ErpNo) FROM tabClient"},
    };
    for (const Kind& kind : kinds) {
        // Shared by the callbacks of all PCs and summed over all rounds, hence atomic.
        std::atomic<int> inserted{0};
        for (int round = 0; round < rounds; ++round) {
            const QStringList errors = test::onEveryPc(t, 3, [&](int, db::Database& pc) {
                for (int i = 0; i < perRound; ++i) {
                    // Every PC adds the same numbers within a round, and no round repeats
                    // another's: round 3 with i = 5 gives 65 on each of the three.
                    const db::CatalogResult r = kind.add(pc, round * perRound + i);
                    if (r.outcome == db::CatalogResult::Refused)
                        throw std::runtime_error(("refused: " + r.reason).toStdString());
                    if (r.outcome == db::CatalogResult::Inserted) ++inserted;
                }
            });
            ASSERT_TRUE(errors.isEmpty()) << kind.name << " round " << round << ": " << errors.join("\n").toStdString();
        }
        EXPECT_EQ(count(kind.rows), rounds * perRound) << kind.name;
        EXPECT_EQ(count(kind.distinct), rounds * perRound) << kind.name;
        // Three PCs make 600 calls for 200 numbers, so 400 calls must report something other than
        // Inserted.
        EXPECT_EQ(inserted.load(), rounds * perRound) << kind.name << ": each row inserted by one PC";
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient"), clientsBefore + rounds * perRound);
}

// Goods classes exist for 1 to 4, and the neighbours 0 and 5 give an empty name. For partners just
// kind 1 sets the supplier flag; 0 and 2 both give a client.
TEST(ErpImportRules, GoodsClassesAndPartnerKinds) {
    EXPECT_EQ(goodsClass(1), "原材料");
    EXPECT_EQ(goodsClass(2), "半成品");
    EXPECT_EQ(goodsClass(3), "成品");
    EXPECT_EQ(goodsClass(4), "劳务费用");
    EXPECT_TRUE(goodsClass(0).isEmpty());
    EXPECT_TRUE(goodsClass(5).isEmpty());
    EXPECT_EQ(csFlagOfKind(1), 1);
    EXPECT_EQ(csFlagOfKind(0), 0);
    EXPECT_EQ(csFlagOfKind(2), 0);
}

// A parameterised suite has no runnable tests until it is instantiated. The parameter is the
// engine name that the fixture hands to its test database.
MES_INSTANTIATE_ENGINES(ErpLink);

}  // namespace
