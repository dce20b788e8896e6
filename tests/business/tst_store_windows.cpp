// The store bill windows driven as a user would, offscreen, on both
// engines: lines in, saved by the shortcut, printed to PDF, batch labels
// printed and reprinted, the print lock, ERP bills taken over, an out-bill
// scanned and checked, a failed save said as one, and a picture of an
// in-bill with lines.
#include "bill_header.h"
#include "bill_keys.h"
#include "bill_store.h"
#include "dialog_capture.h"
#include "erp_fixture.h"
#include "grid_panel.h"
#include "label_recorder.h"
#include "sale_prompt.h"
#include "sql.h"
#include "store_bill_window.h"
#include "store_fixture.h"
#include "store_input_dialog.h"
#include "test_db.h"
#include "action.h"
#include "window_context_builder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace mes;
using namespace mes::stores;

namespace {

class StoreWindows : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::StoreFixture f = test::StoreFixture::build(t.db());
    QTemporaryDir home;
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    QStringList rightsAsked;

    void SetUp() override {
        QDir(home.path()).mkpath("DB");
        ASSERT_TRUE(QFile::copy(MES_SOURCE_DIR "/db/demo/DB/StoreBill.html", home.filePath("DB/StoreBill.html")));
    }
    WindowContext context(QStringList rights = {"604", "605"}) {
        return test::windowContext(t.db(), home.path(), "Admin", QDateTime(QDate(2024, 1, 5), QTime(9, 30)),
                                   [this, rights](const QString& no) {
                                       rightsAsked << no;
                                       return rights.contains(no);
                                   });
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    static QString outPath(const QString& name) {
        QDir().mkpath(MES_TEST_OUTPUT_DIR);
        return QString(MES_TEST_OUTPUT_DIR "/") + name;
    }
    // The ERP out-bill "ERP-CK-1" (serial C0001) of client 1001 from 成品库,
    // of meters M100: one line per quantity in QUANTITIES.
    static ErpStoreBill erpOutBill(const QList<double>& quantities) {
        ErpStoreBill erp;
        erp.found = true;
        erp.serial = "C0001";
        erp.billNo = "ERP-CK-1";
        erp.date = "20240104";
        erp.partnerNo = "1001";
        erp.storeName = "成品库";
        for (double q : quantities) erp.lines.push_back({"M100", "智能电表", "台", "DDS-1", q});
        return erp;
    }
};

TEST_P(StoreWindows, InBillMadeSavedPrintedLabelledAndLocked) {
    TfrmInStore w(context());
    w.resize(1100, 600);
    EXPECT_EQ(w.numberBox()->text(), "RK-20240105-0001");
    EXPECT_TRUE(w.isNewBill());
    w.placeBox()->setText("原料库");
    w.AddLine(f.line(f.meter, 10, "LOT-A"));
    w.AddLine(f.line(f.shell, 20));
    w.AddLine(f.line(f.shell, 5));  // a second line without barcode is kept
    w.AddLine(f.line(f.meter, 1, "LOT-A"));  // the same barcode again is not
    EXPECT_EQ(w.lines().visibleCount(), 3);
    EXPECT_TRUE(dialogs.anyContains("条码LOT-A已在单据中!"));
    w.grid()->item(0, 6)->setText("3");  // 相同签数

    w.action(bills::BillWindow::SaveBill)->trigger();
    EXPECT_TRUE(dialogs.anyContains("数据保存完毕!")) << dialogs.shown.join('\n').toStdString();
    EXPECT_FALSE(w.isNewBill());
    EXPECT_FALSE(w.isChanged());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE WinFlag = 1 AND billNO = 'RK-20240105-0001'"), 3);
    EXPECT_EQ(count("SELECT AllMoney FROM TovicStore WHERE BarCode = 'LOT-A'"), 3) << "the label count is kept";
    ASSERT_TRUE(w.grab().save(outPath("in_bill_window.png")));
    // The header stands on its painted light yellow panel.
    auto* header = w.findChild<bills::BillHeaderPanel*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->grab().toImage().pixelColor(6, 6), bills::kBillHeaderColor);

