// The work-step bill, the guarded step delete, the work in progress and both
// traces over the route-history fixture on every engine, against its hand
// counts.
#include "qt_print.h"
#include "route_history.h"
#include "test_db.h"

#include "password.h"
#include "sql.h"
#include "trace.h"
#include "work_in_progress.h"
#include "work_step_bill.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::quality;
namespace counts = mes::test::history_counts;

namespace {

// Runs the work-step bill, the step delete, the admin password check, the work in progress and the
// two traces against a route history built anew for a test. Expected values come from the known
// course of single codes, such as A0020 with its failed check, or from the fixture's counts.
// Several tests first change rows and then load again, so the order of statements inside a test
// matters. The summary and the tree walk are also tested without a database, on rows and bindings
// held in memory.
class QualityRules : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::RouteHistory h;
    void SetUp() override { h = test::RouteHistory::build(t.db()); }
    db::Database& db() { return t.db(); }
};

TEST_P(QualityRules, WorkStepBillShowsTheRecordItsOrderedStepsAndComponents) {
    // A0020 failed 过程检验 once, was retested and finished.
    const WorkStepBill bill = loadWorkStepBill(db(), QStringLiteral("A0020"));
    ASSERT_TRUE(bill.header);
    EXPECT_EQ(bill.header->productNo, QStringLiteral("P100"));
    EXPECT_EQ(recordStateWord(bill.header->iType), QStringLiteral("已完工"));
    ASSERT_EQ(bill.steps.size(), 6);
    QStringList states, stations;
    for (int i = 0; i < bill.steps.size(); ++i) {
        if (i > 0) {
            // Ids must rise strictly: the bill lists steps oldest first, and the delete test
            // relies on this when it takes the last one as the newest.
            EXPECT_LT(bill.steps[i - 1].id, bill.steps[i].id);
        }
        states << stepStateWord(bill.steps[i].iState);
        stations << bill.steps[i].workTxt;
    }
    EXPECT_EQ(states, QStringList({"正常", "异常", "正常", "正常", "正常", "正常"}));
    EXPECT_EQ(stations[1], QStringLiteral("G2(过程检验)"));
    // A failed step names its own station as the next one, because the product has to pass the
    // check there again.
    EXPECT_EQ(bill.steps[1].toWork, QStringLiteral("G2(过程检验)"));
    ASSERT_EQ(bill.components.size(), 1);
    EXPECT_EQ(bill.components[0].code, QStringLiteral("M0020"));
    EXPECT_EQ(bill.components[0].productNo, QStringLiteral("C300"));

    // A record without steps; a code with components but no record; no code at all.
    const WorkStepBill bare = loadWorkStepBill(db(), QStringLiteral("N0001"));
    ASSERT_TRUE(bare.header);
    EXPECT_TRUE(bare.steps.isEmpty());
    // Steps go before the record, since the subquery needs the record's row to find their pID.
    db::exec(db(), "DELETE FROM tabCodeBringSub WHERE pID = (SELECT ID FROM tabCodeBring WHERE CrtCode = 'M0001')");
    db::exec(db(), "DELETE FROM tabCodeBring WHERE CrtCode = 'M0001'");
    const WorkStepBill parts = loadWorkStepBill(db(), QStringLiteral("M0001"));
    // The components come from the bindings of the code and not from the record, so they are still
    // listed when the header is empty.
    EXPECT_FALSE(parts.header);
    ASSERT_EQ(parts.components.size(), 1);
    EXPECT_EQ(parts.components[0].code, QStringLiteral("LOT7-001"));
    EXPECT_FALSE(loadWorkStepBill(db(), QStringLiteral("NOPE")).header);
}

