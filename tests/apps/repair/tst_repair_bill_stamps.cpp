// Two PCs on one repair bill, on every engine: both load it, each changes
// the header or the same line (or one deletes that line), both save at
// once, round after round. One save stands; the other is refused with
// "该单据已被其他电脑修改或删除" as a rule's refusal and writes nothing, so
// the row holds what exactly one PC saved. After-sales receipts (508) and
// issue bills (510), after-sales (509) and production (507) repair records.
#include "after_sales_bills.h"
#include "after_sales_store.h"
#include "repair_record_store.h"
#include "row_stamp.h"

#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

using namespace mes;
using namespace mes::repair;

namespace {

// The two saves overlap differently from round to round, so one round could pass by luck.
// Repeating the race gives a faulty check more chances to show.
constexpr int kRounds = 15;

// One race: LOAD reads both PCs' copies (round ROUND); SAVE makes PC's
// change to its copy and saves it on PC's own connection; STORED is what
// the raced row holds now, EXPECTED what PC's save leaves there.
struct Race {
    // Names the race in failure messages through SCOPED_TRACE.
    const char* what;
    std::function<void(int round)> load;
    // Runs for both PCs at once, so it may change only the copy at index pc and must use the
    // connection it is given. A lost race has to leave it as a Refusal, which run() counts.
    std::function<void(int pc, int round, db::Database& db)> save;
    // Called after both PCs have finished, on the fixture's own connection.
    std::function<QString()> stored;
    // Receives the PC whose save stood, so the expected text depends on who won.
    std::function<QString(int pc, int round)> expected;
};

// Holds the client and product that the bills refer to, helpers that store a receipt or a repair
// record and return its ID, and run(), which carries out the races. Tests describe a race as
// functions over a pair of bill copies.
class RepairBillStamps : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    qint64 client = 0, product = 0;

    void SetUp() override {
        client =
            db::scalar(t.db(), "INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华东电力公司', 0) RETURNING ID")
                .toLongLong();
        product =
            db::scalar(t.db(), "INSERT INTO tabProduct (ProductNO, ProductName) VALUES ('DB-1', '电表') RETURNING ID")
                .toLongLong();
    }
    // A lookup without a value becomes "<gone>", a text no PC writes, so a deleted line can be
    // compared like any other result.
    QString text(const QString& sql, const db::Params& p = {}) {
        const QVariant v = db::scalar(t.db(), sql, p);
        return v.isValid() ? v.toString() : QStringLiteral("<gone>");
    }
    qint64 receive(const QString& no, const QStringList& codes) {
        ReceiptBill b = test::receiptOf(no, client, product, codes, QDate(2026, 12, 1));
        return AfterSalesStore(t.db()).saveReceipt(b);
    }
    // An after-sales record (winFlag 1) is made for a machine the test has received before; a
    // production record (0) uses a code registered in tabCrtCode. The single line gives the line
    // races something to change.
    qint64 record(int winFlag, const QString& no, const QString& code) {
        RepairRecordBill r;
        r.header.billNo = no;
        r.header.barcode = code;
        r.header.repairType = winFlag == 0 ? "维修" : "内修";
        r.header.date = QDate(2026, 12, 2);
        r.header.remark = "换电源板";
        RepairRecordLine l;
        l.repairMan = "张三";
        l.partBarcode = "PART-1";
        l.partQuantity = "1";
        r.lines.add(l);
        return RepairRecordStore(t.db(), winFlag).save(r);
    }

    // Runs RACE for kRounds rounds.
    void run(const Race& race) {
        SCOPED_TRACE(race.what);
        for (int round = 0; round < kRounds; ++round) {
            // Both copies are loaded before either PC starts, so both saves begin from the same
            // state of the bill.
            race.load(round);
            // The counters are new in each round and atomic because both PCs write to them.
            std::atomic<int> saved{0}, refused{0}, winner{-1};
            const QStringList errors = test::onEveryPc(t, 2, [&](int pc, db::Database& pcDb) {
                try {
                    race.save(pc, round, pcDb);
                    ++saved;
                    winner = pc;
                } catch (const Refusal& r) {
                    // Only the "changed elsewhere" refusal counts as losing the race. Another
                    // refusal is thrown on, so that it is not mistaken for the expected one.
                    if (r.text() != kChangedElsewhere) throw;
                    ++refused;
                }
            });
            ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            // One save and one refusal are required: two saves would mean an overwritten change,
            // none would mean that both PCs lost. This check also makes winner reliable, since
            // just one PC can have set it.
            ASSERT_EQ(saved.load(), 1) << "round " << round;
            ASSERT_EQ(refused.load(), 1) << "round " << round;
            // Compares the row with the winner's text, so a refused save that still wrote
            // something is caught.
            ASSERT_EQ(race.stored(), race.expected(winner, round)) << "round " << round;
        }
    }
};

