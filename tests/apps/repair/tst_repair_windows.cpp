// The repair windows offscreen on every engine: a product fails at a
// station, is repaired in the production repair record with a component's
// barcode replaced and a repair line, goes back to the line and finishes;
// a replacement without its right is refused; the monthly statistics of a
// sold machine's return, repair and issue are shown and saved as a picture.
#include "after_sales_store.h"
#include "after_sales_windows.h"
#include "bill_header.h"
#include "chart_dialogs.h"
#include "date_range_panel.h"
#include "grid_model.h"
#include "grid_panel.h"
#include "key_presses.h"
#include "repair_edit_dialog.h"
#include "repair_fixture.h"
#include "repair_record_window.h"
#include "repair_stats_windows.h"
#include "repair_text.h"
#include "repair_windows.h"
#include "window_context_builder.h"

#include "command_table.h"
#include "mainwin/window_catalogue.h"

#include "dialog_capture.h"
#include "repair_window_steps.h"
#include "route_store.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace mes;
using namespace mes::repair;

namespace {

// The windows run against a real database while DialogCapture takes the place of the user. It
// answers questions with Yes unless a test queues another answer, collects the message texts, and
// hands opened dialogs to the handler a test has installed.
class RepairWindows : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::RepairLine line = test::RepairLine::build(t.db());
    test::DialogCapture shown{Dialogs::Answer::Yes};
    // The right 11001 for auditing is left out on purpose, as one test first has to be refused and
    // then adds it.
    QStringList rights{"504", "503", "507", "508", "509", "510"};

    // Clock and user are fixed, so dates and the repair man shown in a window can be predicted.
    // The lambda reads the rights list at every question, so a change reaches windows that are
    // already open. It holds this, so no window may outlive the fixture.
    WindowContext context() {
        return test::windowContext(t.db(), QDir::tempPath(), "维修员", QDateTime(QDate(2026, 12, 17), QTime(9, 0)),
                                   [this](const QString& no) { return rights.contains(no); });
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
};

TEST_P(RepairWindows, AFailedProductIsRepairedWithANewComponentAndFinishes) {
    const QString code = line.codes[0];
    test::RepairLine::bindComponent(t.db(), code, "BOARD-OLD", line.f.material);
    // The new board is registered as the same material as the old one bound above. Its model M001
    // is what the dialog shows after the scan.
    db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES ('BOARD-NEW', '2026-12-17', :p, 1)",
             {{":p", line.f.material}});
    // The line dialog below picks the first entry of its station, process and responsibility
    // lists, so those lists must not be empty.
    db::exec(t.db(), "INSERT INTO TabGramCode (TypeID, RecordID, MyCode) VALUES (15, 1, '波峰焊'), (14, 1, '虚焊'), "
                     "(16, 1, '操作工'), (11, 1, '王五')");
    line.sendToRepair(t.db(), code, 1);

