// The after-sales receipt and issue windows offscreen on every engine: the
// client-type tree narrows the client box, a client is found by its pinyin
// initials, "查看客户资料..." hands the chosen client to the client
// register, the line dialog shows the product types as a tree and takes the
// machine's type, and the printed receipt carries exactly the bill.
#include "after_sales_windows.h"
#include "bill_keys.h"
#include "repair_edit_dialog.h"
#include "repair_fixture.h"
#include "repair_record_store.h"
#include "window_context_builder.h"

#include "bill_header.h"
#include "category_store.h"
#include "dialog_capture.h"
#include "repair_window_steps.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace mes;
using namespace mes::repair;

namespace {

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

class AfterSalesWindows : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::RepairLine line = test::RepairLine::build(t.db());
    test::DialogCapture shown{Dialogs::Answer::Yes};
    QTemporaryDir home;
    qint64 shanghai = 0, north = 0, meters = 0;

    void SetUp() override {
        // Client types 总分类 > 华东 > 上海, 总分类 > 华北; the general client
        // (ID 2) and one client of 上海 and of 华北.
        const registers::CategoryTable& ct = registers::clientCategories();
        const qint64 root = db::scalar(t.db(), "INSERT INTO tabCltType (pCltType, CltName) VALUES (0, '总分类') RETURNING Id")
                                .toLongLong();
        const qint64 east = registers::addCategory(t.db(), ct, root, "华东");
        shanghai = registers::addCategory(t.db(), ct, east, "上海");
        north = registers::addCategory(t.db(), ct, root, "华北");
        db::exec(t.db(), "INSERT INTO tabClient (ID, ClientName, CSFlag) VALUES (2, '默认客户', 0)");
        db::exec(t.db(), "INSERT INTO tabClient (ID, ClientName, CSFlag, classID) VALUES (11, '华东电力公司', 0, :t)",
                 {{":t", shanghai}});
        db::exec(t.db(), "INSERT INTO tabClient (ID, ClientName, CSFlag, classID) VALUES (12, '北京电表厂', 0, :t)",
                 {{":t", north}});
        // Product types 总分类 > 电表 > 单相表: the line's product is a 单相表.
        const registers::CategoryTable& pt = registers::productCategories();
        const qint64 all = db::scalar(t.db(), "INSERT INTO tabPrdtType (pPrdtType, prdtName) VALUES (0, '总分类') "
                                              "RETURNING PrdtTypeId")
                               .toLongLong();
        meters = registers::addCategory(t.db(), pt, all, "电表");
        const qint64 single = registers::addCategory(t.db(), pt, meters, "单相表");
        db::exec(t.db(), "UPDATE tabProduct SET DuctClass = '成品', TypeID = :t WHERE ID = :p",
                 {{":t", single}, {":p", line.f.product}});
        db::exec(t.db(), "INSERT INTO TabGramCode (TypeID, RecordID, MyCode) VALUES (12, 1, '不通电')");

        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath("DB");
        for (const char* name : {"RepairComein.html", "Repairout.html"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB/") + name,
                                    home.filePath(QStringLiteral("DB/") + name)));
    }
    WindowContext context() {
        return test::windowContext(t.db(), home.path(), "维修员", QDateTime(QDate(2026, 12, 17), QTime(9, 0)),
                                   test::allRights());
    }
};

TEST_P(AfterSalesWindows, ClientTypesNarrowTheClientsAndNamesAreFoundByPinyin) {
    TfrmRepairComein in(context());
    EXPECT_EQ(items(in.clientType()), QStringList({"总分类", "  华东", "    上海", "  华北"}));
    EXPECT_EQ(in.clientType()->currentIndex(), 0);
    EXPECT_EQ(items(in.client()), QStringList({"默认客户", "华东电力公司", "北京电表厂"}));

    // A type lists its own clients and the general one; its parent does not
    // list its sub-types' clients.
    in.clientType()->setCurrentIndex(2);
    EXPECT_EQ(items(in.client()), QStringList({"默认客户", "华东电力公司"}));
    EXPECT_EQ(in.client()->currentText(), "默认客户");
    in.clientType()->setCurrentIndex(1);
    EXPECT_EQ(items(in.client()), QStringList({"默认客户"}));
    in.clientType()->setCurrentIndex(0);
    ASSERT_EQ(in.client()->count(), 3);

    // Enter: the text as typed, else its pinyin initials; a name of no
    // client leaves the chosen one.
    struct Case { const char* typed; const char* chosen; };
    for (const Case& c : {Case{"华东电力公司", "华东电力公司"}, Case{"bjdbc", "北京电表厂"}, Case{"HDDL", "华东电力公司"},
                          Case{"电表", "北京电表厂"}, Case{"无此客户", "北京电表厂"}}) {
        in.client()->setEditText(QString::fromUtf8(c.typed));
        test::pressEnter(in.client()->lineEdit());
        EXPECT_EQ(in.client()->currentText(), QString::fromUtf8(c.chosen)) << c.typed;
        EXPECT_EQ(in.client()->itemText(in.client()->currentIndex()), QString::fromUtf8(c.chosen)) << c.typed;
    }

    // "查看客户资料..." appears once the window can open the client register
    // and hands it the chosen client.
    EXPECT_FALSE(in.clientsAction()->isVisible());
    qint64 viewed = 0;
    in.setClientViewer([&](qint64 id) { viewed = id; });
    ASSERT_TRUE(in.clientsAction()->isVisible());
    in.clientsAction()->trigger();
    EXPECT_EQ(viewed, 12);

    // The issue bill has the same type tree and no client button.
    TfrmRepairOut out(context());
    EXPECT_EQ(items(out.clientType()), items(in.clientType()));
    EXPECT_EQ(out.clientsAction(), nullptr);
}