TEST_P(QualityRules, StepDeleteIsOneCheckedTransaction) {
    auto latestOf = [&](const QString& code) {
        // Returns all steps that carry the mark, not just one, so a size of 1 also proves that no
        // second step is marked as latest.
        return db::query(db(), "SELECT s.ID FROM tabCodeBringSub s INNER JOIN tabCodeBring b ON b.ID = s.pID "
                               "WHERE b.CrtCode = :c AND s.isEnd = 1",
                         {{":c", code}});
    };
    // Deleting a middle step of a finished product: open again, the newest step stays the latest.
    WorkStepBill bill = loadWorkStepBill(db(), QStringLiteral("A0040"));
    ASSERT_EQ(bill.steps.size(), 6);
    EXPECT_TRUE(deleteBillStep(db(), bill.header->id, bill.steps[2].id));
    WorkStepBill after = loadWorkStepBill(db(), QStringLiteral("A0040"));
    EXPECT_EQ(after.steps.size(), 5);
    // Losing any step, even a middle one, takes the finished state back to 0, open.
    EXPECT_EQ(after.header->iType, 0);
    db::ResultSet latest = latestOf(QStringLiteral("A0040"));
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest.integer(0, 0), bill.steps.last().id);

    // Deleting the latest step hands the mark to the one before.
    EXPECT_TRUE(deleteBillStep(db(), bill.header->id, bill.steps.last().id));
    latest = latestOf(QStringLiteral("A0040"));
    ASSERT_EQ(latest.size(), 1);
    // bill was loaded before both deletes. Its steps[2] and last step are gone, so steps[4] is now
    // the newest one left and must carry the mark.
    EXPECT_EQ(latest.integer(0, 0), bill.steps[4].id);

    // The only step of A0001: gone, open, no latest step.
    bill = loadWorkStepBill(db(), QStringLiteral("A0001"));
    ASSERT_EQ(bill.steps.size(), 1);
    EXPECT_TRUE(deleteBillStep(db(), bill.header->id, bill.steps[0].id));
    EXPECT_TRUE(loadWorkStepBill(db(), QStringLiteral("A0001")).steps.isEmpty());
    EXPECT_EQ(latestOf(QStringLiteral("A0001")).size(), 0);

    // A step already gone, or one of another record, changes nothing.
    EXPECT_FALSE(deleteBillStep(db(), bill.header->id, bill.steps[0].id));
    const WorkStepBill other = loadWorkStepBill(db(), QStringLiteral("A0003"));
    // The step exists but belongs to A0003. Record id and step id have to match together,
    // otherwise nothing is deleted and neither record changes its state.
    EXPECT_FALSE(deleteBillStep(db(), bill.header->id, other.steps[0].id));
    EXPECT_EQ(loadWorkStepBill(db(), QStringLiteral("A0003")).steps.size(), other.steps.size());
    EXPECT_EQ(loadWorkStepBill(db(), QStringLiteral("A0003")).header->iType, 1);
}

TEST_P(QualityRules, AdminPasswordIsCheckedAgainstItsHash) {
    EXPECT_FALSE(adminPasswordMatches(db(), QStringLiteral("anything")));  // no admin account
    db::exec(db(), "INSERT INTO tabPower (Acct, Pwd) VALUES ('Admin', :p)", {{":p", hashPassword("s3cret")}});
    EXPECT_TRUE(adminPasswordMatches(db(), QStringLiteral("s3cret")));
    EXPECT_FALSE(adminPasswordMatches(db(), QStringLiteral("s3cre")));
    // A stored text that is not a hash (the old transformed password) never matches.
    db::exec(db(), "UPDATE tabPower SET Pwd = 's3cret'");
    // The typed text equals the stored one here, yet it is refused: the stored value must be a
    // hash that the password fits.
    EXPECT_FALSE(adminPasswordMatches(db(), QStringLiteral("s3cret")));
}

TEST_P(QualityRules, WorkInProgressMatchesTheHandCount) {
    const db::ResultSet rs = loadWorkInProgress(db());
    EXPECT_EQ(rs.size(), counts::kWipRows);
    // The summary is compared as a whole, so order counts too: by product, then by station, with
    // the empty station of finished products first.
    const QList<WipCount> summary = summariseWip(wipRows(rs));
    const QList<WipCount> expected{
        {"P100", "", counts::kWipSingleDone},
        {"P100", "G2(过程检验)", counts::kWipSingleAtG2},
        {"P100", "G3(初调)", counts::kWipSingleAtG3},
        {"P200", "", counts::kWipThreeDone},
        {"P200", "G2(过程检验)", counts::kWipThreeAtG2},
        {"P200", "G3(初调)", counts::kWipThreeAtG3},
    };
    EXPECT_EQ(summary, expected);
    // The chart folds the stations of a product into one bar, so six counts become two bars.
    EXPECT_EQ(wipChartBars(summary), (QList<ChartBar>{{"P100", 40}, {"P200", 20}}));
    // Scrapped (k 10), stored, stepless and component codes stay out.
    for (const char* code : {"A0010", "A0003", "N0001", "M0001"})
        for (int i = 0; i < rs.size(); ++i) EXPECT_NE(rs.text(i, 0), QString(code));
}

