// The barcode entries of the office windows offscreen on every engine, as
// the user meets them: after a machine's code is replaced, the sales
// out-bill (销售出库单), the after-sales receipt (508), record (509) and
// issue (510) and the production record (507) refuse the old code at the
// scan and at the save with the stations' message (issue 44), and the
// issue refuses an issued machine, or one already on the bill, at the scan
// with the reason its save gives (issue 49).
#include "after_sales_store.h"
#include "after_sales_windows.h"
#include "barcode_replacement.h"
#include "repair_edit_dialog.h"
#include "repair_fixture.h"
#include "repair_record_store.h"
#include "repair_record_window.h"
#include "repair_text.h"
#include "window_context_builder.h"

#include "dialog_capture.h"
#include "erp_store_bills.h"
#include "repair_window_steps.h"
#include "retired_codes.h"
#include "sql.h"
#include "store_bill_window.h"
#include "store_input_dialog.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

using namespace mes;
using namespace mes::repair;

namespace {

class RetiredWindows : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::RepairLine line = test::RepairLine::build(t.db(), 2, 4);
    test::DialogCapture shown{Dialogs::Answer::Yes};
    QString old, fresh;
    qint64 client = 0;  // the bills' client: a save holds the client it names

    void SetUp() override {
        old = line.codes[0];
        fresh = line.codes[1];
        test::RepairLine::bindComponent(t.db(), old, "K-1", line.f.material);
        db::exec(t.db(), "UPDATE tabProduct SET DuctClass = '成品' WHERE ID = :p", {{":p", line.f.product}});
        client = db::scalar(t.db(),
                            "INSERT INTO tabClient (ClientName, CSFlag, ErpNo) VALUES ('华东电力公司', 0, '1001') "
                            "RETURNING ID")
                     .toLongLong();
    }
    WindowContext context() {
        return test::windowContext(t.db(), QDir::tempPath(), "维修员", QDateTime(QDate(2026, 12, 17), QTime(9, 0)),
                                   [](const QString&) { return true; });
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    // CODE received, repaired and (ISSUE) issued through the stores.
    void repairCycle(const QString& code, bool issue) {
        AfterSalesStore store(t.db());
        ReceiptBill r;
        r.no = "WX-" + code;
        r.clientId = client;
        ReceiptLine l;
        l.productId = line.f.product;
        l.barcode = code;
        r.lines.add(l);
        store.saveReceipt(r);
        RepairRecordBill rec;
        rec.header.billNo = "WXR-" + code;
        rec.header.barcode = code;
        rec.header.remark = "换电源板";
        RepairRecordStore(t.db(), 1).save(rec);
        if (!issue) return;
        IssueBill out;
        out.no = "CK-" + code;
        out.clientId = client;
        IssueLine o;
        o.barcode = code;
        out.lines.add(o);
        store.saveIssue(out);
    }
};

TEST_P(RetiredWindows, EveryWindowRefusesARetiredCodeAtTheScanAndTheSave) {
    repairCycle(old, true);
    // A sales out-bill took the machine before its code was replaced.
    stores::TfrmOutStore sale(context());
    stores::ErpStoreBill erp;
    erp.found = true;
    erp.billNo = "ERP-CK-1";
    erp.date = "20261216";
    erp.partnerNo = "1001";
    erp.lines = {{"P001", "智能电表", "台", "", 1}};
    sale.erpSource = [&](stores::StoreBillWindow&) { return erp; };
    sale.erpAction()->trigger();
    ASSERT_EQ(sale.erpLines().size(), 1);
    stores::TfrmStoreInput editor(t.db(), sale);
    editor.Open(2);
    editor.barcodeBox()->setText(old);
    editor.scanBarcode();
    ASSERT_EQ(sale.lines().visibleCount(), 1);
    BarcodeReplacement(t.db()).replaceFinished(old, fresh);
    const QString retired = db::retiredCodeText(old, fresh);

    // 销售出库单: scanned again, nothing is added; the bill is not saved.
    shown.clear();
    editor.barcodeBox()->setText(old);
    editor.scanBarcode();
    EXPECT_TRUE(shown.anyContains(retired)) << shown.shown.join('\n').toStdString();
    EXPECT_EQ(sale.lines().visibleCount(), 1);
    shown.clear();
    EXPECT_FALSE(sale.saveCommand());
    EXPECT_TRUE(shown.anyContains(retired)) << shown.shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE BarCode = :c", {{":c", old}}), 0);

    // 508: scanned or typed and confirmed by hand, the line is refused.
    TfrmRepairComein in(context());
    for (const bool byHand : {false, true}) {
        shown.clear();
        test::scanIntoLineDialog(shown, in, old, byHand);
        EXPECT_TRUE(shown.anyContains(retired)) << byHand;
        EXPECT_EQ(in.grid()->rowCount(), 0) << byHand;
    }

    // 509 and 507: the scan is refused and emptied.
    TfrmRepairRecord record(context());
    shown.clear();
    record.barcode()->setText(old);
    test::pressEnter(record.barcode());
    EXPECT_TRUE(shown.anyContains(retired));
    EXPECT_TRUE(record.barcode()->text().isEmpty());
    TfrmpRepairRecord production(context());
    shown.clear();
    production.barcode()->setText(old);
    test::pressEnter(production.barcode());
    EXPECT_TRUE(shown.anyContains(retired));
    EXPECT_TRUE(production.barcode()->text().isEmpty());
    // 维修完成 with the old code typed: the reason is the retired code, not
    // "请先输入条码!".
    shown.clear();
    production.barcode()->setText(old);
    production.remark()->setText("换电容");
    EXPECT_FALSE(production.repairDone());
    EXPECT_TRUE(shown.anyContains(retired)) << shown.shown.join('\n').toStdString();
    EXPECT_FALSE(shown.anyContains(text::scanFirst));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE MachineBarCode = :c", {{":c", old}}), 0);
}

// Issue 49: the issue bill refuses at the scan what its save would refuse:
// an issued machine, and one already on the bill.
TEST_P(RetiredWindows, TheIssueRefusesAnIssuedMachineAtTheScan) {
    repairCycle(old, true);
    repairCycle(line.codes[2], false);
    const QString notReady = after_sales_text::notReady;
    TfrmRepairOut out(context());
    shown.clear();
    test::scanIntoLineDialog(shown, out, old);
    EXPECT_TRUE(shown.anyContains(notReady + old)) << shown.shown.join('\n').toStdString();
    EXPECT_EQ(out.grid()->rowCount(), 0);

    test::scanIntoLineDialog(shown, out, line.codes[2]);
    ASSERT_EQ(out.grid()->rowCount(), 1);
    shown.clear();
    test::scanIntoLineDialog(shown, out, line.codes[2]);
    EXPECT_TRUE(shown.anyContains(notReady + line.codes[2])) << shown.shown.join('\n').toStdString();
    EXPECT_EQ(out.grid()->rowCount(), 1);
    ASSERT_TRUE(out.saveCommand());

    // Its own line, scanned again while the line is changed, is still its own.
    shown.clear();
    out.grid()->setCurrentCell(0, 0);
    shown.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmRepairEdit&>(d);
        test::pressEnter(dlg.machineBarcode());
        return int(QDialog::Rejected);
    });
    out.action(bills::BillWindow::EditLine)->trigger();
    EXPECT_FALSE(shown.anyContains(notReady)) << shown.shown.join('\n').toStdString();
    ASSERT_TRUE(out.saveCommand());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairOutSub"), 2);
}

}  // namespace

MES_INSTANTIATE_ENGINES(RetiredWindows);
