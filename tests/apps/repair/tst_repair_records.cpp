// Repair records on every engine: a product sent to repair comes back to the
// station that sent it only with its record saved, or is scrapped with its
// lines kept; every refusal leaves nothing behind. Also the bill numbers,
// the line states, loading, moving, deleting, and the after-sales records'
// marks on the receipt lines.
#include "repair_fixture.h"
#include "repair_record_store.h"
#include "repair_text.h"

#include "refusal_text.h"
#include "route_store.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::repair;

namespace {

// Only the two barcodes differ between lines. The product ids stay unset, so a test that needs a
// model to be looked up sets them itself. Quantities are text here and are reduced to digits later
// by the store.
RepairRecordLine partLine(const QString& component, const QString& part) {
    RepairRecordLine l;
    l.componentBarcode = component;
    l.repairMan = "王五";
    l.repairDate = QDate(2026, 12, 17);
    l.partBarcode = part;
    l.partStation = "焊接";
    l.partQuantity = "1";
    l.defectStation = "波峰焊";
    l.defectProcess = "虚焊";
    l.responsibility = "操作工";
    l.defectQuantity = "2";
    return l;
}

// Each test runs once per engine name given as the parameter. Members are built in declaration
// order, and both the line and the store take their connection from t, so t must stay first.
class RepairRecords : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::RepairLine line = test::RepairLine::build(t.db());
    // Kind 0 makes this the production store, whose rows carry WinFlag 0. Tests that need
    // after-sales records build a second store with kind 1 on the same database.
    RepairRecordStore store{t.db(), 0};

    // Returns the first value of any query, not just a COUNT, so the tests also read single
    // columns such as iType or DoNumber with it.
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    // Builds a bill that passes the number and remark checks, so a test breaks just the part it is
    // about. The repair type is left out because the production store writes 维修 or 报废 itself. Two
    // bills in one test need different numbers unless the clash is the point.
    RepairRecordBill billFor(const QString& code, const QString& no = "WXR-26-12-001") {
        RepairRecordBill b;
        b.header.billNo = no;
        b.header.barcode = code;
        b.header.date = QDate(2026, 12, 17);
        b.header.reMan = "王五";
        b.header.remark = "换电容";
        b.lines.add(partLine("C-1", "E-1"));
        return b;
    }
};

