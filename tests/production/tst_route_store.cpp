// The route-record service on every engine: the station-order check, undo,
// scrap, bindings with the cycle check, and concurrent appends.
#include "route_store.h"

#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace mes;
using namespace mes::route;

namespace {

class RouteStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    RouteStore store{t.db()};
    int product = 0;
    QList<int> steps;  // route of four sequenced steps, plus one unsequenced

    void SetUp() override {
        product = static_cast<int>(db::scalar(t.db(),
            "INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('P1', '产品') RETURNING ID").toLongLong());
        const char* names[] = {"S1", "S2", "X9", "S3", "S4"};
        const int flags[] = {0, 0, 1, 0, 0};
        for (int i = 0; i < 5; ++i)
            steps << static_cast<int>(db::scalar(t.db(),
                "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, proworkID) "
                "VALUES (:p, :o, :n, :n, :f, :e, :o) RETURNING ID",
                {{":p", product}, {":o", i + 1}, {":n", names[i]}, {":f", flags[i]}, {":e", i == 4 ? 1 : 0}})
                .toLongLong());
    }
    qint64 append(qint64 pid, int workId, int toWorkId, const QString& toWork) {
        db::CodeBringStep s;
        s.pid = pid;
        s.routNo = "0001";
        s.workId = workId;
        s.toWorkId = QString::number(toWorkId);
        s.nextWorkName = toWork;
        s.manName = "tester";
        return store.appendStep(s);
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
};

TEST_P(RouteStoreTest, NewProductIsTakenOnlyAtTheFirstSequencedStep) {
    struct Row { int step; OrderCheck::Verdict verdict; const char* right; };
    const Row rows[] = {
        {0, OrderCheck::Verdict::Accepted, "S1"},
        {1, OrderCheck::Verdict::WrongStation, "S1"},
        {4, OrderCheck::Verdict::WrongStation, "S1"},
    };
    for (const Row& r : rows) {
        const OrderCheck c = store.checkStationOrder(0, steps[r.step], product);
        EXPECT_EQ(c.verdict, r.verdict) << r.step;
        EXPECT_EQ(c.rightStation, QString::fromUtf8(r.right));
    }
    EXPECT_EQ(store.checkStationOrder(0, steps[0], product + 99).verdict, OrderCheck::Verdict::NoRoute);
}

TEST_P(RouteStoreTest, LatestStepDecidesTheNextStation) {
    const qint64 pid = store.getOrCreateRecord("B1", product, 1, "V1");
    EXPECT_EQ(store.getOrCreateRecord("B1", product, 1, "V1"), pid);
    EXPECT_EQ(store.findRecord("B1"), pid);
    EXPECT_EQ(store.findRecord("B2"), 0);
    append(pid, steps[0], steps[1], "S2(S2)");
    OrderCheck c = store.checkStationOrder(pid, steps[1], product);
    EXPECT_TRUE(c.accepted());
    ASSERT_TRUE(c.latest);
    EXPECT_EQ(c.latest->workId, steps[0]);
    c = store.checkStationOrder(pid, steps[3], product);
    EXPECT_EQ(c.verdict, OrderCheck::Verdict::WrongStation);
    EXPECT_EQ(c.rightStation, "S2(S2)");
    // By barcode: the record and its latest step read together.
    c = store.checkStationOrderOf("B1", steps[1], product);
    EXPECT_TRUE(c.accepted());
    EXPECT_EQ(c.recordId, pid);
    ASSERT_TRUE(c.latest);
    EXPECT_EQ(c.latest->workId, steps[0]);
    EXPECT_EQ(c.latest->toWork, "S2(S2)");
    EXPECT_EQ(store.checkStationOrderOf("B1", steps[3], product).verdict, OrderCheck::Verdict::WrongStation);
    c = store.checkStationOrderOf("B2", steps[0], product);
    EXPECT_TRUE(c.accepted());
    EXPECT_EQ(c.recordId, 0);
    EXPECT_FALSE(c.latest);
    EXPECT_EQ(store.findAndLockRecord("B1"), pid);
    EXPECT_EQ(store.findAndLockRecord("B2"), 0);
}

TEST_P(RouteStoreTest, UndoKeepsOneLatestStepAndASteplessRecordIsANewProduct) {
    const qint64 pid = store.getOrCreateRecord("B1", product, 1, "V1");
    const qint64 a = append(pid, steps[0], steps[1], "S2");
    const qint64 b = append(pid, steps[1], steps[3], "S3");
    const qint64 c = append(pid, steps[3], steps[4], "S4");
    store.finish(pid);
    // An earlier step goes: the latest stays, and so does the state.
    EXPECT_TRUE(store.undoStep(b));
    EXPECT_EQ(store.latestStep(pid)->id, c);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE ID = :p", {{":p", pid}}), 1);
    // The latest goes: the newest remaining step is latest, the record open.
    EXPECT_TRUE(store.undoStep(c));
    EXPECT_EQ(store.latestStep(pid)->id, a);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE ID = :p", {{":p", pid}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE pID = :p AND isEnd = 1", {{":p", pid}}), 1);
    EXPECT_FALSE(store.undoStep(c));
    EXPECT_TRUE(store.undoStep(a));
    // No steps left: the record stays and the product counts as new.
    const OrderCheck check = store.checkStationOrder(pid, steps[0], product);
    EXPECT_TRUE(check.accepted());
    EXPECT_TRUE(check.stepless);
    EXPECT_EQ(store.findRecord("B1"), pid);
}

TEST_P(RouteStoreTest, ScrapSetsStateAndStore) {
    const qint64 pid = store.getOrCreateRecord("B1", product, 1, "V1");
    store.scrap(pid);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE ID = :p AND iType = 2 AND Instore = 1", {{":p", pid}}), 1);
}

TEST_P(RouteStoreTest, BindingsRefuseEveryCycle) {
    struct Row { const char* parent; const char* child; bool bound; };
    const Row rows[] = {
        {"A", "B", true},   {"B", "C", true},  {"A", "B", true},  // the same pair again is harmless
        {"B", "A", false},  // the direct reverse
        {"C", "A", false},  // a longer cycle
        {"C", "C", false},  // a code inside itself
        {"A", "C", true},   // a second path is no cycle
    };
    for (const Row& r : rows)
        EXPECT_EQ(store.bindUnlessReverse(r.parent, r.child), r.bound) << r.parent << "->" << r.child;
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), 3);
}

// Many PCs append steps to the same few records at once: one record per
// barcode, one latest step per record and it is the newest.
TEST_P(RouteStoreTest, ConcurrentAppendsKeepTheRules) {
    constexpr int kPcs = 8, kCalls = 60, kCodes = 6;
    const QStringList errors = test::onEveryPc(t, kPcs, [&](int pc, db::Database& db) {
        RouteStore s(db);
        for (int i = 0; i < kCalls; ++i) {
            const QString code = QStringLiteral("C%1").arg((pc + i) % kCodes);
            const qint64 pid = s.getOrCreateRecord(code, product, 1, "V1");
            db::CodeBringStep st;
            st.pid = pid;
            st.routNo = "0001";
            st.workId = steps[0];
            st.toWorkId = QString::number(steps[1]);
            s.appendStep(st);
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), kCodes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), kPcs * kCalls);
    // I2: exactly one latest step per record, the one with the highest id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE isEnd = 1"), kCodes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub s WHERE isEnd = 1 AND ID <> "
                    "(SELECT MAX(ID) FROM tabCodeBringSub x WHERE x.pID = s.pID)"), 0);
}

}  // namespace

MES_INSTANTIATE_ENGINES(RouteStoreTest);
