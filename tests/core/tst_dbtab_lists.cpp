// The generic list window on every engine: each list statement with its
// headings, the whole last day, one row per repair record, the display
// maps; the real window offscreen with its footers, a filter kept across a
// reload, the detail list following the focused row, deletes with their
// refusals and logs, and a picture.
#include "dbtab_fixture.h"
#include "dbtab_store.h"
#include "dbtab_window.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "label_recorder.h"
#include "schedule_list_window.h"
#include "dbtab_windows.h"
#include "list_specs.h"
#include "command_table.h"
#include "mainwin/window_catalogue.h"
#include "sql.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::dbtab;

namespace {

// PostgreSQL folds unquoted column names to lower case, so DuctID may come back as ductid. Both
// sides of a comparison go through here, which makes one table of headings serve each engine.
QStringList lower(const QStringList& l) {
    QStringList out;
    for (const QString& s : l) out << s.toLower();
    return out;
}

class DbTabLists : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        f.fill();
    }
    test::DbTabFixture f{GetParam()};
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
    // Refers to the answer given to questions, so a test can switch from Yes to No midway. Like
    // shown, it must stay declared after capture.
    Dialogs::Answer& answer = capture.fallback;
};

struct Expect {
    int type;
    const char* headings;
    int rows;  // in 2026-12-01 .. 2026-12-17
    const char* detailHeadings;
    int detailRows;  // of the first row
};

// A list type is looked up here by its number. A new type needs an entry here and in the
// listTypes() check below: without the entry its headings and counts would go untested. Lists
// without a detail statement leave the last two fields empty, and the loop does not read them.
const Expect kExpect[] = {
    {8, "ID,单位编号,单位名称,信誉等级,类型,企业代表,电话,传真,电子信箱,开户行,帐号,条码编号,送货地址,商务地址,备注", 4, "", 0},
    {11, "ID,工位名称,工序分类,工位描述", 3, "", 0},
    {18, "ID,包装箱条码,入库时间,商品条码,商品编号,商品名称", 1, "", 0},
    {19, "ID,工艺条码,工艺名称,转向工序,描述,状态", 1, "", 0},
    {20, "ID,DuctID,商品编号,商品名称,序号,工位,工位描述,工时,测量下限,测量上限,排班,完工工位,控制点号,功能模块,备注,proworkID", 3, "", 0},
    {78, "ID,条码,开始时间,状态,产品编号,产品名称", 2, "ID,日期,操作员,状态,工位名称,工艺条码,备注,转向工位", 2},
    {201, "单号,维修记录单号,条码,客户名称,编号,维修日期,工位,维修类型,备注,不合格现象", 1,
     "ID,PID,ComId,组件条码,组件编号,维修日期,元件名称,元件编号,元件工位,元件条码,数量,焊接工位,工艺缺陷,责任归属,焊接数量", 1},
    {222, "ID,审核,单号,客户,经手人,时间,备注,去向", 1, "ID,商品名称,商品编号,条码,客户编号,维修原因,备注,状态,开箱合格", 2},
    {223, "ID,审核,单号,客户,经手人,时间,备注,去向", 1, "ID,商品名称,商品编号,条码,客户编号,维修原因,备注", 1},
};

TEST_P(DbTabLists, EveryStatementGivesItsHeadingsAndTheWholeLastDay) {
    ASSERT_EQ(listTypes(), QList<int>({8, 11, 18, 19, 20, 78, 201, 222, 223}));
    // The dates the wrong way round cover the same range.
    const DateRange range = makeRange(QDate(2026, 12, 17), QDate(2026, 12, 1));
    for (const Expect& e : kExpect) {
        SCOPED_TRACE(e.type);
        const ListSpec* spec = listSpec(e.type);
        ASSERT_NE(spec, nullptr);
        const db::ResultSet rs = runList(f.db(), *spec, range);
        EXPECT_EQ(lower(rs.columns()), lower(QString::fromUtf8(e.headings).split(QLatin1Char(','))));
        EXPECT_EQ(rs.size(), e.rows);
        // The master lists without a detail statement end here.
        if (spec->detailSql.isEmpty()) continue;
        // The first column of the first master row is the key of the detail list. For 201 that is
        // 单号, for the others with details it is ID.
        const db::ResultSet d = runDetail(f.db(), *spec, rs.value(0, 0));
        EXPECT_EQ(lower(d.columns()), lower(QString::fromUtf8(e.detailHeadings).split(QLatin1Char(','))));
        EXPECT_EQ(d.size(), e.detailRows);
        // An invalid key stands for a list with no focused row; it must give an empty result, not
        // an error or the details of some other row.
        EXPECT_EQ(runDetail(f.db(), *spec, QVariant()).size(), 0) << "no master row, no detail rows";
    }
    // The store entry late on the 17th is in; the 18th's are not.
    const db::ResultSet day = runList(f.db(), *listSpec(18), makeRange(QDate(2026, 12, 17), QDate(2026, 12, 17)));
    // The range begins and ends on the 17th. An upper bound at the start of that day would leave
    // the late entry out and give 0 rows.
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day.text(0, QStringLiteral("商品条码")), QStringLiteral("E1"));
    // The repair record shows its machine's latest receipt line once.
    const db::ResultSet rep = runList(f.db(), *listSpec(201), range);
    EXPECT_EQ(rep.text(0, QStringLiteral("不合格现象")), QStringLiteral("不走字"));
    EXPECT_EQ(rep.text(0, QStringLiteral("编号")), QStringLiteral("P100"));
}

