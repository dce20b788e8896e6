// The schema as numbered steps on every engine: a new database reaches the
// last step, an older one gets only what it lacks and keeps its rows, a
// newer one is refused, a hand-edited one is named, and PCs that start
// together apply each step once.
#include "db_error.h"
#include "demo_data.h"
#include "result_set.h"
#include "schema.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace mes;
using namespace mes::db;

namespace {

class Schema : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    Database& db = t.db();
};

// The present steps plus a second one that adds a column, as a later
// program would; COUNTER counts how often the step ran on the database
// (not on the in-memory one the structure check works it out on).
std::vector<SchemaStep> withSecondStep(std::atomic<int>* counter = nullptr) {
    std::vector<SchemaStep> steps = schemaSteps();
    steps.push_back({programSchemaVersion() + 1, QStringLiteral("线别颜色"), [counter](Database& d) {
                         exec(d, QStringLiteral("ALTER TABLE tabLine ADD COLUMN LineColor INTEGER NOT NULL DEFAULT 7"));
                         if (counter && d.settings().database != ":memory:") ++*counter;
                     }});
    return steps;
}

TEST_P(Schema, NewDatabaseIsAtTheLastStepWithItsFixedRowsAndNoFactory) {
    EXPECT_EQ(databaseSchemaVersion(db), programSchemaVersion());
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM tabSchemaInfo").toInt(), 1);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM TabAuthor").toInt(), 6);
    // An empty factory: Admin alone once asked for, nothing of the demo.
    createFirstAccount(db, "hash");
    createFirstAccount(db, "other");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM tabPower").toInt(), 1);
    EXPECT_EQ(scalar(db, "SELECT moduleName FROM tabModule WHERE ID = 2").toString(), "工序流转");
    for (const char* table : {"tabLine", "TabWorkProcedure", "tabProduct", "tabWorkFlow", "tabini"})
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << table;
    EXPECT_TRUE(schemaDifferences(db).isEmpty());
}

// Every new database, empty or demo, holds the rows the registers rely on:
// the default supplier and client under ids 1 and 2, and the root of each
// category tree as its first row.
TEST_P(Schema, EveryNewFactoryHasTheDefaultPartnersAndTheCategoryRoots) {
    for (const bool demo : {false, true}) {
        test::TestDatabase fresh{GetParam()};
        Database& d = fresh.db();
        if (demo) seedDemoFactory(d, "hash");
        else createFirstAccount(d, "hash");
        const ResultSet partners = query(d, "SELECT ID, ClientNO, ClientName, CSFlag FROM tabClient ORDER BY ID");
        ASSERT_EQ(partners.size(), 2) << "demo " << demo;
        EXPECT_EQ(partners.integer(0, "ID"), 1);
        EXPECT_EQ(partners.text(0, "ClientName"), "默认供应商");
        EXPECT_EQ(partners.integer(0, "CSFlag"), 1);
        EXPECT_EQ(partners.integer(1, "ID"), 2);
        EXPECT_EQ(partners.text(1, "ClientName"), "默认客户");
        EXPECT_EQ(partners.integer(1, "CSFlag"), 0);
        EXPECT_EQ(partners.text(1, "ClientNO"), "00000") << "the number the client page keeps unchanged";
        EXPECT_EQ(scalar(d, "SELECT prdtName FROM tabPrdtType ORDER BY PrdtTypeId").toString(), "总分类");
        EXPECT_EQ(scalar(d, "SELECT CltName FROM tabCltType ORDER BY Id").toString(), "总分类");
        EXPECT_EQ(scalar(d, "SELECT COUNT(*) FROM tabPrdtType").toInt() + scalar(d, "SELECT COUNT(*) FROM tabCltType").toInt(), 2);
    }
}

// The demo's stations carry the class of what they do (0 生产装配,
// 1 生产检验, 4 生产完成), not their place on the line.
TEST_P(Schema, DemoStationsHaveTheClassOfTheirWork) {
    seedDemoFactory(db, "hash");
    const ResultSet rows = query(db, "SELECT WorkName, WholeNo FROM TabWorkProcedure ORDER BY ID");
    const QList<std::pair<QString, int>> expected{{"上料", 0}, {"装配", 0}, {"检测", 1}, {"终检", 1}, {"包装", 4}};
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.text(i, "WorkName"), expected[i].first);
        EXPECT_EQ(rows.integer(i, "WholeNo"), expected[i].second) << expected[i].first.toStdString();
    }
}

