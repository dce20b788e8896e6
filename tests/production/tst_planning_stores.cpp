// The planning services on every engine: line ids and the delete check,
// the task finish rule, the task delete with its plan line, the single
// finishing step, the status list's station columns, the overdue rule.
#include "db_error.h"
#include "ids.h"
#include "line_store.h"
#include "task_table.h"
#include "planning_fixture.h"
#include "sql.h"
#include "step_store.h"
#include "task_store.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::production;
using namespace mes::schedule;

namespace {

// Runs the planning stores against each engine named by the string parameter, starting every test
// with one product and one line already added. A test writes through the store functions, then
// reads the tables back with plain SQL, so a wrong row shows even when the returned status looks
// right. Tasks are built by one helper, whose returned id leads the later updates, reloads and
// deletes to the same row. The overdue rule at the end needs no database and is checked against a
// fixed clock.
class PlanningStores : public ::testing::TestWithParam<std::string> {
protected:
    // Must stay the first member: the initialisers of the product and the line below call it, and
    // C++ initialises members in declaration order.
    test::PlanningFixture f{GetParam()};
    db::Database& db() { return f.db(); }
    qint64 product = f.addProduct(QStringLiteral("P-100"), QStringLiteral("电机"));
    qint64 line = f.addLine(QStringLiteral("一线"));

    // Relies on saveTask writing the new row's id back into the record. The check is EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    qint64 task(int planned, const QString& remark = {}) {
        TaskRecord t;
        t.productId = product;
        t.planned = planned;
        t.issued = QStringLiteral("2026-12-01");
        t.due = QStringLiteral("2026-12-05");
        t.remark = remark;
        t.lineId = line;
        EXPECT_EQ(saveTask(db(), t), TaskSave::Saved);
        return t.id;
    }
    int finishOf(qint64 id) {
        return db::scalar(db(), QStringLiteral("SELECT finish FROM tabCurTask WHERE ID = :id"), {{QStringLiteral(":id"), id}}).toInt();
    }
};

// The line deleted here has the newest id, so numbering from the largest id still in the table
// would hand it out again and fail the strict comparison.
TEST_P(PlanningStores, LineIdsAreNeverReused) {
    const qint64 second = f.addLine(QStringLiteral("二线"));
    // An empty text means the line was deleted; a refusal comes back as the message to show.
    EXPECT_EQ(deleteLine(db(), second), QString());
    const qint64 third = f.addLine(QStringLiteral("三线"));
    EXPECT_GT(third, second);
}

// One task and one schedule row both point at the line, so the message has to name both uses and
// the row has to survive.
TEST_P(PlanningStores, LineInUseIsNotDeleted) {
    task(5);
    db::exec(db(), QStringLiteral("INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) VALUES ('2026-12-01 08:00:00', '1', :l, '', :p)"),
             {{QStringLiteral(":l"), line}, {QStringLiteral(":p"), product}});
    const QString why = deleteLine(db(), line);
    EXPECT_EQ(why, QStringLiteral("该流水线仍被生产任务、生产排班引用，不能删除！"));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabLine WHERE ID = :id"), {{QStringLiteral(":id"), line}}).toInt(), 1);
}

// done and oldFinish are written into the row beforehand, planned is what the editor then saves,
// and result and finish are what must come out.
struct FinishCase {
    const char* name;
    int done;
    int oldFinish;
    int planned;
    TaskSave result;
    int finish;
};

TEST_P(PlanningStores, FinishFollowsTheCountsInTheStatement) {
    // The mark follows planned against done: 4 against 4 closes, 6 against 4 reopens, and 3
    // against 4 is refused with the row's finish left at 0.
    const FinishCase cases[] = {
        {"lowered to the done count closes", 4, 0, 4, TaskSave::Saved, 1},
        {"below the done count is refused", 4, 0, 3, TaskSave::BelowDone, 0},
        {"raised above the done count reopens", 4, 1, 6, TaskSave::Saved, 0},
        {"still above stays open", 2, 0, 5, TaskSave::Saved, 0},
        {"finished and unchanged stays finished", 5, 1, 5, TaskSave::Saved, 1},
    };
    for (const auto& c : cases) {
        const qint64 id = task(10);
        // The done count a station raised after the editor read the task.
        db::exec(db(), QStringLiteral("UPDATE tabCurTask SET DoNumber = :d, finish = :f WHERE ID = :id"),
                 {{QStringLiteral(":d"), c.done}, {QStringLiteral(":f"), c.oldFinish}, {QStringLiteral(":id"), id}});
        TaskRecord t;
        ASSERT_TRUE(loadTask(db(), id, t));
        // With 0 trusted, planned 3 would pass although the row already counts 4 done, and planned
        // 4 would not close the task.
        t.done = 0;  // a stale count must not matter
        t.planned = c.planned;
        EXPECT_EQ(saveTask(db(), t), c.result) << c.name;
        EXPECT_EQ(finishOf(id), c.finish) << c.name;
    }
}