    TfrmpRepairRecord w(context());
    EXPECT_EQ(w.windowTitle(), "生产维修记录");
    // The header's boxes stand on the painted light yellow panel.
    auto* header = w.findChild<bills::BillHeaderPanel*>();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isAncestorOf(w.billNo()));
    // The pixel is read close to the corner, on the panel's own painted background and not on one
    // of its boxes.
    EXPECT_EQ(header->grab().toImage().pixelColor(6, 6), bills::kBillHeaderColor);
    EXPECT_TRUE(w.billNo()->text().startsWith("WXR-"));
    w.barcode()->setText(code);
    // setText sends no key press, so Enter is sent separately as a scanner would do. The failing
    // step's defect then appears as the reason.
    test::pressEnter(w.barcode());
    EXPECT_EQ(w.reason()->currentText(), "虚焊");
    // The repair man starts as the signed-in user from the context.
    EXPECT_EQ(w.man()->text(), "维修员");

    // The board is exchanged: the replacement inside the product (right 504).
    shown.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmRepairEdit&>(d);
        EXPECT_EQ(dlg.windowTitle(), "非成品条码替换");
        // The stray spaces here and before BOARD-NEW must not keep the codes from being found.
        dlg.parentCode()->setText(code + " ");
        dlg.oldCode()->setText("BOARD-OLD");
        dlg.newCode()->setText(" BOARD-NEW");
        test::pressEnter(dlg.newCode());
        EXPECT_TRUE(dlg.info()->text().contains("M001"));
        // The replacement is written to the database by this call, so the dialog can be rejected
        // afterwards and the exchange still stands.
        dlg.replaceInside();
        EXPECT_EQ(dlg.info()->text(), "将条码BOARD-OLD代替为条码BOARD-NEW成功!");
        return int(QDialog::Rejected);
    });
    w.replaceAction()->trigger();
    // The parent keeps its code and only the component under it changes. The exchange is also
    // logged in tabReplaceCode with the old code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE ptCode = :c AND cldCode = 'BOARD-NEW'", {{":c", code}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabReplaceCode WHERE iFlag = 1 AND oldCode = 'BOARD-OLD'"), 1);

    // The repair line: the component, the exchanged part and the defect.
    shown.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmRepairEdit&>(d);
        EXPECT_EQ(dlg.windowTitle(), "增加维修记录");
        // Confirming with no component barcode and no model must leave the dialog open with a
        // message, so the same dialog can be filled in next.
        dlg.confirmRecordLine();  // nothing typed: refused
        EXPECT_TRUE(shown.anyContains("组件条码和组件型号不能都为空!"));
        dlg.componentBarcode()->setText("BOARD-NEW");
        test::pressEnter(dlg.componentBarcode());
        dlg.partBarcode()->setText("BOARD-NEW");
        test::pressEnter(dlg.partBarcode());
        dlg.partQuantity()->setText("1");
        dlg.defectStation()->setCurrentIndex(0);
        dlg.defectProcess()->setCurrentIndex(0);
        dlg.responsibility()->setCurrentIndex(0);
        // The letter is sent as a key event because setText would go round the check made on
        // typing.
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(dlg.defectQuantity(), &letter);
        EXPECT_TRUE(shown.anyContains("输入非数字"));
        dlg.defectQuantity()->setText("2");
        dlg.confirmRecordLine();
        // The result is Rejected, yet the grid has the line afterwards: confirming adds it, not
        // the dialog's result.
        return int(QDialog::Rejected);
    });
    w.action(bills::BillWindow::NewLine)->trigger();
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->item(0, 1)->text(), "BOARD-NEW");
    // M001 was never typed. It can only come from the lookup that Enter started on the barcodes.
    EXPECT_EQ(w.grid()->item(0, 7)->text(), "M001");

    // No remark: refused, nothing written; then the repair is done.
    w.doneButton()->click();
    EXPECT_TRUE(shown.anyContains(text::remarkEmpty));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord"), 0);
    w.remark()->setText("换主板");
    w.doneButton()->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE MachineBarCode = :c AND RepairType = '维修' AND WinFlag = 0",
                    {{":c", code}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecordSub WHERE combarcode = 'BOARD-NEW' AND joinnum = '2'"), 1);
    // After a finished repair the window is empty and on a new bill, ready for the next product.
    EXPECT_TRUE(w.isNewBill());
    EXPECT_TRUE(w.barcode()->text().isEmpty());

    // Back on the line at the station that sent it, and on to the finish.
    for (int i = 1; i < 3; ++i) {
        station::CheckIn c = line.station(t.db(), i);
        ASSERT_EQ(c.scan(code).kind, station::ScanResult::Kind::Accepted) << i;
        ASSERT_EQ(c.save("0001").kind, station::SaveResult::Kind::Saved);
    }
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE CrtCode = :c", {{":c", code}}), route::Finished);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask"), 1);

    // The saved bill is found again by moving back.
    w.action(bills::BillWindow::PriorBill)->trigger();
    EXPECT_EQ(w.barcode()->text(), code);
    EXPECT_EQ(w.grid()->rowCount(), 1);
}