TEST(WipSummary, CountsPerProductAndStationSortedByteWise) {
    const QList<WipRow> rows{{"a1", "p", "S2"}, {"a2", "b", "S1"}, {"a3", "p", "S2"}, {"a4", "B", "S1"},
                             {"a5", "p", "S1"}};
    const QList<WipCount> s = summariseWip(rows);
    // Five rows give four counts, because a1 and a3 share product p and station S2.
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0], (WipCount{"B", "S1", 1}));  // upper case sorts first byte-wise
    EXPECT_EQ(s[1], (WipCount{"b", "S1", 1}));
    EXPECT_EQ(s[3], (WipCount{"p", "S2", 2}));
}

TEST_P(QualityRules, QualitySearchResolvesFourCharactersExactCodeFirstAndEscaped) {
    // Four characters are taken as the end of a code, so 0150 finds A0150.
    EXPECT_EQ(resolveSearchCode(db(), QStringLiteral("0150")), QStringLiteral("A0150"));
    EXPECT_EQ(resolveSearchCode(db(), QStringLiteral("LOT7")), QStringLiteral("LOT7"));  // not LOT7-001
    EXPECT_EQ(resolveSearchCode(db(), QStringLiteral("%%%%")), QStringLiteral("%%%%"));
    // As an open wildcard the underscore would match the 0 before 001 and find A0001. Escaped,
    // nothing is found and the text comes back unchanged.
    EXPECT_EQ(resolveSearchCode(db(), QStringLiteral("_001")), QStringLiteral("_001"));
    // Texts of three or five characters are not completed; they are returned as typed.
    EXPECT_EQ(resolveSearchCode(db(), QStringLiteral("015")), QStringLiteral("015"));
    EXPECT_EQ(resolveSearchCode(db(), QStringLiteral("00150")), QStringLiteral("00150"));
}

TEST_P(QualityRules, QualityTraceWalksBindingsBothWaysWithProductsAndBills) {
    EXPECT_EQ(neighbours(db(), "A0001", TraceDirection::Down), QStringList{"M0001"});
    EXPECT_EQ(neighbours(db(), "M0001", TraceDirection::Down), QStringList{"LOT7-001"});
    EXPECT_EQ(neighbours(db(), "LOT7-001", TraceDirection::Up), QStringList{"M0001"});
    EXPECT_TRUE(hasNeighbours(db(), "M0001", TraceDirection::Up));
    // A0001 is a finished product at the top of its tree, so nothing lies above it, while the
    // board M0001 has neighbours on both sides.
    EXPECT_FALSE(hasNeighbours(db(), "A0001", TraceDirection::Up));
    const QList<KeyPart> parts = keyParts(db(), "A0001", TraceDirection::Down);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].productName, QStringLiteral("主板(C300-规格)"));
    const ProductInfo p = productOfCode(db(), "A0001");
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.ductClass, QStringLiteral("成品"));
    EXPECT_FALSE(productOfCode(db(), "NOPE").found);
    EXPECT_EQ(purchaseBills(db(), "A0001"), QStringList{"RK001"});
    EXPECT_EQ(salesBills(db(), "A0001"), QStringList{"XS001"});
    EXPECT_EQ(purchaseBills(db(), "LOT7-001"), QStringList{"CG001"});
    EXPECT_EQ(billClient(db(), "RK001", 1), QStringLiteral("S01 宏达电子"));
    EXPECT_EQ(billClient(db(), "XS001", 0), QStringLiteral("C01 华北电力"));
    // The last argument picks the kind of bill, 1 for receipts and 0 for sales. A sales bill
    // looked up as a receipt gives an empty text, not a wrong client.
    EXPECT_EQ(billClient(db(), "XS001", 1), QString());
}

