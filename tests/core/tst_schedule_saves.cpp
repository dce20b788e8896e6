// Tasks and route steps with two office PCs at work on one row, on every
// engine: the task editor and the route-step editor refuse in words to
// write over a change another PC saved since they read the row, and when
// both PCs save at once (many rounds) exactly one save goes through. A
// station raising a task's counters is no such change.
#include "action.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "enter_keys.h"
#include "pc_rounds.h"
#include "planning_fixture.h"
#include "sql.h"
#include "step_editor.h"
#include "step_store.h"
#include "task_editor.h"
#include "task_store.h"
#include "task_table.h"

#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

using namespace mes;
using namespace mes::schedule;

namespace {

class ScheduleSaves : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        TaskRecord t;
        t.productId = product;
        t.planned = 10;
        t.issued = t.due = QStringLiteral("2026-12-17");
        t.lineId = line;
        ASSERT_EQ(saveTask(f.db(), t), TaskSave::Saved);
        task = t.id;
    }
    QString text(const QString& sql) { return db::scalar(f.db(), sql).toString(); }
    test::PlanningFixture f{GetParam()};
    qint64 product = f.addProduct(QStringLiteral("RW-P"), QStringLiteral("电表"));
    qint64 line = f.addLine(QStringLiteral("一线"));
    qint64 station = f.addStation(QStringLiteral("装配"));
    qint64 task = 0;
    std::unique_ptr<db::Database> other = f.tdb.connect();
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
};

// Issue 49: PC A set RW-0001's quantity 10 -> 20; PC B, whose editor was
// open before, changed only the remark and saved: the quantity was 10 again.
TEST_P(ScheduleSaves, ATaskSaveDoesNotPutBackAnotherPcsChange) {
    TfrmTestFlow mine(f.context(), {});
    mine.LoadTask(task);
    TaskRecord theirs;
    ASSERT_TRUE(loadTask(*other, task, theirs));
    theirs.planned = 20;
    ASSERT_EQ(saveTask(*other, theirs), TaskSave::Saved);

    mine.remark()->setText(QStringLiteral("B的备注"));
    mine.confirm();
    EXPECT_EQ(shown.last(), QStringLiteral("该任务已被其他电脑修改或删除"));
    EXPECT_NE(mine.result(), QDialog::Accepted) << "the editor stays open";
    EXPECT_EQ(text(QStringLiteral("SELECT sNumber FROM tabCurTask")).toInt(), 20);
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(Remark, '') FROM tabCurTask")), QString());

    // The line producing meanwhile (the counters) does not stop a save.
    TfrmTestFlow again(f.context(), {});
    again.LoadTask(task);
    ASSERT_TRUE(IncTaskCounter(*other, QString::number(product), QStringLiteral("DoNumber"), int(line)));
    again.remark()->setText(QStringLiteral("B的备注"));
    again.confirm();
    EXPECT_EQ(shown.last(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(text(QStringLiteral("SELECT Remark FROM tabCurTask")), QStringLiteral("B的备注"));
    EXPECT_EQ(text(QStringLiteral("SELECT sNumber FROM tabCurTask")).toInt(), 20);

    // A task another PC deleted is not written back.
    TfrmTestFlow stale(f.context(), {});
    stale.LoadTask(task);
    ASSERT_TRUE(deleteTask(*other, task));
    stale.confirm();
    EXPECT_EQ(shown.last(), QStringLiteral("该任务已被其他电脑修改或删除"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM tabCurTask")).toInt(), 0);
}

// Both PCs read the task, then save at once: one save stands, the other is
// refused, in every round (a stamp compared without the row's lock lets
// both through now and then).
TEST_P(ScheduleSaves, TwoPcsSavingOneTaskAtOnceNeverBothPass) {
    constexpr int kRounds = 40;
    std::vector<TaskRecord> read(2);
    std::vector<int> saved(kRounds * 2);
    const QStringList errors = test::inRounds(
        f.tdb, 2, kRounds,
        [&](int, db::Database& d) {
            ASSERT_TRUE(loadTask(d, task, read[0]));
            read[1] = read[0];
        },
        [&](int pc, int r, db::Database& d) {
            TaskRecord t = read[pc];
            if (pc == 0)
                t.planned = 100 + r;
            else
                t.remark = QStringLiteral("第%1轮").arg(r);
            try {
                saved[r * 2 + pc] = saveTask(d, t) == TaskSave::Saved ? 1 : 0;
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal.text(), QStringLiteral("该任务已被其他电脑修改或删除"));
            }
        });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int r = 0; r < kRounds; ++r) EXPECT_EQ(saved[r * 2] + saved[r * 2 + 1], 1) << "round " << r;
}

// The route-step editor (303) likewise; and a step goes by its station's
// name as stored, whatever the editor's list showed.
TEST_P(ScheduleSaves, AStepSaveDoesNotPutBackAnotherPcsChange) {
    StepRecord s;
    s.productId = product;
    s.stationId = station;
    s.orderId = 1;
    s.stationName = QStringLiteral("旧名");
    ASSERT_EQ(saveStep(f.db(), s), StepSave::Saved);
    EXPECT_EQ(text(QStringLiteral("SELECT WorkNo FROM tabWorkFlow")), QStringLiteral("装配"));

    TfrmAddWork mine(f.context(), {});
    mine.LoadStep(s.id);
    StepRecord theirs;
    ASSERT_TRUE(loadStep(*other, s.id, theirs));
    theirs.orderId = 5;
    ASSERT_EQ(saveStep(*other, theirs), StepSave::Saved);

    mine.description()->setText(QStringLiteral("B的描述"));
    mine.confirm();
    EXPECT_EQ(shown.last(), QStringLiteral("该记录已被其他电脑修改或删除"));
    EXPECT_EQ(text(QStringLiteral("SELECT OrderID FROM tabWorkFlow")).toInt(), 5);
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(WorkName, '') FROM tabWorkFlow")), QString());

    TfrmAddWork again(f.context(), {});
    again.LoadStep(s.id);
    again.description()->setText(QStringLiteral("B的描述"));
    again.confirm();
    EXPECT_EQ(again.result(), QDialog::Accepted) << shown.join('|').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT WorkName FROM tabWorkFlow")), QStringLiteral("B的描述"));
    EXPECT_EQ(text(QStringLiteral("SELECT OrderID FROM tabWorkFlow")).toInt(), 5);
}

// Enter in the editors' boxes presses neither 确定 nor 关闭: neither
// editor's Enter confirms.
TEST_P(ScheduleSaves, EnterInTheEditorsPressesNoButton) {
    TfrmTestFlow task(f.context(), {});
    EXPECT_EQ(test::buttonsPressedByEnter(task), QStringList());
    TfrmAddWork step(f.context(), {});
    EXPECT_EQ(test::buttonsPressedByEnter(step), QStringList());
}

MES_INSTANTIATE_ENGINES(ScheduleSaves);

}  // namespace