TEST_P(RepairRecords, RepairDoneSendsTheProductBackToItsStationAndItFinishes) {
    const QString code = line.codes[0];
    // Stations count from 0, so 1 is the second one. The product must later come back to steps[1].
    line.sendToRepair(t.db(), code, 1);
    // The spaces around the code check that a scan is trimmed before the lookup.
    const ProductScan scan = store.scanProduct(" " + code + " ");
    EXPECT_TRUE(scan.waiting);
    EXPECT_EQ(scan.defect, "虚焊");
    EXPECT_EQ(scan.productNo, "P001");
    route::RouteStore route(t.db());
    const qint64 pid = route.findRecord(code);
    // The id of the failing step is kept to prove that the repair adds a new step instead of
    // rewriting this one.
    const qint64 before = route.latestStep(pid)->id;

    RepairRecordBill bill = billFor(code);
    const qint64 id = store.repairDone(bill);
    EXPECT_GT(id, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE ID = :i AND RepairType = '维修' AND WinFlag = 0 "
                    "AND ClientName = '生产车间'", {{":i", id}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecordSub WHERE PID = :i", {{":i", id}}), 1);
    // Exactly one repair step, latest, pointing back at the sending station.
    const route::Step back = *route.latestStep(pid);
    EXPECT_NE(back.id, before);
    EXPECT_EQ(back.routNo, "WX00001");
    EXPECT_EQ(back.workTxt, "维修");
    EXPECT_EQ(back.iState, 1);
    EXPECT_EQ(back.toWorkId, line.f.steps[1]);
    EXPECT_EQ(back.toWork, "G2(工序2)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE pID = :p AND RoutNo = 'WX00001'", {{":p", pid}}), 1);
    // The end mark has to move to the new step. With two marked rows a station could not tell
    // which step is the current one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE pID = :p AND isEnd = 1", {{":p", pid}}), 1);
    // Repair puts the product back to iType 0, which lets the stations below take it until it
    // reaches Finished.
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE ID = :p", {{":p", pid}}), 0);
    EXPECT_FALSE(store.scanProduct(code).waiting);
    // The line takes it again at the second station and it finishes, counted once.
    for (int i = 1; i < 3; ++i) {
        // The loop starts at 1 because the product passed station 0 before it failed. ASSERT stops
        // at the first refusal, since the later station depends on the earlier one.
        station::CheckIn c = line.station(t.db(), i);
        ASSERT_EQ(c.scan(code).kind, station::ScanResult::Kind::Accepted) << i;
        ASSERT_EQ(c.save("0001").kind, station::SaveResult::Kind::Saved);
    }
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE ID = :p", {{":p", pid}}), route::Finished);
    // The product went through the second station twice, yet the task may count it as one finished
    // piece.
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", line.task}}), 1);
    // A second "repair done" finds the product no longer waiting.
    RepairRecordBill again = billFor(code, "WXR-26-12-002");
    // The refusal is a fixed text followed by the product's next station. A finished product has
    // no next station, so nothing follows.
    EXPECT_EQ(test::refusalText([&] { store.repairDone(again); }), text::notForRepair + "");
}

TEST_P(RepairRecords, ARefusedCloseWritesNothing) {
    const QString waiting = line.codes[0], passing = line.codes[1];
    line.sendToRepair(t.db(), waiting, 1);
    line.sendToRepair(t.db(), passing, 0);
    // Rewriting ToWork on the current step makes this product one that is on the line but headed
    // for a normal station. The expected message repeats this text after notForRepair.
    db::exec(t.db(), "UPDATE tabCodeBringSub SET ToWork = 'G3(工序3)' WHERE pID = :p AND isEnd = 1",
             {{":p", route::RouteStore(t.db()).findRecord(passing)}});
    // Counted after the setup, so the comparison below sees only what the refused closes might
    // have added.
    const qint64 steps = count("SELECT COUNT(*) FROM tabCodeBringSub");
    // The change is optional. An empty std::function throws when called, which is why the loop
    // tests it first.
    struct Case {
        QString code;
        std::function<void(RepairRecordBill&)> change;
        QString message;
    };
    const Case cases[] = {
        {passing, {}, text::notForRepair + "G3(工序3)"},
        {waiting, [](RepairRecordBill& b) { b.header.remark.clear(); }, text::remarkEmpty},
        {"RP9999", {}, text::scanFirst},
        {waiting, [](RepairRecordBill& b) { b.header.billNo = "  "; }, text::emptyBillNo},
    };
    for (const Case& c : cases) {
        // Four cases times two kinds of close give eight refused attempts. The bill is built anew
        // each time, so nothing an attempt leaves in it can reach the next one.
        for (bool scrap : {false, true}) {
            RepairRecordBill b = billFor(c.code);
            if (c.change) c.change(b);
            EXPECT_EQ(test::refusalText([&] { scrap ? store.scrap(b) : store.repairDone(b); }), c.message)
                << c.message.toStdString();
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecordSub"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), steps);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE IsScrap = 1"), 0);
    // A number in use is refused, and so is a bill with neither lines nor remark.
    RepairRecordBill first = billFor(waiting);
    // This save takes the default number WXR-26-12-001. The next bill uses the same default and
    // must therefore be refused as a duplicate.
    store.save(first);
    RepairRecordBill dup = billFor(waiting);
    EXPECT_EQ(test::refusalText([&] { store.repairDone(dup); }), text::billNoTaken);
    // The number is filled in so that the missing content, not an empty number, is what gets
    // refused.
    RepairRecordBill empty;
    empty.header.billNo = "WXR-26-12-009";
    empty.header.barcode = waiting;
    EXPECT_EQ(test::refusalText([&] { store.save(empty); }), text::nothingToSave);
    // The bill still has no content, but the message changes to the bad barcode, so the barcode is
    // checked before the content.
    empty.header.barcode = "NOPE";
    EXPECT_EQ(test::refusalText([&] { store.save(empty); }), text::badBarcode);
    EXPECT_EQ(test::refusalText([&] { store.scanProduct("NOPE"); }), text::badScan);
    // This code gets a different refusal from NOPE: it is known, but nothing in this test has put
    // it on the line.
    EXPECT_EQ(test::refusalText([&] { store.scanProduct(line.codes[3]); }), text::notOnLine);
}

TEST_P(RepairRecords, ScrapKeepsTheLinesAndNoStationTakesTheProductAgain) {
    const QString code = line.codes[0];
    line.sendToRepair(t.db(), code, 1);
    RepairRecordBill bill = billFor(code);
    bill.lines.add(partLine("C-2", "E-2"));
    const qint64 id = store.scrap(bill);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE ID = :i AND RepairType = '报废'", {{":i", id}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecordSub WHERE PID = :i", {{":i", id}}), 2);
    route::RouteStore route(t.db());
    const qint64 pid = route.findRecord(code);
    const route::Step last = *route.latestStep(pid);
    // A scrapped product leads nowhere: the destination text is 无, the state is 0 and there is no
    // positive station id. Zero and negative ids both count as none.
    EXPECT_EQ(last.toWork, "无");
    EXPECT_EQ(last.iState, 0);
    EXPECT_LE(last.toWorkId, 0);
    // Scrapping is written in two places, on the product's route record here and on its barcode in
    // tabCrtCode below.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE ID = :p AND iType = 2 AND Instore = 1", {{":p", pid}}), 1);
    EXPECT_EQ(count("SELECT IsScrap FROM tabCrtCode WHERE TmpCode = :c", {{":c", code}}), 1);
    // All three stations are tried, including the one that sent the product to repair, because
    // none of them may accept it.
    for (int i = 0; i < 3; ++i) {
        station::CheckIn c = line.station(t.db(), i);
        EXPECT_EQ(c.scan(code).message, station::checkin_text::scrappedProduct) << i;
    }
    // A fresh number keeps the duplicate-number refusal from hiding the one about the scrapped
    // product.
    RepairRecordBill again = billFor(code, "WXR-26-12-002");
    EXPECT_EQ(test::refusalText([&] { store.scrap(again); }), text::scrapped);
}

