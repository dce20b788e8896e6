// The notice board across both programs, offscreen, on every engine: a
// notice published in the office program blinks on the office board until
// acknowledged, shows on Floorpost's board, and each computer's read mark
// is its own.
#include "board.h"
#include "board_store.h"
#include "board_window.h"
#include "dialog_capture.h"
#include "floor_dm.h"
#include "qt_print.h"
#include "send_message.h"

#include "dialogs.h"
#include "mainwin/window_catalogue.h"
#include "packing_windows.h"
#include "grid_panel.h"
#include "grid_model.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace mes;

namespace {

TEST(NoticeBrowser, MovesAndDisablesAtTheEnds) {
    notices::NoticeBrowser b;
    b.reset(3);
    EXPECT_EQ(b.position(), 2);
    b.next();  // at the end: 后一条 disables itself
    EXPECT_FALSE(b.nextEnabled());
    EXPECT_EQ(b.position(), 2);
    b.prev();  // leaving the end enables 后一条 again
    EXPECT_TRUE(b.nextEnabled());
    EXPECT_EQ(b.position(), 1);
    b.prev();
    b.prev();  // at the start: 前一条 disables itself
    EXPECT_EQ(b.position(), 0);
    EXPECT_FALSE(b.prevEnabled());
    b.next();
    EXPECT_TRUE(b.prevEnabled());
    EXPECT_EQ(b.position(), 1);
    notices::NoticeBrowser empty;
    empty.reset(0);
    empty.prev();
    empty.next();
    EXPECT_EQ(empty.position(), -1);
}

TEST(BoardLogic, TakesOnlyANewerNotice) {
    notices::BoardLogic l(0);
    EXPECT_FALSE(l.poll(0));   // no notice at all
    EXPECT_TRUE(l.poll(3));    // two came between polls: the newest is taken
    EXPECT_EQ(l.known(), 3);
    EXPECT_FALSE(l.poll(3));
    EXPECT_FALSE(l.poll(2));
}

TEST(NoticeWindows, TheMainWindowCanOpenThem) {
    production::registerPackingWindows();
    EXPECT_NE(windowFactory("TfrmPutup"), nullptr);
    EXPECT_NE(windowFactory("TfrmSendmessage"), nullptr);
    EXPECT_TRUE(mainWindowHooks().createNoticeBoard);
    EXPECT_TRUE(mainWindowHooks().showNoticeBoard);
    unregisterWindow("TfrmPutup");
    unregisterWindow("TfrmSendmessage");
    mainWindowHooks().createNoticeBoard = nullptr;
    mainWindowHooks().showNoticeBoard = nullptr;
}

class NoticeBoard : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    QTemporaryDir home;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    qint64 markOf(const QString& host) {
        return count("SELECT Pid FROM tabBoardsub WHERE HostName = :h", {{":h", host}});
    }
};