    // Print to PDF from the template.
    const QString html = w.reportHtml();
    EXPECT_TRUE(html.contains("原料库"));
    EXPECT_TRUE(html.contains("LOT-A"));
    EXPECT_TRUE(html.contains("智能电表"));
    ASSERT_TRUE(w.printToPdf(outPath("in_bill.pdf")));
    QFile pdf(outPath("in_bill.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    // Batch labels: codes made once, kept on the bill, printed label-count times.
    test::LabelRecorder labels;
    w.batchLabelAction()->trigger();
    EXPECT_EQ(labels.prints(), 3);
    EXPECT_TRUE(labels.calls.contains("print 3"));
    const QString firstCode = db::scalar(t.db(), "SELECT BatchCode FROM TovicStore WHERE BarCode = 'LOT-A'").toString();
    ASSERT_EQ(firstCode.size(), 19);
    EXPECT_TRUE(labels.calls.contains("field 1=" + firstCode));
    EXPECT_EQ(w.header().printCount, 1);
    EXPECT_TRUE(w.isLocked());
    EXPECT_FALSE(w.action(bills::BillWindow::SaveBill)->isEnabled());
    EXPECT_FALSE(w.erpAction()->isEnabled());
    // What a locked bill cannot do looks so: its line buttons are off too.
    for (const auto a : {bills::BillWindow::NewLine, bills::BillWindow::EditLine, bills::BillWindow::DeleteLine})
        EXPECT_FALSE(w.action(a)->isEnabled()) << w.action(a)->text().toStdString();
    EXPECT_FALSE(w.grid()->item(0, 6)->flags() & Qt::ItemIsEditable) << "nor is its 相同签数 typed";
    EXPECT_TRUE(w.batchLabelAction()->isEnabled()) << "a printed bill's labels are printed again";

    // A printed bill is not saved over, not even by the shortcut's action.
    w.placeBox()->setText("别的库");
    w.action(bills::BillWindow::SaveBill)->trigger();
    EXPECT_FALSE(w.saveCommand());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE PlaceID = '别的库'"), 0);

    labels.calls.clear();
    w.refreshCommand();
    w.batchLabelAction()->trigger();
    EXPECT_TRUE(labels.calls.contains("field 1=" + firstCode)) << "a reprint prints the same codes";
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 0"), 3);
    EXPECT_EQ(w.header().printCount, 2);

    // A new bill and a move back to the saved one.
    w.newBillCommand();
    EXPECT_EQ(w.numberBox()->text(), "RK-20240105-0002");
    w.moveCommand(false);
    EXPECT_EQ(w.numberBox()->text(), "RK-20240105-0001");
    w.moveCommand(false);
    EXPECT_FALSE(w.action(bills::BillWindow::PriorBill)->isEnabled());
}

// The label printer stops at the third of four batch labels: the two that
// went out are counted as the bill's print, the window says so, and the
// retry prints the other two only, without counting the print again.
TEST_P(StoreWindows, AFailedBatchLabelPrintGoesOnWhereItStopped) {
    TfrmInStore w(context());
    for (const char* lot : {"LOT-1", "LOT-2", "LOT-3", "LOT-4"}) w.AddLine(f.line(f.shell, 1, lot));
    ASSERT_TRUE(w.saveCommand()) << dialogs.shown.join('\n').toStdString();
    const qint64 wholeNo = w.header().wholeNo;

    test::LabelRecorder labels;
    labels.failAtPrint = 2;
    dialogs.clear();
    w.batchLabelAction()->trigger();
    const db::ResultSet rs =
        db::query(t.db(), "SELECT BatchCode FROM TovicStore WHERE wholeNO = :w ORDER BY ID", {{":w", wholeNo}});
    QStringList codes;
    for (int i = 0; i < rs.size(); ++i) codes << rs.text(i, 0);
    ASSERT_EQ(codes.size(), 4);
    EXPECT_EQ(labels.printedCodes, codes.mid(0, 2));
    EXPECT_TRUE(dialogs.anyContains("批次条码" + codes[2] + "打印失败")) << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(dialogs.anyContains("已打印 2 个，共 4 个")) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(w.header().printCount, 1) << "labels of the bill are out";
    EXPECT_TRUE(w.isLocked());

    labels.failAtPrint = -1;
    dialogs.clear();
    w.batchLabelAction()->trigger();
    EXPECT_FALSE(dialogs.anyContains("失败")) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(labels.printedCodes, codes) << "each label once";
    EXPECT_EQ(w.header().printCount, 1);

    // A print of the whole bill after that is a reprint, counted again.
    labels.printedCodes.clear();
    w.batchLabelAction()->trigger();
    EXPECT_EQ(labels.printedCodes, codes);
    EXPECT_EQ(w.header().printCount, 2);
}

TEST_P(StoreWindows, LabelsOnlyFromTheSavedBillAndALabelCountMustBeWhole) {
    TfrmInStore w(context());
    test::LabelRecorder labels;
    w.AddLine(f.line(f.meter, 1));
    w.batchLabelAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("请先保存入库单!"));
    w.grid()->item(0, 6)->setText("2.5");
    dialogs.clear();
    EXPECT_FALSE(w.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("相同签数不是有效的整数"));
    w.grid()->item(0, 6)->setText("2");
    EXPECT_TRUE(w.saveCommand());
    w.grid()->item(0, 6)->setText("4");  // unsaved: no labels of it
    dialogs.clear();
    w.batchLabelAction()->trigger();
    EXPECT_EQ(labels.prints(), 0);
    EXPECT_TRUE(dialogs.anyContains("请先保存入库单!"));
}

TEST_P(StoreWindows, FailedSaveSaysSoAndRightsAreWholeNumbers) {
    TfrmInStore w(context());
    w.AddLine(f.line(f.meter, 1));
    ASSERT_TRUE(w.saveCommand());
    // Another PC deletes the bill; this one changes a line and saves.
    db::exec(t.db(), "DELETE FROM TovicStore");
    StoreLine l = w.lines().at(0);
    l.quantity = 9;
    w.UpdateLine(0, l);
    dialogs.clear();
    EXPECT_FALSE(w.saveCommand());
    // The refusal it is, as a warning: not "数据保存失败!" with a database error.
    EXPECT_EQ(dialogs.shown, QStringList{"系统提示|该单据已被其他电脑修改或删除"});
    EXPECT_EQ(dialogs.messages.value(0).kind, Dialogs::Kind::Warning);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 0);