TEST_P(Schema, StepAddsItsColumnKeepsEveryRowAndRunsOnce) {
    for (int i = 1; i <= 3; ++i)
        exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (:n, :name)", {{":n", i}, {":name", QString("L%1").arg(i)}});
    applySchema(db);  // at its version already: no step runs
    const int shipped = programSchemaVersion();
    EXPECT_EQ(databaseSchemaVersion(db), shipped);

    std::atomic<int> ran{0};
    const auto steps = withSecondStep(&ran);
    applySchema(db, steps);
    applySchema(db, steps);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(databaseSchemaVersion(db), shipped + 1);
    const ResultSet rows = query(db, "SELECT lineName, LineColor FROM tabLine ORDER BY LineNum");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.text(2, "lineName"), "L3");
    EXPECT_EQ(rows.integer(2, "LineColor"), 7);

    // The older program now meets a newer database and says so.
    try {
        applySchema(db);
        FAIL() << "a newer database was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Schema);
        EXPECT_TRUE(e.text().contains(QString::number(shipped + 1)) && e.text().contains("新")) << e.text().toStdString();
    }
}

TEST_P(Schema, ADatabaseOfTheFirstStepGetsTheUniqueRoutingNameAndKeepsItsRows) {
    // A database as the first step left it: the routing name index is not there yet.
    exec(db, "DROP INDEX ux_tabRouting_Routname");
    exec(db, "UPDATE tabSchemaInfo SET Version = 1");
    exec(db, "INSERT INTO tabRouting (RoutNo, Routname, toWorkID) VALUES ('R1', '返修', -1)");
    applySchema(db);
    EXPECT_EQ(databaseSchemaVersion(db), programSchemaVersion());
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM tabRouting").toInt(), 1);
    EXPECT_THROW(exec(db, "INSERT INTO tabRouting (RoutNo, Routname, toWorkID) VALUES ('R2', '返修', -1)"), DbError);
}

// Issue 43: route records made for products already in store, before
// records were made stored, are marked stored by the step that mends them;
// the others stay as they are.
TEST_P(Schema, RecordsOfStoredProductsAreMarkedStored) {
    int step = 0;
    for (const SchemaStep& s : schemaSteps())
        if (s.what == QStringLiteral("已入库产品的流转记录")) step = s.version;
    ASSERT_GT(step, 1);
    exec(db, "UPDATE tabSchemaInfo SET Version = :v", {{":v", step - 1}});
    for (const char* code : {"S1", "S2", "W1"})
        exec(db, "INSERT INTO tabCodeBring (CrtCode, DuctID, iType, GroupNo, Instore) VALUES (:c, 1, 0, 1, 0)",
             {{":c", QString(code)}});
    exec(db, "INSERT INTO tabProEnter (BarCode, FCode) VALUES ('S1', 'BOX'), ('S2', 'BOX')");
    applySchema(db);
    EXPECT_EQ(databaseSchemaVersion(db), programSchemaVersion());
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM tabCodeBring WHERE Instore = 1").toInt(), 2);
    EXPECT_EQ(scalar(db, "SELECT Instore FROM tabCodeBring WHERE CrtCode = 'W1'").toInt(), 0);
}

