// Barcode replacement on every engine: a component's code inside a product
// and a finished product's own code. Codes are compared trimmed, a
// replacement that would change nothing or merge two histories is refused
// and writes nothing, a done one is logged in the same transaction.
#include "after_sales_store.h"
#include "barcode_replacement.h"
#include "repair_fixture.h"
#include "repair_record_store.h"

#include "db_error.h"
#include "procedures.h"
#include "refusal_text.h"
#include "route_store.h"
#include "sql.h"
#include "test_db.h"
#include "trace.h"
#include "work_step_bill.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::repair;

namespace {

// Runs BarcodeReplacement against a small production line whose first product sits in repair with
// two components inside. The setup leaves a known chain in the tables: a route record for the
// product, two bindings under it and a registered but unbound component code. A test calls
// replaceInside or replaceFinished and then counts rows, so the checks read what was stored rather
// than what the class reports. The last test takes one product through repair, sale and return
// before its code is replaced, then reads its history back by both codes.
class Replacement : public ::testing::TestWithParam<std::string> {
protected:
    // Members are built in the order they are declared, so the database must stay above the line
    // and the replacement object, which both use t.db().
    test::TestDatabase t{GetParam()};
    test::RepairLine line = test::RepairLine::build(t.db(), 2, 4);
    BarcodeReplacement replace{t.db()};
    QString product;

    void SetUp() override {
        // Two components are bound so that a test can tell a change to one binding from a change
        // to all the bindings of the product. K-NEW is registered for the same material as K-OLD
        // but lies inside nothing, which makes it an acceptable new code.
        product = line.codes[0];
        line.sendToRepair(t.db(), product, 0);
        test::RepairLine::bindComponent(t.db(), product, "K-OLD", line.f.material);
        test::RepairLine::bindComponent(t.db(), product, "K-OTHER", line.f.material);
        db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('K-NEW', '2026-12-17', :p, 1)",
                 {{":p", line.f.material}});
    }
    // A missing row and a zero both read as 0 here, so the helper also serves to read one integer
    // column, as with DoNumber and ClientNo.
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
};

TEST_P(Replacement, AComponentIsReplacedOnceAndLogged) {
    // The three codes come with stray blanks, while the queries below use the bare codes. A count
    // of 1 therefore also shows that the blanks were not stored.
    const ReplacedProduct p = replace.replaceInside(" " + product + " ", "K-OLD ", " K-NEW");
    EXPECT_EQ(p.productNo, "M001");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :p AND cldCode = 'K-NEW'", {{":p", product}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = 'K-OLD'"), 0);
    // The sibling component keeps its binding: the change is tied to the old code, not to the
    // parent alone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = 'K-OTHER'"), 1);
    // The log row names the parent in fuCode and has iFlag 1; replacing a finished product's own
    // code logs an empty fuCode and iFlag 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode WHERE fuCode = :p AND oldCode = 'K-OLD' AND newCode = 'K-NEW' "
                    "AND iFlag = 1", {{":p", product}}), 1);
    EXPECT_EQ(BarcodeReplacement::outcome("K-OLD", "K-NEW", true), "将条码K-OLD代替为条码K-NEW成功!");
}

TEST_P(Replacement, RefusedInsideReplacementsWriteNothing) {
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('X-PROD', '2026-12-17', :p, 1)",
             {{":p", line.f.otherProduct}});
    // Puts K-INNER inside K-NEW, so that the new code can be tried when it is in use under another
    // parent. K-OTHER covers use under the same parent.
    test::RepairLine::bindComponent(t.db(), "K-NEW", "K-INNER", line.f.material);
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('K-FREE', '2026-12-17', :p, 1)",
             {{":p", line.f.material}});
    // The cases share one database state. That works because a refusal writes nothing, so an
    // earlier case cannot change the outcome of a later one. An unregistered new code gets the
    // same message as one registered for another product, and " K-OLD " counts as the same code
    // once trimmed.
    struct Case { QString parent, oldCode, newCode, message; };
    const Case cases[] = {
        {" ", "K-OLD", "K-NEW", replace_text::parentEmpty},
        {product, "", "K-NEW", replace_text::oldEmpty},
        {product, "K-OLD", "  ", replace_text::newEmpty},
        {product, "K-OLD", "X-PROD", replace_text::otherProduct},
        {product, "K-OLD", "UNREGISTERED", replace_text::otherProduct},
        {product, "K-OLD", " K-OLD ", replace_text::sameCode},
        {product, "K-FREE", "K-NEW", replace_text::notInside},
        {product, "K-OLD", "K-OTHER", replace_text::newInUse},  // already inside a product
        {product, "K-OLD", "K-INNER", replace_text::newInUse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::refusalText([&] { replace.replaceInside(c.parent, c.oldCode, c.newCode); }), c.message)
            << c.newCode.toStdString();
    // A code that holds the parent would close a cycle.
    db::exec(t.db(), "INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES ('K-FREE', :p)", {{":p", product}});
    db::exec(t.db(), "DELETE FROM tabCodeRelation WHERE cldCode = 'K-INNER'");
    // K-FREE lies inside nothing and is only a parent. Accepting it would give product > K-FREE >
    // product, so being a parent of the product counts as being in use too.
    EXPECT_EQ(test::refusalText([&] { replace.replaceInside(product, "K-OLD", "K-FREE"); }), replace_text::newInUse);
    // Checked once after the whole series: a single log row from one of the refusals would show
    // here, and K-OLD must still have its one binding.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = 'K-OLD'"), 1);
}