    // "6040" holds no right 604.
    TfrmInStore denied(context({"6040", "60"}));
    denied.AddLine(f.line(f.meter, 1));
    dialogs.clear();
    EXPECT_FALSE(denied.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("您无此权限！"));
    EXPECT_TRUE(rightsAsked.contains("604"));
}

TEST_P(StoreWindows, ErpInBillTakenOverOnce) {
    ErpStoreBill erp;
    erp.found = true;
    erp.serial = "1001";
    erp.billType = "采购入库";
    erp.billNo = "ERP-RK-7";
    erp.date = "20240103";
    erp.partnerNo = "2";
    erp.storeName = "原料库";
    erp.lines = {{"M100", "智能电表", "台", "DDS-1", 4}, {"S200", "外壳", "个", "K2", 8}};
    TfrmInStore w(context());
    w.erpSource = [&](StoreBillWindow&) { return erp; };
    w.erpAction()->trigger();
    EXPECT_EQ(w.numberBox()->text(), "ERP-RK-7");
    EXPECT_EQ(w.dateBox()->date(), QDate(2024, 1, 3));
    EXPECT_EQ(w.clientBox()->currentData().toLongLong(), f.supplier);
    ASSERT_EQ(w.lines().visibleCount(), 2);
    EXPECT_TRUE(w.saveCommand());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE billNO = 'ERP-RK-7'"), 2);

    // Taken again: its stored bill is shown, nothing new is made.
    w.newBillCommand();
    w.erpAction()->trigger();
    EXPECT_FALSE(w.isNewBill());
    EXPECT_EQ(count("SELECT COUNT(DISTINCT wholeNO) FROM TovicStore"), 1);

    // Unknown goods: the message and an empty new bill.
    erp.serial = "1002";
    erp.billNo = "ERP-RK-8";
    erp.lines.append({"X999", "端子", "个", "", 1});
    dialogs.clear();
    w.erpAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("商品:端子没有导入,请更新商品资料!"));
    EXPECT_TRUE(w.isNewBill());
    EXPECT_EQ(w.lines().visibleCount(), 0);
    // Unknown supplier.
    erp.partnerNo = "999";
    dialogs.clear();
    w.erpAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("供货单位在Mes系统中不存在,请更新系统!"));
}