// The text differs by PC and by round: pc 1 in round 4 gives "乙电脑第4次". A value left from an
// earlier round therefore cannot pass as the current one. The signature matches Race::expected, so
// most races pass the function itself.
QString mark(int pc, int round) { return QStringLiteral("%1电脑第%2次").arg(pc == 0 ? "甲" : "乙").arg(round); }

TEST_P(RepairBillStamps, AfterSalesReceiptsAndIssueBills) {
    std::array<ReceiptBill, 2> in;
    // Not const, because the delete race below stores a new receipt in it each round and its
    // functions read it by reference.
    qint64 receipt = receive("WX-1", {"M1", "M2"});
    run({"508 header", [&](int) { in.fill(*AfterSalesStore(t.db()).loadReceipt(receipt)); },
         [&](int pc, int round, db::Database& db) {
             in[pc].remark = mark(pc, round);
             AfterSalesStore(db).saveReceipt(in[pc]);
         },
         [&] {
             return text("SELECT Remark FROM tabRepairComein WHERE ID = :id", {{":id", receipt}});
         },
         mark});
    run({"508 line changed by both", [&](int) { in.fill(*AfterSalesStore(t.db()).loadReceipt(receipt)); },
         [&](int pc, int round, db::Database& db) {
             // Lines are changed by taking a copy and handing it back through update(). Index 1 is
             // machine M2, which is the row read back below.
             ReceiptLine l = in[pc].lines.at(1);
             l.remark = mark(pc, round);
             in[pc].lines.update(1, l);
             AfterSalesStore(db).saveReceipt(in[pc]);
         },
         [&] { return text("SELECT remark FROM tabRepairComeinSub WHERE MachineBarCode = 'M2'"); }, mark});
    // The winning delete removes the line for good, so each round needs its own receipt: round 3
    // makes WX-D3 with machine D3.
    run({"508 line changed by one, deleted by the other",
         [&](int round) {
             receipt = receive(QStringLiteral("WX-D%1").arg(round), {QStringLiteral("D%1").arg(round)});
             in.fill(*AfterSalesStore(t.db()).loadReceipt(receipt));
         },
         [&](int pc, int round, db::Database& db) {
             // PC 1 deletes and PC 0 edits. If the delete wins, the edit must not bring the line
             // back; if the edit wins, the line must survive with its remark.
             if (pc == 1) {
                 in[pc].lines.remove(0);
             } else {
                 ReceiptLine l = in[pc].lines.at(0);
                 l.remark = mark(pc, round);
                 in[pc].lines.update(0, l);
             }
             AfterSalesStore(db).saveReceipt(in[pc]);
         },
         [&] {
             // The receipt has a single line, so looking it up by its bill finds that line or
             // nothing.
             return text("SELECT remark FROM tabRepairComeinSub WHERE PID = :p", {{":p", receipt}});
         },
         [](int pc, int round) { return pc == 1 ? QStringLiteral("<gone>") : mark(pc, round); }});

    // An issue bill of a repaired machine.
    receive("WX-2", {"I1"});
    // The machine is received and has a repair record before the issue bill that sends it out is
    // saved.
    record(1, "WXR-1", "I1");
    IssueBill issue;
    issue.no = "WX-OUT-1";
    issue.clientId = client;
    issue.outDate = QDate(2026, 12, 9);
    IssueLine il;
    il.barcode = "I1";
    issue.lines.add(il);
    const qint64 out = AfterSalesStore(t.db()).saveIssue(issue);
    std::array<IssueBill, 2> outs;
    // The same issue bill serves both 510 races. Loading it again in each round picks up what the
    // last winner saved, so a refusal comes from the current race and not from an old copy.
    run({"510 header", [&](int) { outs.fill(*AfterSalesStore(t.db()).loadIssue(out)); },
         [&](int pc, int round, db::Database& db) {
             outs[pc].remark = mark(pc, round);
             AfterSalesStore(db).saveIssue(outs[pc]);
         },
         [&] {
             return text("SELECT Remark FROM tabRepairOut WHERE ID = :id", {{":id", out}});
         },
         mark});
    run({"510 line changed by both", [&](int) { outs.fill(*AfterSalesStore(t.db()).loadIssue(out)); },
         [&](int pc, int round, db::Database& db) {
             IssueLine l = outs[pc].lines.at(0);
             l.remark = mark(pc, round);
             outs[pc].lines.update(0, l);
             AfterSalesStore(db).saveIssue(outs[pc]);
         },
         [&] {
             return text("SELECT remark FROM tabRepairOutSub WHERE PID = :p", {{":p", out}});
         },
         mark});
}

