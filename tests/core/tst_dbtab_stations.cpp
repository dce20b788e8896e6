// Stations as 302 keeps them, on every engine: a renamed station's name
// reaches every copy of it in the same save (the route steps, which the
// step list, the shift and the station program show, and the routing
// texts that go by it); a delete refuses only a station still named by a
// route step, a record or a task's count, and otherwise takes its task
// column along; and a name is held to one rule on both engines, because it
// becomes a column of the task table.
#include "dbtab_fixture.h"
#include "dbtab_store.h"
#include "dbtab_window.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "edit_dialog.h"
#include "grid_panel.h"
#include "sql.h"
#include "task_store.h"
#include "task_table.h"
#include "test_db.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::dbtab;

namespace {

class DbTabStations : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        f.fill();
        RebuildTaskTable(f.db());
        db::exec(f.db(), QStringLiteral("INSERT INTO tabCurTask (DuctId, sNumber, GrupNum) VALUES (:p, 10, 1)"),
                 {{QStringLiteral(":p"), f.product}});
    }
    std::unique_ptr<TfrmDBEdit> open(bool isNew, qint64 id = 0) {
        auto d = std::make_unique<TfrmDBEdit>(f.context());
        d->setRecord(id, isNew);
        d->SetEditType(kStation);
        d->FillLookups(kStation);
        if (isNew)
            d->ClearPage(kStation);
        else
            EXPECT_TRUE(d->LoadRecord(kStation));
        return d;
    }
    // Saves NAME as a new station through the dialog; the message it showed, or "" when saved.
    QString add(const QString& name) {
        capture.clear();
        auto d = open(true);
        d->setValue(QStringLiteral("edtInSubNo"), name);
        return d->confirm() ? QString() : shown.value(shown.size() - 1);
    }
    QString text(const QString& sql, const db::Params& p = {}) { return db::scalar(f.db(), sql, p).toString(); }
    test::DbTabFixture f{GetParam()};
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
};

// Issue 45: the route steps kept the old name (tabWorkFlow.WorkNo is a
// copy), so 303, the shift window and the station program went on showing it.
TEST_P(DbTabStations, ARenameReachesEveryCopyOfTheName) {
    // Step A has no description of its own: the routing code goes by the station's name.
    db::exec(f.db(), QStringLiteral("UPDATE tabWorkFlow SET WorkName = '' WHERE ID = :id"),
             {{QStringLiteral(":id"), f.stepA}});
    auto d = open(false, f.stationA);
    d->setValue(QStringLiteral("edtInSubNo"), QStringLiteral("装配A"));
    ASSERT_TRUE(d->confirm()) << shown.join(QLatin1Char('|')).toStdString();

    const db::Params a{{QStringLiteral(":s"), f.stationA}};
    EXPECT_EQ(
        db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabWorkFlow WHERE proworkID = :s AND WorkNo = '装配A'"),
                   a)
            .toInt(),
        2);
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabWorkFlow WHERE WorkNo = '装配一'")).toInt(),
              0);
    EXPECT_EQ(text(QStringLiteral("SELECT ToWork FROM tabRouting WHERE RoutNo = 'R900'")), QStringLiteral("装配A"));
    EXPECT_EQ(text(QStringLiteral("SELECT WorkTxt FROM tabRouting WHERE RoutNo = 'R900'")), QStringLiteral("装配A"));
    // The task column follows; the route records keep the name they were saved under.
    EXPECT_TRUE(schedule::stationColumnNames(f.db()).contains(QStringLiteral("装配A")));
    EXPECT_EQ(
        db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabCodeBringSub WHERE WorkTxt = '装配一'")).toInt(), 2);

    // The step list (303) shows the new name.
    TfrmDBTab steps(f.context());
    steps.LoadModule(20);
    grid::GridModel* m = steps.grid()->model();
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r) names << m->value(r, m->columnOf(QStringLiteral("工位"))).toString();
    EXPECT_EQ(names.count(QStringLiteral("装配A")), 2) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("装配一")));
}

struct DeleteCase {
    const char* name;
    std::function<qint64(test::DbTabFixture&)> station;  // the station deleted, set up as the case says
    const char* refusal;                                 // "" when it goes
};