TEST_P(StoreWindows, OutBillScannedAgainstTheErpBillAndDeleted) {
    ErpStoreBill erp = erpOutBill({1, 2});
    TfrmOutStore w(context());
    w.erpSource = [&](StoreBillWindow&) { return erp; };
    w.erpAction()->trigger();
    ASSERT_EQ(w.erpLines().size(), 2);
    EXPECT_EQ(w.lines().visibleCount(), 0);

    // Scanning through the real line editor: a product code, then a packing code.
    TfrmStoreInput editor(t.db(), w);
    editor.Open(2);
    EXPECT_EQ(editor.windowTitle(), "销售出库编辑");
    editor.barcodeBox()->setText("SN0001");
    editor.scanBarcode();
    editor.barcodeBox()->setText("SN0001");
    editor.scanBarcode();  // the same code twice: one line
    EXPECT_EQ(w.lines().visibleCount(), 1);
    dialogs.clear();
    EXPECT_FALSE(w.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("扫描数量为:1 与导入出库单数量:3 不一致!")) << dialogs.shown.join('\n').toStdString();
    editor.barcodeBox()->setText("PK0001");
    editor.scanBarcode();
    EXPECT_EQ(w.lines().visibleCount(), 3);
    dialogs.clear();
    ASSERT_TRUE(w.saveCommand()) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE ClientNo = :c", {{":c", f.client}}), 3);
    ASSERT_TRUE(w.printToPdf(outPath("out_bill.pdf")));

    // Reloaded, a line removed: the bill would no longer deliver its ERP
    // bill, and is not saved so (it was saved before without a look).
    w.setCurrentRow(2);
    w.action(bills::BillWindow::DeleteLine)->trigger();
    EXPECT_EQ(w.lines().visibleCount(), 2);
    dialogs.clear();
    EXPECT_FALSE(w.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("扫描数量为:2 与导入出库单数量:3 不一致!")) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE ClientNo = :c", {{":c", f.client}}), 3);
    w.refreshCommand();
    EXPECT_EQ(w.lines().visibleCount(), 3);

    // The ERP bill is taken once.
    dialogs.clear();
    w.erpAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("该出库单已经引用过!"));

    // Deleting the bill takes the client off its barcodes.
    w.action(bills::BillWindow::DeleteBill)->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE ClientNo IS NOT NULL"), 0);
    EXPECT_TRUE(w.isNewBill());
    EXPECT_EQ(w.numberBox()->text(), "CK-20240105-0001") << "a bill under its ERP number raised no counter";
    EXPECT_EQ(w.clientBox()->currentData().toLongLong(), 2) << "an out-bill opens on the default client";
}

