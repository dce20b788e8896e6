// A finished product's replaced barcode is retired at every entry, on every
// engine: a machine lives its whole life (built, repaired, finished, sold,
// returned, repaired, issued), its code is replaced, and then every place
// that takes a scanned or typed barcode (store bills, the sold check, the
// after-sales receipt, record and issue, the production record, the repair
// lines, the replacements, the stations, the bindings, the scan list and
// packing) refuses the old code with the stations' message and writes
// nothing, while the machine's next return goes on under the new code.
// Issue 44: a retired code was sold, received and repaired as a second
// machine. On PostgreSQL a replacement and an entry of the old code at the
// same moment never leave a bill under the old code.
#include "after_sales_bills.h"
#include "after_sales_store.h"
#include "barcode_replacement.h"
#include "repair_fixture.h"
#include "repair_record_store.h"
#include "repair_stats.h"

#include "db_error.h"
#include "packing_service.h"
#include "procedures.h"
#include "scan_list.h"
#include "sql.h"
#include "store_bill.h"
#include "store_codes.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace mes;
using namespace mes::repair;

namespace {

// The text any entry refused with: a rule's refusal, a database procedure's
// refusal, or empty when it took the code.
QString refusedWith(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Refusal& r) {
        return r.text();
    } catch (const db::DbError& e) {
        return e.text();
    }
    return {};
}

class RetiredCodes : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::RepairLine line = test::RepairLine::build(t.db(), 2, 4);
    qint64 client = 0;

    void SetUp() override {
        client =
            db::scalar(t.db(), "INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华东电力公司', 0) RETURNING ID")
                .toLongLong();
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }

    // An out-bill of CODE, saved through the store.
    qint64 sell(db::Database& db, const QString& no, const QString& code) {
        stores::StoreHeader h;
        h.billNo = no;
        h.date = QDate(2026, 11, 1);
        h.clientId = client;
        bills::BillLines<stores::StoreLine> lines;
        stores::StoreLine l;
        l.productId = line.f.product;
        l.quantity = 1;
        l.barcode = code;
        lines.add(l);
        return stores::StoreBillRepo(db, stores::BillKind::Out).save(h, lines, true, {});
    }
    qint64 receive(db::Database& db, const QString& no, const QString& code, const QDate& day) {
        ReceiptBill b;
        b.no = no;
        b.clientId = client;
        b.comeDate = day;
        ReceiptLine l;
        l.productId = line.f.product;
        l.barcode = code;
        b.lines.add(l);
        return AfterSalesStore(db).saveReceipt(b);
    }
    IssueBill issueOf(const QString& no, const QString& code, const QDate& day) {
        IssueBill b;
        b.no = no;
        b.clientId = client;
        b.outDate = day;
        IssueLine l;
        l.barcode = code;
        b.lines.add(l);
        return b;
    }
};

