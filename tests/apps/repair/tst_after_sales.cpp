// After-sales repair on every engine: receipts, records and issues move a
// machine's receipt line from waiting to repaired to issued and deleting
// gives it back; numbers continue and never repeat; audited bills are
// read-only; the monthly statistics count each machine once.
#include "after_sales_bills.h"
#include "after_sales_store.h"
#include "db_error.h"
#include "repair_record_store.h"
#include "repair_stats.h"
#include "repair_text.h"
#include "row_stamp.h"

#include "pc_rounds.h"
#include "refusal_text.h"
#include "schema.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

using namespace mes;
using namespace mes::repair;

namespace {

// Each test runs once per database engine, on a database of its own holding one client and one
// product. The two stores share the connection of t, so t must stay declared before them. A test's
// usual path is receive, record, then saveIssue on a bill from issueOf, with state and count
// reading the tables directly to check what the stores wrote.
class AfterSales : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    AfterSalesStore store{t.db()};
    RepairRecordStore records{t.db(), 1};
    qint64 client = 0, product = 0;

    void SetUp() override {
        client = db::scalar(t.db(), "INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华东电力公司', 0) RETURNING ID")
                     .toLongLong();
        product = db::scalar(t.db(), "INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('DB-1', '电表') RETURNING ID")
                      .toLongLong();
    }
    // Reads one number with plain SQL, past the stores; it serves for row ids as well as for
    // counts.
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    // Saves a new receipt for the current value of client and returns its id. A test that
    // reassigns client receives for the other client from then on.
    qint64 receive(const QString& no, const QStringList& codes, const QDate& day) {
        ReceiptBill b = test::receiptOf(no, client, product, codes, day);
        return store.saveReceipt(b);
    }
    void record(const QString& no, const QString& code, const QDate& day) {
        RepairRecordBill r = test::afterSalesRecordOf(no, code, day);
        records.save(r);
    }
    // Only builds the bill and does not save it, so a test can try a bill that is refused, change
    // it and try again. The destination matters to the monthly statistics, which is why those
    // tests pass "退库" instead of the default.
    IssueBill issueOf(const QString& no, const QStringList& codes, const QDate& day, const QString& where = "退厂") {
        IssueBill b;
        b.no = no;
        b.clientId = client;
        b.outDate = day;
        b.gotoWhere = where;
        for (const QString& c : codes) {
            IssueLine l;
            l.barcode = c;
            b.lines.add(l);
        }
        return b;
    }
    // The result is CSflag: 0 waiting for repair, 1 repaired, 2 issued. A machine that came back
    // has several lines, so older returns are checked by their own queries.
    int state(const QString& code) {
        // The newest receipt line of the machine.
        return static_cast<int>(count("SELECT CSflag FROM tabRepairComeinSub WHERE MachineBarCode = :c ORDER BY ID DESC "
                                      "LIMIT 1", {{":c", code}}));
    }
};

// The sequence is the last three digits and does not restart with the month: 7 in May is followed
// by 8 in June. After 999 it wraps, so 1000 is written as 000. A number written by hand has no
// sequence, and sequenceOf returns nothing for it.
TEST(RepairReceiptNumbers, SequenceContinuesAcrossMonthsAndWraps) {
    EXPECT_EQ(RepairReceiptNo::sequenceOf("WX-2008-05-007"), 7);
    EXPECT_FALSE(RepairReceiptNo::sequenceOf("手工单号"));
    EXPECT_EQ(RepairReceiptNo::make(QDate(2008, 6, 2), 8), "WX-2008-06-008");
    EXPECT_EQ(RepairReceiptNo::make(QDate(2008, 6, 2), 1000), "WX-2008-06-000");
    EXPECT_EQ(receiptStateText(0), "待维修");
    EXPECT_EQ(receiptStateText(2), "出 库");
}