// The ERP lines belong to the bill that took them over: a new bill or a
// failed take-over delivers nothing against them, and the delivered bill
// keeps the ERP bill's number.
TEST_P(StoreWindows, ErpLinesServeOnlyTheBillThatTookThemOver) {
    ErpStoreBill erp = erpOutBill({1});
    TfrmOutStore w(context());
    w.erpSource = [&](StoreBillWindow&) { return erp; };
    w.erpAction()->trigger();
    ASSERT_EQ(w.erpLines().size(), 1);
    EXPECT_TRUE(w.numberBox()->isReadOnly()) << "delivered under the ERP bill's number";
    w.AddLine(f.line(f.meter, 1, "SN0001"));
    ASSERT_TRUE(w.saveCommand()) << dialogs.shown.join('\n').toStdString();

    w.newBillCommand();
    EXPECT_TRUE(w.erpLines().isEmpty());
    w.AddLine(f.line(f.meter, 1, "SN0002"));
    dialogs.clear();
    EXPECT_FALSE(w.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("不存在导入出库单中!")) << dialogs.shown.join('\n').toStdString();

    // A take-over that fails leaves no ERP lines behind either.
    erp.serial = "C0002";
    erp.billNo = "ERP-CK-2";
    erp.partnerNo = "999";
    w.erpAction()->trigger();
    EXPECT_TRUE(w.erpLines().isEmpty());
    w.AddLine(f.line(f.meter, 1, "SN0002"));
    dialogs.clear();
    EXPECT_FALSE(w.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("不存在导入出库单中!")) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE ClientNo IS NOT NULL"), 1);
}

// Two PCs edit one saved bill: the later header save is refused, as a line
// conflict is, and the earlier header stays.
TEST_P(StoreWindows, AHeaderChangedByAnotherPcIsRefused) {
    TfrmInStore a(context()), b(context());
    a.AddLine(f.line(f.meter, 1));
    ASSERT_TRUE(a.saveCommand());
    ASSERT_TRUE(b.LoadBill(a.numberBox()->text()));
    a.placeBox()->setText("甲库");
    ASSERT_TRUE(a.saveCommand());
    b.placeBox()->setText("乙库");
    dialogs.clear();
    EXPECT_FALSE(b.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("该单据已被其他电脑修改或删除")) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE PlaceID = '甲库'"), 1);
}

// An ERP out-bill of one meter, delivered, then tried again through fresh
// windows as a user would: opened and a code added, opened and renumbered,
// taken over again. Each is refused; one meter stays out on it.
TEST_P(StoreWindows, AnErpOutBillDeliversItsQuantityOnlyWhateverIsTried) {
    ErpStoreBill erp = erpOutBill({1});
    QStringList read;  // the ERP bills the windows read again
    const auto reader = [&](StoreBillWindow&, const QString& serial) {
        read << serial;
        return erp;
    };
    {
        TfrmOutStore w(context());
        w.erpSource = [&](StoreBillWindow&) { return erp; };
        w.erpAction()->trigger();
        w.AddLine(f.line(f.meter, 1, "SN0001"));
        ASSERT_TRUE(w.saveCommand()) << dialogs.shown.join('\n').toStdString();
        EXPECT_TRUE(w.numberBox()->isReadOnly());
    }
    const auto meters = [&] { return count("SELECT COALESCE(SUM(number), 0) FROM TovicStore WHERE WinFlag = 2"); };

    // (a) Loaded, a second code added, saved.
    TfrmOutStore a(context());
    a.erpReader = reader;
    ASSERT_TRUE(a.LoadBill("ERP-CK-1"));
    EXPECT_TRUE(a.numberBox()->isReadOnly()) << "a loaded bill that holds ERP lines keeps its number";
    a.AddLine(f.line(f.meter, 1, "SN0002"));
    dialogs.clear();
    EXPECT_FALSE(a.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("商品:智能电表 扫描数量为:2 与导入出库单数量:1 不一致!"))
        << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(read, QStringList{"C0001"});
    EXPECT_EQ(meters(), 1);

    // (b) Loaded and renumbered (typed past the read-only box), saved.
    TfrmOutStore b(context());
    b.erpReader = reader;
    ASSERT_TRUE(b.LoadBill("ERP-CK-1"));
    b.numberBox()->setText("CK-RENUMBERED");
    b.placeBox()->setText("别的库");
    dialogs.clear();
    EXPECT_FALSE(b.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("该单据由ERP单据导入，单号不能修改!")) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE billNO = 'ERP-CK-1'"), 1);

    // (c) Taken over again, from a fresh window.
    TfrmOutStore c(context());
    c.erpSource = [&](StoreBillWindow&) { return erp; };
    dialogs.clear();
    c.erpAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("该出库单已经引用过!"));
    EXPECT_TRUE(c.erpLines().isEmpty());
    c.AddLine(f.line(f.meter, 1, "SN0002"));
    EXPECT_FALSE(c.saveCommand());
    EXPECT_EQ(meters(), 1);

    // Without the ERP the loaded bill is not saved either: its lines are
    // checked against the ERP bill, which cannot be read.
    TfrmOutStore d(context());
    ASSERT_TRUE(d.LoadBill("ERP-CK-1"));
    d.placeBox()->setText("别的库");
    dialogs.clear();
    EXPECT_FALSE(d.saveCommand());
    EXPECT_TRUE(dialogs.anyContains("不能连接浪潮Oracle数据库，请与管理员联系！")) << dialogs.shown.join('\n').toStdString();

    // What the ERP bill asks for is saved, loaded or not.
    erp.lines = {{"M100", "智能电表", "台", "DDS-1", 2}};
    TfrmOutStore e(context());
    e.erpReader = reader;
    ASSERT_TRUE(e.LoadBill("ERP-CK-1"));
    e.AddLine(f.line(f.meter, 1, "SN0002"));
    EXPECT_TRUE(e.saveCommand()) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(meters(), 2);
    EXPECT_EQ(e.erpLines().size(), 1) << "the ERP bill read shows in the ERP list";
}