TEST_P(RetiredCodes, AReplacedCodeIsRefusedAtEveryEntryAndTheMachineLivesOnUnderTheNewOne) {
    const QString old = line.codes[0], fresh = line.codes[1];
    // Its first life: sent to repair, repaired, finished at the line, sold,
    // returned, repaired and issued.
    line.sendToRepair(t.db(), old, 0);
    test::RepairLine::bindComponent(t.db(), old, "K-1", line.f.material);
    RepairRecordStore production(t.db(), 0);
    RepairRecordBill done = test::afterSalesRecordOf("WXR-26-10-001", old, QDate(2026, 10, 1));
    production.repairDone(done);
    for (int i = 0; i < 2; ++i) {
        station::CheckIn c = line.station(t.db(), i);
        ASSERT_EQ(c.scan(old).kind, station::ScanResult::Kind::Accepted) << i;
        ASSERT_EQ(c.save("0001").kind, station::SaveResult::Kind::Saved) << i;
    }
    sell(t.db(), "CK-20261101-0001", old);
    receive(t.db(), "WX-2026-11-001", old, QDate(2026, 11, 10));
    RepairRecordStore afterSales(t.db(), 1);
    RepairRecordBill firstRepair = test::afterSalesRecordOf("WXR-2026-11-002", old, QDate(2026, 11, 12));
    afterSales.save(firstRepair);
    IssueBill firstIssue = issueOf("WX-2026-11-003", old, QDate(2026, 11, 15));
    AfterSalesStore(t.db()).saveIssue(firstIssue);

    BarcodeReplacement(t.db()).replaceFinished(old, fresh);
    const QString retired = db::retiredCodeText(old, fresh);

    // Every entry of a scanned or typed barcode, with the old code.
    AfterSalesStore store(t.db());
    const auto production507 = [&](auto close) {
        RepairRecordBill b = test::afterSalesRecordOf("WXR-26-12-009", old, QDate(2026, 12, 9));
        close(b);
    };
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('K-2', '2026-12-17', :p, 1)",
             {{":p", line.f.material}});
    const struct {
        const char* entry;
        std::function<void()> take;
    } entries[] = {
        {"store bill code lookup", [&] { stores::linesOfBarcode(t.db(), " " + old + " "); }},
        {"sold check of an out-bill", [&] { sell(t.db(), "CK-20261201-0001", old); }},
        {"508 scan", [&] { store.machineProduct(old); }},
        {"508 save", [&] { receive(t.db(), "WX-2026-12-001", old, QDate(2026, 12, 1)); }},
        {"509 scan", [&] { store.receivedMachine(old); }},
        {"509 save",
         [&] {
             RepairRecordBill b = test::afterSalesRecordOf("WXR-2026-12-002", old, QDate(2026, 12, 2));
             afterSales.save(b);
         }},
        {"510 scan", [&] { store.machineToIssue(old); }},
        {"510 save",
         [&] {
             IssueBill b = issueOf("WX-2026-12-003", old, QDate(2026, 12, 3));
             store.saveIssue(b);
         }},
        {"507 scan", [&] { production.scanProduct(old); }},
        {"507 repair done", [&] { production507([&](RepairRecordBill& b) { production.repairDone(b); }); }},
        {"507 scrap", [&] { production507([&](RepairRecordBill& b) { production.scrap(b); }); }},
        {"507 save", [&] { production507([&](RepairRecordBill& b) { production.save(b); }); }},
        {"repair line component", [&] { productOfCode(t.db(), old, true); }},
        {"503 old code", [&] { BarcodeReplacement(t.db()).replaceFinished(old, line.codes[2]); }},
        {"503 new code", [&] { BarcodeReplacement(t.db()).replaceFinished(fresh, old); }},
        {"504 parent code", [&] { BarcodeReplacement(t.db()).replaceInside(old, "K-1", "K-2"); }},
        {"station record", [&] { db::getCodeBring(t.db(), QString::number(line.f.product), "1", old, ""); }},
        {"binding", [&] { db::saveCodeRelation(t.db(), old, "K-2"); }},
    };
    for (const auto& e : entries) EXPECT_EQ(refusedWith(e.take), retired) << e.entry;
    EXPECT_EQ(line.station(t.db(), 0).scan(old).message, retired);
    assembly::DbCodeLookup lookup(t.db());
    for (const assembly::ScanMode mode : {assembly::ScanMode::Assembly, assembly::ScanMode::Station}) {
        assembly::ScanList list(mode);
        const assembly::ScanList::Outcome o = list.scan(lookup, old);
        EXPECT_EQ(o.kind, assembly::ScanList::Outcome::Kind::Refused);
        EXPECT_EQ(o.message, retired);
    }
    packing::PackingService packing(t.db(), packing::officePlace(), line.f.line);
    EXPECT_EQ(packing.refusal(old), retired);
    packing.savePackage("BOX-1", {old});

    // Nothing of it was written under the old code.
    for (const char* sql : {"SELECT COUNT(*) FROM TovicStore WHERE BarCode = :c",
                            "SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c",
                            "SELECT COUNT(*) FROM tabRepairOutSub WHERE MachineBarCode = :c",
                            "SELECT COUNT(*) FROM tabRepairRecord WHERE MachineBarCode = :c",
                            "SELECT COUNT(*) FROM tabCodeBring WHERE CrtCode = :c",
                            "SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :c OR cldCode = :c",
                            "SELECT COUNT(*) FROM tabCodeRelation2 WHERE cldCode = :c",
                            "SELECT COUNT(*) FROM tempEnter WHERE barcode = :c"})
        EXPECT_EQ(count(sql, {{":c", old}}), 0) << sql;
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode"), 1);

    // Its next life, under the new code: back from the client, repaired,
    // issued again; the statistics count one machine each month.
    EXPECT_EQ(stores::linesOfBarcode(t.db(), fresh).size(), 1);
    EXPECT_EQ(refusedWith([&] { sell(t.db(), "CK-20261201-0002", fresh); }),
              QStringLiteral("条码") + fresh + QStringLiteral("已在出库单CK-20261101-0001中出库，不能重复销售!"));
    receive(t.db(), "WX-2026-12-004", fresh, QDate(2026, 12, 4));
    EXPECT_EQ(refusedWith([&] { store.machineToIssue(fresh); }), after_sales_text::notReady + fresh);
    RepairRecordBill again = test::afterSalesRecordOf("WXR-2026-12-005", fresh, QDate(2026, 12, 5));
    afterSales.save(again);
    ASSERT_TRUE(store.machineToIssue(fresh).has_value());
    IssueBill secondIssue = issueOf("WX-2026-12-006", fresh, QDate(2026, 12, 6));
    store.saveIssue(secondIssue);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c AND CSflag = 2", {{":c", fresh}}), 2);
    for (const QDate& month : {QDate(2026, 11, 30), QDate(2026, 12, 31)}) {
        const QList<MonthlyRepairRow> rows = MonthlyRepairStats::compute(t.db(), month);
        ASSERT_EQ(rows.size(), 1) << month.toString().toStdString();
        EXPECT_EQ(rows[0].in, 1);
        EXPECT_EQ(rows[0].repaired, 1);
        EXPECT_EQ(rows[0].out, 1);
    }
}