TEST_P(RepairWindows, ScrapAsksAndEveryReplacementChecksItsRight) {
    const QString code = line.codes[0];
    line.sendToRepair(t.db(), code, 1);
    TfrmpRepairRecord w(context());
    w.barcode()->setText(code);
    test::pressEnter(w.barcode());
    w.remark()->setText("主板烧毁");
    // This queues No for one question only. The next question gets Yes again.
    shown.answer(Dialogs::Answer::No);
    EXPECT_FALSE(w.scrapProduct());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord"), 0);
    // Nothing is entered again before the second try, so the refused one must have left the
    // barcode and remark in the window.
    EXPECT_TRUE(w.scrapProduct());  // the fallback answer is Yes
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairRecord WHERE RepairType = '报废'"), 1);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE CrtCode = :c", {{":c", code}}), route::Scrapped);

    // A product that is not waiting for repair is refused at the scan.
    w.barcode()->setText(line.codes[1]);
    test::pressEnter(w.barcode());
    EXPECT_TRUE(shown.anyContains(text::notOnLine));

    // Right 507 opens the window but does not include the replacement, which needs 504. The window
    // was created before this change and still has to notice it.
    rights = {"507"};
    // Emptied so that the list can be compared as a whole: the refusal must be the only message.
    shown.clear();
    bool opened = false;
    shown.onDialog([&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    w.replaceAction()->trigger();
    EXPECT_FALSE(opened);
    EXPECT_EQ(shown.texts, QStringList{text::noRight});
    // Replacing a finished product's code asks for 503, not 504. The function returns false when
    // the right is missing and true once the dialog was shown, even though the handler rejects it.
    EXPECT_FALSE(TfrmRepairEdit::openReplacement(context(), TfrmRepairEdit::ReplaceFinished, nullptr));
    rights = {"503"};
    EXPECT_TRUE(TfrmRepairEdit::openReplacement(context(), TfrmRepairEdit::ReplaceFinished, nullptr));
    EXPECT_TRUE(opened);
}

TEST_P(RepairWindows, MonthlyStatisticsShowASoldMachinesReturnAndAreSavedAsAPicture) {
    // The steps below have to keep their order: an after-sales record needs an open receipt line
    // for its barcode, and the issue then closes that line.
    const qint64 client =
        db::scalar(t.db(), "INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华东电力公司', 0) RETURNING ID").toLongLong();
    AfterSalesStore store(t.db());
    ReceiptBill receipt;
    receipt.no = "WX-2026-12-001";
    receipt.clientId = client;
    receipt.comeDate = QDate(2026, 12, 1);
    ReceiptLine machine;
    machine.productId = line.f.product;
    machine.barcode = line.codes[0];
    receipt.lines.add(machine);
    store.saveReceipt(receipt);
    RepairRecordStore records(t.db(), 1);
    // This record has no lines. The remark alone is enough for it to be saved, and it also becomes
    // the defect's name in the analysis further down.
    RepairRecordBill record;
    record.header.billNo = "WXR-2026-12-001";
    record.header.barcode = line.codes[0];
    record.header.repairType = "内修";
    record.header.date = QDate(2026, 12, 3);
    record.header.remark = "换电源";
    records.save(record);
    IssueBill issue;
    // The issue uses the same number as the receipt, and the two do not clash.
    issue.no = "WX-2026-12-001";
    issue.clientId = client;
    issue.outDate = QDate(2026, 12, 8);
    IssueLine out;
    out.barcode = line.codes[0];
    issue.lines.add(out);
    store.saveIssue(issue);

    TfrmRepirReport w(context());
    // Any day of the month will do, since the statistics cover the whole month: 20 December gives
    // the row 2026-12.
    w.month()->setDate(QDate(2026, 12, 20));
    w.LoadKind(TfrmRepirReport::kKind);
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    // One text for each column in order, compared as shown on screen, so an empty cell and a 0 are
    // different results.
    const QStringList expected{"2026-12", "P001", "华东电力公司", "", "0", "1", "0", "1", "1", "1", "0"};
    for (int c = 0; c < expected.size(); ++c) EXPECT_EQ(w.grid()->model()->shownText(0, c), expected[c]) << c;
    EXPECT_EQ(w.grid()->footerText(0), "合计: 1 项");
    // A column choice kept for the window hides the others.
    db::exec(t.db(), "INSERT INTO tabvisible (WinFlag, Colflag) VALUES (206, '1,2,5')");
    w.applyColumnChoice();
    EXPECT_FALSE(w.grid()->model()->spec(1).hidden);
    EXPECT_TRUE(w.grid()->model()->spec(3).hidden);
    // The stored choice is removed and applied again before the picture is taken, so the picture
    // does not depend on it.
    db::exec(t.db(), "DELETE FROM tabvisible");
    w.applyColumnChoice();
    w.resize(1100, 300);
    // The engine's name is part of the file name, so the runs for different engines do not
    // overwrite each other's picture.
    const QString png = QDir(QStringLiteral(MES_BINARY_DIR)).filePath(
        QStringLiteral("repair_statistics_%1.png").arg(QString::fromStdString(GetParam())));
    // QWidget::grab renders the window without it being on a screen, so this also works offscreen.
    ASSERT_TRUE(w.grab().save(png));
    EXPECT_GT(QFileInfo(png).size(), 0);

    // The defect analysis of the same month groups the record's lines.
    TfrmCollectRepair defects(context());
    // The start is set to the first of the month so that the record of 3 December falls inside the
    // range.
    defects.range()->from()->setDate(QDate(2026, 12, 1));
    defects.rebuild();
    defects.item()->setCurrentText("元件名称");
    ASSERT_EQ(defects.groups().size(), 1);
    // The record was saved without lines, so the group carries its remark as the value.
    EXPECT_EQ(defects.groups()[0].value, "换电源");
    QStringList pie;
    shown.onDialog([&](QDialog& d) {
        // The cast tells the chart from any other dialog. If no chart opens, pie stays empty and
        // the comparison at the end fails.
        if (auto* chart = dynamic_cast<quality::TfrmShwChart*>(&d)) {
            EXPECT_EQ(chart->page(), quality::TfrmShwChart::Page::Pie);
            EXPECT_EQ(chart->windowTitle(), "产品缺陷分析 ");
            pie = chart->labels();
        }
        return int(QDialog::Accepted);
    });
    defects.showChart();
    // The handler holds a reference to the local pie, so it is dropped as soon as the chart has
    // been read.
    Dialogs::setRunner({});
    // A single group takes the whole pie, hence 100.00%.
    EXPECT_EQ(pie, QStringList{"换电源 100.00%"});
}

// The statistics windows' keys work wherever the focus is in the window,
// not only on the bar; the repair record windows (507, 509) have no keys
// but the two their buttons name, "向前(F3)" and "向后(F4)".
TEST_P(RepairWindows, KeysWorkInTheWindowAndOnlyTheKeysTheButtonsName) {
    // A dialog opened by a key is rejected at once, so the test goes on to its checks instead of
    // waiting for a user.
    shown.onDialog([](QDialog&) { return int(QDialog::Rejected); });  // what a key wrongly opened
    TfrmRepirReport report(context());
    for (const char* key : {"F5", "Alt+P", "Ctrl+P"}) {
        SCOPED_TRACE(key);
        // The focus is in the month box, not on the bar. The key must run its command exactly
        // once: 0 would mean it never arrived, 2 that it is bound twice.
        EXPECT_EQ(test::timesKeyRan(report, report.month(), QKeySequence(QString::fromLatin1(key))), 1);
    }
    // Hidden before the next window is tried, because F5 and Ctrl+P are keys of both.
    report.hide();
    TfrmCollectRepair defects(context());
    for (const char* key : {"F5", "Alt+S", "Ctrl+P"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(test::timesKeyRan(defects, defects.range()->from(), QKeySequence(QString::fromLatin1(key))), 1);
    }
    defects.hide();
    TfrmpRepairRecord production(context());
    TfrmRepairRecord afterSales(context());
    // The list's type is spelled out because the two windows are different classes and the braces
    // alone would give no common pointer type.
    for (RepairRecordWindow* w : std::initializer_list<RepairRecordWindow*>{&production, &afterSales}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        for (const char* key : {"F3", "F4"})
            EXPECT_EQ(test::timesKeyRan(*w, w->remark(), QKeySequence(QString::fromLatin1(key))), 1) << key;
        // These keys must not belong to the window at all, which the helper reports as -1. A
        // result of 0 would not be enough.
        for (const char* key : {"Alt+A", "Alt+E", "Alt+D", "Ctrl+N", "Ctrl+S", "Ctrl+Z", "Ctrl+P"})
            EXPECT_EQ(test::timesKeyRan(*w, w->remark(), QKeySequence(QString::fromLatin1(key))), -1)
                << key << " is a key of the window";
        w->hide();
    }
}

TEST_P(RepairWindows, ASoldMachineComesBackIsRepairedAndIssued) {
    const QString code = line.codes[0];
    db::exec(t.db(), "UPDATE tabProduct SET DuctClass = '成品' WHERE ID = :p", {{":p", line.f.product}});
    db::exec(t.db(), "INSERT INTO tabClient (ClientName, CSFlag) VALUES ('华东电力公司', 0)");
    // This is the only entry of the repair content list. Index 0 in the line dialog picks it, and
    // it is saved as ComeReason.
    db::exec(t.db(), "INSERT INTO TabGramCode (TypeID, RecordID, MyCode) VALUES (12, 1, '不通电')");
    db::exec(t.db(), "INSERT INTO TovicStore (billNO, WinFlag, Curdate, DuctID, BarCode, number, wholeNO) "
                     "VALUES ('XS-1', 2, '2026-11-20', :p, :c, 1, 1)",
             {{":p", line.f.product}, {":c", code}});

    // Received: the line dialog finds the machine's product by its barcode.
    TfrmRepairComein in(context());
    shown.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmRepairEdit&>(d);
        EXPECT_EQ(dlg.windowTitle(), "增加维修产品");
        dlg.machineBarcode()->setText(code);
        // Enter looks up the barcode and selects the model P001, which the test never chooses
        // itself.
        test::pressEnter(dlg.machineBarcode());
        EXPECT_EQ(dlg.machineModel()->currentText(), "P001");
        dlg.repairContent()->setCurrentIndex(0);
        dlg.unpackedOk()->setChecked(false);  // failed at unpacking
        dlg.confirmMachine();
        return int(QDialog::Rejected);
    });
    in.action(bills::BillWindow::NewLine)->trigger();
    ASSERT_EQ(in.grid()->rowCount(), 1);
    EXPECT_EQ(in.grid()->item(0, 7)->text(), "待维修");
    ASSERT_TRUE(in.saveCommand());
    // The stored flag runs opposite to the box: unticked, meaning the machine failed at unpacking,
    // is saved as isok = 1. CSflag starts at 0 for a machine still to be repaired.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c AND isok = 1 AND CSflag = 0 "
                    "AND ComeReason = '不通电'", {{":c", code}}), 1);
    EXPECT_EQ(count("SELECT Num + ISoK FROM salerepiarVIEW"), 2);
    // Audit needs right 11001; an audited receipt is read-only.
    EXPECT_FALSE(in.audit(true));
    EXPECT_TRUE(shown.anyContains(text::noRight));
    // The open window sees the new right at once, because the context asks the fixture's list each
    // time.
    rights << "11001";
    ASSERT_TRUE(in.audit(true));
    EXPECT_FALSE(in.action(bills::BillWindow::SaveBill)->isEnabled());
    // The command is called directly as well as through its action, since a disabled button alone
    // would not stop other callers.
    EXPECT_FALSE(in.saveCommand());
    const grid::ReportData print = in.reportData();
    ASSERT_EQ(print.records.size(), 1);
    EXPECT_EQ(print.records[0].value("cBarcode"), code);
    // The printout carries the state as the words shown in the grid, not as the number 0 stored in
    // CSflag.
    EXPECT_EQ(print.records[0].value("state"), "待维修");

    // Repaired: the after-sales record marks the machine.
    TfrmRepairRecord record(context());
    record.barcode()->setText(code);
    test::pressEnter(record.barcode());
    // Client and reason were not entered in this window. Enter brings them over from the machine's
    // receipt line.
    EXPECT_EQ(record.client()->currentText(), "华东电力公司");
    EXPECT_EQ(record.reason()->currentText(), "不通电");
    record.man()->setText("王五");
    record.remark()->setText("换电源板");
    ASSERT_TRUE(record.saveCommand());
    // The receipt line's CSflag follows the machine: 0 when received, 1 once a repair record is
    // saved, and 2 when issued, together with FinFlag 1.
    EXPECT_EQ(count("SELECT CSflag FROM tabRepairComeinSub WHERE MachineBarCode = :c", {{":c", code}}), 1);

    // Issued: a barcode found on a receipt line is taken at once.
    TfrmRepairOut out(context());
    // The helper answers the line dialog with the scanned code, and the row reaches the grid with
    // the client taken from the receipt.
    test::scanIntoLineDialog(shown, out, code);
    ASSERT_EQ(out.grid()->rowCount(), 1);
    EXPECT_EQ(out.grid()->item(0, 0)->text(), "华东电力公司");
    out.destination()->setCurrentText("退厂");
    ASSERT_TRUE(out.saveCommand());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c AND CSflag = 2 AND FinFlag = 1",
                    {{":c", code}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RepairView WHERE MachineBarCode = :c AND wGoto = '退厂' AND Outdate IS NOT NULL",
                    {{":c", code}}), 1);
    // The month's statistics show exactly that machine: in, repaired, out.
    const QList<MonthlyRepairRow> rows = MonthlyRepairStats::compute(t.db(), QDate(2026, 12, 17));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].in, 1);
    EXPECT_EQ(rows[0].repaired, 1);
    EXPECT_EQ(rows[0].toFactory, 1);
    EXPECT_EQ(rows[0].open, 0);
    // Deleting the issue bill puts the machine back in the repair store.
    shown.answer(Dialogs::Answer::Yes);
    out.action(bills::BillWindow::DeleteBill)->trigger();
    // The mark falls back to 1 and not to 0: the repair record still exists, so the machine counts
    // as repaired but not issued.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabRepairComeinSub WHERE MachineBarCode = :c AND CSflag = 1 AND FinFlag = 0",
                    {{":c", code}}), 1);
}

TEST(RepairRegistration, CommandsFindTheirWindows) {
    // Registration has to come first, because the lookups below expect to find a factory for each
    // window.
    registerRepairWindows();
    const CommandTable& table = CommandTable::standard();
    for (const char* no : {"503", "504", "507", "807"}) {
        const int i = table.findByNumber(QString::fromLatin1(no));
        // A negative index means the number is not in the table. The test stops there, since
        // table.at must not be called with it.
        ASSERT_GE(i, 0) << no;
        const WindowFactory* f = windowFactory(table.at(i).window);
        ASSERT_NE(f, nullptr) << no;
        // A window is either created by its factory or run as a modal dialog, so one of the two
        // functions is enough.
        EXPECT_TRUE(f->create || f->runModal) << no;
    }
    // The report windows are found by their tag instead of a command number, but they must end in
    // a registered factory as well.
    for (int tag : {200, 201, 202, 206}) EXPECT_NE(windowFactory(reportWindowForTag(tag).window), nullptr) << tag;
}

}  // namespace

// Instantiates the window tests for the engines. RepairRegistration is a plain TEST and runs
// without a database.
MES_INSTANTIATE_ENGINES(RepairWindows);
