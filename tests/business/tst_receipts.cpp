// Purchase receipts: taken from an inspection request, saved with the
// taken quantities booked back, changed, deleted, audited into stock and
// un-audited, on both engines; and the window driven offscreen.
#include "bill_header.h"
#include "bill_keys.h"
#include "bill_store.h"
#include "db_error.h"
#include "dialog_capture.h"
#include "receipt_input_dialog.h"
#include "receipt_service.h"
#include "receipt_window.h"
#include "retired_codes.h"
#include "sql.h"
#include "store_fixture.h"
#include "test_db.h"
#include "action.h"
#include "window_context_builder.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace mes;
using namespace mes::stores;

namespace {

TEST(ReceiptRules, DeltasAndNumbers) {
    struct Row {
        bills::LineState state;
        double quantity, read, delta;
        const char* note;
    } rows[] = {
        {bills::LineState::New, 5, 0, 5, "a new line takes its quantity"},
        {bills::LineState::Changed, 3, 5, -2, "5 changed to 3 gives 2 back"},
        {bills::LineState::Deleted, 0, 5, -5, "a deleted line gives all back"},
        {bills::LineState::Unchanged, 5, 5, 0, "an unchanged line moves nothing"},
    };
    for (const Row& r : rows) {
        ReceiptLine l;
        l.state = r.state;
        l.quantity = r.quantity;
        l.quantityRead = r.read;
        EXPECT_EQ(receiptDelta(l), r.delta) << r.note;
    }
    EXPECT_EQ(receiptNo(QDate(2024, 3, 9), 42), "CG-24-03-042");
    EXPECT_EQ(receiptNo(QDate(2024, 3, 9), 1042), "CG-24-03-042") << "three digits wrap; the duplicate check catches it";
    ReceiptLine l;
    l.quantity = 3;
    l.price = 1.115;
    l.taxRate = 0.17;
    priceLine(l);
    EXPECT_DOUBLE_EQ(l.amount, 3.35);
    EXPECT_DOUBLE_EQ(l.tax, 0.57);
    EXPECT_DOUBLE_EQ(l.total, 3.92);
}

class Receipts : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::StoreFixture f = test::StoreFixture::build(t.db());
    ReceiptService s{t.db()};
    qint64 place = 0;
    qint64 request = 0;

    void SetUp() override {
        place = db::scalar(t.db(), "INSERT INTO tabPlace (PlaceName) VALUES ('原料库') RETURNING ID").toLongLong();
        db::exec(t.db(), "INSERT INTO TabMan (ManID, ManName, isGo) VALUES ('031001', '采购员甲', 0)");
        db::exec(t.db(), "INSERT INTO tabPower (Acct, Qx, PlaceId) VALUES ('buyer', '', :p)",
                 {{":p", QString::number(place) + ","}});
        const qint64 order = db::scalar(t.db(), "INSERT INTO TabInOrder (OrderNo) VALUES ('PO-1') RETURNING OrderID").toLongLong();
        db::exec(t.db(), "INSERT INTO TabInOrderSub (OrderID, CurNumber, FetchNum) VALUES (:o, 10, 10)", {{":o", order}});
        request = s.createInspectionRequest("SJ-001", {{f.meter, 10, 120, 0.17, 0, "PO-1"}, {f.shell, 50, 3.5, 0.17, 0, "PO-1"}});
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    double taken(qint64 product) {
        return db::scalar(t.db(), "SELECT CNumber FROM tabToTestSub WHERE ProductID = :p", {{":p", product}}).toDouble();
    }
    double stock(qint64 product) {
        return db::scalar(t.db(), "SELECT COALESCE(SUM(sNumber), 0) FROM tabStorage WHERE ProductID = :p", {{":p", product}}).toDouble();
    }
    ReceiptHeader header(const QString& no) {
        ReceiptHeader h;
        h.no = no;
        h.date = QDate(2024, 3, 9);
        h.supplierId = f.supplier;
        h.manId = "031001";
        h.placeId = place;
        h.contract = "SJ-001";
        return h;
    }
};

// A receipt that takes its whole request finishes the request when audited
// and still un-audits; only a request audited on its own holds it.
TEST_P(Receipts, AReceiptTakingItsWholeRequestUnaudits) {
    bills::BillLines<ReceiptLine> lines;
    for (const ReceiptLine& l : s.importRequest(request, "SJ-001")) lines.add(l);
    ReceiptHeader h = header("CG-24-03-009");
    const qint64 id = s.save(h, lines, true);
    s.audit(id);
    EXPECT_EQ(count("SELECT FinFlag FROM tabToTest WHERE ComeInNo = 'SJ-001'"), 1);
    s.unaudit(id);
    EXPECT_FALSE(s.load(id)->header.audited);
    EXPECT_EQ(stock(f.meter), 0);
    EXPECT_EQ(count("SELECT FinFlag FROM tabToTest WHERE ComeInNo = 'SJ-001'"), 0);
    s.audit(id);
    db::exec(t.db(), "UPDATE tabToTest SET AuditFlag = 1 WHERE ComeInNo = 'SJ-001'");
    try {
        s.unaudit(id);
        ADD_FAILURE() << "un-audited under an audited request";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), "请先将送捡单销审，否则入库单不能销审！");
    }
}