TEST_P(AfterSales, ReceiptNumbersContinueFromTheLastAndNeverRepeat) {
    // The stored counter starts at 4 whether or not the row exists already, so the first number
    // asked for is 005.
    db::exec(t.db(), "INSERT INTO TabAuthor (ID, AuthorNum) VALUES (31, 4) ON CONFLICT (ID) DO UPDATE SET AuthorNum = 4");
    const QDate june(2008, 6, 2);
    EXPECT_EQ(store.nextReceiptNo(june), "WX-2008-06-005");  // the first receipt ever
    // Received in June under a May number: the 7 is taken from the bill number, and the next one
    // is 008 with the month of the date asked for.
    receive("WX-2008-05-007", {"M1"}, june);
    EXPECT_EQ(store.nextReceiptNo(june), "WX-2008-06-008");
    EXPECT_EQ(store.nextReceiptNo(june), "WX-2008-06-009");  // asked twice before a save: two numbers
    // Saving 999 moves the sequence on from 009 to the wrap: the next number is 000.
    receive("WX-2008-05-999", {"M2"}, june);
    EXPECT_EQ(store.nextReceiptNo(june), "WX-2008-06-000");
    // A handwritten number gives nothing to continue from, so the sequence goes on from the 000
    // handed out before, to 001.
    receive("随手写的", {"M3"}, june);
    EXPECT_EQ(store.nextReceiptNo(june), "WX-2008-06-001");
    // Issue numbers have a sequence of their own: the receipts asked for above do not move it, and
    // it starts at 001 although a receipt number reads the same.
    EXPECT_EQ(store.nextIssueNo(june), "WX-2008-06-001");
}

TEST_P(AfterSales, AMachineIsReceivedRepairedIssuedAndGivenBack) {
    const QDate day(2026, 12, 3);
    const qint64 oldReceipt = receive("WX-1", {"M1"}, day.addMonths(-2));
    // The machine came back before: that line is issued and stays so.
    db::exec(t.db(), "UPDATE tabRepairComeinSub SET CSflag = 2, FinFlag = 1 WHERE PID = :p", {{":p", oldReceipt}});
    // M1 may be received again because its older line is issued. From here it has two lines, and
    // the steps below must touch the newer one only.
    receive("WX-2", {"M1", "M2"}, day);
    EXPECT_EQ(state("M1"), 0);

    // Not repaired yet: no issue.
    IssueBill early = issueOf("CK-1", {"M1"}, day);
    EXPECT_EQ(test::refusalText([&] { store.saveIssue(early); }), after_sales_text::notReady + "M1");
    record("WXR-2026-12-001", "M1", day);
    EXPECT_EQ(state("M1"), 1);
    // M1 is ready but NOPE was never received. One bad line refuses the whole bill, so no row may
    // be left in tabRepairOut, and M1 can be issued by the same bill once the second line is gone.
    IssueBill issue = issueOf("CK-1", {"M1", "NOPE"}, day);
    EXPECT_EQ(test::refusalText([&] { store.saveIssue(issue); }), after_sales_text::notReady + "NOPE");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairOut"), 0);
    issue.lines.remove(1);
    const qint64 id = store.saveIssue(issue);
    // Two lines: the one issued two months earlier and the one this bill has just issued.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = 'M1' AND CSflag = 2 AND FinFlag = 1"), 2);
    EXPECT_EQ(count("SELECT ClientID FROM tabRepairOut WHERE ID = :i", {{":i", id}}), client);
    // Issued once only.
    IssueBill twice = issueOf("CK-2", {"M1"}, day);
    EXPECT_EQ(test::refusalText([&] { store.saveIssue(twice); }), after_sales_text::notReady + "M1");
    // A repaired or issued machine keeps its receipt.
    const qint64 receipt = count("SELECT ID FROM tabRepairComein WHERE ComeinNO = 'WX-2'");
    EXPECT_EQ(test::refusalText([&] { store.removeReceipt(receipt); }), text::referenced);

    // Deleting the issue line gives the receipt line back as repaired.
    std::optional<IssueBill> loaded = store.loadIssue(id);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->lines.visibleCount(), 1);
    EXPECT_EQ(loaded->lines.at(0).productNo, "DB-1");
    EXPECT_EQ(loaded->lines.at(0).clientName, "华东电力公司");
    // The line is removed and the same machine added again in one save. This works only if the
    // save gives the removed line back (2 to 1) before it checks the new one; in the other order
    // M1 would still be issued and be refused as not ready.
    loaded->lines.remove(0);
    loaded->lines.add(issueOf("", {"M1"}, day).lines.all().first());
    store.saveIssue(*loaded);
    EXPECT_EQ(state("M1"), 2);
    store.removeIssue(id);
    EXPECT_EQ(state("M1"), 1);
    // Giving M1 back reopens the line this issue had taken; the line of the earlier return stays
    // issued.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE PID = :p AND CSflag = 2", {{":p", oldReceipt}}), 1);
    // Deleting the record too makes it wait for repair again.
    records.remove(count("SELECT ID FROM tabRepairRecord WHERE MachineBarCode = 'M1'"));
    EXPECT_EQ(state("M1"), 0);
}