// Issue 45: once any task existed no station could be deleted, even one
// nothing named; and a station with loading records went without a word.
TEST_P(DbTabStations, ADeleteRefusesOnlyAStationSomethingStillNames) {
    auto add = [](test::DbTabFixture& fx, const QString& name, int flag) { return fx.addStation(name, flag); };
    const DeleteCase cases[] = {
        {"named by a route step", [](test::DbTabFixture& fx) { return fx.stationA; },
         "该工位已用于工艺路线，不能删除！"},
        {"with loading records",
         [&](test::DbTabFixture& fx) {
             const qint64 s = add(fx, QStringLiteral("上料工位"), 1);
             db::exec(
                 fx.db(),
                 QStringLiteral("INSERT INTO tabAddMaterial (LineID, workID, MDuctID, SNumber) VALUES (1, :s, :p, 5)"),
                 {{QStringLiteral(":s"), s}, {QStringLiteral(":p"), fx.otherProduct}});
             return s;
         },
         "该工位已用于上料记录，不能删除！"},
        {"a task counted there",
         [](test::DbTabFixture& fx) {
             db::exec(fx.db(), QStringLiteral("UPDATE tabCurTask SET \"检测一\" = 2"));
             db::exec(fx.db(), QStringLiteral("DELETE FROM tabWorkFlow WHERE proworkID = :s"),
                      {{QStringLiteral(":s"), fx.stationB}});
             return fx.stationB;
         },
         "该工位已用于生产任务（已有计数），不能删除！"},
        {"a column no task counted in", [](test::DbTabFixture& fx) { return fx.spare; }, ""},
        {"no column (not sequenced)", [&](test::DbTabFixture& fx) { return add(fx, QStringLiteral("自由工位"), 1); },
         ""},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = c.station(f);
        const QString name =
            text(QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE ID = :id"), {{QStringLiteral(":id"), id}});
        const bool hadColumn = schedule::stationColumnNames(f.db()).contains(name);
        const DeleteResult r = deleteListRow(f.db(), 11, id);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(r.deleted, r.refusal.isEmpty());
        EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure"), QStringLiteral("ID = %1").arg(id)), r.deleted ? 0 : 1);
        // The column goes with the station, and only with it.
        EXPECT_EQ(schedule::stationColumnNames(f.db()).contains(name), hadColumn && !r.deleted);
        EXPECT_EQ(f.count(QStringLiteral("tabCurTask")), 1);
    }
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT \"检测一\" FROM tabCurTask")).toInt(), 2) << "the counts stay";
    // The remaining columns still count.
    EXPECT_TRUE(IncTaskCounter(f.db(), QString::number(f.product), QStringLiteral("装配一"), 1));

    // Through the list window: the station goes, the list and the task status follow.
    const qint64 last = f.addStation(QStringLiteral("末工位"));
    db::exec(f.db(), QStringLiteral("ALTER TABLE tabCurTask ADD COLUMN \"末工位\" INTEGER DEFAULT 0"));
    TfrmDBTab w(f.context());
    w.LoadModule(11);
    grid::GridModel* m = w.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->value(r, m->columnOf(QStringLiteral("工位名称"))).toString() == QStringLiteral("末工位"))
            w.grid()->setCurrentRow(r);
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure"), QStringLiteral("ID = %1").arg(last)), 0)
        << shown.join('|').toStdString();
    EXPECT_FALSE(schedule::stationColumnNames(f.db()).contains(QStringLiteral("末工位")));
    EXPECT_EQ(schedule::listStatus(f.db()).size(), 1);
}

// Issue 45: PostgreSQL cut a name past 63 bytes for the task column, so the
// station could not be saved again and a second name of the same first 63
// bytes met a raw "column already exists"; SQLite took both. One rule now,
// said in words, on both engines.
TEST_P(DbTabStations, ANameIsHeldToOneRuleOnBothEngines) {
    const QString work21 = QString(21, QChar(0x5de5));  // 工 x 21: 63 bytes
    const QString work22 = QString(22, QChar(0x5de5));
    const QString long22 = QString(21, QChar(0x5de5)) + QStringLiteral("二");
    const struct {
        QString name;
        QString refusal;
    } cases[] = {
        {work21, {}},
        {work22, QStringLiteral("工序名称“%1”太长：最多63个字节（21个汉字）！").arg(work22)},
        {long22, QStringLiteral("工序名称“%1”太长：最多63个字节（21个汉字）！").arg(long22)},
        {QString(63, QLatin1Char('a')), {}},
        {QString(64, QLatin1Char('b')),
         QStringLiteral("工序名称“%1”太长：最多63个字节（21个汉字）！").arg(QString(64, QLatin1Char('b')))},
        {QStringLiteral("remark"), QStringLiteral("工序名称“remark”是任务表的列名，不能使用！")},
        {QStringLiteral("QC"), {}},
        {QStringLiteral("qc"), QStringLiteral("工序名称“qc”与工序“QC”只差大小写，不能使用！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(add(c.name), c.refusal);
        EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure"), QStringLiteral("WorkName = '%1'").arg(c.name)),
                  c.refusal.isEmpty() ? 1 : 0);
        // A station that is saved has its column under its whole name.
        EXPECT_EQ(schedule::stationColumnNames(f.db()).contains(c.name), c.refusal.isEmpty());
    }
    // Saved again unchanged, and renamed within the rule and past it.
    const qint64 id = db::scalar(f.db(), QStringLiteral("SELECT ID FROM TabWorkProcedure WHERE WorkName = :n"),
                                 {{QStringLiteral(":n"), work21}})
                          .toLongLong();
    auto again = open(false, id);
    again->setValue(QStringLiteral("edtInSubPlace"), QStringLiteral("最长的名字"));
    EXPECT_TRUE(again->confirm()) << shown.join('|').toStdString();
    auto past = open(false, id);
    past->setValue(QStringLiteral("edtInSubNo"), work22);
    EXPECT_FALSE(past->confirm());
    EXPECT_EQ(shown.last(), QStringLiteral("工序名称“%1”太长：最多63个字节（21个汉字）！").arg(work22));
    EXPECT_TRUE(schedule::stationColumnNames(f.db()).contains(work21));
}

MES_INSTANTIATE_ENGINES(DbTabStations);

}  // namespace