TEST_P(AfterSalesWindows, TheReceiptTakesTheMachinesTypeAndPrintsExactlyTheBill) {
    const QString code = line.codes[0];
    TfrmRepairComein in(context());
    in.client()->setEditText("bjdbc");
    test::pressEnter(in.client()->lineEdit());
    shown.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmRepairEdit&>(d);
        QStringList types = items(dlg.productType());
        EXPECT_EQ(types, QStringList({"总分类", "  电表", "    单相表"}));
        dlg.machineBarcode()->setText(code);
        test::pressEnter(dlg.machineBarcode());
        EXPECT_EQ(dlg.productType()->currentText(), "    单相表");
        dlg.repairContent()->setCurrentIndex(0);
        dlg.confirmMachine();
        return int(QDialog::Rejected);
    });
    in.action(bills::BillWindow::NewLine)->trigger();
    ASSERT_EQ(in.grid()->rowCount(), 1);
    EXPECT_EQ(in.grid()->item(0, 3)->text(), "单相表");
    ASSERT_TRUE(in.saveCommand());
    EXPECT_EQ(db::scalar(t.db(), "SELECT c.ClientName FROM tabRepairComein r INNER JOIN tabClient c ON c.ID = r.ClientID")
                  .toString(),
              "北京电表厂");

    // The printed receipt: its head and its one machine, from the template.
    const QString html = in.reportHtml();
    for (const QString& part : {in.billNo()->text(), QString("北京电表厂"), QString("2026-12-17"), code,
                                QString("单相表"), QString("不通电"), QString("待维修")})
        EXPECT_TRUE(html.contains(part)) << part.toStdString();
    const QString pdfPath = home.filePath("receipt.pdf");
    ASSERT_TRUE(in.printToPdf(pdfPath));
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    pdf.close();

    // Repaired, the machine is issued: the issue bill prints its
    // destination and the machine it issues.
    RepairRecordBill repaired;
    repaired.header.billNo = "WXR-2026-12-001";
    repaired.header.barcode = code;
    repaired.header.remark = "换电源板";
    RepairRecordStore(t.db(), 1).save(repaired);
    TfrmRepairOut out(context());
    test::scanIntoLineDialog(shown, out, code);
    ASSERT_EQ(out.grid()->rowCount(), 1);
    out.destination()->setCurrentText("退厂");
    const QString issued = out.reportHtml();
    for (const QString& part : {out.billNo()->text(), QString("退厂"), code, QString("单相表")})
        EXPECT_TRUE(issued.contains(part)) << part.toStdString();
    const QString outPdf = home.filePath("issue.pdf");
    ASSERT_TRUE(out.printToPdf(outPdf));

    // The text of the printed pages, where a PDF reader is at hand.
    const QString reader = QStandardPaths::findExecutable("pdftotext");
    if (reader.isEmpty()) return;
    auto pdfText = [&](const QString& path) {
        QProcess p;
        p.start(reader, {"-layout", path, "-"});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString received = pdfText(pdfPath);
    for (const QString& part : {QString("售后维修入库单"), in.billNo()->text(), QString("北京电表厂"), code, QString("待维修")})
        EXPECT_TRUE(received.contains(part)) << part.toStdString() << "\n" << received.toStdString();
    const QString sent = pdfText(outPdf);
    for (const QString& part : {out.billNo()->text(), QString("退厂"), code})
        EXPECT_TRUE(sent.contains(part)) << part.toStdString() << "\n" << sent.toStdString();
}

// The keys the buttons name work wherever the focus is in 508 and 510:
// real key events to the focused remark box of the shown window.
TEST_P(AfterSalesWindows, BillKeysWorkInAFocusedBox) {
    int lineDialogs = 0;
    shown.onDialog([&](QDialog& d) {
        lineDialogs += qobject_cast<TfrmRepairEdit*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    TfrmRepairComein in(context());
    TfrmRepairOut out(context());
    for (AfterSalesBillWindow* w : {static_cast<AfterSalesBillWindow*>(&in), static_cast<AfterSalesBillWindow*>(&out)}) {
        shown.clear();
        // The header's boxes stand on the painted header panel.
        const auto* header = w->findChild<bills::BillHeaderPanel*>();
        ASSERT_NE(header, nullptr) << w->windowTitle().toStdString();
        EXPECT_TRUE(header->isAncestorOf(w->remark()));
        const QStringList wrong = test::pressBillKeys(*w, w->remark());
        EXPECT_TRUE(wrong.isEmpty()) << w->windowTitle().toStdString() << ": " << wrong.join('\n').toStdString();
        EXPECT_TRUE(shown.anyContains("单据无明细不需要保存!")) << "Ctrl+S saves";
        w->hide();
    }
    EXPECT_EQ(lineDialogs, 2) << "Alt+A opens the line dialog";
}

}  // namespace

MES_INSTANTIATE_ENGINES(AfterSalesWindows);