// The loaded bill still holds M2 when its row is deleted behind the store's back. The save must
// notice that its update finds no row, and refuse with the text for a bill changed elsewhere.
TEST_P(AfterSales, AChangeToALineAnotherPcRemovedFailsAndWritesNothing) {
    const QDate day(2026, 12, 3);
    const qint64 id = receive("WX-9", {"M1", "M2"}, day);
    std::optional<ReceiptBill> loaded = store.loadReceipt(id);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->lines.visibleCount(), 2);
    db::exec(t.db(), "DELETE FROM tabRepairComeinSub WHERE MachineBarCode = 'M2'");  // another PC
    ReceiptLine line = loaded->lines.at(1);
    line.remark = "改过";
    loaded->lines.update(1, line);
    loaded->remark = "新备注";
    EXPECT_EQ(test::refusalText([&] { store.saveReceipt(*loaded); }), kChangedElsewhere)
        << "a refusal, not a database failure";
    // The header's new remark must not survive the refused line: header and lines are saved
    // together or not at all.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComein WHERE Remark = '新备注'"), 0);
}

TEST_P(AfterSales, AuditedBillsAreReadOnlyAndANewBillHasNothingToAudit) {
    const qint64 id = receive("WX-1", {"M1"}, QDate(2026, 12, 1));
    // Id 0 stands for a bill not saved yet, so there is no row to audit.
    EXPECT_EQ(test::refusalText([&] { store.setAudited(true, 0, true); }), after_sales_text::nothingToAudit);
    store.setAudited(true, id, true);
    std::optional<ReceiptBill> b = store.loadReceipt(id);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->audited);
    b->remark = "改";
    EXPECT_EQ(test::refusalText([&] { store.saveReceipt(*b); }), after_sales_text::audited);
    EXPECT_EQ(test::refusalText([&] { store.removeReceipt(id); }), after_sales_text::audited);
    // b was loaded while the bill was audited. Its save goes through as soon as the flag is taken
    // back in the database, so the refusal goes by the stored flag and not by the loaded copy.
    store.setAudited(true, id, false);
    store.saveReceipt(*b);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComein WHERE Remark = '改'"), 1);
}