// Two PCs loaded one receipt; the first saves a new header, the second's
// save of its own header is refused and overwrites nothing.
TEST_P(Receipts, AHeaderChangedByAnotherPcIsNotOverwritten) {
    bills::BillLines<ReceiptLine> lines;
    for (const ReceiptLine& l : s.importRequest(request, "SJ-001")) lines.add(l);
    ReceiptHeader h = header("CG-24-03-009");
    const qint64 id = s.save(h, lines, true);
    Receipt a = *s.load(id), b = *s.load(id);
    bills::BillLines<ReceiptLine> la, lb;
    la.setLoaded(a.lines);
    lb.setLoaded(b.lines);
    a.header.remark = "甲电脑";
    s.save(a.header, la, false);
    b.header.remark = "乙电脑";
    try {
        s.save(b.header, lb, false);
        ADD_FAILURE() << "the second header overwrote the first";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), "该单据已被其他电脑修改或删除");
    }
    EXPECT_EQ(db::scalar(t.db(), "SELECT Remark FROM tabComeIn WHERE ComeInID = :i", {{":i", id}}).toString(), "甲电脑");
    // The first PC saves again from what it saved: no conflict with itself.
    a.header.remark = "甲电脑二";
    s.save(a.header, la, false);
}

TEST_P(Receipts, SavedChangedAuditedUnauditedAndDeleted) {
    ASSERT_EQ(s.openRequests().size(), 1);
    bills::BillLines<ReceiptLine> lines;
    for (const ReceiptLine& l : s.importRequest(request, "SJ-001")) lines.add(l);
    ASSERT_EQ(lines.visibleCount(), 2);
    EXPECT_EQ(lines.at(0).quantity, 10);
    ReceiptHeader h = header(s.newReceiptNo(QDate(2024, 3, 9)));
    EXPECT_EQ(h.no, "CG-24-03-001");
    const qint64 id = s.save(h, lines, true);
    EXPECT_EQ(taken(f.meter), 10);
    EXPECT_EQ(taken(f.shell), 50);
    EXPECT_TRUE(s.openRequests().isEmpty());

    // 10 changed to 6 gives 4 back; the shell line removed gives 50 back.
    Receipt r = *s.load(id);
    lines.setLoaded(r.lines);
    ReceiptLine m = lines.at(0);
    m.quantity = 6;
    lines.update(0, m);
    lines.remove(1);
    s.save(r.header, lines, false);
    EXPECT_EQ(taken(f.meter), 6);
    EXPECT_EQ(taken(f.shell), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub"), 1);

    // More than the inspection passed is refused, and nothing moves.
    r = *s.load(id);
    lines.setLoaded(r.lines);
    m = lines.at(0);
    m.quantity = 11;
    lines.update(0, m);
    EXPECT_THROW(s.save(r.header, lines, false), Refusal);
    EXPECT_EQ(taken(f.meter), 6);

    // Audit books the receipt into stock; an audited receipt is not saved or deleted.
    s.audit(id);
    EXPECT_EQ(stock(f.meter), 6);
    EXPECT_EQ(count("SELECT FinFlag FROM TabInOrder WHERE OrderNo = 'PO-1'"), 1);
    EXPECT_THROW(s.audit(id), Refusal);
    r = *s.load(id);
    EXPECT_TRUE(r.header.audited);
    lines.setLoaded(r.lines);
    EXPECT_THROW(s.save(r.header, lines, false), Refusal);
    EXPECT_THROW(s.remove(id), Refusal);

    // Stock gone out: no un-audit. Stock back: un-audit takes it out again.
    db::exec(t.db(), "UPDATE tabStorage SET sNumber = 5.5");
    try {
        s.unaudit(id);
        ADD_FAILURE() << "un-audited without the stock";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), "商品已出库不能销审！");
    }
    db::exec(t.db(), "UPDATE tabStorage SET sNumber = 6.5");
    s.unaudit(id);
    EXPECT_DOUBLE_EQ(stock(f.meter), 0.5) << "stock is read with its decimals";
    EXPECT_EQ(count("SELECT FinFlag FROM TabInOrder WHERE OrderNo = 'PO-1'"), 0);
    EXPECT_THROW(s.unaudit(id), Refusal);

    // Delete gives every quantity back.
    s.remove(id);
    EXPECT_EQ(taken(f.meter), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeIn"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub"), 0);
}