TEST_P(DbTabLists, WindowShowsWordsFootersAndKeepsTheFilter) {
    dbtab::TfrmDBTab w(f.context());
    w.LoadModule(8);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("往来单位资料表"));
    // The window is not shown in this test, so isVisible() would be false for each panel.
    // isVisibleTo() asks whether the panel would appear if the window did.
    EXPECT_FALSE(w.datePanel()->isVisibleTo(&w));
    EXPECT_FALSE(w.detailPanel()->isVisibleTo(&w));
    grid::GridModel* m = w.grid()->model();
    // Each partner's type in its own category.
    const int type = m->columnOf(QStringLiteral("类型"));
    QStringList types;
    for (int r = 0; r < m->rowCount(); ++r) types << m->shownText(r, type);
    // shownText gives the words the user reads, not the stored code. The first two partners have
    // no word to show and stay blank.
    EXPECT_EQ(types, QStringList({QString(), QString(), QStringLiteral("重要客户"), QStringLiteral("外协厂")}));
    EXPECT_EQ(w.grid()->footerText(1), QStringLiteral("记录数为: 4"));
    // Column 0 is the ID: hidden in the view, yet still in the model.
    EXPECT_TRUE(w.grid()->view()->isColumnHidden(0));

    w.grid()->proxy()->setValueFilter(QStringLiteral("单位名称"), QStringLiteral("乙工厂"));
    EXPECT_EQ(w.grid()->shownRows(), 1);
    // Written straight to the database, so the window can learn of it only by reloading. The name
    // 丙厂 does not match the filter, so the model grows from 4 rows to 5 while one row stays shown.
    db::exec(f.db(), QStringLiteral("INSERT INTO tabClient (ClientNO, ClientName, CSFlag) VALUES ('S02', '丙厂', 1)"));
    w.action(QStringLiteral("刷新"))->trigger();
    EXPECT_EQ(w.grid()->model()->rowCount(), 5);
    EXPECT_EQ(w.grid()->shownRows(), 1) << "the column filter survives the reload";
    // The footer counts the rows that pass the filter, so it says 1 and not 5.
    EXPECT_EQ(w.grid()->footerText(1), QStringLiteral("记录数为: 1"));

    w.LoadModule(11);
    const int cls = w.grid()->model()->columnOf(QStringLiteral("工序分类"));
    EXPECT_EQ(w.grid()->model()->shownText(1, cls), QStringLiteral("生产检验"));
    w.LoadModule(20);
    const int low = w.grid()->model()->columnOf(QStringLiteral("测量下限"));
    const int high = w.grid()->model()->columnOf(QStringLiteral("测量上限"));
    EXPECT_EQ(w.grid()->model()->shownText(0, low), QStringLiteral("2V"));
    EXPECT_EQ(w.grid()->model()->shownText(0, high), QStringLiteral("2.5V"));
    // By the headings in kExpect these are ID, DuctID and proworkID, keys of no use to the reader
    // of the list.
    for (int c : {0, 1, 15}) EXPECT_TRUE(w.grid()->view()->isColumnHidden(c)) << c;
    w.LoadModule(222);
    EXPECT_EQ(w.grid()->model()->shownText(0, 1), QStringLiteral(" √"));
    EXPECT_EQ(w.grid()->footerText(1), QStringLiteral("共计为:1 项"));
}

