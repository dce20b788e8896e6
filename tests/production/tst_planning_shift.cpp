// Shift scheduling on every engine: a schedule per line stamped with the
// server's time, pre-filled from the same line's latest schedule, login
// rows without a product ignored, the bottom panel per line.
#include "action.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "grid_panel.h"
#include "mainwin/window_catalogue.h"
#include "planning_fixture.h"
#include "planning_windows.h"
#include "shift_window.h"
#include "sql.h"
#include "staff/org_store.h"
#include "task_store.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::production;
using namespace mes::schedule;

namespace {

class ShiftScheduling : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        db::exec(db(), QStringLiteral("INSERT INTO TabOrg (OrgID, OrgName) VALUES ('01', '一车间'), ('0101', '一班'), ('02', '二车间')"));
        f.addStaff(QStringLiteral("01001"), QStringLiteral("01"), QStringLiteral("张三"));
        f.addStaff(QStringLiteral("0101001"), QStringLiteral("0101"), QStringLiteral("李四"));
        f.addStaff(QStringLiteral("02001"), QStringLiteral("02"), QStringLiteral("王五"));
        for (qint64 l : {line1, line2}) {
            TaskRecord t;
            t.productId = product;
            t.planned = 50;
            t.lineId = l;
            t.issued = t.due = QStringLiteral("2026-12-01");
            EXPECT_EQ(saveTask(db(), t), TaskSave::Saved);
        }
        int order = 1;
        for (const char* n : {"装配", "检验", "包装"}) {
            const qint64 st = f.addStation(QString::fromUtf8(n));
            stations << st;
            db::exec(db(), QStringLiteral("INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, proworkID) VALUES (:p, :o, :w, :s)"),
                     {{QStringLiteral(":p"), product}, {QStringLiteral(":o"), order++}, {QStringLiteral(":w"), QString::fromUtf8(n)},
                      {QStringLiteral(":s"), st}});
        }
    }
    db::Database& db() { return f.db(); }

    test::PlanningFixture f{GetParam()};
    qint64 line1 = f.addLine(QStringLiteral("一线"));
    qint64 line2 = f.addLine(QStringLiteral("二线"));
    qint64 product = f.addProduct(QStringLiteral("MT-1"), QStringLiteral("电机"));
    QList<qint64> stations;
    test::DialogCapture dialogs;
    QStringList& texts = dialogs.texts;
};

TEST_P(ShiftScheduling, SaveStampsRowsAndPrefillsFromTheSameLine) {
    TfrmSetWrkGrp w(f.context());
    ASSERT_EQ(w.line()->currentIndex(), 0);
    EXPECT_EQ(w.product()->currentText(), QStringLiteral("MT-1(50)"));
    ASSERT_EQ(w.steps()->rowCount(), 3);
    // The first unit's staff and the staff of the units below it.
    EXPECT_EQ(w.workerBox(0)->count(), 3);  // empty entry, 李四, 张三
    w.workerBox(0)->setCurrentText(QStringLiteral("张三"));
    // A typed name must be a staff member's: nobody else is scheduled.
    w.workerBox(2)->setCurrentText(QStringLiteral("临时工"));
    EXPECT_FALSE(w.confirm());
    EXPECT_EQ(texts.last(), notOnStaff(QStringLiteral("临时工")));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabSetWrkGrp")).toInt(), 0);
    w.workerBox(2)->setCurrentText(QStringLiteral("王五"));  // typed, of another unit
    ASSERT_TRUE(w.confirm());
    EXPECT_EQ(texts.last(), QStringLiteral("生产排班管理设置已保存！"));
    const db::ResultSet rows = db::query(db(), QStringLiteral("SELECT Curdate, WorkTxt, ManName, DuctID, OrgName FROM tabSetWrkGrp WHERE GroupNo = :l ORDER BY ID"),
                                         {{QStringLiteral(":l"), line1}});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(rows.text(0, 0)).hasMatch());
    EXPECT_EQ(rows.text(0, 1), QString::number(stations[0]));
    EXPECT_EQ(rows.text(0, 2), QStringLiteral("张三"));
    EXPECT_EQ(rows.text(1, 2), QString());
    EXPECT_EQ(rows.text(2, 2), QStringLiteral("王五"));
    EXPECT_EQ(rows.text(0, 4), QStringLiteral("一车间"));

    // A later schedule of another line, then a login row on the first line.
    w.line()->setCurrentIndex(1);
    w.unit()->setCurrentIndex(w.unit()->findText(QStringLiteral("二车间")));
    w.workerBox(0)->setCurrentText(QStringLiteral("王五"));
    ASSERT_TRUE(w.confirm());
    db::exec(db(), QStringLiteral("INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName) VALUES ('2099-01-01', :s, :l, 'Admin')"),
             {{QStringLiteral(":s"), QString::number(stations[0])}, {QStringLiteral(":l"), line1}});

    // Back to the first line: its own latest schedule chooses unit and workers.
    w.line()->setCurrentIndex(0);
    EXPECT_EQ(w.unit()->currentText(), QStringLiteral("一车间"));
    EXPECT_EQ(w.product()->currentData().toLongLong(), product);
    EXPECT_EQ(w.workerBox(0)->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(w.workerBox(2)->currentText(), QStringLiteral("王五"));

    // The bottom panel: one row per line, login rows left out.
    grid::GridPanel* g = w.latest();
    ASSERT_EQ(g->shownRows(), 2);
    EXPECT_EQ(g->footerText(1), QStringLiteral("记录为: 2"));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(g->model()->value(r, 2).toString(), QStringLiteral("电机"));
        EXPECT_NE(g->model()->value(r, 3).toString(), QStringLiteral("2099-01-01"));
    }
}