// A database the first step made, holding rows the later unique steps
// cannot take: each stops the upgrade at its step, naming the step and the
// rows, never as a lost connection; once the rows are put right the
// database reaches the last step with every row.
TEST_P(Schema, FirstVersionRowsThatStopAStepAreNamedWithTheStep) {
    test::TestDatabase first(GetParam(), false);
    Database& old = first.db();
    applySchema(old, {schemaSteps().front()});
    ASSERT_EQ(databaseSchemaVersion(old), 1);
    for (const char* sql : {
             "INSERT INTO tabRouting (RoutNo, Routname, toWorkID) VALUES ('R1', '返修', -1)",
             "INSERT INTO tabRouting (RoutNo, Routname, toWorkID) VALUES ('R2', '返修', -1)",
             "INSERT INTO tabRouting (RoutNo, Routname, toWorkID) VALUES ('R3', '报废', -1)",
             "INSERT INTO TabMan (ManID, ManName, Barcode) VALUES ('M1', '甲', 'B7')",
             "INSERT INTO TabMan (ManID, ManName, Barcode) VALUES ('M2', '乙', 'B7')",
             "INSERT INTO TabMan (ManID, ManName, Barcode) VALUES ('M3', '丙', '')",
             "INSERT INTO TabMan (ManID, ManName, Barcode) VALUES ('M4', '丁', '')",
             "INSERT INTO TovicStore (billNO, WinFlag, BarCode, wholeNO) VALUES ('CK-1', 2, 'S1', 1)",
             "INSERT INTO TovicStore (billNO, WinFlag, BarCode, wholeNO) VALUES ('CK-2', 2, 'S1', 2)",
             "INSERT INTO TovicStore (billNO, WinFlag, BarCode, wholeNO) VALUES ('RK-1', 1, 'S1', 3)",
             "INSERT INTO tabRepairComein (ComeinNO) VALUES ('WX-1')",
             "INSERT INTO tabRepairComein (ComeinNO) VALUES ('WX-1')",
         })
        exec(old, sql);
    struct Stop {
        int version;
        QStringList named;  // in the message
        const char* fix;    // what the site does about it
    };
    const Stop stops[] = {
        {2, {"转向代码名称唯一", "tabRouting.Routname", "返修", "R1, R2"}, "UPDATE tabRouting SET Routname = '返修2' WHERE RoutNo = 'R2'"},
        {3, {"员工卡号唯一", "TabMan.Barcode", "B7", "M1, M2"}, "UPDATE TabMan SET Barcode = 'B8' WHERE ManID = 'M2'"},
        {6, {"出入库单条码", "TovicStore.BarCode", "S1", "CK-1, CK-2"}, "DELETE FROM TovicStore WHERE billNO = 'CK-2'"},
        {7, {"售后维修视图与单号唯一", "tabRepairComein.ComeinNO", "WX-1"},
         "UPDATE tabRepairComein SET ComeinNO = 'WX-2' WHERE ID = (SELECT MAX(ID) FROM tabRepairComein)"},
    };
    for (const Stop& stop : stops) {
        try {
            applySchema(old);
            FAIL() << "step " << stop.version << " went through its rows";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Schema) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("步骤 %1").arg(stop.version))) << e.text().toStdString();
            for (const QString& part : stop.named) EXPECT_TRUE(e.text().contains(part)) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains("网络")) << e.text().toStdString();
        }
        EXPECT_EQ(databaseSchemaVersion(old), stop.version - 1) << "the steps before it stay done";
        exec(old, stop.fix);
    }
    applySchema(old);
    EXPECT_EQ(databaseSchemaVersion(old), programSchemaVersion());
    EXPECT_EQ(scalar(old, "SELECT COUNT(*) FROM tabRouting").toInt(), 3);
    EXPECT_EQ(scalar(old, "SELECT COUNT(*) FROM TabMan").toInt(), 4);
    EXPECT_EQ(scalar(old, "SELECT COUNT(*) FROM TovicStore").toInt(), 2);
    EXPECT_EQ(scalar(old, "SELECT COUNT(*) FROM tabRepairComein").toInt(), 2);
    EXPECT_TRUE(schemaDifferences(old).isEmpty());
}

TEST_P(Schema, HandEditedSchemaIsRefusedNamingWhatIsMissing) {
    exec(db, "DROP TABLE tabRouting");
    exec(db, "ALTER TABLE tempEnter DROP COLUMN PlaceID");
    try {
        applySchema(db);
        FAIL() << "a database without its tables was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Schema);
        EXPECT_TRUE(e.text().contains("tabrouting")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("tempenter.placeid")) << e.text().toStdString();
    }
}

TEST_P(Schema, DatabaseOfTheDigestDaysIsTakenToTheVersionedSchema) {
    // Made before the schema had versions: tabSchemaInfo held a digest alone.
    exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'L1')");
    exec(db, "DROP TABLE tabSchemaInfo");
    exec(db, "CREATE TABLE tabSchemaInfo (Digest VARCHAR(64) NOT NULL PRIMARY KEY)");
    exec(db, "INSERT INTO tabSchemaInfo (Digest) VALUES ('0123')");
    EXPECT_EQ(databaseSchemaVersion(db), 0);
    applySchema(db);
    EXPECT_EQ(databaseSchemaVersion(db), programSchemaVersion());
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM tabLine").toInt(), 1);
}

TEST_P(Schema, PcsStartingTogetherOnAnEmptyDatabaseApplyEachStepOnce) {
    test::TestDatabase empty(GetParam(), false);
    std::atomic<int> ran{0};
    const auto steps = withSecondStep(&ran);
    const QStringList errors = test::onEveryPc(empty, 8, [&](int, Database& pc) {
        applySchema(pc, steps);
        createFirstAccount(pc, "hash");
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(databaseSchemaVersion(empty.db()), programSchemaVersion() + 1);
    EXPECT_EQ(scalar(empty.db(), "SELECT COUNT(*) FROM tabPower").toInt(), 1);
    EXPECT_EQ(scalar(empty.db(), "SELECT COUNT(*) FROM tabModule").toInt(), 9);
}

MES_INSTANTIATE_ENGINES(Schema);

}  // namespace