TEST_P(PlanningStores, DeleteTaskTakesBackThePlanLineInOneTransaction) {
    db::exec(db(), QStringLiteral("INSERT INTO tabProducePlan (ID, PlanNO, Dofin) VALUES (1, 'PL-1', 1)"));
    db::exec(db(), QStringLiteral("INSERT INTO tabProducePlanSub (ID, Pid, ProductId, CurNumber, beginDoNum) VALUES (1, 1, :p, 10, 10)"),
             {{QStringLiteral(":p"), product}});
    // The remark carries the plan number, which is what ties this task to the plan line above.
    const qint64 id = task(4, QStringLiteral("PL-1"));
    // A failing delete (a trigger refuses it) must leave the plan line as it was.
    db::exec(db(), f.tdb.isPostgres()
                       ? QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no'; END $$ LANGUAGE plpgsql")
                       : QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON tabCurTask BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // PostgreSQL triggers call a function that must exist first, so it takes a second statement;
    // SQLite holds the body in the trigger itself.
    if (f.tdb.isPostgres())
        db::exec(db(), QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON tabCurTask FOR EACH ROW EXECUTE FUNCTION refuse()"));
    // The error has to reach the caller, and the unchanged 10 and 1 below show that no part of the
    // delete stayed behind.
    EXPECT_THROW(deleteTask(db(), id), db::DbError);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT beginDoNum FROM tabProducePlanSub WHERE ID = 1")).toInt(), 10);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT Dofin FROM tabProducePlan WHERE ID = 1")).toInt(), 1);
    db::exec(db(), f.tdb.isPostgres() ? QStringLiteral("DROP TRIGGER refuse ON tabCurTask") : QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(deleteTask(db(), id));
    // The task's planned 4 goes back to the plan line, 10 - 4 = 6, and the finished plan is open
    // again.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT beginDoNum FROM tabProducePlanSub WHERE ID = 1")).toInt(), 6);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT Dofin FROM tabProducePlan WHERE ID = 1")).toInt(), 0);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabCurTask")).toInt(), 0);
    // A remark that names no plan changes no plan line and reopens no plan.
    db::exec(db(), QStringLiteral("UPDATE tabProducePlan SET Dofin = 1"));
    // This task has the same product as the plan line, so matching by product alone would wrongly
    // lower the 6.
    EXPECT_TRUE(deleteTask(db(), task(2, QStringLiteral("备用"))));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT beginDoNum FROM tabProducePlanSub WHERE ID = 1")).toInt(), 6);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT Dofin FROM tabProducePlan WHERE ID = 1")).toInt(), 1);
}

TEST_P(PlanningStores, ARouteKeepsOneFinishingStep) {
    const qint64 s1 = f.addStation(QStringLiteral("装配"));
    const qint64 s2 = f.addStation(QStringLiteral("检验"));
    const qint64 s3 = f.addStation(QStringLiteral("包装"));
    // Returns the record as saved, so that saving it again changes the same step instead of adding
    // one.
    auto step = [&](qint64 station, int order, bool end) {
        StepRecord s;
        s.productId = product;
        s.stationId = station;
        s.orderId = order;
        s.finishing = end;
        EXPECT_EQ(saveStep(db(), s), StepSave::Saved);
        return s;
    };
    auto ends = [&] {
        return db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabWorkFlow WHERE DuctID = :p AND isEnd = 1"),
                          {{QStringLiteral(":p"), product}}).toInt();
    };
    step(s1, 1, true);
    StepRecord b = step(s2, 2, true);  // new mode takes the mark over
    EXPECT_EQ(ends(), 1);
    StepRecord c = step(s3, 3, false);
    c.finishing = true;  // change mode takes it over too
    EXPECT_EQ(saveStep(db(), c), StepSave::Saved);
    EXPECT_EQ(ends(), 1);
    // The count of one does not tell which step holds the mark; rereading shows that it is the
    // step changed last.
    StepRecord reread;
    ASSERT_TRUE(loadStep(db(), c.id, reread));
    EXPECT_TRUE(reread.finishing);
    // The same station twice is refused in both modes.
    StepRecord dup;
    dup.productId = product;
    dup.stationId = s1;
    EXPECT_EQ(saveStep(db(), dup), StepSave::StationTaken);
    // b is an already saved step, so this is the change mode; its new station is taken by c.
    b.stationId = s3;
    EXPECT_EQ(saveStep(db(), b), StepSave::StationTaken);
}

