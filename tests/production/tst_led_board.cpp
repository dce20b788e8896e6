// The LED board: its figures against a hand count, the log lines of every
// notification, and the dialog driving a fake controller on a
// pseudo-terminal through the real Lumacast library.
#include "dialog_capture.h"
#include "gbk.h"
#include "led_board.h"
#include "led_figures.h"
#include "led_window.h"
#include "pickers/product_box.h"
#include "sql.h"
#include "test_db.h"

#include "fake_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

using namespace mes;
using namespace mes::production;

namespace {

// ---- figures ---------------------------------------------------------------------------------

class LedFiguresTest : public ::testing::TestWithParam<std::string> {
protected:
    // db is bound from t.db(), and members are initialised in declaration order, so t has to stay
    // above db.
    test::TestDatabase t{GetParam()};
    db::Database& db = t.db();

    // Adds one plan row and never updates an existing one, so two calls for the same product give
    // two rows whose planned quantities the count has to add up.
    void task(int product, int planned, const char* day) {
        db::exec(db, "INSERT INTO tabCurTask (DuctId, sNumber, NowDate) VALUES (:p, :n, :d)",
                 {{":p", product}, {":n", planned}, {":d", day}});
    }
    // A product's route record; FAILED adds a failing step, STORED marks it stored.
    void product(int id, const char* code, int product, const char* day, bool stored, bool failed) {
        // The record and its steps carry the same day, so a product falls wholly inside or wholly
        // outside a counted period.
        db::exec(db, "INSERT INTO tabCodeBring (ID, CrtCode, DuctID, CurDate, Instore) VALUES (:i, :c, :p, :d, :s)",
                 {{":i", id}, {":c", code}, {":p", product}, {":d", day}, {":s", stored ? 1 : 0}});
        // A passing step is written for failed products too. A failed one therefore has two step
        // rows, and a count that took rows for products would come out too high.
        db::exec(db, "INSERT INTO tabCodeBringSub (pID, CurDate, iState, isEnd) VALUES (:i, :d, 1, 0)",
                 {{":i", id}, {":d", day}});
        if (failed)
            db::exec(db, "INSERT INTO tabCodeBringSub (pID, CurDate, iState, isEnd) VALUES (:i, :d, 0, 1)",
                     {{":i", id}, {":d", day}});
    }
};

TEST_P(LedFiguresTest, CountsEqualAHandCountOfOneProduct) {
    // Product 7 this month (December 2026, today the 17th); product 8 and
    // last month's rows must not count.
    task(7, 100, "2026-12-01");
    task(7, 50, "2026-12-17");
    // One day before the month starts: if this row slipped in, the month's plan would read 1149
    // instead of 100 + 50 = 150.
    task(7, 999, "2026-11-30");
    task(8, 400, "2026-12-17");
    product(1, "A1", 7, "2026-12-02 08:00:00", true, false);
    product(2, "A2", 7, "2026-12-05 09:00:00", true, true);   // stored after a failure
    product(3, "A3", 7, "2026-12-17 10:00:00", true, false);  // today
    product(4, "A4", 7, "2026-12-17 11:00:00", false, true);  // failed, still on the line
    product(5, "A5", 7, "2026-11-28 11:00:00", true, true);   // last month
    product(6, "B1", 8, "2026-12-17 11:00:00", true, true);   // another product

    // The third argument is the first day that counts, here 2026-12-01. A1, A2 and A3 are stored
    // since then, giving 3 done. A4 failed but is not stored, so A2 is the one failure.
    const LedCounts month = countLedFigures(db, 7, monthStartText(QDate(2026, 12, 17)));
    EXPECT_EQ(month.tasks, 150);
    EXPECT_EQ(month.done, 3);
    EXPECT_EQ(month.failures, 1);
    const LedLines m = ledLines(month, true);
    EXPECT_EQ(m.tasks, "本月任务：150套 ");
    EXPECT_EQ(m.done, "实际完成：3套 ");
    // 3 done of 150 planned is 2%.
    EXPECT_EQ(m.completion, "完成率：2%");
    // The pass rate is taken over the finished products, not the plan: (3 - 1) / 3 = 66.67%.
    EXPECT_EQ(m.passRate, "合格率:66.67% ");

    // Counting from the 17th leaves the plan of 50 and product A3. A4 failed today but is not
    // stored, so it lowers neither the done count nor the pass rate.
    const LedCounts today = countLedFigures(db, 7, dayText(QDate(2026, 12, 17)));
    EXPECT_EQ(today.tasks, 50);
    EXPECT_EQ(today.done, 1);
    EXPECT_EQ(today.failures, 0);
    EXPECT_EQ(ledLines(today, false).passRate, "合格率:100.00% ");

    // A product without plan rows gives an empty optional rather than 0, and the two print
    // differently on the board. The done count is a plain 0.
    const LedCounts none = countLedFigures(db, 9, "2026-12-01");
    EXPECT_FALSE(none.tasks.has_value());
    EXPECT_EQ(none.done, 0);
}

MES_INSTANTIATE_ENGINES(LedFiguresTest);

TEST(LedLines, EdgesOfTheFourLines) {
    // l1, l3 and l4 are the first, third and fourth board lines. The second line, the done count,
    // has no column here.
    struct Case {
        std::optional<qint64> tasks;
        qint64 done, failures;
        bool month;
        const char *l1, *l3, *l4;
    };
    // No plan and a plan of 0 both give 100% completion, but the first prints no number.
    // Completion drops its fraction (2 of 3 is 66%) and is not capped (3 of 1 is 300%). With
    // nothing done the pass rate is a bare 100%; otherwise it has two decimals, as in (5 - 2) / 5
    // = 60.00%.
    const Case cases[] = {
        {std::nullopt, 0, 0, true, "本月任务：套 ", "完成率：100%", "合格率:100% "},
        {0, 5, 2, false, "今日任务：0套 ", "完成率：100%", "合格率:60.00% "},
        {3, 2, 0, true, "本月任务：3套 ", "完成率：66%", "合格率:100.00% "},
        {7, 0, 0, false, "今日任务：7套 ", "完成率：0%", "合格率:100% "},
        {1, 3, 3, true, "本月任务：1套 ", "完成率：300%", "合格率:0.00% "},
    };
    for (const Case& c : cases) {
        const LedLines l = ledLines({c.tasks, c.done, c.failures}, c.month);
        EXPECT_EQ(l.tasks, QString::fromUtf8(c.l1));
        EXPECT_EQ(l.completion, QString::fromUtf8(c.l3));
        EXPECT_EQ(l.passRate, QString::fromUtf8(c.l4));
    }
    // Month and day are padded to two digits, so the date line keeps its length through the year.
    EXPECT_EQ(boardDateText(QDate(2026, 1, 5)), "2026年01月05日");
    EXPECT_EQ(monthStartText(QDate(2026, 2, 28)), "2026-02-01");
}

// ---- notification lines ------------------------------------------------------------------------

TEST(LedNotifyText, EveryRowOfTheTable) {
    struct Case {
        int code, command, result, value, id, linkType;
        const char* ip;
        const char* line;
    };
    // Code 3 is told apart by command, then by result and value. Power off is value 0 under
    // command 9 but value 2 under command 10, so the two cannot share a mapping. Result 99 wins
    // over the value. A timeout names the IP for link type 1 and the id for type 0. The last three
    // rows expect an empty string, meaning no log text.
    const Case cases[] = {
        {2, 0, 0, 0, 1, 0, "", "发送完成"},
        {3, 4, 1, 0, 1, 0, "", "查询状态成功"},
        {3, 6, 1, 0, 1, 0, "", "显示屏时钟已校正"},
        {3, 9, 1, 1, 1, 0, "", "电源打开"},
        {3, 9, 1, 0, 1, 0, "", "电源关闭"},
        {3, 10, 99, 1, 1, 0, "", "处于自动开关屏模式，不能进行电源操作"},
        {3, 10, 1, 1, 1, 0, "", "电源打开"},
        {3, 10, 1, 2, 1, 0, "", "电源关闭"},
        {3, 11, 1, 12, 1, 0, "", "显示屏亮度为:12"},
        {3, 12, 99, 5, 1, 0, "", "处于自动调节亮度状态，不能进行亮度调节"},
        {3, 12, 1, 5, 1, 0, "", "显示屏亮度为:5"},
        {4, 10, 0, 0, 1, 1, "10.1.2.3", "发送超时!  类型: 网络  发往: 10.1.2.3"},
        {4, 10, 0, 0, 3, 0, "", "发送超时!  类型: 串口  地址：3"},
        {9, 0, 0, 0, 0, 0, "", "通讯链路已断开!  请检查串口连接后按“建立通讯”"},
        {3, 5, 1, 0, 1, 0, "", ""},
        {1, 0, 0, 0, 1, 0, "", ""},
        {7, 0, 0, 0, 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        LedNotify r;
        // LedNotify is filled field by field, so it is zeroed first; whatever the table does not
        // set would otherwise hold indeterminate bytes.
        std::memset(&r, 0, sizeof r);
        r.code = c.code;
        r.command = c.command;
        r.result = c.result;
        r.value = c.value;
        r.id = c.id;
        r.link.type = c.linkType;
        // The size argument cuts a long address to the array and keeps it terminated.
        std::snprintf(r.ip, sizeof r.ip, "%s", c.ip);
        EXPECT_EQ(ledNotifyText(r), QString::fromUtf8(c.line)) << c.code << "/" << c.command;
    }
}

// ---- the dialog against a fake controller ------------------------------------------------------

// Spins the event loop until PRED holds (10 s at most).
bool eventually(const std::function<bool()>& pred) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The deadline is looked at only after the predicate has failed, so a condition that holds
        // already returns true without handling a single event.
        if (t.elapsed() > 10000) return false;
        // The test thread runs no event loop of its own. Without this call, notifications queued
        // for the window would never be delivered and the wait would just run out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A page as the board must get it, built through the library's own exports
// with the values the board's layout prescribes, and sent on REFERENCE_LINK.
void sendReferencePage(int link, const std::vector<std::tuple<QString, LedRect, int>>& lines, int p3) {
    // The page calls take no handle, so they build on state inside the library: root first, then
    // the leaf, then the texts. A failed ASSERT leaves this helper only; the calling test carries
    // on and fails later, when it waits for the transfers.
    ASSERT_EQ(MakeRoot(17, 1), 1);
    ASSERT_EQ(AddLeaf(20000), 1);
    // Given as bytes because the source is UTF-8 while the library gets GBK, two bytes for each of
    // the two characters.
    const QByteArray font = QByteArray::fromHex("cbcecce5");  // 宋体 in GBK
    for (const auto& [text, rect, size] : lines) {
        // Kept in a named variable so that the buffer behind constData() lives through the AddText
        // call.
        const QByteArray gbk = toGbk(text);
        ASSERT_EQ(AddText(gbk.constData(), &rect, p3, 1, 1, font.constData(), size, 0xFFFFFF), 1);
    }
    // Sent once the last line is in place; the link number alone decides which controller gets the
    // page.
    LED_SendToScreen(link, 1, "", 6666);
}

}  // namespace

namespace {

// Gives the dialog one fake controller and the reference pages a second one, so that a test can
// compare what arrived at both. Each test starts with fresh controllers and no reference link.
class LedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both controllers are made with identical settings, which keeps their recorded transfers
        // comparable byte for byte.
        board = ledtest::FakeController::serial({}, ledtest::LineMode::Plain);
        reference = ledtest::FakeController::serial({}, ledtest::LineMode::Plain);
        // The pointers are used just below, so a failed creation has to stop here. The variables
        // must be set before a link is opened, since they tell the library which device stands
        // behind COM1 and COM2.
        ASSERT_TRUE(board && reference);
        ::setenv("LUMACAST_COM1", board->devicePath().c_str(), 1);
        ::setenv("LUMACAST_COM2", reference->devicePath().c_str(), 1);
    }
    void TearDown() override {
        // The links outlive the windows, as the program's do; they end
        // here with their fake controllers.
        if (TfrmLED::linkIndex() >= 0) LED_Close(TfrmLED::linkIndex());
        // Still -1 when a test opens no reference link or stops before it does; the guard keeps
        // that value out of LED_Close.
        if (referenceLink >= 0) LED_Close(referenceLink);
    }
    size_t transfers(ledtest::FakeController& c) {
        return c.inspect([](const ledtest::ControllerModel& m) { return m.completed.size(); });
    }
    // The index must exist already, so callers first wait until enough transfers have completed.
    ledtest::Bytes transfer(ledtest::FakeController& c, size_t i) {
        return c.inspect([i](const ledtest::ControllerModel& m) { return m.completed.at(i); });
    }