// The keys the buttons name work wherever the focus is in the window: real
// key events to a box of its header.
TEST_P(StoreWindows, BillKeysWorkInAFocusedBox) {
    for (const BillKind kind : {BillKind::In, BillKind::Out}) {
        StoreBillWindow w(kind, context());
        int editors = 0;
        w.lineEditor = [&](StoreBillWindow&, int) { ++editors; };
        const QStringList wrong = test::pressBillKeys(w, w.placeBox());
        EXPECT_TRUE(wrong.isEmpty()) << static_cast<int>(kind) << ": " << wrong.join('\n').toStdString();
        EXPECT_EQ(editors, 1) << "Alt+A opens the line editor";
        EXPECT_TRUE(w.placeBox()->text().isEmpty());
        EXPECT_TRUE(dialogs.anyContains("单据无明细不需要保存!")) << "Ctrl+S saves";
        dialogs.clear();
    }
}

// A scanner ends each code with Enter: in the shown line editor of 604 and
// 605 each scan adds its line once, says nothing, and the editor stays
// open for the next code; no button of the editor takes the Enter.
TEST_P(StoreWindows, EachScanInTheLineEditorAddsItsLineOnce) {
    for (const BillKind kind : {BillKind::In, BillKind::Out}) {
        StoreBillWindow w(kind, context());
        TfrmStoreInput editor(t.db(), w);
        editor.Open(kind == BillKind::In ? 0 : 2);
        ASSERT_TRUE(test::showWithFocusIn(editor, editor.barcodeBox()));
        for (QPushButton* b : editor.findChildren<QPushButton*>())
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->text().toStdString();
        dialogs.clear();
        for (const char* code : {"SN0001", "SN0002", "PK0001"}) {
            editor.barcodeBox()->setFocus();
            QTest::keyClicks(editor.barcodeBox(), QString::fromLatin1(code));
            QTest::keyClick(editor.barcodeBox(), Qt::Key_Return);
            EXPECT_TRUE(editor.isVisible()) << code;
        }
        EXPECT_EQ(w.lines().visibleCount(), 4) << "two codes and a packing code of two";
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
        editor.hide();
    }
}