TEST_P(DbTabLists, DetailFollowsTheFocusedRowAndEmptiesWithTheList) {
    dbtab::TfrmDBTab w(f.context());
    w.resize(1000, 720);
    w.LoadModule(78);
    EXPECT_TRUE(w.datePanel()->isVisibleTo(&w));
    EXPECT_TRUE(w.detailPanel()->isVisibleTo(&w));
    // An action carries its own visible flag, so isVisible() works here although the window itself
    // is not shown.
    EXPECT_FALSE(w.action(QStringLiteral("保存到Excel表"))->isVisible());
    EXPECT_FALSE(w.action(QStringLiteral("新建"))->isVisible());
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(w.detailGrid()->model()->rowCount(), 2) << "the first row's steps";
    // With two rows in the list, B2 is in row 0 or else in row 1, so the test does not depend on
    // the sort order.
    const int b2 = w.grid()->model()->value(0, 1).toString() == QStringLiteral("B2") ? 0 : 1;
    w.grid()->setCurrentRow(b2);
    // B2 has one step and the first row has two, so the count changes only when the detail list is
    // read again for the new row.
    EXPECT_EQ(w.detailGrid()->model()->rowCount(), 1);

    w.LoadModule(201);
    EXPECT_EQ(w.detailGrid()->footerText(3), QStringLiteral("共计为:1 项"));
    // Column 10 is 数量 and column 14 is 焊接数量. Just the digit of each sum is checked, which leaves
    // its number format open.
    EXPECT_TRUE(w.detailGrid()->footerText(10).contains(QLatin1Char('2')));
    EXPECT_TRUE(w.detailGrid()->footerText(14).contains(QLatin1Char('3')));
    w.grab().save(test::outputPath(QStringLiteral("dbtab_repair_records.png")));

    // A month with no records in it. The new dates take effect with the refresh that follows.
    w.dateFrom()->setDate(QDate(2025, 1, 1));
    w.dateTo()->setDate(QDate(2025, 1, 31));
    w.action(QStringLiteral("刷新"))->trigger();
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
    EXPECT_EQ(w.detailGrid()->model()->rowCount(), 0) << "an empty list leaves no detail from before";
    // Read-only ledgers: the keys of new, change and delete do nothing.
    w.action(QStringLiteral("删除"))->trigger();
    // Not even the question before a delete appeared, nor any other message since the test began.
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(DbTabLists, DeleteRefusesRowsInUseAndLogsTheDeletedName) {
    dbtab::TfrmDBTab w(f.context());
    // Makes the row with this value current, looking the model and column up anew on each call
    // because the lists change in between. FAIL() returns from the lambda alone, so after a miss
    // the test carries on with the row that was current before.
    auto focus = [&](const QString& column, const QString& value) {
        grid::GridModel* m = w.grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, m->columnOf(column)).toString() == value) return w.grid()->setCurrentRow(r);
        FAIL() << value.toStdString();
    };
    w.LoadModule(11);
    focus(QStringLiteral("工位名称"), QStringLiteral("装配一"));
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(shown.last(), QStringLiteral("该工位已用于工艺路线，不能删除！"));
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure")), 3);

    // Answering No shows that the question comes before anything is deleted: it is asked, and the
    // count stays at 3.
    answer = Dialogs::Answer::No;
    focus(QStringLiteral("工位名称"), QStringLiteral("备用"));
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(shown.last(), QStringLiteral("是否要删除该记录?"));
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure")), 3);
    answer = Dialogs::Answer::Yes;
    // 备用 is not focused again, because a declined delete leaves the current row as it was.
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure")), 2);
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
    // One entry, so the declined attempt left none in the log.
    EXPECT_EQ(f.logged(QStringLiteral("删除生产工序为备用")), 1);

    // A route step that a routing code turns to stays; the code itself goes
    // with its registration.
    w.LoadModule(20);
    const int id = w.grid()->model()->columnOf(QStringLiteral("ID"));
    // The step is found by its ID, which the fixture keeps in stepA, and not by a name or a fixed
    // row.
    for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
        if (w.grid()->model()->value(r, id).toLongLong() == f.stepA) w.grid()->setCurrentRow(r);
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(shown.last(), QStringLiteral("该工序已用于工艺条码 R900，不能删除！"));
    // This has to follow the refusal above: R900 is what holds the step, and the delete below
    // removes it.
    w.LoadModule(19);
    w.grid()->setCurrentRow(0);
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(f.count(QStringLiteral("tabRouting")), 0);
    EXPECT_EQ(f.count(QStringLiteral("tabCrtCode"), QStringLiteral("TmpCode = 'R900'")), 0);
    EXPECT_EQ(f.logged(QStringLiteral("删除生产工艺为返修")), 1);

    // A partner named in bills stays.
    w.LoadModule(8);
    focus(QStringLiteral("单位名称"), QStringLiteral("甲公司"));
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(shown.last(), QStringLiteral("该单位已用于维修入库单，不能删除！"));
    focus(QStringLiteral("单位名称"), QStringLiteral("乙工厂"));
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(f.logged(QStringLiteral("删除供应商乙工厂")), 1);
    // Of the four partners just 乙工厂 is gone; the refused 甲公司 is still listed.
    EXPECT_EQ(w.grid()->model()->rowCount(), 3);
    focus(QStringLiteral("单位名称"), QStringLiteral("默认客户"));
    w.action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(shown.last(), QStringLiteral("此记录为系统默认记录不能删除！"));

}

