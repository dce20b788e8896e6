// The office notice board over a long run, offscreen, on every engine: a
// notice left blinking for the length of a shift keeps the heap flat, a
// hidden board does not blink, and a board that kept running through a
// restore (tabBoard and its ids rolled back) still shows the notices
// published after it.
#include "board_store.h"
#include "board_window.h"
#include "dialog_capture.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

using namespace mes;

namespace {

class BoardWindow : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    QTemporaryDir home;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    notices::BoardStore store{t.db()};

    // Bytes the program holds on the heap now.
    static size_t heapInUse() { return mallinfo2().uordblks; }

    // A restore of a backup taken when notice KEEP was the newest: the later
    // notices are gone and the next notice gets the id after KEEP again, as
    // the restored identity of tabBoard gives it.
    // Publishes MESSAGE as sent at 08:MINUTE of one day: the notices of a
    // test are published within a second, a plant's are not.
    notices::Notice publishAt(const QString& message, int minute) {
        notices::Notice n = store.publish(message);
        n.sendDate = QStringLiteral("2024-05-06 08:%1:00").arg(minute, 2, 10, QLatin1Char('0'));
        db::exec(t.db(), "UPDATE tabBoard SET SendDate = :d WHERE Id = :id", {{":d", n.sendDate}, {":id", n.id}});
        return n;
    }

    void rollBackTo(qint64 keep) {
        db::exec(t.db(), "DELETE FROM tabBoard WHERE Id > :k", {{":k", keep}});
        if (t.db().dialect().isPostgres())
            db::query(t.db(), "SELECT setval(pg_get_serial_sequence('tabboard', 'id'), :k)", {{":k", keep}});
        else
            db::exec(t.db(), "UPDATE sqlite_sequence SET seq = :k WHERE name = 'tabBoard'", {{":k", keep}});
    }
};

// Issue 50: the button got a new style sheet every 500 ms. Each one gave it a
// new palette, and the style keeps a picture of the button per palette in
// the pixmap cache until the cache's 10 MB are full (the first 12 MB of
// growth); the style sheets were parsed again at every tick besides. 3,600
// ticks are half an hour of blinking, each one painted.
TEST_P(BoardWindow, ALongBlinkLeavesTheHeapFlat) {
    // The pixmap cache is the process's: an earlier test must not have
    // filled it already.
    QPixmapCache::clear();
    store.publish("停线检修");
    notices::Tfrmboard board(t.db(), home.path(), "office-pc");
    int tones = 0;
    board.setSound([&] { ++tones; });
    ASSERT_TRUE(board.isVisible());
    ASSERT_TRUE(board.blinking());
    board.blinkTimer->stop();  // the test gives the ticks itself

    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            board.blink();
            board.messageButton->repaint();
            if (i % 50 == 0) QApplication::processEvents();
        }
    };
    tick(200);  // fonts, caches and the backing store settle
    const size_t before = heapInUse();
    tick(3600);
    const size_t after = heapInUse();
    EXPECT_EQ(tones, 1900);
    const long long grown = static_cast<long long>(after) - static_cast<long long>(before);
    EXPECT_LT(grown, 256 * 1024) << "the heap grew by " << grown << " bytes over 3,600 ticks";
    EXPECT_TRUE(board.messageButton->styleSheet().isEmpty());
    EXPECT_TRUE(board.unread());
}

TEST_P(BoardWindow, AHiddenBoardDoesNotBlink) {
    store.publish("换班");
    notices::Tfrmboard board(t.db(), home.path(), "office-pc");
    board.setSound([] {});
    ASSERT_TRUE(board.blinking());
    board.hideButton->click();
    EXPECT_FALSE(board.isVisible());
    EXPECT_FALSE(board.blinking()) << "no ticks and no tones while nobody can see it";
    EXPECT_TRUE(board.unread());
    board.show();  // 查看公告
    EXPECT_TRUE(board.blinking());
    board.acknowledge();
    EXPECT_FALSE(board.blinking());
    EXPECT_FALSE(board.unread());
    board.hide();
    board.show();
    EXPECT_FALSE(board.blinking()) << "an acknowledged notice stays quiet";

    // A notice that comes while the board is hidden shows it and blinks.
    board.hide();
    store.publish("下班");
    board.poll();
    EXPECT_TRUE(board.isVisible());
    EXPECT_TRUE(board.blinking());
}

// Issue 50: with the board at notice 6 and a backup taken at notice 4, the
// restored tabBoard gives ids 5 and 6 again; a board that only looked for an
// id above 6 never showed them.
TEST_P(BoardWindow, ABoardThatRanThroughARestoreShowsTheNextNotices) {
    for (int i = 1; i <= 6; ++i) publishAt(QStringLiteral("通知%1").arg(i), i);
    notices::Tfrmboard board(t.db(), home.path(), "office-pc");
    board.setSound([] {});
    ASSERT_EQ(board.known(), 6);
    board.acknowledge();

    rollBackTo(4);
    board.poll();  // the ids went back: nothing new yet
    EXPECT_FALSE(board.unread());
    EXPECT_EQ(board.known(), 4);

    // The next notices, each seen at the next poll.
    for (int id = 5; id <= 7; ++id) {
        SCOPED_TRACE(id);
        const notices::Notice n = publishAt(QStringLiteral("恢复后%1").arg(id), 10 + id);
        ASSERT_EQ(n.id, id);
        board.poll();
        EXPECT_TRUE(board.unread());
        EXPECT_TRUE(board.noticeMemo->toPlainText().endsWith(QStringLiteral("  恢复后%1").arg(id)));
        board.acknowledge();
    }

    // The restore comes and the same ids are given again before the board
    // looks: the notice under its known id is another one now.
    rollBackTo(5);
    publishAt("同号新通知", 30);
    publishAt("再一条", 31);
    board.poll();
    EXPECT_TRUE(board.unread());
    EXPECT_TRUE(board.noticeMemo->toPlainText().endsWith("  再一条"));
}

MES_INSTANTIATE_ENGINES(BoardWindow);

}  // namespace