TEST_P(ShiftScheduling, NothingSavedWithoutAUnit) {
    db::exec(db(), QStringLiteral("DELETE FROM TabOrg"));
    TfrmSetWrkGrp w(f.context());
    EXPECT_FALSE(w.confirm());
    EXPECT_EQ(texts.last(), QStringLiteral("请选择部门!"));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabSetWrkGrp")).toInt(), 0);
}

// The unit box is filled from the organisation that the personnel register
// keeps: once a department is saved there, a schedule saves.
TEST_P(ShiftScheduling, SavesWithADepartmentOfThePersonnelRegister) {
    db::exec(db(), QStringLiteral("DELETE FROM TabOrg"));
    db::exec(db(), QStringLiteral("INSERT INTO TabOrg (OrgID, POrgID, GradeNo, OrgName) VALUES ('1', '', 0, '总公司')"));
    OrgStore org(db());
    Department d;
    d.parentId = QStringLiteral("1");
    d.id = org.allocateDepartmentCode(d.parentId);
    d.name = QStringLiteral("总装车间");
    org.addDepartment(d);
    TfrmSetWrkGrp w(f.context());
    ASSERT_NE(w.unit()->findText(QStringLiteral("总装车间")), -1);
    w.unit()->setCurrentIndex(w.unit()->findText(QStringLiteral("总装车间")));
    ASSERT_TRUE(w.confirm());
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabSetWrkGrp WHERE OrgName = '总装车间'")).toInt(), 3);
}

TEST_P(ShiftScheduling, LatestForLineSkipsLoginRows) {
    saveSchedule(db(), line1, product, QStringLiteral("一车间"), {{stations[0], QStringLiteral("张三")}});
    db::exec(db(), QStringLiteral("INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName) VALUES ('2099-01-01', '1', :l, 'Admin')"),
             {{QStringLiteral(":l"), line1}});
    const ScheduleHead head = latestForLine(db(), line1);
    ASSERT_TRUE(head.found);
    EXPECT_EQ(head.productId, product);
    EXPECT_FALSE(latestForLine(db(), line2).found);
    EXPECT_EQ(latestWorkers(db(), line1, product).value(stations[0]), QStringLiteral("张三"));
}

