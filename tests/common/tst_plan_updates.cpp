// Plan updates on every engine.
#include "plan_updates.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

namespace {

class PlanUpdates : public ::testing::TestWithParam<std::string> {
protected:
    // The four plans cover the cases that the update must tell apart. In P1 one line has 7 started
    // of 5 planned, so more than planned must count as nothing left. P4 is stored as done although
    // its line has 0 of 8 started.
    void SetUp() override {
        // plan id, number, done; lines: plan id, product, planned, started
        plan(1, u"P1"_qs, 0); line(1, 100, 10, 10); line(1, 101, 5, 7);  // all started
        plan(2, u"P2"_qs, 0); line(2, 100, 10, 3);                        // one open line
        plan(3, u"P3"_qs, 0);                                              // no lines
        plan(4, u"P'4"_qs, 1); line(4, 100, 8, 0);                         // done, reopened lines
    }
    void plan(int id, const QString& no, int done) {
        // The number goes in as a bound value, so the quote in P'4 needs no escaping.
        mes::db::exec(db(), u"INSERT INTO tabProducePlan (ID, PlanNO, Dofin) VALUES (:i, :n, :d)"_qs,
                      {{":i", id}, {":n", no}, {":d", done}});
    }
    void line(int pid, int product, int planned, int started) {
        mes::db::exec(db(), u"INSERT INTO tabProducePlanSub (Pid, ProductId, CurNumber, beginDoNum) "
                             "VALUES (:p, :d, :c, :b)"_qs,
                      {{":p", pid}, {":d", product}, {":c", planned}, {":b", started}});
    }
    int done(int id) {
        return mes::db::scalar(db(), u"SELECT Dofin FROM tabProducePlan WHERE ID = :i"_qs, {{":i", id}}).toInt();
    }
    int started(int pid, int product) {
        return mes::db::scalar(db(), u"SELECT beginDoNum FROM tabProducePlanSub WHERE Pid = :p AND ProductId = :d"_qs,
                               {{":p", pid}, {":d", product}}).toInt();
    }
    mes::db::Database& db() { return t_.db(); }
    // GoogleTest builds a new fixture object for each test and parameter, so this member is
    // constructed before SetUp fills it, and no test relies on rows changed by another.
    mes::test::TestDatabase t_{GetParam()};
};

TEST_P(PlanUpdates, PlansWithNothingLeftAreMarkedDone) {
    mes::updatePlanFinished(db());
    EXPECT_EQ(done(1), 1);
    EXPECT_EQ(done(2), 0);
    EXPECT_EQ(done(3), 1);  // no lines: nothing left
    EXPECT_EQ(done(4), 1);  // never reopened here
}

// The rows run in order on one database, so p1 and p2 are running totals, not independent results.
// The P2 line goes 3 + 7 = 10, then 10 - 4 = 6, and stays at 6 for the rest. A new row must
// continue from there.
TEST_P(PlanUpdates, AddPlanSubDoneMovesOneLine) {
    struct Row { QString plan; int product; int n; int changed; int p1; int p2; const char* note; };
    const Row rows[] = {
        {u"P2"_qs, 100, 7, 1, 10, 10, "the line of that product in that plan"},
        {u"P2"_qs, 100, -4, 1, 10, 6, "a negative quantity takes back"},
        {u"P2"_qs, 101, 7, 0, 10, 6, "no such product in the plan"},
        {u"P9"_qs, 100, 7, 0, 10, 6, "no such plan"},
        {u"P'4"_qs, 100, 2, 1, 10, 6, "plan number with a quote is a value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        // The return value is the number of lines changed: 1 on a match, 0 when the plan or the
        // product is not found.
        EXPECT_EQ(mes::addPlanSubDone(db(), row.plan, row.product, row.n), row.changed);
        EXPECT_EQ(started(1, 100), row.p1);  // same product, other plan: untouched
        EXPECT_EQ(started(2, 100), row.p2);
    }
    // The line of P'4 began at 0, so the last row alone brings it to 2.
    EXPECT_EQ(started(4, 100), 2);
}

TEST_P(PlanUpdates, StartingTheRestFinishesThePlan) {
    // P2 has 3 of 10 started, and 7 more leave nothing open. That is the one difference from the
    // first test, where the same plan stays at 0.
    mes::addPlanSubDone(db(), u"P2"_qs, 100, 7);
    mes::updatePlanFinished(db());
    EXPECT_EQ(done(2), 1);
}

// TEST_P bodies run only for the parameters that a suite is instantiated with, so without this
// line none of the tests above would run.
MES_INSTANTIATE_ENGINES(PlanUpdates);

}  // namespace