TEST_P(DbTabLists, ExportLabelAndKeys) {
    QTemporaryDir home;
    dbtab::TfrmDBTab w(f.context(home.path()));
    // Accepts whatever file name the window proposes, so the paths returned below are the
    // proposals themselves.
    capture.chooseProposedFile();
    w.LoadModule(78);
    // The export key works where the button is hidden; the detail list has its own file.
    EXPECT_EQ(w.exportExcel(), QDir(home.path()).filePath(QStringLiteral("xls/随工单流水20261217.xlsx")));
    EXPECT_EQ(w.exportDetail(), QDir(home.path()).filePath(QStringLiteral("xls/随工单流水子表20261217.xlsx")));
    // The chooser is set on Dialogs as a whole and not on this window, so it is taken away once
    // the exports are done.
    Dialogs::setFileChooser({});

    // Must exist before the print is triggered, as it records the label calls made from here on.
    test::LabelRecorder labels;
    w.LoadModule(19);
    w.grid()->setCurrentRow(0);
    w.action(QStringLiteral("打印工艺条码"))->trigger();
    EXPECT_TRUE(labels.calls.contains(QStringLiteral("field 1=R900")));
    EXPECT_TRUE(labels.calls.contains(QStringLiteral("field 3=返修")));
    EXPECT_EQ(labels.prints(), 1);

    // Del is a key of the window: it deletes where the list offers it.
    QAction* del = nullptr;
    // actions() lists what was added to the window itself, so finding the shortcut here shows that
    // the key belongs to the window and not just to a button.
    for (QAction* a : w.actions())
        if (a->shortcut() == QKeySequence(QStringLiteral("Del"))) del = a;
    ASSERT_NE(del, nullptr);
    w.LoadModule(11);
    for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
        if (w.grid()->model()->value(r, 1).toString() == QStringLiteral("备用")) w.grid()->setCurrentRow(r);
    // The question is answered Yes by the capture, so the row is deleted at once. The same action
    // object serves each list loaded, which is why it is looked up once.
    del->trigger();
    EXPECT_EQ(f.count(QStringLiteral("TabWorkProcedure"), QStringLiteral("WorkName = '备用'")), 0);
    w.LoadModule(18);
    // The delete in list 11 left its question here, which would hide whether list 18 asks one.
    shown.clear();
    del->trigger();
    EXPECT_TRUE(shown.isEmpty()) << "the store entries are read-only by key too";
}

MES_INSTANTIATE_ENGINES(DbTabLists);

// The nine menu items find their window, so the main window enables them.
TEST(DbTabRegistration, CommandsFindTheListWindow) {
    // Has to run before windowFactory() is asked below, which finds windows by their registered
    // name.
    registerDbTabWindows();
    const CommandTable& table = CommandTable::standard();
    for (const char* no : {"204", "302", "303", "305", "511", "512", "513", "704", "707"}) {
        const int i = table.findByNumber(QString::fromLatin1(no));
        // A number that is not in the table gives a negative index, which must not reach at().
        ASSERT_GE(i, 0) << no;
        EXPECT_EQ(table.at(i).window, QStringLiteral("TfrmDBTab")) << no;
        // The tag of a command is the list type, so a wrong tag would open the window on a list
        // that does not exist.
        EXPECT_TRUE(listSpec(table.at(i).tag)) << no;
    }
    const WindowFactory* f = windowFactory(QStringLiteral("TfrmDBTab"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->create && f->reload);
    // The editor hook is static and would outlast this test, so it is emptied for the tests that
    // run after it in the same process.
    schedule::TfrmDBTabw::setErrBillEditor({});
}

}  // namespace