    test::TestDatabase t{"sqlite"};
    // TearDown runs before members are destroyed, so the links are closed while these controllers
    // still exist.
    std::unique_ptr<ledtest::FakeController> board, reference;
    int referenceLink = -1;
    test::DialogCapture dialogs;
    const QStringList& shown = dialogs.texts;
};

TEST_F(LedWindowTest, PagesPowerAndNotificationsReachTheBoardAndTheLog) {
    auto dlg = std::make_unique<TfrmLED>(t.db(), QStringLiteral("192.168.1.50"), QStringLiteral("欢迎光临"));
    // Fixed before the first page goes out, because the month and today pages carry this date and
    // are compared with a reference built for the same day.
    dlg->setClock([] { return QDate(2026, 12, 17); });
    dlg->sendNextPage();  // greeting
    ASSERT_GE(TfrmLED::linkIndex(), 0);
    EXPECT_EQ(dlg->logLines().value(0), "通讯链路打开成功!");

    // Power on went out with the window, and its answer is logged.
    EXPECT_TRUE(board->waitUntil([](const ledtest::ControllerModel& m) { return m.count(10, 1) == 1; }));
    // The answer reaches the log through the event loop, so this wait has to spin it; the board's
    // own waitUntil watches the fake controller instead.
    EXPECT_TRUE(eventually([&] { return dlg->logLines().contains("电源打开"); }));

    // Different lines are changed on the month and today pages, so their transfers have to differ,
    // which is checked further down.
    dlg->monthLines()[0]->setText("本月任务：150套 ");
    dlg->todayLines()[1]->setText("实际完成：1套 ");
    dlg->sendNextPage();  // month
    dlg->sendNextPage();  // today
    EXPECT_EQ(dlg->pageCounter(), 3);
    // An ASSERT because the comparisons index transfers 0 to 2.
    ASSERT_TRUE(board->waitUntil([](const ledtest::ControllerModel& m) { return m.completed.size() == 3; }));
    EXPECT_TRUE(eventually([&] { return dlg->logLines().count("发送完成") == 3; }));
    EXPECT_TRUE(board->errors().empty());

    // Each page equals the same page built straight through the exports.
    referenceLink = [] {
        LedLink l;
        std::memset(&l, 0, sizeof l);
        l.baud = 4;
        l.com = 2;
        return LED_Open(&l, 0, 0, 0);
    }();
    ASSERT_GE(referenceLink, 0);
    const QString date = QStringLiteral("2026年12月17日");
    const auto month = dlg->monthLines();
    const auto today = dlg->todayLines();
    sendReferencePage(referenceLink, {{QStringLiteral("欢迎光临"), LedRect{0, 24, 160, 80}, 36}}, 2);
    // Reads the edits when called and places them as the board does: the date on top, then four
    // lines starting at 24, 41, 58 and 75, 17 apart. The last runs to 96, so it is 21 high instead
    // of 17.
    auto figures = [&](const std::array<QLineEdit*, 4>& l) {
        return std::vector<std::tuple<QString, LedRect, int>>{{date, LedRect{4, 2, 160, 24}, 14},
                                                              {l[0]->text(), LedRect{4, 24, 160, 41}, 13},
                                                              {l[1]->text(), LedRect{4, 41, 160, 58}, 13},
                                                              {l[2]->text(), LedRect{4, 58, 160, 75}, 13},
                                                              {l[3]->text(), LedRect{4, 75, 160, 96}, 13}};
    };
    sendReferencePage(referenceLink, figures(month), 1);
    sendReferencePage(referenceLink, figures(today), 1);
    ASSERT_TRUE(reference->waitUntil([](const ledtest::ControllerModel& m) { return m.completed.size() == 3; }));
    // Relies on both sides sending in the same order: greeting, month, today.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(transfer(*board, i), transfer(*reference, i)) << "page " << i;
    // Without this, a dialog that sent one page's lines twice could go unnoticed if the edits held
    // equal texts.
    EXPECT_NE(transfer(*board, 1), transfer(*board, 2));

    // 发送字符串 sends the greeting at once and leaves the cycle alone.
    dlg->sendGreeting();
    EXPECT_EQ(dlg->pageCounter(), 3);
    ASSERT_TRUE(board->waitUntil([](const ledtest::ControllerModel& m) { return m.completed.size() == 4; }));
    EXPECT_EQ(transfer(*board, 3), transfer(*board, 0));

    // Saving an image does not create its directory.
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    EXPECT_TRUE(dlg->grab().save(QStringLiteral(MES_TEST_OUTPUT_DIR "/led_board.png")));

    // A second window gets the same link back; the first one hears nothing more.
    const int first = TfrmLED::linkIndex();
    dlg->close();
    // The first window is destroyed before the second is built, so the equal index below shows
    // that the link belongs to the class and not to a window.
    dlg.reset();
    TfrmLED again(t.db(), QStringLiteral("192.168.1.50"), QStringLiteral("欢迎光临"));
    EXPECT_EQ(TfrmLED::linkIndex(), first);
    EXPECT_TRUE(eventually([&] { return again.logLines().contains("电源打开"); }));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

TEST_F(LedWindowTest, RefreshFollowsTheModeTheProductAndTheDay) {
    db::exec(t.db(), "INSERT INTO tabProduct (ID, ProductNo, ProductName) VALUES (7, 'P-7', '七号')");
    db::exec(t.db(), "INSERT INTO tabCurTask (DuctId, sNumber, NowDate) VALUES (7, 20, '2026-12-17')");
    QDate day(2026, 12, 17);
    TfrmLED dlg(t.db(), QStringLiteral("192.168.1.50"), QStringLiteral("欢迎光临"));
    // The clock captures day by reference, so assigning to day later moves the window's date
    // without setting a new clock.
    dlg.setClock([&] { return day; });

    // By hand the lines stay as typed.
    dlg.monthLines()[0]->setText("手写");
    dlg.refreshFigures();
    EXPECT_EQ(dlg.monthLines()[0]->text(), "手写");

    // Automatic without a product asks for one.
    dlg.setAutomatic(true);
    dlg.refreshFigures();
    EXPECT_EQ(shown.value(0), "请先选择商品");
    EXPECT_EQ(dlg.monthLines()[0]->text(), "手写");

    dlg.productBox()->setText("P-7");
    // Setting the text alone selects nothing here; the lookup turns the number P-7 into product 7,
    // which the refresh then counts for.
    dlg.productBox()->lookUp();
    ASSERT_TRUE(dlg.productBox()->hasProduct());
    dlg.refreshFigures();
    EXPECT_EQ(dlg.monthLines()[0]->text(), "本月任务：20套 ");
    EXPECT_EQ(dlg.todayLines()[0]->text(), "今日任务：20套 ");

    // The next day counts afresh, and the date line moves on with it.
    day = QDate(2026, 12, 18);
    dlg.refreshFigures();
    // The task is dated the 17th: on the 18th today has no plan row, so the number is left out,
    // while the month, counted from the 1st, still has its 20.
    EXPECT_EQ(dlg.todayLines()[0]->text(), "今日任务：套 ");
    EXPECT_EQ(dlg.monthLines()[0]->text(), "本月任务：20套 ");
    EXPECT_EQ(dlg.dateLine()->text(), "2026年12月18日");

    // A refresh interval of 0 stops the timer instead of spinning.
    EXPECT_EQ(dlg.refreshTimer()->interval(), 5 * 60000);
    dlg.setRefreshMinutes(0);
    EXPECT_FALSE(dlg.refreshTimer()->isActive());
    // A positive interval has to start the stopped timer again, not just change its length.
    dlg.setRefreshMinutes(2);
    EXPECT_TRUE(dlg.refreshTimer()->isActive());
    EXPECT_EQ(dlg.refreshTimer()->interval(), 2 * 60000);
    // The one message is the request for a product; the later refreshes and interval changes show
    // none.
    EXPECT_EQ(shown.size(), 1);
}

}  // namespace