TEST_P(RepairBillStamps, RepairRecordsOfBothKinds) {
    receive("WX-1", {"M1"});
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('P1', '2026-12-01', :p, 1)",
             {{":p", product}});
    // One body covers both kinds of record, since the same store class takes winFlag. M1 was
    // received for the after-sales record and P1 was registered for the production one.
    for (const int winFlag : {1, 0}) {
        const qint64 id = record(winFlag, QStringLiteral("WXR-%1").arg(winFlag), winFlag == 1 ? "M1" : "P1");
        std::array<RepairRecordBill, 2> copies;
        const auto load = [&](int) { copies.fill(*RepairRecordStore(t.db(), winFlag).load(id)); };
        run({winFlag == 1 ? "509 header" : "507 header", load,
             [&](int pc, int round, db::Database& db) {
                 copies[pc].header.remark = mark(pc, round);
                 RepairRecordStore(db, winFlag).save(copies[pc]);
             },
             [&] {
                 return text("SELECT Remark FROM tabRepairRecord WHERE ID = :id", {{":id", id}});
             },
             mark});
        run({winFlag == 1 ? "509 line" : "507 line", load,
             [&](int pc, int round, db::Database& db) {
                 RepairRecordLine l = copies[pc].lines.at(0);
                 // The responsibility field is stored in the column errorReason, which is why the
                 // check below reads that column.
                 l.responsibility = mark(pc, round);
                 copies[pc].lines.update(0, l);
                 RepairRecordStore(db, winFlag).save(copies[pc]);
             },
             [&] {
                 return text("SELECT errorReason FROM tabRepairRecordSub WHERE PID = :id", {{":id", id}});
             },
             mark});
    }
}

// The same PC saves on from what it saved, without reading the bill again.
TEST_P(RepairBillStamps, ABillSavedAgainFromItsOwnSave) {
    const qint64 id = receive("WX-1", {"M1"});
    // Loaded once, before the loop. The second and third saves can pass only if the bill object
    // was brought up to date by the save before; otherwise they would be refused as changed by
    // another PC.
    ReceiptBill b = *AfterSalesStore(t.db()).loadReceipt(id);
    for (const char* remark : {"一", "二", "三"}) {
        b.remark = QString::fromUtf8(remark);
        ReceiptLine l = b.lines.at(0);
        l.remark = b.remark;
        b.lines.update(0, l);
        AfterSalesStore(t.db()).saveReceipt(b);
    }
    // Read by the line's own ID, so the three saves must have updated one row and not replaced it
    // with new ones.
    EXPECT_EQ(text("SELECT remark FROM tabRepairComeinSub WHERE ID = :id", {{":id", b.lines.at(0).id}}), "三");
}

// A delete of a bill that another PC deleted meanwhile says so, as the
// other bills do, instead of returning as if it had deleted it.
TEST_P(RepairBillStamps, ADeleteOfABillAnotherPcDeletedSaysSo) {
    const qint64 receipt = receive("WX-1", {"M1"});
    receive("WX-2", {"I1"});
    // This repair record lets machine I1 go on the issue bill below. The records that are deleted
    // belong to M1 and P1.
    record(1, "WXR-1", "I1");
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('P1', '2026-12-01', :p, 1)",
             {{":p", product}});
    const qint64 production = record(0, "WXR-0", "P1");
    const qint64 afterSales = record(1, "WXR-2", "M1");
    IssueBill issue;
    issue.no = "WX-OUT-1";
    issue.clientId = client;
    issue.outDate = QDate(2026, 12, 9);
    IssueLine il;
    il.barcode = "I1";
    issue.lines.add(il);
    const qint64 out = AfterSalesStore(t.db()).saveIssue(issue);
    // Each removal takes the connection as an argument, so the same function can run first for one
    // PC and then for the other. The receipt comes last, after the repair record made for its
    // machine M1.
    const struct {
        const char* what;
        std::function<void(db::Database&)> remove;
    } bills[] = {
        {"509 record", [&](db::Database& d) { RepairRecordStore(d, 1).remove(afterSales); }},
        {"507 record", [&](db::Database& d) { RepairRecordStore(d, 0).remove(production); }},
        {"510 issue", [&](db::Database& d) { AfterSalesStore(d).removeIssue(out); }},
        {"508 receipt", [&](db::Database& d) { AfterSalesStore(d).removeReceipt(receipt); }},
    };
    // A second connection to the same database stands for the other PC.
    const std::unique_ptr<db::Database> other = t.connect();
    for (const auto& bill : bills) {
        SCOPED_TRACE(bill.what);
        bill.remove(*other);  // PC B deletes it
        // A refusal jumps past ADD_FAILURE. That macro records a failure without throwing, so a
        // silent second delete is reported and the remaining bills are still tried.
        try {
            bill.remove(t.db());  // PC A, still showing it, deletes it too
            ADD_FAILURE() << "the second delete passed in silence";
        } catch (const RepairRefusal& r) {
            EXPECT_EQ(r.text(), kChangedElsewhere);
        }
    }
}

MES_INSTANTIATE_ENGINES(RepairBillStamps);

}  // namespace