TEST_P(PlanningStores, StatusListNamesStationColumnsAsTheTableHasThem) {
    // Each name breaks unquoted or carelessly quoted SQL in its own way: a space, double quotes, a
    // bracket, a keyword, and capitals, which PostgreSQL folds to lower case when unquoted.
    const QStringList names{QStringLiteral("装配 一"), QStringLiteral("say \"hi\""), QStringLiteral("a]b"),
                            QStringLiteral("select"), QStringLiteral("Case")};
    for (const QString& n : names) f.addStation(n);
    f.addStation(QStringLiteral("维修"), 1);  // not sequenced: no column
    // The table takes its station columns from the stations present at this moment, so the five
    // names must be added before it.
    RebuildTaskTable(db());
    task(8);
    const QString late = QStringLiteral("新工位");
    f.addStation(late);  // added after the table was built: left out until the next build
    EXPECT_EQ(stationColumnNames(db()), names);
    const db::ResultSet rs = listStatus(db());
    ASSERT_EQ(rs.size(), 1);
    // Nine fixed columns come first, then one per station, here 9 + 5 = 14; the loop below
    // therefore starts reading at index 9.
    EXPECT_EQ(rs.columnCount(), 9 + int(names.size()));
    // Qt's SQLite driver drops double quotes from the names it reports.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(rs.columns().at(9 + i), f.tdb.isPostgres() ? names[i] : QString(names[i]).remove(QLatin1Char('"')));
    // A quote inside a name is doubled, and the leading comma lets the text follow the fixed
    // columns directly.
    EXPECT_EQ(statusColumns({QStringLiteral("x\"y")}), QStringLiteral(", tabCurTask.\"x\"\"y\""));
}

TEST_P(PlanningStores, DateRangesIncludeTheirLastDay) {
    const qint64 id = task(3);
    db::exec(db(), QStringLiteral("UPDATE tabCurTask SET NowDate = '2026-12-10 18:00:00' WHERE ID = :id"), {{QStringLiteral(":id"), id}});
    // The later date is passed first and the row is still found. Its time of 18:00 would be lost
    // if the range stopped at midnight at the start of the 10th.
    EXPECT_EQ(listSchedule(db(), makeRange(QDate(2026, 12, 10), QDate(2026, 12, 1))).size(), 1);
    // Ending on the 9th leaves the row out, so including the last day must not spill into the
    // next.
    EXPECT_EQ(listSchedule(db(), makeRange(QDate(2026, 12, 1), QDate(2026, 12, 9))).size(), 0);
}

MES_INSTANTIATE_ENGINES(PlanningStores);

struct OverdueCase {
    const char* status;
    const char* due;
    bool red;
};

// The limit is more than one full day after midnight of the due date: due on the 16th is 33 hours
// late at 9:00 on the 17th and turns red, due on the 17th is only 9 hours late. An empty due date
// is not overdue.
TEST(Overdue, OpenTasksMoreThanADayLate) {
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 0));
    const OverdueCase cases[] = {
        {"未完成", "2026-12-15", true},   // two days late
        {"未完成", "2026-12-16", true},   // a day and nine hours past its due midnight
        {"未完成", "2026-12-17", false},
        {"完成", "2026-12-01", false},    // finished is never red
        {"未完成", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOverdue(QString::fromUtf8(c.status), QString::fromUtf8(c.due), now), c.red) << c.due;
}

}  // namespace