// The December row adds up as 1 carried over (OLD) + 3 in (NEW1, NEW2, NEW3) - 1 out (OLD) = 3
// open. Repaired is 2, OLD and NEW1: the second record of NEW1 adds nothing, and neither does the
// production record of NEW2.
TEST_P(AfterSales, MonthlyStatisticsCountEachMachineOnce) {
    const QDate dec(2026, 12, 1);
    receive("WX-1", {"OLD"}, QDate(2026, 11, 20));                          // carried over, then issued
    receive("WX-2", {"NEW1", "NEW2"}, dec);                                  // in on the first day
    receive("WX-3", {"NEW3"}, QDate(2026, 12, 5));
    record("WXR-2026-12-001", "OLD", QDate(2026, 12, 2));
    record("WXR-2026-12-002", "NEW1", QDate(2026, 12, 3));
    record("WXR-2026-12-003", "NEW1", QDate(2026, 12, 9));                 // repaired twice: one machine
    // A production record of a received machine is no after-sales repair.
    db::exec(t.db(), "INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, ReDate, WinFlag, ComeId) "
                     "SELECT 'WXR-26-12-004', 'NEW2', '维修', '2026-12-04', 0, ID FROM tabRepairComeinSub "
                     "WHERE MachineBarCode = 'NEW2'");
    IssueBill out = issueOf("CK-1", {"OLD"}, QDate(2026, 12, 10), "退库");
    store.saveIssue(out);
    // The date only picks the month: the 15th, the 30th and the 1st are used here, and each gives
    // the figures of its whole month.
    const QList<MonthlyRepairRow> rows = MonthlyRepairStats::compute(t.db(), QDate(2026, 12, 15));
    ASSERT_EQ(rows.size(), 1);
    const MonthlyRepairRow& r = rows[0];
    EXPECT_EQ(r.clientName, "华东电力公司");
    EXPECT_EQ(r.productNo, "DB-1");
    EXPECT_EQ(r.carriedOver, 1);
    EXPECT_EQ(r.in, 3);
    // "退库" on the issue bill counts as to stock, so the single machine out appears here and not
    // under toFactory.
    EXPECT_EQ(r.toStock, 1);
    EXPECT_EQ(r.toFactory, 0);
    EXPECT_EQ(r.out, 1);
    EXPECT_EQ(r.repaired, 2);
    EXPECT_EQ(r.open, 3);
    // Nothing was received by October, so there is no row at all rather than a row of zeros.
    EXPECT_TRUE(MonthlyRepairStats::compute(t.db(), QDate(2026, 10, 1)).isEmpty());
    // The same machine OLD seen from its own month: it is new in November and carried over only in
    // December.
    const QList<MonthlyRepairRow> nov = MonthlyRepairStats::compute(t.db(), QDate(2026, 11, 30));
    ASSERT_EQ(nov.size(), 1);
    EXPECT_EQ(nov[0].in, 1);
    EXPECT_EQ(nov[0].carriedOver, 0);
}

// Two clients returned one machine: the record counts for the receipt line
// it closed, under that line's client only.
TEST_P(AfterSales, ARecordCountsForTheReceiptLineItClosed) {
    // The first client's id is kept because client is reassigned below, so that receive() books
    // the second return for the other client.
    const qint64 first = client;
    receive("WX-1", {"M1"}, QDate(2026, 12, 1));
    record("WXR-2026-12-001", "M1", QDate(2026, 12, 3));
    IssueBill out = issueOf("CK-1", {"M1"}, QDate(2026, 12, 5), "退库");
    store.saveIssue(out);
    client = db::scalar(t.db(), "INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华北电网', 0) RETURNING ID")
                 .toLongLong();
    receive("WX-2", {"M1"}, QDate(2026, 12, 10));  // back again, from another client, not repaired yet
    const QList<MonthlyRepairRow> rows = MonthlyRepairStats::compute(t.db(), QDate(2026, 12, 15));
    // One row per client, although both returns are the same machine and product in the same
    // month.
    ASSERT_EQ(rows.size(), 2);
    qint64 repaired = 0;
    for (const MonthlyRepairRow& r : rows) {
        EXPECT_EQ(r.in, 1);
        // The record of December 3 belongs to the first client's line. Matching records by barcode
        // alone would give the second client a repair as well, and the sum below would be 2.
        EXPECT_EQ(r.repaired, r.clientId == first ? 1 : 0) << r.clientName.toStdString();
        repaired += r.repaired;
    }
    EXPECT_EQ(repaired, 1);
    // Repaired now for the second client: one each.
    record("WXR-2026-12-002", "M1", QDate(2026, 12, 12));
    for (const MonthlyRepairRow& r : MonthlyRepairStats::compute(t.db(), QDate(2026, 12, 15)))
        EXPECT_EQ(r.repaired, 1) << r.clientName.toStdString();
}

