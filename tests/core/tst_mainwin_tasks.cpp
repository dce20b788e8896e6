// The running number and the task table on every configured engine.
#include "db_error.h"
#include "sql.h"
#include "task_table.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <mutex>
#include <thread>

using namespace mes;

namespace {

// The parameter names the engine. GoogleTest builds a new fixture for each test, so t and what it
// sets up are made anew each time.
class TaskTable : public ::testing::TestWithParam<std::string> {
protected:
    db::Database& db() { return t.db(); }
    // Returns the id of the new row by taking the highest one, which holds as long as no other
    // connection inserts tasks at the same moment.
    qint64 addTask(int duct, int planned, int line, int done = 0, int finish = 0) {
        db::exec(db(), "INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, GrupNum, finish) "
                       "VALUES (:d, :s, :done, :l, :f)",
                 {{":d", duct}, {":s", planned}, {":done", done}, {":l", line}, {":f", finish}});
        return db::scalar(db(), "SELECT MAX(ID) FROM tabCurTask").toLongLong();
    }
    // A column name cannot be a bound value, so taskColumn turns the station or counter name into
    // the text put into the query. A null count reads as 0.
    qint64 column(qint64 id, const QString& col) {
        return db::scalar(db(), QString("SELECT COALESCE(%1, 0) FROM tabCurTask WHERE ID = :id").arg(taskColumn(col)),
                          {{":id", id}}).toLongLong();
    }
    void addStation(const QString& name, int flag = 0) {
        db::exec(db(), "INSERT INTO TabWorkProcedure (WorkName, workFlag) VALUES (:n, :f)", {{":n", name}, {":f", flag}});
    }
    test::TestDatabase t{GetParam()};
};

TEST_P(TaskTable, AllocWholeNoHandsOutEachNumberOnce) {
    const qint64 first = AllocWholeNo(db()).toLongLong();
    EXPECT_EQ(AllocWholeNo(db()).toLongLong(), first + 1);
    constexpr int kThreads = 8, kEach = 20;
    std::mutex m;
    QSet<QString> seen;
    // The body runs on eight threads, each with its own connection c, and failures come back as
    // texts.
    const QStringList errors = test::onEveryPc(t, kThreads, [&](int, db::Database& c) {
        for (int k = 0; k < kEach; ++k) {
            const QString n = AllocWholeNo(c);
            // The lock guards the set alone. It is taken after the number is drawn, so the calls
            // to AllocWholeNo can overlap.
            std::lock_guard<std::mutex> lock(m);
            seen.insert(n);
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // A number handed out twice would collapse in the set and leave fewer than 8 * 20 = 160
    // entries.
    EXPECT_EQ(seen.size(), kThreads * kEach);
}

TEST_P(TaskTable, IncTaskCounterRaisesTheFirstTaskWithRoom) {
    const qint64 full = addTask(7, 2, 1, 2);
    const qint64 other = addTask(7, 5, 2);        // another line
    const qint64 closed = addTask(7, 5, 1, 0, 1); // finished
    const qint64 open = addTask(7, 3, 1, 1);
    // The first row is at 2 of 2, the second is on another line and the third is finished, so only
    // the fourth can rise, from 1 to 2. The next raise takes it to its planned 3.
    EXPECT_TRUE(IncTaskCounter(db(), "7", "DoNumber", 1));
    EXPECT_EQ(column(open, "DoNumber"), 2);
    EXPECT_EQ(column(full, "DoNumber"), 2);
    EXPECT_EQ(column(other, "DoNumber"), 0);
    EXPECT_EQ(column(closed, "DoNumber"), 0);
    EXPECT_TRUE(IncTaskCounter(db(), "7", "donumber", 1));
    EXPECT_FALSE(IncTaskCounter(db(), "7", "DoNumber", 1)) << "every open task is at its planned count";
    EXPECT_EQ(column(open, "DoNumber"), 3);
    // An unknown product and one that is no number both give false without an exception.
    EXPECT_FALSE(IncTaskCounter(db(), "8", "DoNumber", 1));
    EXPECT_FALSE(IncTaskCounter(db(), "x", "DoNumber", 1));
    // The two closed here are the rows at 2 of 2 and 3 of 3; the one inserted with finish = 1 is
    // not counted again.
    EXPECT_EQ(CloseFinishedTasks(db()), 2);
}

TEST_P(TaskTable, RebuildMakesChineseStationColumnsUsableEverywhere) {
    addStation("装配工位");
    addStation("包装\"A\"");
    addStation("老化 测试");
    addStation("维修", 1);  // not sequenced: no column
    addTask(1, 5, 1);
    EXPECT_TRUE(TableExists(db(), "TabCurTask"));
    EXPECT_TRUE(TableExists(db(), "TABCURTASK"));
    EXPECT_FALSE(TableExists(db(), "tabCurTask2"));
    RebuildTaskTable(db());
    EXPECT_TRUE(TableExists(db(), "tabcurtask"));
    EXPECT_EQ(db::scalar(db(), "SELECT COUNT(*) FROM tabCurTask").toLongLong(), 0) << "the tasks go with the old table";
    const qint64 id = addTask(1, 2, 1);
    // Each station column starts at 0 and has its own room up to the planned 2. Three raises per
    // name therefore give true, true, false, whatever the other columns hold.
    for (const QString& name : {QString("装配工位"), QString("包装\"A\""), QString("老化 测试")}) {
        EXPECT_EQ(column(id, name), 0) << name.toStdString();
        EXPECT_TRUE(IncTaskCounter(db(), "1", name, 1));
        EXPECT_TRUE(IncTaskCounter(db(), "1", name, 1));
        EXPECT_FALSE(IncTaskCounter(db(), "1", name, 1));
        EXPECT_EQ(column(id, name), 2) << name.toStdString();
    }
    EXPECT_THROW(IncTaskCounter(db(), "1", "维修", 1), db::DbError) << "a station without a column";
}

TEST_P(TaskTable, RebuildThatFailsLeavesTheOldTableAndItsTasks) {
    addStation("装配工位");
    addTask(1, 5, 1);
    // Each of the 61 characters takes three bytes in UTF-8, 183 in all, far beyond the 63 bytes
    // PostgreSQL keeps of an identifier.
    addStation(QString(61, QChar(0x5DE5)));  // a name no column can take
    EXPECT_THROW(RebuildTaskTable(db()), db::DbError);
    EXPECT_TRUE(TableExists(db(), "tabCurTask"));
    EXPECT_EQ(db::scalar(db(), "SELECT COUNT(*) FROM tabCurTask").toLongLong(), 1);
    EXPECT_THROW(IncTaskCounter(db(), "1", "装配工位", 1), db::DbError) << "no column of the failed rebuild stays";
}

// Eight PCs raise the done count of two tasks at once: the counts never
// pass the planned counts and no increment is lost while room is left.
TEST_P(TaskTable, ConcurrentIncrementsNeverPassThePlannedCount) {
    struct Case {
        int first, second;  // planned counts
    } cases[] = {{60, 40}, {90, 150}};
    constexpr int kThreads = 8, kEach = 25;  // 200 raises
    for (const Case& c : cases) {
        // Rows left from the first case would be found too and would distort which task is raised.
        db::exec(db(), "DELETE FROM tabCurTask");
        const qint64 a = addTask(5, c.first, 3);
        const qint64 b = addTask(5, c.second, 3);
        std::atomic<int> raised{0};
        const QStringList errors = test::onEveryPc(t, kThreads, [&](int, db::Database& conn) {
            for (int k = 0; k < kEach; ++k)
                if (IncTaskCounter(conn, "5", "DoNumber", 3)) ++raised;
        });
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        const int room = c.first + c.second;
        // With 60 and 40 planned, 100 of the 200 raises succeed and both tasks are full. With 90
        // and 150 all 200 succeed, leaving 90 and 110.
        const int expected = std::min(room, kThreads * kEach);
        EXPECT_EQ(raised, expected);
        // The older task fills up first, so its count is exact; the second takes what is left.
        EXPECT_EQ(column(a, "DoNumber"), std::min<qint64>(c.first, expected));
        EXPECT_LE(column(b, "DoNumber"), c.second);
        EXPECT_EQ(column(a, "DoNumber") + column(b, "DoNumber"), expected);
    }
}

MES_INSTANTIATE_ENGINES(TaskTable);

}  // namespace