TEST_P(RepairRecords, BillNumbersFollowTheSharedCounter) {
    // The upsert sets the counter to 41 whether or not row 33 exists, so the next number drawn is
    // 42.
    db::exec(t.db(), "INSERT INTO TabAuthor (ID, AuthorNum) VALUES (33, 41) ON CONFLICT (ID) DO UPDATE SET AuthorNum = 41");
    // A date in the past shows that year and month come from the argument and not from the clock.
    const QDate may(2008, 5, 20);
    // Both kinds number from the one counter in one format: each number once.
    EXPECT_EQ(store.nextBillNo(may), "WXR-2008-05-042");
    EXPECT_EQ(store.nextBillNo(may), "WXR-2008-05-043");
    // The second store continues at 044 and the first one then gives 045, so the counter lives in
    // the database and neither object keeps its own copy.
    RepairRecordStore afterSales(t.db(), 1);
    EXPECT_EQ(afterSales.nextBillNo(may), "WXR-2008-05-044");
    EXPECT_EQ(store.nextBillNo(may), "WXR-2008-05-045");
    // Only the last three digits of the counter go into the number: 1998 gives 998, and 7 is
    // padded to 007.
    EXPECT_EQ(RepairRecordStore::billNo(may, 1998), "WXR-2008-05-998");
    EXPECT_EQ(RepairRecordStore::billNo(may, 7), "WXR-2008-05-007");
}