// Issue 44: a machine repaired in October comes back in December. Deleting
// the December record makes the December line wait again (it was repaired
// for as long as a record named it), so it cannot be issued unrepaired;
// deleting its issue gives it back as waiting, not as repaired by
// October's record.
TEST_P(AfterSales, DeletingARecordReopensTheLineItWasMadeFor) {
    receive("WX-1", {"M1"}, QDate(2026, 10, 1));
    record("WXR-2026-10-001", "M1", QDate(2026, 10, 3));
    IssueBill october = issueOf("CK-1", {"M1"}, QDate(2026, 10, 5));
    store.saveIssue(october);
    const qint64 december = receive("WX-2", {"M1"}, QDate(2026, 12, 1));
    // The bill has one line, so its receipt id is enough to find the line that the records below
    // must name.
    const qint64 line = count("SELECT ID FROM tabRepairComeinSub WHERE PID = :p", {{":p", december}});
    record("WXR-2026-12-002", "M1", QDate(2026, 12, 3));
    record("WXR-2026-12-003", "M1", QDate(2026, 12, 4));  // a second repair of this return
    // A machine that is repaired but not issued can be recorded again; both records name the
    // December line, and October's is not among them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE ComeId = :l", {{":l", line}}), 2);
    const auto removeRecord = [&](const char* no) {
        records.remove(count("SELECT ID FROM tabRepairRecord WHERE BillNO = :n", {{":n", QString(no)}}));
    };
    removeRecord("WXR-2026-12-002");
    // The line goes back to waiting only with its last record. One of two is deleted here, so it
    // stays repaired.
    EXPECT_EQ(state("M1"), 1) << "another record of this return is left";
    removeRecord("WXR-2026-12-003");
    // October's record still carries the same barcode, yet it must not keep the December line
    // repaired.
    EXPECT_EQ(state("M1"), 0);
    IssueBill unrepaired = issueOf("CK-2", {"M1"}, QDate(2026, 12, 5));
    // Both ways to an issue refuse the machine: saving a bill with it and looking it up for one.
    EXPECT_EQ(test::refusalText([&] { store.saveIssue(unrepaired); }), after_sales_text::notReady + "M1");
    EXPECT_EQ(test::refusalText([&] { store.machineToIssue("M1"); }), after_sales_text::notReady + "M1");

    // Repaired, issued, its record deleted and its issue deleted: the line
    // is back in the repair store, waiting.
    record("WXR-2026-12-004", "M1", QDate(2026, 12, 6));
    IssueBill issued = issueOf("CK-3", {"M1"}, QDate(2026, 12, 7));
    const qint64 issue = store.saveIssue(issued);
    // The record is deleted while its machine is issued, which leaves the line at 2. Only
    // removeIssue, finding no record for the line, can then set it to waiting.
    removeRecord("WXR-2026-12-004");
    EXPECT_EQ(state("M1"), 2) << "an issued line keeps its state";
    store.removeIssue(issue);
    // One number checks both columns: 0 means waiting and not finished, 1 would be repaired, 12
    // would still be issued.
    EXPECT_EQ(count("SELECT CSflag + 10 * FinFlag FROM tabRepairComeinSub WHERE ID = :l", {{":l", line}}), 0);
    // October's line, issued, is untouched throughout.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = 'M1' AND CSflag = 2 AND FinFlag = 1"),
              1);
}