TEST_P(NoticeBoard, PublishedNoticeReachesBothProgramsAndIsMarkedPerComputer) {
    const QDate today = QDate::currentDate();
    notices::TfrmSendmessage send(t.db(), home.path(), today);
    send.Sendmemo->setPlainText("   ");
    EXPECT_FALSE(send.send());
    EXPECT_EQ(shown.join('|'), "发送信息不能为空");
    shown.clear();
    send.Sendmemo->setPlainText(" 今天下午停线检修 ");
    ASSERT_TRUE(send.send());
    EXPECT_TRUE(send.ReciveMemo->toPlainText().endsWith(" 公告消息发送成功！"));
    EXPECT_TRUE(send.Sendmemo->toPlainText().isEmpty());
    EXPECT_EQ(db::scalar(t.db(), "SELECT Message FROM tabBoard").toString(), " 今天下午停线检修 ");
    const qint64 first = count("SELECT MAX(Id) FROM tabBoard");

    // The office board of a PC without a mark shows it at once, blinking;
    // the tone never holds the window and the button takes a click in
    // either phase.
    int tones = 0;
    notices::Tfrmboard office(t.db(), home.path(), "office-pc");
    office.setSound([&] { ++tones; });
    EXPECT_TRUE(office.isVisible());
    EXPECT_TRUE(office.blinking());
    EXPECT_TRUE(office.noticeMemo->toPlainText().contains("今天下午停线检修"));
    EXPECT_TRUE(office.noticeMemo->toPlainText().startsWith("发布消息时间："));
    office.blink();
    office.blink();
    office.blink();
    EXPECT_EQ(tones, 2);
    EXPECT_FALSE(office.lit());
    EXPECT_TRUE(office.messageButton->isEnabled());
    QTest::mouseClick(office.messageButton, Qt::LeftButton);
    EXPECT_FALSE(office.blinking());
    EXPECT_EQ(office.messageButton->text(), "已接收");
    EXPECT_EQ(markOf("office-pc"), first);

    // Two notices between two polls: the newer one shows, the older one is
    // one step back.
    send.Sendmemo->setPlainText("第二条");
    ASSERT_TRUE(send.send());
    send.Sendmemo->setPlainText("第三条");
    ASSERT_TRUE(send.send());
    const qint64 newest = count("SELECT MAX(Id) FROM tabBoard");
    office.poll();
    EXPECT_EQ(office.known(), newest);
    EXPECT_TRUE(office.blinking());
    EXPECT_TRUE(office.noticeMemo->toPlainText().endsWith("  第三条"));
    office.previousButton->click();
    EXPECT_TRUE(office.noticeMemo->toPlainText().endsWith("   第二条"));
    office.poll();  // nothing newer: nothing changes
    EXPECT_EQ(office.known(), newest);

    // Floorpost's board shows the newest notice; "ok" marks it read on this
    // computer only, once.
    station::Tfrmboard floor(t.db(), home.path(), "line-pc-1");
    floor.show();
    EXPECT_TRUE(floor.noticeMemo->toPlainText().endsWith("  第三条"));
    EXPECT_EQ(floor.currentId(), newest);
    EXPECT_FALSE(floor.messageButton->isEnabled());
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    const QString picture = QStringLiteral(MES_TEST_OUTPUT_DIR "/notice_board_%1.png").arg(QString::fromStdString(GetParam()));
    EXPECT_TRUE(floor.grab().save(picture));
    EXPECT_FALSE(QImage(picture).isNull());
    floor.commandBox->setText("OK?");
    QTest::keyClick(floor.commandBox, Qt::Key_Return);
    EXPECT_EQ(floor.result(), 0);
    EXPECT_EQ(markOf("line-pc-1"), 0);
    floor.commandBox->setText("ok");
    QTest::keyClick(floor.commandBox, Qt::Key_Return);
    EXPECT_EQ(floor.result(), QDialog::Accepted);
    EXPECT_EQ(markOf("line-pc-1"), newest);
    station::Tfrmboard again(t.db(), home.path(), "line-pc-1");
    again.commandBox->setText("ok");
    QTest::keyClick(again.commandBox, Qt::Key_Return);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabBoardsub WHERE HostName = 'line-pc-1'"), 1);
    EXPECT_EQ(markOf("office-pc"), first);
    // The station's command shows its board modally; "ok" closes it and
    // marks the notice read on this computer.
    const QString self = station::GetLocalComputerName();
    bool closed = false;
    capture.queueDialogOf<station::Tfrmboard>([&](station::Tfrmboard& b) {
        EXPECT_TRUE(b.noticeMemo->toPlainText().endsWith("  第三条"));
        b.commandBox->setText("ok");
        QTest::keyClick(b.commandBox, Qt::Key_Return);
        closed = !b.isVisible();
    });
    station::showStationBoard(t.db(), home.path(), nullptr);
    EXPECT_TRUE(closed);
    EXPECT_EQ(markOf(self), newest);
    db::exec(t.db(), "DELETE FROM tabBoardsub WHERE HostName = :h", {{":h", self}});

    // Who has the newest: only the station PC so far.
    send.showReceipts();
    EXPECT_TRUE(send.ReciveMemo->toPlainText().startsWith("line-pc-1已接收到 "));
    EXPECT_EQ(send.ReciveMemo->toPlainText().count("已接收到"), 1);
    // The history lists each computer's last mark of the last ten days.
    int historyRows = -1;
    capture.queueDialogOf<notices::TfrmAccess>([&](notices::TfrmAccess& d) {
        historyRows = d.receiptGrid->model()->rowCount();
        EXPECT_EQ(d.receiptGrid->model()->columnNames(), (QStringList{"发送时间", "发送内容", "接送主机"}));
    });
    send.showHistory();
    EXPECT_EQ(historyRows, 2);
    notices::TfrmSendmessage later(t.db(), home.path(), today.addDays(11));
    capture.queueDialogOf<notices::TfrmAccess>(
        [&](notices::TfrmAccess& d) { historyRows = d.receiptGrid->model()->rowCount(); });
    later.showHistory();
    EXPECT_EQ(historyRows, 0);
    EXPECT_TRUE(capture.dialogSteps.empty());

    // Clearing the marks: every board shows the newest notice again at its
    // next start.
    shown.clear();
    send.clearMarks();
    EXPECT_EQ(shown.join('|'), "是否要清除所有接收记录！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabBoardsub"), 0);
    notices::Tfrmboard restarted(t.db(), home.path(), "line-pc-1");
    restarted.setSound([] {});
    EXPECT_TRUE(restarted.blinking());
    EXPECT_EQ(restarted.known(), newest);
}

TEST_P(NoticeBoard, AnAcknowledgedNoticeStaysQuietAtTheNextStart) {
    notices::BoardStore store(t.db());
    const notices::Notice n = store.publish("换班");
    EXPECT_EQ(n.sendDate.size(), 19);
    store.acknowledge("pc", n.id);
    notices::Tfrmboard board(t.db(), home.path(), "pc");
    EXPECT_FALSE(board.blinking());
    EXPECT_FALSE(board.isVisible());
    EXPECT_TRUE(board.noticeMemo->toPlainText().endsWith("  换班"));
    EXPECT_EQ(board.pollTimer->interval(), 30000);
    EXPECT_TRUE(board.pollTimer->isActive());
    EXPECT_EQ(board.blinkTimer->interval(), 500);
}

MES_INSTANTIATE_ENGINES(NoticeBoard);

}  // namespace