TEST_P(Replacement, AFinishedProductMovesWithItsWholeHistory) {
    const QString fresh = line.codes[1];
    // Places the product in a box and in an entry record, so that the move is tested where its
    // code is the child or the plain barcode, not just where it is the parent of components.
    db::exec(t.db(), "INSERT INTO tabCodeRelation2 (ptCode, cldCode) VALUES ('BOX-1', :c)", {{":c", product}});
    db::exec(t.db(), "INSERT INTO tabProEnter (BarCode, FCode) VALUES (:c, 'BOX-1')", {{":c", product}});
    // The row ID is kept so that the check below can prove the same route record was given the new
    // code, rather than a second record being made.
    const qint64 pid = db::scalar(t.db(), "SELECT ID FROM tabCodeBring WHERE CrtCode = :c", {{":c", product}}).toLongLong();
    replace.replaceFinished(product + "  ", " " + fresh);
    EXPECT_EQ(db::scalar(t.db(), "SELECT CrtCode FROM tabCodeBring WHERE ID = :p", {{":p", pid}}).toString(), fresh);
    // The two components are K-OLD and K-OTHER from the setup; both must now hang under the new
    // code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :c", {{":c", fresh}}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation2 WHERE cldCode = :c", {{":c", fresh}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE BarCode = :c", {{":c", fresh}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode WHERE fuCode = '' AND oldCode = :o AND newCode = :n AND iFlag = 2",
                    {{":o", product}, {":n", fresh}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :c", {{":c", product}}), 0);
}

TEST_P(Replacement, RefusedFinishedReplacementsWriteNothing) {
    line.sendToRepair(t.db(), line.codes[2], 0);  // a code with a route record of its own
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('X-PROD', '2026-12-17', :p, 1)",
             {{":p", line.f.otherProduct}});
    struct Case { QString oldCode, newCode, message; };
    // The old code must have something to move: a line code without components is refused as
    // unknown. Unlike the replacement inside a product, an unregistered new code has its own
    // message here.
    const Case cases[] = {
        {"", line.codes[1], replace_text::finishedOldEmpty},
        {product, " ", replace_text::finishedNewEmpty},
        {line.codes[1], line.codes[3], replace_text::oldUnknown},  // no component inside
        {product, "UNREGISTERED", replace_text::newUnknown},
        {product, "X-PROD", replace_text::otherProduct},
        {product, " " + product, replace_text::sameCode},
        {product, line.codes[2], replace_text::newInUse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::refusalText([&] { replace.replaceFinished(c.oldCode, c.newCode); }), c.message)
            << c.newCode.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode"), 0);
    // The product still owns its route record under the old code, so no refusal moved it halfway.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE CrtCode = :c", {{":c", product}}), 1);
}

// The product walks into repair from a station, is repaired, walks back to
// the end, is sold, comes back from a client and is repaired again; then its
// code is replaced. The old code is retired (stations and bindings refuse it,
// naming the new code) and either code reads back the product's whole life.
TEST_P(Replacement, AReplacedCodeIsRetiredAndEitherCodeTracesTheWholeLife) {
    const QString fresh = line.codes[1];
    // The second argument selects the kind of repair record: 0 for production, 1 for after-sales.
    RepairRecordStore production(t.db(), 0);
    RepairRecordBill bill;
    bill.header.billNo = "WXR-26-12-001";
    bill.header.barcode = product;
    bill.header.date = QDate(2026, 12, 17);
    bill.header.reMan = "王五";
    bill.header.remark = "换电容";
    production.repairDone(bill);
    // Repair has to be finished before this loop, since the product must be accepted at both
    // stations again. A failed scan or save stops the test here, because the later history would
    // be incomplete.
    for (int i = 0; i < 2; ++i) {
        station::CheckIn c = line.station(t.db(), i);
        ASSERT_EQ(c.scan(product).kind, station::ScanResult::Kind::Accepted) << i;
        ASSERT_EQ(c.save("0001").kind, station::SaveResult::Kind::Saved) << i;
    }
    // The task counts one finished product. The same count is read again after the refused scan,
    // to show that the old code did not add to it.
    ASSERT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", line.task}}), 1);
    // The sale, the client on the code and the returned machine are written straight into the
    // tables. They give the replacement further places where the old code stands, and the
    // after-sales record below is saved for the received machine.
    db::exec(t.db(), "INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, ClientID, DuctID, BarCode, number, "
                     "wholeNO) VALUES ('CK-20261217-0001', 2, -1, '2026-12-17', 2, :p, :c, 1, 1)",
             {{":p", line.f.product}, {":c", product}});
    db::exec(t.db(), "UPDATE tabCrtCode SET ClientNo = 2 WHERE TmpCode = :c", {{":c", product}});
    db::exec(t.db(), "INSERT INTO tabRepairComein (ID, ComeinNO, ClientID, ComeinDate, Wgoto) "
                     "VALUES (1, 'WX-2026-12-001', 2, '2026-12-17', '退库')");
    db::exec(t.db(), "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode) VALUES (1, :p, :c)",
             {{":p", line.f.product}, {":c", product}});
    RepairRecordStore afterSales(t.db(), 1);
    RepairRecordBill record;
    record.header.billNo = "WXR-2026-12-002";
    record.header.barcode = product;
    record.header.date = QDate(2026, 12, 18);
    record.header.remark = "外修";
    afterSales.save(record);

    replace.replaceFinished(product, fresh);

    // Retired: a station refuses the old code, naming the new one; no record
    // or binding is made for it, whoever asks.
    const QString retired = db::retiredCodeText(product, fresh);
    // replacedBy gives the successor of a retired code and an empty text for a code still in use,
    // so both directions are checked.
    EXPECT_EQ(db::replacedBy(t.db(), product), fresh);
    EXPECT_EQ(db::replacedBy(t.db(), fresh), "");
    station::CheckIn first = line.station(t.db(), 0);
    const station::ScanResult scan = first.scan(product);
    EXPECT_EQ(scan.kind, station::ScanResult::Kind::Refused);
    EXPECT_EQ(scan.message, retired);
    // Returns the text of a database refusal, or an empty string when the call goes through. An
    // empty string differs from the expected text, so a call that wrongly succeeds fails the
    // comparison.
    const auto dbRefusal = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const db::DbError& e) {
            return e.text();
        }
        return QString();
    };
    EXPECT_EQ(dbRefusal([&] { db::getCodeBring(t.db(), QString::number(line.f.product), "1", product, ""); }), retired);
    // The retired code is tried as the parent and then as the child of a binding, as either would
    // attach new history to it.
    EXPECT_EQ(dbRefusal([&] { db::saveCodeRelation(t.db(), product, "K-NEW"); }), retired);
    EXPECT_EQ(dbRefusal([&] { db::saveCodeRelation(t.db(), "BOX-9", product); }), retired);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE CrtCode = :c", {{":c", product}}), 0);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", line.task}}), 1);
    // Nor can it come back as the new code of another replacement.
    EXPECT_EQ(test::refusalText([&] { replace.replaceFinished(fresh, product); }), retired);

    // Either code reads one life: its steps (the repair among them), its
    // components, its sale and client, its return and its repairs.
    for (const QString& code : {product, fresh}) {
        SCOPED_TRACE(code.toStdString());
        const quality::WorkStepBill b = quality::loadWorkStepBill(t.db(), code);
        // Stops before the header is read, since reading an empty optional is undefined.
        ASSERT_TRUE(b.header.has_value());
        EXPECT_EQ(b.header->code, fresh);
        EXPECT_EQ(b.header->iType, route::Finished);
        QStringList routs;
        for (const quality::BillStep& s : b.steps) routs << s.routNo;
        // The list is compared in order and in full, so a step lost, doubled or moved by the
        // replacement fails the test.
        EXPECT_EQ(routs, QStringList({"R999", "WX00001", "0001", "0001"}));
        EXPECT_EQ(b.components.size(), 2);
        const QString traced = quality::resolveSearchCode(t.db(), code);
        EXPECT_EQ(traced, fresh);
        // The sales bills are looked up by the resolved code, while salesHeader receives the code
        // as entered and has to find the sale from the old one as well.
        EXPECT_EQ(quality::salesBills(t.db(), traced), QStringList{"CK-20261217-0001"});
        EXPECT_EQ(quality::salesHeader(t.db(), code).size(), 1);
    }
    EXPECT_EQ(count("SELECT ClientNo FROM tabCrtCode WHERE TmpCode = :c", {{":c", fresh}}), 2);
    // Two records are expected: the production repair and the after-sales repair, both now under
    // the new code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE MachineBarCode = :c", {{":c", fresh}}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c AND CSflag = 1",
                    {{":c", fresh}}), 1);
    EXPECT_TRUE(AfterSalesStore(t.db()).receivedMachine(fresh).has_value());
}

}  // namespace

// Supplies the engine names that the fixture reads through GetParam(); without an instantiation
// the parameterized tests above would not run.
MES_INSTANTIATE_ENGINES(Replacement);