// Issue 44: a database made by the steps before the record's receipt line
// (step 9) holds a machine returned by two clients, each return repaired.
// The upgrade names each record the line that was open at its date, so
// October's repair stays October's client's.
TEST_P(AfterSales, TheUpgradeNamesEachOldRecordTheLineOpenAtItsDate) {
    // This second database gets its schema from the test itself, in two parts, so that old rows
    // can be written in between.
    test::TestDatabase older(GetParam(), false);
    db::Database& d = older.db();
    std::vector<db::SchemaStep> before;
    // Keeps the steps before the one that adds the record's receipt line. The step is found by its
    // title; if that changes, all steps are kept and the assertion below stops the test.
    for (const db::SchemaStep& s : db::schemaSteps()) {
        if (s.what == QStringLiteral("售后维修记录的入库明细")) break;
        before.push_back(s);
    }
    ASSERT_LT(before.size(), db::schemaSteps().size());
    db::applySchema(d, before);
    ASSERT_THROW(db::scalar(d, "SELECT ComeId FROM tabRepairRecord"), db::DbError) << "made before the step";
    const auto id = [&](const QString& sql) { return db::scalar(d, sql).toLongLong(); };
    const qint64 a = id("INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华东电力公司', 0) RETURNING ID");
    const qint64 b = id("INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华北电网', 0) RETURNING ID");
    const qint64 p = id("INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('DB-1', '电表') RETURNING ID");
    // Writes a receipt with one line in the old form and returns the id of the line, not of the
    // receipt, as that is what ComeId must name. FinFlag is set only for an issued line (state 2).
    const auto receipt = [&](const char* no, qint64 c, const char* day, const char* code, int state) {
        const qint64 h = db::scalar(d, "INSERT INTO tabRepairComein (ComeinNO, ClientID, ComeinDate, Wgoto) "
                                       "VALUES (:n, :c, :d, '退库') RETURNING ID",
                                    {{":n", no}, {":c", c}, {":d", day}}).toLongLong();
        return db::scalar(d, "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, CSflag, FinFlag) "
                             "VALUES (:h, :p, :m, :s, :f) RETURNING ID",
                          {{":h", h}, {":p", p}, {":m", code}, {":s", state}, {":f", state == 2 ? 1 : 0}})
            .toLongLong();
    };
    const auto repair = [&](const char* no, const char* code, const char* day) {
        db::exec(d, "INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, ReDate, WinFlag) "
                    "VALUES (:n, :m, '内修', :d, 1)",
                 {{":n", no}, {":m", code}, {":d", day}});
    };
    // M1 has two lines, October's issued and December's repaired, for different clients. M2 has a
    // single line, received on October 20.
    const qint64 october = receipt("WX-2026-10-001", a, "2026-10-05", "M1", 2);
    const qint64 early = receipt("WX-2026-10-002", a, "2026-10-20", "M2", 1);
    const qint64 december = receipt("WX-2026-12-001", b, "2026-12-03", "M1", 1);
    repair("WXR-2026-10-001", "M1", "2026-10-08");
    // No line of M2 was open on October 15. The record is still given M2's only line instead of
    // being left without one.
    repair("WXR-2026-10-002", "M2", "2026-10-15");  // dated before its machine arrived
    repair("WXR-2026-12-002", "M1", "2026-12-03");  // the day the second return arrived
    // The issue of October 10 closes October's line. That leaves December's line as the open one
    // for the M1 record of December 3, while the record of October 8 falls between receipt and
    // issue.
    const qint64 out = id("INSERT INTO tabRepairOut (BillNO, ClientID, Gotowhere, OutDate) "
                          "VALUES ('WX-2026-10-003', 2, '退库', '2026-10-10') RETURNING ID");
    db::exec(d, "INSERT INTO tabRepairOutSub (PID, MachineBarCode, ComeId) VALUES (:o, 'M1', :l)",
             {{":o", out}, {":l", october}});

    // Runs the remaining steps over the old rows; this is the upgrade under test.
    db::applySchema(d);
    const auto comeId = [&](const char* no) {
        return db::scalar(d, "SELECT ComeId FROM tabRepairRecord WHERE BillNO = :n", {{":n", QString(no)}}).toLongLong();
    };
    EXPECT_EQ(comeId("WXR-2026-10-001"), october);
    EXPECT_EQ(comeId("WXR-2026-10-002"), early);
    EXPECT_EQ(comeId("WXR-2026-12-002"), december);
    // Expected repairs per month for the first and the second client: October 2 and 0 (M1 and M2),
    // December 0 and 1 (M1 again). The rows are summed per client, so a client without a row
    // counts as 0.
    for (const auto& [month, repairedA, repairedB] :
         {std::tuple{QDate(2026, 10, 31), 2, 0}, std::tuple{QDate(2026, 12, 31), 0, 1}}) {
        qint64 sumA = 0, sumB = 0;
        for (const MonthlyRepairRow& r : MonthlyRepairStats::compute(d, month))
            (r.clientId == a ? sumA : sumB) += r.repaired;
        EXPECT_EQ(sumA, repairedA) << month.toString().toStdString();
        EXPECT_EQ(sumB, repairedB) << month.toString().toStdString();
    }
}