TEST_P(Receipts, ChecksRefuseAndWriteNothing) {
    bills::BillLines<ReceiptLine> lines;
    for (const ReceiptLine& l : s.importRequest(request, "SJ-001")) lines.add(l);
    struct Case {
        const char* note;
        std::function<void(ReceiptHeader&)> spoil;
        const char* message;
    } cases[] = {
        {"no number", [](ReceiptHeader& h) { h.no = " "; }, "编号不能为空!"},
        {"no request", [](ReceiptHeader& h) { h.contract.clear(); }, "送检单不为空, 请重新导入。"},
        {"no store", [](ReceiptHeader& h) { h.placeId = 0; }, "请选择仓库"},
        {"no salesman", [](ReceiptHeader& h) { h.manId.clear(); }, "请选择业务员"},
        {"no supplier", [](ReceiptHeader& h) { h.supplierId = 0; }, "请选择供应商"},
    };
    for (const Case& c : cases) {
        ReceiptHeader h = header("CG-X");
        c.spoil(h);
        try {
            s.save(h, lines, true);
            ADD_FAILURE() << c.note;
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.message)) << c.note;
        }
    }
    ReceiptHeader ok = header("CG-1");
    s.save(ok, lines, true);
    bills::BillLines<ReceiptLine> again;
    again.add(s.importRequest(request, "SJ-001").value(0, ReceiptLine{}));
    ReceiptHeader dup = header("CG-1");
    EXPECT_THROW(s.save(dup, again, true), Refusal);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeIn"), 1);
    EXPECT_EQ(taken(f.meter), 10);

    // A paid receipt and one a return refers to are not deleted.
    db::exec(t.db(), "INSERT INTO tabPaySub (ComeInID, PayIt) VALUES (:id, 100)", {{":id", ok.id}});
    EXPECT_THROW(s.remove(ok.id), Refusal);
    db::exec(t.db(), "DELETE FROM tabPaySub");
    db::exec(t.db(), "INSERT INTO TabComeInBackSub (ComeInNo) VALUES ('CG-1')");
    EXPECT_THROW(s.remove(ok.id), Refusal);
}