TEST_P(RepairRecords, LinesAreWrittenByStateAndBillsLoadMoveAndDeleteByKind) {
    const QString code = line.codes[0];
    RepairRecordBill bill = billFor(code);
    bill.lines.add(partLine("C-2", "E-2"));
    RepairRecordLine withProduct = partLine("C-3", "E-3");
    // Product ids are set on this line alone, so that loading has to find the model name M001 from
    // them.
    withProduct.componentProduct = line.f.material;
    withProduct.partProduct = line.f.material;
    bill.lines.add(withProduct);
    bill.lines.remove(1);  // added and removed: leaves no trace
    const qint64 id = store.save(bill);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecordSub WHERE PID = :i", {{":i", id}}), 2);

    std::optional<RepairRecordBill> loaded = store.load(id);
    ASSERT_TRUE(loaded);
    // Lines C-1 and C-3 are left, because C-2 was removed before the save. Index 1 is therefore
    // the line with the product ids.
    ASSERT_EQ(loaded->lines.visibleCount(), 2);
    EXPECT_EQ(loaded->productNo, "P001");
    EXPECT_EQ(loaded->lines.at(1).componentProduct, line.f.material);
    EXPECT_EQ(loaded->lines.at(1).partModel, "M001");
    RepairRecordLine changed = loaded->lines.at(0);
    // Non-digits are dropped on saving, so 7x is stored as 7.
    changed.defectQuantity = "7x";
    loaded->lines.update(0, changed);
    // Unlike C-2 above, this line is already stored, so removing it must delete its row at the
    // next save.
    loaded->lines.remove(1);
    loaded->header.remark = "改过";
    store.save(*loaded);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecordSub WHERE PID = :i", {{":i", id}}), 1);
    EXPECT_EQ(count("SELECT joinnum FROM tabRepairRecordSub WHERE PID = :i", {{":i", id}}), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE Remark = '改过' AND RepairType = '维修'"), 1);

    // An after-sales record between two production ones is never reached here.
    db::exec(t.db(), "INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, WinFlag) VALUES ('A1', :c, '内修', 1)",
             {{":c", code}});
    RepairRecordBill second = billFor(code, "WXR-26-12-002");
    const qint64 id2 = store.save(second);
    EXPECT_EQ(store.neighbour(id, true), id2);
    EXPECT_EQ(store.neighbour(id2, false), id);
    EXPECT_FALSE(store.neighbour(id2, true));
    EXPECT_FALSE(store.load(id2 - 1));
    // The start position is one past the last record, so that moving back from a new bill lands on
    // the newest saved one.
    EXPECT_EQ(store.startId(), id2 + 1);

    // A bill whose barcode is no longer registered still loads.
    db::exec(t.db(), "DELETE FROM tabCrtCode WHERE TmpCode = :c", {{":c", code}});
    EXPECT_TRUE(store.load(id2));
    // FinFlag 1 blocks deletion. The bill without the flag is deleted next, which leaves one
    // production record.
    db::exec(t.db(), "UPDATE tabRepairRecord SET FinFlag = 1 WHERE ID = :i", {{":i", id}});
    EXPECT_EQ(test::refusalText([&] { store.remove(id); }), text::referenced);
    store.remove(id2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE WinFlag = 0"), 1);
}

// One machine is received twice. The older line is closed with CSflag 2 and FinFlag 1, the newer
// one is open with both at 0, and a barcode match alone would hit both.
TEST_P(RepairRecords, AnAfterSalesRecordMarksOnlyTheOpenReceiptLine) {
    const QString code = line.codes[0];
    const qint64 oldBill = db::scalar(t.db(), "INSERT INTO tabRepairComein (ComeinNO) VALUES ('WX-1') RETURNING ID").toLongLong();
    const qint64 newBill = db::scalar(t.db(), "INSERT INTO tabRepairComein (ComeinNO) VALUES ('WX-2') RETURNING ID").toLongLong();
    db::exec(t.db(), "INSERT INTO tabRepairComeinSub (PID, MachineBarCode, CSflag, FinFlag) VALUES (:p, :c, 2, 1)",
             {{":p", oldBill}, {":c", code}});
    db::exec(t.db(), "INSERT INTO tabRepairComeinSub (PID, MachineBarCode, CSflag, FinFlag) VALUES (:p, :c, 0, 0)",
             {{":p", newBill}, {":c", code}});
    RepairRecordStore afterSales(t.db(), 1);
    RepairRecordBill bill = billFor(code, "WXR-2026-12-001");
    // The spaces must be gone in the stored row, which is compared with 内修 exactly. Here the
    // caller chooses the type, unlike on a production bill.
    bill.header.repairType = " 内修 ";
    bill.header.workPlace = "王五";
    RepairRecordBill stranger = billFor("NOT-RECEIVED", "WXR-2026-12-002");
    EXPECT_EQ(test::refusalText([&] { afterSales.save(stranger); }), text::notOnReceipt);
    const qint64 id = afterSales.save(bill);
    const QString states = "SELECT CSflag FROM tabRepairComeinSub WHERE PID = :p";
    EXPECT_EQ(count(states, {{":p", oldBill}}), 2);
    EXPECT_EQ(count(states, {{":p", newBill}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE ID = :i AND RepairType = '内修' AND WinFlag = 1",
                    {{":i", id}}), 1);
    // Re-saving changes no mark; deleting the only record opens the line again.
    db::exec(t.db(), "UPDATE tabRepairComeinSub SET CSflag = 0 WHERE PID = :p", {{":p", newBill}});
    // Saving the same object again is not refused for its number, so after the first save it
    // stands for the stored record.
    afterSales.save(bill);
    EXPECT_EQ(count(states, {{":p", newBill}}), 0);
    // The mark goes back to 1 so that the deletion below has something to reopen.
    db::exec(t.db(), "UPDATE tabRepairComeinSub SET CSflag = 1 WHERE PID = :p", {{":p", newBill}});
    EXPECT_FALSE(store.load(id));  // the production window never loads it
    afterSales.remove(id);
    EXPECT_EQ(count(states, {{":p", newBill}}), 0);
    EXPECT_EQ(count(states, {{":p", oldBill}}), 2);
}

TEST(RepairLines, CutsKeepWholeCharactersAndQuantitiesKeepDigits) {
    RepairRecordLine l;
    // The text is 21 UTF-16 units: 19 characters and a pair of two. A cut after 20 units would
    // keep half the pair, so the whole pair has to go and 19 remain.
    l.repairMan = QString(19, QChar(0x738B)) + QString::fromUtf8("😀");  // a surrogate pair at the cut
    // Letters go first and the cut to ten comes after: 12a3456789012 becomes 123456789012, then
    // 1234567890. Cutting first would leave only nine digits.
    l.partQuantity = "12a3456789012";
    // With no digit in it the quantity becomes empty, not 0.
    l.defectQuantity = "x";
    l.cutToWidths();
    EXPECT_EQ(l.repairMan, QString(19, QChar(0x738B)));
    EXPECT_EQ(l.partQuantity, "1234567890");
    EXPECT_EQ(l.defectQuantity, "");
}

}  // namespace

// A TEST_P suite runs only for the parameters it is instantiated with. RepairLines is a plain TEST
// without a database and does not depend on this.
MES_INSTANTIATE_ENGINES(RepairRecords);