// A machine on an open receipt line is not received again, on this bill or
// another, until it is issued.
TEST_P(AfterSales, AMachineWithAnOpenReceiptLineIsRefused) {
    receive("WX-1", {"M1"}, QDate(2026, 12, 1));
    const QString open = QStringLiteral("条码M1") + after_sales_text::stillOpen + "WX-1" + after_sales_text::stillOpenEnd;
    // The blanks around M1 do not get it past the check, and the message shows the trimmed code
    // and the receipt that holds the machine. M2 on the same bill is fine but is refused with it.
    EXPECT_EQ(test::refusalText([&] { receive("WX-2", {"M2", " M1 "}, QDate(2026, 12, 2)); }), open);
    // The same machine twice on one new bill: the second line meets the first, so the message
    // names WX-3 itself.
    EXPECT_EQ(test::refusalText([&] {
                  receive("WX-3", {"M3", "M3"}, QDate(2026, 12, 2));
              }),
              QStringLiteral("条码M3") + after_sales_text::stillOpen + "WX-3" + after_sales_text::stillOpenEnd);
    // Only WX-1 and its line are left; neither refused bill kept its header or its good lines.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComein"), 1);
    // Changing another line to the machine is refused the same way.
    const qint64 id = receive("WX-4", {"M4"}, QDate(2026, 12, 2));
    std::optional<ReceiptBill> b = store.loadReceipt(id);
    ASSERT_TRUE(b);
    ReceiptLine l = b->lines.at(0);
    l.barcode = "M1";
    b->lines.update(0, l);
    // An edited line is checked like a new one: M4 turned into M1 meets the open line on WX-1.
    EXPECT_EQ(test::refusalText([&] { store.saveReceipt(*b); }), open);
    // Once issued it may come back.
    record("WXR-2026-12-001", "M1", QDate(2026, 12, 3));
    IssueBill out = issueOf("CK-1", {"M1"}, QDate(2026, 12, 5));
    store.saveIssue(out);
    receive("WX-5", {"M1"}, QDate(2026, 12, 10));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = 'M1'"), 2);
}