TEST_P(Receipts, WindowTakesARequestSavesPrintsAndAudits) {
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    QTemporaryDir home;
    QDir(home.path()).mkpath("DB");
    ASSERT_TRUE(QFile::copy(MES_SOURCE_DIR "/db/demo/DB/ComeInBill.html", home.filePath("DB/ComeInBill.html")));
    QStringList rights{"100002"};
    WindowContext c = test::windowContext(t.db(), home.path(), "buyer", QDateTime(QDate(2024, 3, 9), QTime(9, 0)),
                                          [&](const QString& no) { return rights.contains(no); });
    TfrmComeInBill w(c);
    EXPECT_EQ(w.numberBox()->text(), "CG-24-03-001") << "opening the window raised counter row 2";
    // The header's boxes stand on the painted header panel.
    const auto* header = w.findChild<bills::BillHeaderPanel*>();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isAncestorOf(w.numberBox()));
    EXPECT_EQ(w.placeBox()->count(), 1) << "the user's stores only";

    w.importAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("请选择先仓库！"));
    w.placeBox()->setCurrentIndex(0);
    w.manBox()->setCurrentIndex(0);
    w.requestPicker = [&](TfrmComeInBill&) { return std::optional<InspectionRequest>({request, "SJ-001"}); };
    w.importAction()->trigger();
    ASSERT_EQ(w.lines().visibleCount(), 2);
    dialogs.clear();
    ASSERT_TRUE(w.saveCommand()) << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(dialogs.anyContains("数据保存完毕!"));
    EXPECT_EQ(taken(f.shell), 50);
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    ASSERT_TRUE(w.printToPdf(MES_TEST_OUTPUT_DIR "/receipt.pdf"));
    EXPECT_TRUE(w.reportHtml().contains("SJ-001") || w.reportHtml().contains("智能电表"));

    // The line editor changes a saved line: 10 to 7 gives 3 back at the save.
    TfrmComeInBillInput editor(t.db(), w);
    const int meterRow = w.lines().at(0).productId == f.meter ? 0 : 1;
    editor.EditLine(meterRow, w.lines().at(meterRow));
    editor.quantityBox()->setText("7");
    ASSERT_TRUE(editor.acceptLine());
    EXPECT_EQ(w.lines().at(meterRow).state, bills::LineState::Changed);
    // 填充条码 gives a registered code to the saved lines of its product.
    TaddBarcode fill(t.db(), w);
    fill.codeBox()->setText("NOPE");
    EXPECT_FALSE(fill.fill());
    EXPECT_TRUE(dialogs.anyContains("条码错误"));
    fill.codeBox()->setText("SN0001");
    ASSERT_TRUE(fill.fill());
    EXPECT_EQ(w.lines().at(meterRow).barcode, "SN0001");
    ASSERT_TRUE(w.saveCommand());
    EXPECT_EQ(taken(f.meter), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub WHERE BarCode = 'SN0001'"), 1);
    // A line of its own needs right 100001.
    dialogs.clear();
    w.action(bills::BillWindow::NewLine)->trigger();
    EXPECT_TRUE(dialogs.anyContains("您无此权限！"));

    w.auditAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("审核完毕！"));
    EXPECT_TRUE(w.isLocked());
    EXPECT_FALSE(w.saveCommand()) << "an audited receipt is read-only";
    EXPECT_EQ(stock(f.meter), 7);
    dialogs.clear();
    w.unauditAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("您无此权限！")) << "un-audit is a right of its own";
    EXPECT_EQ(stock(f.meter), 7);
    rights << "100003";
    w.unauditAction()->trigger();
    EXPECT_TRUE(dialogs.anyContains("销审完毕！")) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(stock(f.meter), 0);
    EXPECT_FALSE(w.isLocked());
}