// Issue 45 item 4, issue 49 item 5: 生产排班 chosen again from the menu
// reads its lists anew. Opened before any department existed, its unit box
// was empty for good; another PC's schedule did not show.
TEST_P(ShiftScheduling, ChosenAgainReadsUnitsLinesAndSchedulesAnew) {
    production::registerPlanningWindows();
    const WindowFactory* factory = windowFactory(QStringLiteral("TfrmSetWrkGrp"));
    ASSERT_TRUE(factory && factory->reload);
    const QString units = db::query(db(), QStringLiteral("SELECT COUNT(*) FROM TabOrg")).text(0, 0);
    db::exec(db(), QStringLiteral("DELETE FROM TabOrg"));
    TfrmSetWrkGrp w(f.context());
    EXPECT_EQ(w.unit()->count(), 0);
    EXPECT_EQ(w.latest()->shownRows(), 0);
    w.line()->setCurrentIndex(1);  // 二线 chosen; it stays through the reload

    // Meanwhile: the departments made, a third line, and another PC's schedule of 二线.
    db::exec(db(),
             QStringLiteral(
                 "INSERT INTO TabOrg (OrgID, OrgName) VALUES ('01', '一车间'), ('0101', '一班'), ('02', '二车间')"));
    f.addLine(QStringLiteral("三线"));
    saveSchedule(db(), line2, product, QStringLiteral("二车间"), {{stations[1], QStringLiteral("王五")}});

    factory->reload(&w, 0);
    EXPECT_EQ(w.unit()->count(), units.toInt());
    EXPECT_EQ(w.line()->count(), 3);
    EXPECT_EQ(w.line()->currentText(), QStringLiteral("二线"));
    EXPECT_EQ(w.product()->currentData().toLongLong(), product);
    ASSERT_EQ(w.steps()->rowCount(), 3);
    EXPECT_EQ(w.workerBox(1)->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(w.latest()->shownRows(), 1);
    // The unit chosen by hand stays when the window is chosen again.
    w.unit()->setCurrentIndex(w.unit()->findText(QStringLiteral("一车间")));
    factory->reload(&w, 0);
    EXPECT_EQ(w.unit()->currentText(), QStringLiteral("一车间"));
    EXPECT_EQ(w.workerBox(0)->count(), 3);  // empty entry, 李四, 张三
    ASSERT_TRUE(w.confirm());
}

// Issue 49 item 5: a schedule names only staff who exist when it is saved.
// A worker deleted after the window read its lists is refused in words and
// nothing is written; the next window does not pre-fill a deleted worker
// from the last schedule, and says whom it left out.
TEST_P(ShiftScheduling, AScheduleRefusesStaffDeletedSinceTheListsWereRead) {
    TfrmSetWrkGrp w(f.context());
    w.workerBox(0)->setCurrentText(QStringLiteral("张三"));
    w.workerBox(1)->setCurrentText(QStringLiteral("李四"));
    OrgStore(db()).deleteStaff(QStringLiteral("01001"));  // 张三, by another PC
    EXPECT_FALSE(w.confirm());
    EXPECT_EQ(texts.last(), notOnStaff(QStringLiteral("张三")));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabSetWrkGrp")).toInt(), 0);
    // The lists were read again; the other choices stay.
    EXPECT_EQ(w.workerBox(1)->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(w.workerBox(0)->findText(QStringLiteral("张三")), -1);
    w.workerBox(0)->setCurrentIndex(0);
    ASSERT_TRUE(w.confirm());

    // 李四 leaves the register after that schedule: not pre-filled, and named.
    OrgStore(db()).deleteStaff(QStringLiteral("0101001"));
    TfrmSetWrkGrp again(f.context());
    EXPECT_EQ(again.workerBox(1)->currentText(), QString());
    EXPECT_EQ(again.message()->text(), QStringLiteral("上次排班的员工已不在员工资料中：李四"));
    QStringList gone;
    EXPECT_TRUE(latestWorkers(db(), line1, product, &gone).value(stations[1]).isEmpty());
    EXPECT_EQ(gone, QStringList{QStringLiteral("李四")});
    EXPECT_THROW(saveSchedule(db(), line1, product, QStringLiteral("一车间"), {{stations[1], QStringLiteral("李四")}}),
                 Refusal);
}

MES_INSTANTIATE_ENGINES(ShiftScheduling);

}  // namespace