TEST_P(StoreWindows, WithoutTheErpLinkTheImportSaysSo) {
    TfrmOutStore w(context());
    w.erpAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("不能连接浪潮Oracle数据库，请与管理员联系！"));
}

// The ERP bills of the SQLite ERP fixture, chosen in the picker and taken over.
TEST_P(StoreWindows, ErpBillsImportedFromTheErpFixture) {
    test::ErpFixture erpDb;
    erpDb.writeConfig();
    // The fixture as it is: the one ERP copy the README's walk uses too.
    QString wanted;  // the serial the picker chooses
    WindowContext c = context();
    c.home = erpDb.folder();
    {
        TfrmInStore w(c);
        wanted = "R0002";
        // The picker starts on this month: widen it to the fixture's dates first.
        dialogs.onDialog([&](QDialog& dlg) {
            auto& picker = dynamic_cast<erp::TfrmSalePrompt&>(dlg);
            picker.fromBox()->setDate(QDate(2024, 1, 1));
            picker.toBox()->setDate(QDate(2025, 12, 31));
            for (QPushButton* b : picker.findChildren<QPushButton*>())
                if (b->text() == "刷新") b->click();
            grid::GridPanel* list = picker.grid();
            for (int r = 0; r < list->model()->rowCount(); ++r)
                if (list->model()->value(r, 0).toString() == wanted) list->setCurrentRow(r);
            picker.choose();
            return picker.result();
        });
        w.erpAction()->trigger();
        EXPECT_EQ(w.numberBox()->text(), "RK-1201") << dialogs.shown.join('\n').toStdString();
        EXPECT_EQ(w.dateBox()->date(), QDate(2024, 12, 1));
        EXPECT_EQ(w.placeBox()->text(), "原料库");
        EXPECT_EQ(w.billTypeBox()->text(), "采购入库");
        EXPECT_EQ(w.clientBox()->currentData().toLongLong(), f.supplier) << "ERP partner 2 is our supplier";
        ASSERT_EQ(w.lines().visibleCount(), 2);
        EXPECT_EQ(w.lines().at(0).quantity, 200);
        ASSERT_TRUE(w.saveCommand());
        EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE billNO = 'RK-1201' AND WinFlag = 1"), 2);
    }
    {
        TfrmOutStore w(c);
        wanted = "C0001";
        w.erpAction()->trigger();
        ASSERT_EQ(w.erpLines().size(), 2);
        EXPECT_EQ(w.billTypeBox()->text(), "销售出库");
        EXPECT_EQ(w.clientBox()->currentData().toLongLong(), f.client);
        StoreLine a = f.line(f.meter, 1, "SN0001"), b = f.line(f.meter, 1, "SN0002");
        const qint64 erpMeter = db::scalar(t.db(), "SELECT ID FROM tabProduct WHERE ProductNO = '1003'").toLongLong();
        a.productId = b.productId = erpMeter;
        w.AddLine(a);
        w.AddLine(b);
        ASSERT_TRUE(w.saveCommand()) << dialogs.shown.join('\n').toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE billNO = 'CK-1201' AND WinFlag = 2"), 2);
    }
    {
        // Opened again and saved: the ERP bill it delivers is read again
        // through the ERP link, and the bill still matches it.
        TfrmOutStore w(c);
        ASSERT_TRUE(w.LoadBill("CK-1201"));
        w.placeBox()->setText("二号成品库");
        dialogs.clear();
        ASSERT_TRUE(w.saveCommand()) << dialogs.shown.join('\n').toStdString();
        EXPECT_EQ(w.erpLines().size(), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TovicStore WHERE PlaceID = '二号成品库' AND ErpSerial = 'C0001'"), 2);
    }
    // An ERP that cannot be reached says so.
    QFile::remove(erpDb.file());
    QFile::remove(erpDb.folder() + "/Config.ini");
    TfrmInStore w(c);
    dialogs.clear();
    w.erpAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("不能连接浪潮Oracle数据库，请与管理员联系！"));
}

MES_INSTANTIATE_ENGINES(StoreWindows);

}  // namespace