// PCs receiving one machine at once: one receipt line stands. Many rounds,
// all PCs starting each at once: a missing lock shows in every run, not now
// and then.
TEST_P(AfterSales, PcsReceivingOneMachineAtOnceMakeOneOpenLine) {
    // In each round four PCs try to receive the same machine; one must win and three must be
    // refused.
    constexpr int kPcs = 4, kRounds = 30;
    const qint64 c = client, p = product;
    // The PCs of a round count their successes at the same time, so the counters have to be
    // atomic.
    std::array<std::atomic<int>, kRounds> saved{};
    const QStringList errors = test::inRounds(t, kPcs, kRounds, {}, [&](int pc, int round, db::Database& pcDb) {
        ReceiptBill b;
        // Every PC uses its own bill number and only the barcode is shared, so a refusal can come
        // only from the machine's open line.
        b.no = QString("WX-R%1-PC%2").arg(round).arg(pc);
        b.clientId = c;
        b.comeDate = QDate(2026, 12, 1);
        b.completeDate = QDate(2026, 12, 8);
        ReceiptLine l;
        l.productId = p;
        l.barcode = QString("M-R%1").arg(round);
        b.lines.add(l);
        try {
            // Each PC saves through a store on its own connection, so it is the database that has
            // to keep them apart. Losing with a RepairRefusal is expected and ignored; another
            // error is not caught here.
            AfterSalesStore(pcDb).saveReceipt(b);
            ++saved[round];
        } catch (const RepairRefusal&) {
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int round = 0; round < kRounds; ++round) EXPECT_EQ(saved[round].load(), 1) << round;
    // 30 lines and 30 different barcodes together mean that no machine got two lines and none was
    // lost.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub"), kRounds);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT MachineBarCode) FROM tabRepairComeinSub"), kRounds);
}

TEST_P(AfterSales, SalesViewsShowEachSoldMachineOnceWithItsReturn) {
    for (const char* code : {"S1", "S2"})
        db::exec(t.db(), "INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, ClientID, DuctID, BarCode, number, wholeNO) "
                         "VALUES ('XS-1', 2, 2, '2026-12-01', :c, :p, :b, 1, 1)",
                 {{":c", client}, {":p", product}, {":b", QString::fromLatin1(code)}});
    receive("WX-1", {"S1"}, QDate(2026, 12, 5));
    record("WXR-2026-12-001", "S1", QDate(2026, 12, 6));
    IssueBill out = issueOf("CK-1", {"S1"}, QDate(2026, 12, 7));
    store.saveIssue(out);
    // The second return gives S1 two receipt lines, so a view that joins sales to returns
    // carelessly would show its sale twice.
    receive("WX-2", {"S1"}, QDate(2026, 12, 20));  // the same machine back again
    db::exec(t.db(), "UPDATE tabRepairComeinSub SET isok = 1 WHERE PID = (SELECT ID FROM tabRepairComein WHERE ComeinNO = 'WX-2')");
    // Two machines sold, S1 and S2; S1 counted once per return would make 3. The next sum counts
    // the returned machines, and S1 is one in spite of its two returns.
    EXPECT_EQ(count("SELECT SUM(CurNumber) FROM salerepiarVIEW"), 2);
    EXPECT_EQ(count("SELECT SUM(Num) FROM salerepiarVIEW"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM saleRepairview2 WHERE isOk = 1 AND barcode = 'S1' AND ComeReason = '不通电'"), 1);
    // Here each return has a row of its own; only the second, not issued yet, has no Outdate.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RepairView WHERE MachineBarCode = 'S1'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RepairView WHERE MachineBarCode = 'S1' AND Outdate IS NULL"), 1);
}

// Three rows share the part "电容", and the different source of the last one does not split the
// group, as grouping looks at the chosen item only.
TEST(DefectAnalysis, GroupsByWhitelistedItemsAndSharesAddUp) {
    QList<DefectRow> rows(4);
    rows[0].part = "电容";
    rows[1].part = "电阻";
    rows[2].part = "电容";
    rows[3].part = "电容";
    rows[3].source = "生产车间";
    const QList<DefectGroup> g = groupDefects(rows, "元件名称");
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0].value, "电容");
    EXPECT_EQ(g[0].count, 3);
    // A text that is not one of the known items gives no groups at all, so it cannot get into a
    // query as a column name.
    EXPECT_TRUE(groupDefects(rows, "ProductName; DROP TABLE tabProduct").isEmpty());
    EXPECT_EQ(shareText(1, 4), "25.00%");
    EXPECT_EQ(shareText(2, 4), "50.00%");
    // A total of 0 gives an empty text instead of a division by zero. The last case shows the
    // thousands separator: 12345 / 10 is 1234.5, written as 123,450.00%.
    EXPECT_EQ(shareText(1, 0), "");
    EXPECT_EQ(shareText(12345, 10), "123,450.00%");
}

}  // namespace

// The TEST_P cases above run only through this line, once per engine; the two plain TEST cases
// need no database and run once.
MES_INSTANTIATE_ENGINES(AfterSales);