// Two PCs load one receipt; one changes the meter line's quantity, the
// other changes or deletes the same line; both save at once, round after
// round. One save stands and the other is refused: the line holds one PC's
// quantity, and the request's taken quantity is always that quantity (a
// save over the other's would book its change twice).
TEST_P(Receipts, ALineChangedByAnotherPcIsNotOverwritten) {
    bills::BillLines<ReceiptLine> lines;
    for (const ReceiptLine& l : s.importRequest(request, "SJ-001")) lines.add(l);
    ReceiptHeader h = header("CG-24-03-009");
    const qint64 id = s.save(h, lines, true);
    const auto meterRow = [&](const Receipt& r) {
        for (int i = 0; i < r.lines.size(); ++i)
            if (r.lines[i].productId == f.meter) return i;
        return -1;
    };
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const bool deletes = round == kRounds - 1;  // the last round deletes what the other changes
        const Receipt copies[2] = {*s.load(id), *s.load(id)};
        ASSERT_GE(meterRow(copies[0]), 0);
        test::SaveRace race;
        const QStringList errors = test::onEveryPc(t, 2, [&](int pc, db::Database& pcDb) {
            Receipt r = copies[pc];
            bills::BillLines<ReceiptLine> bl;
            bl.setLoaded(r.lines);
            const int row = meterRow(r);
            if (pc == 1 && deletes) {
                bl.remove(row);
            } else {
                ReceiptLine l = bl.at(row);
                l.quantity = pc == 0 ? 1 + round % 4 : 6 + round % 4;
                priceLine(l);
                bl.update(row, l);
            }
            race.save(pc, [&] { ReceiptService(pcDb).save(r.header, bl, false); });
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        ASSERT_TRUE(race.oneSavedOneRefused()) << "round " << round;
        const Receipt now = *s.load(id);
        const int row = meterRow(now);
        const double stored = row < 0 ? 0 : now.lines[row].quantity;
        if (race.winner == 1 && deletes)
            EXPECT_EQ(row, -1);
        else
            EXPECT_EQ(stored, race.winner == 0 ? 1 + round % 4 : 6 + round % 4) << "round " << round;
        ASSERT_EQ(taken(f.meter), stored) << "round " << round << ": the request books what the receipt holds";
    }
}

// The receipt window's keys work in a focused box of the shown window, and
// a scanner's Enter in its line editor and its barcode fill takes the code
// once: no button of theirs takes the Enter.
TEST_P(Receipts, KeysAndScansInTheReceiptWindow) {
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    QTemporaryDir home;
    QDir(home.path()).mkpath("DB");
    ASSERT_TRUE(QFile::copy(MES_SOURCE_DIR "/db/demo/DB/ComeInBill.html", home.filePath("DB/ComeInBill.html")));
    WindowContext c = test::windowContext(t.db(), home.path(), "buyer", QDateTime(QDate(2024, 3, 9), QTime(9, 0)),
                                          [&](const QString&) { return true; });
    TfrmComeInBill w(c);
    int editors = 0;
    dialogs.onDialog([&](QDialog& d) {
        editors += qobject_cast<TfrmComeInBillInput*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    const QStringList wrong = test::pressBillKeys(w, w.numberBox());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    EXPECT_EQ(editors, 1) << "Alt+A opens the line editor, though its button is not on the bar";
    EXPECT_TRUE(dialogs.anyContains("单据无明细不需要保存!")) << "Ctrl+S saves";

    dialogs.clear();
    TfrmComeInBillInput editor(t.db(), w);
    ASSERT_TRUE(test::showWithFocusIn(editor, editor.barcodeBox()));
    for (QPushButton* b : editor.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    for (const char* code : {"SN0001", "SN0002"}) {
        editor.barcodeBox()->setFocus();
        QTest::keyClicks(editor.barcodeBox(), QString::fromLatin1(code));
        QTest::keyClick(editor.barcodeBox(), Qt::Key_Return);
        EXPECT_TRUE(editor.isVisible());
    }
    EXPECT_EQ(w.lines().visibleCount(), 2);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    editor.hide();

    TaddBarcode fill(t.db(), w);
    ASSERT_TRUE(test::showWithFocusIn(fill, fill.codeBox()));
    for (QPushButton* b : fill.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    QTest::keyClicks(fill.codeBox(), "SN0003");
    QTest::keyClick(fill.codeBox(), Qt::Key_Return);
    EXPECT_TRUE(fill.isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

// A code retired by a replacement is refused with the stations' message by
// the line editor's code box, by 填充条码 and by the save of a line taking
// it; the code that replaced it is taken.
TEST_P(Receipts, ARetiredCodeIsRefusedAtEveryEntryOfTheReceipt) {
    db::exec(t.db(), "INSERT INTO tabReplaceCode (fuCode, oldCode, newCode, iFlag) VALUES ('', 'SN0001', 'SN0002', 2)");
    const QString retired = db::retiredCodeText("SN0001", "SN0002");
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    WindowContext c = test::windowContext(t.db(), QDir::tempPath(), "buyer", QDateTime(QDate(2024, 3, 9), QTime(9, 0)),
                                          [](const QString&) { return true; });
    TfrmComeInBill w(c);
    TfrmComeInBillInput editor(t.db(), w);
    editor.barcodeBox()->setText(" SN0001");
    EXPECT_FALSE(editor.lookUpBarcode());
    EXPECT_TRUE(dialogs.anyContains(retired)) << dialogs.shown.join('\n').toStdString();
    EXPECT_TRUE(editor.barcodeBox()->text().isEmpty());
    editor.barcodeBox()->setText("SN0002");
    EXPECT_TRUE(editor.lookUpBarcode());

    // A saved receipt's lines do not take the retired code from 填充条码.
    bills::BillLines<ReceiptLine> lines;
    for (const ReceiptLine& l : s.importRequest(request, "SJ-001")) lines.add(l);
    ReceiptHeader h = header("CG-24-03-009");
    const qint64 id = s.save(h, lines, true);
    w.action(bills::BillWindow::PriorBill)->trigger();  // the newest receipt: this one
    ASSERT_EQ(w.lines().visibleCount(), 2);
    dialogs.clear();
    TaddBarcode fill(t.db(), w);
    fill.codeBox()->setText("SN0001");
    EXPECT_FALSE(fill.fill());
    EXPECT_TRUE(dialogs.anyContains(retired)) << dialogs.shown.join('\n').toStdString();
    for (const ReceiptLine& l : w.lines().visible()) EXPECT_TRUE(l.barcode.isEmpty());

    // The save refuses a line that takes it, and writes nothing.
    std::optional<Receipt> stored = s.load(id);
    ASSERT_TRUE(stored);
    bills::BillLines<ReceiptLine> taking;
    taking.setLoaded(stored->lines);
    ReceiptLine l = taking.at(0);
    l.barcode = "SN0001 ";
    taking.update(0, l);
    try {
        s.save(stored->header, taking, false);
        ADD_FAILURE() << "a line took a retired code";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), retired);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub WHERE BarCode LIKE 'SN0001%'"), 0);
}

MES_INSTANTIATE_ENGINES(Receipts);

}  // namespace