TEST_P(QualityRules, SalesTraceFindsTopProductsOnceWithTheirCustomers) {
    DbRelationLookup lookup(db());
    // LOT7 is matched as a prefix, which leads to LOT7-001, then to the boards made with it, and
    // from there to five finished products.
    EXPECT_EQ(traceTopProducts("LOT7", lookup), QStringList({"A0001", "A0002", "A0003", "A0004", "A0005"}));
    EXPECT_EQ(traceTopProducts("M0003", lookup), QStringList{"A0003"});
    // A code without parents is its own top product.
    EXPECT_EQ(traceTopProducts("A0150", lookup), QStringList{"A0150"});
    // A wildcard in the scanned text is a plain character.
    EXPECT_EQ(traceTopProducts("LOT_", lookup), QStringList{"LOT_"});
    EXPECT_EQ(traceTopProducts("%", lookup), QStringList{"%"});

    const db::ResultSet sold = salesGrid(db(), traceTopProducts("LOT7", lookup));
    ASSERT_EQ(sold.size(), 5);
    for (int i = 0; i < sold.size(); ++i) {
        EXPECT_EQ(sold.text(i, QStringLiteral("客户名称")), QStringLiteral("华北电力"));
        EXPECT_EQ(sold.text(i, QStringLiteral("销售单号")), QStringLiteral("XS001"));
    }
    EXPECT_EQ(sold.text(4, 0), QStringLiteral("A0005"));
    // Only registered products (iflag 1) are listed.
    EXPECT_EQ(salesGrid(db(), {"A0150", "M0001", "LOT7"}).size(), 1);
    const db::ResultSet header = salesHeader(db(), "A0002");
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header.text(0, QStringLiteral("billNO")), QStringLiteral("XS001"));
    EXPECT_EQ(header.text(0, QStringLiteral("Address")), QStringLiteral("北京市海淀区"));
    EXPECT_TRUE(salesHeader(db(), "NOPE").isEmpty());

    // A corrupt binding that closes a loop ends the walk.
    db::exec(db(), "INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES ('M0002', 'A0002')");
    // The new row makes M0002 the parent of A0002, which already is the parent of M0002. With no
    // code on that path free of parents, the result is empty.
    EXPECT_TRUE(traceTopProducts("M0002", lookup).isEmpty());
    // Only the looped branch drops out; the other four products are still found. The lookup sees
    // the new binding although it was created before it.
    EXPECT_EQ(traceTopProducts("LOT7", lookup), QStringList({"A0001", "A0003", "A0004", "A0005"}));
}

// A lookup in memory: child -> parents.
class MapLookup : public RelationLookup {
public:
    QMap<QString, QStringList> parents;
    QStringList parentsOfPrefix(const QString& prefix) override {
        QStringList out;
        // QMap iterates in key order, so the parents come in a fixed order. Duplicates stay in the
        // list and are left for the walk to remove.
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.key().startsWith(prefix)) out += it.value();
        return out;
    }
    // A code that is no key gives an empty list, which marks it as a top product.
    QStringList parentsOf(const QString& code) override { return parents.value(code); }
};

TEST(TraceTopProducts, DeduplicatesInFirstFoundOrderAndSurvivesCycles) {
    MapLookup m;
    m.parents = {{"B-1", {"K2", "K1"}}, {"B-2", {"K1"}}, {"K1", {"T1"}}, {"K2", {"T2", "T1"}}};
    // B- matches B-1 and B-2 and yields K2, K1 and K1 again. K2 leads to T2 and T1, and K1 finds
    // only T1, which is already listed.
    EXPECT_EQ(traceTopProducts("B-", m), QStringList({"T2", "T1"}));
    EXPECT_EQ(traceTopProducts("X", m), QStringList{"X"});
    m.parents = {{"C1", {"C2"}}, {"C2", {"C3"}}, {"C3", {"C1", "T"}}};
    // The walk goes from C1 over C2 to C3, whose parents are C1 and T. C1 was visited before and
    // is skipped, so only T remains.
    EXPECT_EQ(traceTopProducts("C1", m), QStringList{"T"});
}

MES_INSTANTIATE_ENGINES(QualityRules);

}  // namespace