// A replacement and an entry of the old code at the same moment, on two
// PCs, round after round: the entry is refused, or it lands first and the
// replacement carries its bill to the new code. Never does a sale, a return
// or a repair stay under the retired code.
TEST_P(RetiredCodes, AnEntryRacingAReplacementNeverLeavesABillUnderTheOldCode) {
    constexpr int kRounds = 40;
    const QStringList olds = line.f.registerProducts(t.db(), "RO", kRounds);
    const QStringList news = line.f.registerProducts(t.db(), "RN", kRounds);
    for (const QString& o : olds) test::RepairLine::bindComponent(t.db(), o, "K-" + o, line.f.material);
    // Each round's entry: a sale, a return or an after-sales repair of the
    // round's old code (a repair needs the return first).
    for (int i = 2; i < kRounds; i += 3) receive(t.db(), QStringLiteral("WX-R-%1").arg(i), olds[i], QDate(2026, 12, 1));
    std::atomic<int> ready[kRounds]{};
    std::atomic<bool> stop{false};
    const QStringList errors = test::onEveryPc(t, 2, [&](int pc, db::Database& db) {
        for (int i = 0; i < kRounds && !stop; ++i) {
            // Both PCs start the round together.
            ++ready[i];
            while (ready[i].load() < 2 && !stop) {}
            try {
                if (pc == 0) {
                    BarcodeReplacement(db).replaceFinished(olds[i], news[i]);
                    continue;
                }
                const QString why = refusedWith([&] {
                    switch (i % 3) {
                    case 0:
                        sell(db, QStringLiteral("CK-R-%1").arg(i), olds[i]);
                        break;
                    case 1:
                        receive(db, QStringLiteral("WX-R-%1").arg(i), olds[i], QDate(2026, 12, 1));
                        break;
                    default: {
                        RepairRecordBill r =
                            test::afterSalesRecordOf(QStringLiteral("WXR-R-%1").arg(i), olds[i], QDate(2026, 12, 2));
                        RepairRecordStore(db, 1).save(r);
                    }
                    }
                });
                if (!why.isEmpty() && why != db::retiredCodeText(olds[i], news[i]))
                    throw std::runtime_error(why.toStdString());
            } catch (...) {
                stop = true;
                throw;
            }
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int i = 0; i < kRounds; ++i) {
        for (const char* sql : {"SELECT COUNT(*) FROM TovicStore WHERE BarCode = :c",
                                "SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c",
                                "SELECT COUNT(*) FROM tabRepairRecord WHERE MachineBarCode = :c"})
            EXPECT_EQ(count(sql, {{":c", olds[i]}}), 0) << sql << " round " << i;
    }
}

}  // namespace

MES_INSTANTIATE_ENGINES(RetiredCodes);
