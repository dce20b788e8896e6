// The quality windows offscreen on every engine over the route-history
// fixture: the work-step bill with its guarded delete, the work in
// progress, both traces, the pass-rate windows with their charts and the
// report centre. Pictures of a trace and of the charts go to the test
// output folder.
#include "qt_print.h"
#include "route_history.h"
#include "test_db.h"
#include "window_context_builder.h"

#include "chart_dialogs.h"
#include "code_select_window.h"
#include "dialog_capture.h"
#include "doing_window.h"
#include "grid_model.h"
#include "grid_panel.h"
#include "command_table.h"
#include "key_presses.h"
#include "mainwin/window_catalogue.h"
#include "pass_rate_windows.h"
#include "password.h"
#include "pickers/column_choosers.h"
#include "quality_trace_window.h"
#include "quality_windows.h"
#include "report_centre_window.h"
#include "sql.h"
#include "work_step_window.h"

#include "add_code_dialog.h"
#include "date_range_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace mes;
using namespace mes::quality;

namespace {

// Creates the output folder on every call, since mkpath also succeeds when the folder is already
// there, so a caller can save to the returned path at once. Its result is not checked; a folder
// that cannot be made shows up as a failed save in the caller.
QString outputPath(const QString& name) {
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    return QDir(QStringLiteral(MES_TEST_OUTPUT_DIR)).filePath(name);
}

// GoogleTest builds a new fixture object for each test on each engine, with the engine's name as
// the parameter. Members are built in the order declared and destroyed in reverse, so the database
// is there before SetUp fills it and outlives the other members.
class QualityWindows : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::RouteHistory h;
    QTemporaryDir home;
    // The rights granted to the user. No test here adds one, so every right a window asks about is
    // refused, which the trace test relies on when it tries to open a bill.
    QStringList rights;

    void SetUp() override { h = test::RouteHistory::build(t.db()); }

    // Gives each window a fixed moment, noon on 30 November 2026, so the expected periods and
    // counts do not depend on the day the tests run. The rights callback captures the fixture and
    // reads the list when asked, not when the context is made, so the context must not be used
    // after the fixture is gone.
    WindowContext ctx() {
        return test::windowContext(t.db(), home.path(), QStringLiteral("Admin"),
                                   QDateTime(QDate(2026, 11, 30), QTime(12, 0)),
                                   [this](const QString& r) { return rights.contains(r); });
    }
};

TEST_P(QualityWindows, WorkStepBillAndItsGuardedDelete) {
    test::DialogCapture dialogs;
    TfrmWorkStep w(ctx());
    w.codeBox()->setText(QStringLiteral("A0020"));
    // setText does not emit returnPressed, so the signal is sent by hand to stand for the Enter
    // key.
    emit w.codeBox()->returnPressed();
    ASSERT_EQ(w.steps()->topLevelItemCount(), 6);
    // Index 1 is the second row, step 2 with the abnormal result. The same row is the one deleted
    // further down.
    EXPECT_EQ(w.steps()->topLevelItem(1)->text(1), QStringLiteral("2"));
    EXPECT_EQ(w.steps()->topLevelItem(1)->text(4), QStringLiteral("异常"));
    EXPECT_EQ(w.headerLabel(2)->text(), QStringLiteral("完工状态：已完工"));
    EXPECT_EQ(w.components()->topLevelItemCount(), 1);
    // The window is never shown in this test, so isVisible() would be false whatever the label's
    // state. isVisibleTo(&w) tells whether the label would appear if the window were shown.
    EXPECT_FALSE(w.warning()->isVisibleTo(&w));

    // An unknown code must also clear the bill loaded before it: the header falls back to its bare
    // caption and the six steps go.
    w.ShowBill(true, QStringLiteral("NOPE"));
    EXPECT_TRUE(w.warning()->isVisibleTo(&w));
    EXPECT_EQ(w.headerLabel(0)->text(), QStringLiteral("商品条码："));
    EXPECT_EQ(w.steps()->topLevelItemCount(), 0);

    // The table gets the result of hashPassword, while the dialog handler below types the plain
    // text.
    db::exec(t.db(), "INSERT INTO tabPower (Acct, Pwd) VALUES ('admin', :p)", {{":p", hashPassword("s3cret")}});
    QString typed = QStringLiteral("wrong");
    bool hidden = false;
    // The handler captures typed by reference and reads it each time a dialog opens, so changing
    // the variable later changes the answer without a new handler. The echo mode is noted here
    // because the box is only at hand while the handler runs. Any dialog other than the password
    // box is rejected.
    dialogs.onDialog([&](QDialog& d) {
        auto* box = dynamic_cast<PasswordBox*>(&d);
        if (!box) return int(QDialog::Rejected);
        hidden = box->edit()->echoMode() == QLineEdit::Password;
        box->edit()->setText(typed);
        return int(QDialog::Accepted);
    });
    w.ShowBill(true, QStringLiteral("A0020"));
    // The delete works on the current row, and ShowBill has just filled the list again, so the row
    // has to be chosen after it.
    w.steps()->setCurrentItem(w.steps()->topLevelItem(1));
    EXPECT_FALSE(w.deleteFocusedStep());
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("您没有此权限")));
    EXPECT_EQ(w.steps()->topLevelItemCount(), 6);

    // The second attempt does not choose the row again: it relies on the refused delete having
    // left both the list and the current row as they were.
    typed = QStringLiteral("s3cret");
    dialogs.answer(Dialogs::Answer::Yes);
    EXPECT_TRUE(w.deleteFocusedStep());
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("是否真要删除随工单的记录？")));
    EXPECT_EQ(w.steps()->topLevelItemCount(), 5);
    // The finished state follows from the steps that are left: with five of the six, the bill goes
    // back from finished to unfinished.
    EXPECT_EQ(w.headerLabel(2)->text(), QStringLiteral("完工状态：未完工"));
}

TEST_P(QualityWindows, WorkInProgressListSummaryChartAndDoubleClick) {
    test::DialogCapture dialogs;
    QString opened;
    // The hook outlives this test's local variables but its lambda writes to one of them, so it
    // has to be emptied before the test ends. That happens below, ahead of the first ASSERT that
    // could leave the test early.
    qualityHooks().showWorkStep = [&](const QString& code) { opened = code; };
    TfrmDoingWrk w(ctx());
    EXPECT_EQ(w.grid()->shownRows(), 60);
    EXPECT_EQ(w.grid()->footerText(0), QStringLiteral("共计为:60 项"));
    EXPECT_EQ(w.summaryList()->topLevelItemCount(), 6);
    EXPECT_EQ(w.grid()->model()->shownText(0, 5), QStringLiteral("合格"));
    emit w.grid()->rowActivated(0);
    EXPECT_EQ(opened, QStringLiteral("A0001"));
    qualityHooks().showWorkStep = {};

    // The summary report from the demo's template: one record per summary row.
    QFile tpl(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB/DoingDuct.html"));
    ASSERT_TRUE(tpl.open(QIODevice::ReadOnly));
    // Each table row of the report starts with the counted tag pair, so six matches mean one row
    // for each of the six summary entries.
    const QString html = doingReportHtml(QString::fromUtf8(tpl.readAll()), w.summary());
    EXPECT_EQ(html.count(QStringLiteral("<tr><td>")), 6);
    EXPECT_TRUE(html.contains(QStringLiteral("G3(初调)")));

    // A marker rather than a count: -1 means the chart dialog never opened, 0 that it opened
    // without a series, and 2 that it had at least one.
    int bars = -1;
    dialogs.onDialog([&](QDialog& d) {
        auto* chart = dynamic_cast<TfrmDoingChart*>(&d);
        if (!chart) return int(QDialog::Rejected);
        bars = chart->chart()->series().size() ? 2 : 0;
        chart->resize(720, 480);
        EXPECT_TRUE(chart->saveChart(outputPath(QStringLiteral("work_in_progress_chart.png"))));
        return int(QDialog::Accepted);
    });
    w.showChart();
    EXPECT_EQ(bars, 2);
}

TEST_P(QualityWindows, QualityTraceTreeProductAndBills) {
    test::DialogCapture dialogs;
    TfrmQuality w(ctx());
    w.resize(1000, 640);
    // A shortened code is enough: the search writes the full code, A0001, back into the box.
    w.codeBox()->setText(QStringLiteral("0001"));
    w.search();
    EXPECT_EQ(w.codeBox()->text(), QStringLiteral("A0001"));
    ASSERT_EQ(w.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w.tree()->topLevelItem(0);
    root->setExpanded(true);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("M0001"));
    root->child(0)->setExpanded(true);
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("LOT7-001"));
    // Expanding an item that is already open emits nothing, so it is collapsed first. A second
    // read of the children would then show as two entries instead of one.
    root->setExpanded(false);
    root->setExpanded(true);
    EXPECT_EQ(root->childCount(), 1);  // read once
    EXPECT_EQ(w.productField(0)->text(), QStringLiteral("P100"));
    EXPECT_EQ(w.purchaseBox()->currentText(), QStringLiteral("RK001"));
    EXPECT_EQ(w.supplier()->text(), QStringLiteral("S01 宏达电子"));
    EXPECT_EQ(w.client()->text(), QStringLiteral("C01 华北电力"));
    w.LoadKeyParts(QStringLiteral("A0001"));
    EXPECT_EQ(w.keyPartList()->topLevelItemCount(), 1);
    w.show();
    EXPECT_TRUE(w.grab().save(outputPath(QStringLiteral("quality_trace.png"))));

    w.goToBill(1);
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("您没有被授权使用该功能！")));

    // Upward from a batch, through a corrupt loop: the loop is shown, not opened again.
    db::exec(t.db(), "INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES ('LOT7-001', 'A0001')");
    // The new relation makes the batch the parent of A0001, closing a circle. Going upward the
    // tree runs LOT7-001, M0001, A0001 and then LOT7-001 again. The direction is set before the
    // search that uses it.
    w.upButton()->setChecked(true);
    w.codeBox()->setText(QStringLiteral("LOT7-001"));
    w.search();
    // The pointer is fetched again because the old one belonged to the tree of the previous
    // search.
    root = w.tree()->topLevelItem(0);
    root->setExpanded(true);
    ASSERT_EQ(root->childCount(), 1);
    root->child(0)->setExpanded(true);
    QTreeWidgetItem* top = root->child(0)->child(0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->text(0), QStringLiteral("A0001"));
    top->setExpanded(true);
    ASSERT_EQ(top->childCount(), 1);
    // The repeated code is listed but has no expander, which is what ends the walk round the
    // circle.
    EXPECT_EQ(top->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    // Drops the messages gathered so far, so the text looked for below can only come from this
    // last search.
    dialogs.clear();
    w.codeBox()->setText(QStringLiteral("NOPE"));
    w.search();
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("不存在该条码的商品")));
}

TEST_P(QualityWindows, SalesTraceWindow) {
    test::DialogCapture dialogs;
    TfrmCodeSelect w(ctx());
    // A batch code finds every product that contains it, five here, while the product code A0003
    // further down finds a single row.
    w.codeBox()->setText(QStringLiteral("LOT7"));
    w.search();
    EXPECT_EQ(w.grid()->shownRows(), 5);
    EXPECT_EQ(w.grid()->footerText(0), QStringLiteral("记录为: 5"));
    EXPECT_FALSE(w.warning()->isVisibleTo(&w));
    w.codeBox()->setText(QStringLiteral("A0003"));
    w.search();
    EXPECT_EQ(w.value(4)->text(), QStringLiteral("XS001"));
    EXPECT_EQ(w.grid()->shownRows(), 1);
    w.codeBox()->setText(QStringLiteral("NOPE"));
    w.search();
    EXPECT_TRUE(w.warning()->isVisibleTo(&w));
    // An empty code is answered with a message box, unlike an unknown code, which only shows the
    // warning inside the window.
    w.codeBox()->clear();
    w.search();
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("输入条码不能为空")));
}

TEST_P(QualityWindows, PassRateWindowsAndCharts) {
    test::DialogCapture dialogs;
    TfrmWorkCollect first(ctx());
    EXPECT_EQ(first.grid()->shownRows(), 3);  // 1 to 30 November
    // Two decimals and a percent sign: with 201 as the total, 171 passes give 85.0746, shown as
    // 85.07%.
    EXPECT_EQ(first.grid()->model()->shownText(1, 5), QStringLiteral("85.07%"));
    EXPECT_EQ(first.grid()->model()->shownText(1, 2), QStringLiteral("201"));

    TfrmCollectOpen rates(ctx(), 301);
    EXPECT_EQ(rates.windowTitle(), QStringLiteral("整机检验一次性合格率"));
    EXPECT_EQ(rates.summary()->shownRows(), 3);
    EXPECT_EQ(rates.failures()->shownRows(), 15);
    EXPECT_EQ(rates.summary()->footerText(1), QStringLiteral("255"));
    // No inspections in December: no rates, and no failures left from before.
    rates.dates()->from()->setDate(QDate(2026, 12, 1));
    rates.dates()->to()->setDate(QDate(2026, 12, 2));
    rates.compute();
    EXPECT_EQ(rates.failures()->shownRows(), 0);
    // A group without inspections has an empty rate, not a zero, which would read as if everything
    // had failed.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rates.summary()->model()->shownText(r, 3), QString());
    // Only the start date moves back, so the period is now 1 November to 2 December. It covers all
    // of November again, and the charts below have data to draw.
    rates.dates()->from()->setDate(QDate(2026, 11, 1));
    rates.compute();

    QStringList saved;
    dialogs.onDialog([&](QDialog& d) {
        auto* chart = dynamic_cast<ChartDialog*>(&d);
        if (!chart) return int(QDialog::Rejected);
        chart->resize(720, 480);
        // One handler serves all three charts and names the picture by the dialog's type. A name
        // is added only after its file was written, so the list compared below checks both the
        // saving and the order of the calls.
        const QString name = dynamic_cast<TfrmpicChart*>(chart)    ? QStringLiteral("pass_rate_pie.png")
                             : dynamic_cast<TfrmOpenChart*>(chart) ? QStringLiteral("pass_rate_chart.png")
                                                                    : QStringLiteral("first_pass_chart.png");
        if (chart->saveChart(outputPath(name))) saved << name;
        return int(QDialog::Accepted);
    });
    rates.showRateChart();
    rates.showFailureChart();
    first.showChart();
    EXPECT_EQ(saved, QStringList({"pass_rate_chart.png", "pass_rate_pie.png", "first_pass_chart.png"}));

    // The unpacking kind: sold, returned and failed at unpacking per group.
    TfrmCollectOpen unpacking(ctx(), 300);
    EXPECT_EQ(unpacking.windowTitle(), QStringLiteral("开箱不合格率统计"));
    ASSERT_EQ(unpacking.summary()->shownRows(), 1);
    EXPECT_EQ(unpacking.summary()->model()->columnNames().size(), 6);
    EXPECT_EQ(unpacking.summary()->model()->shownText(0, 0), QStringLiteral("单相表"));
    EXPECT_EQ(unpacking.summary()->footerText(3), QStringLiteral("1"));
    // One of the five machines sold failed at unpacking, so 4 / 5 gives 80.00.
    EXPECT_EQ(unpacking.summary()->model()->shownText(0, 4), QStringLiteral("80.00"));
    EXPECT_EQ(unpacking.summary()->model()->shownText(0, 5), QStringLiteral("98.00"));
    ASSERT_EQ(unpacking.failures()->shownRows(), 1);
    EXPECT_EQ(unpacking.failures()->model()->shownText(0, 0), QStringLiteral("华北电力"));
    EXPECT_EQ(unpacking.failures()->model()->shownText(0, 4), QStringLiteral("A0001"));
    unpacking.dates()->from()->setDate(QDate(2026, 11, 21));
    unpacking.compute();
    // With no sales in the period the group has no row at all, whereas the other kind's groups
    // stay and only lose their rates.
    EXPECT_EQ(unpacking.summary()->shownRows(), 0);
    EXPECT_EQ(unpacking.failures()->shownRows(), 0);
}

// "重新计算" (F5) works wherever the focus is in a pass-rate window (its
// action has the window's context, which an office window's MDI frame
// bounds to that window).
TEST_P(QualityWindows, F5RecomputesWhereverTheFocusIsInThePassRateWindows) {
    test::DialogCapture dialogs;
    TfrmWorkCollect first(ctx());
    // The key is sent to a date field, which could swallow it. A count of exactly 1 shows that the
    // action ran and did not run twice.
    EXPECT_EQ(test::timesKeyRan(first, first.dates()->from(), QKeySequence(Qt::Key_F5)), 1);
    first.hide();
    TfrmCollectOpen rates(ctx(), 301);
    EXPECT_EQ(test::timesKeyRan(rates, rates.dates()->to(), QKeySequence(Qt::Key_F5)), 1);
    rates.hide();
}

TEST_P(QualityWindows, ReportCentreKinds) {
    test::DialogCapture dialogs;
    TfrmRepairCollect stations(ctx(), 219);
    EXPECT_EQ(stations.windowTitle(), QStringLiteral("生产工位汇总"));
    EXPECT_EQ(stations.stationBox()->count(), 12);
    // The station is found by the step id stored with the entry, so its place in the list does not
    // matter. An id that is not found gives -1, which would leave the box with no selection.
    stations.stationBox()->setCurrentIndex(stations.stationBox()->findData(h.steps[0]));
    EXPECT_EQ(stations.grid()->shownRows(), 10);
    EXPECT_EQ(stations.grid()->footerText(5), QStringLiteral("200.00"));

    TfrmRepairCollect reprint(ctx(), 227);
    // An action's own visible flag can be read without showing the window, unlike that of a
    // widget.
    EXPECT_FALSE(reprint.action(QStringLiteral("保存到Excel表"))->isVisible());
    EXPECT_TRUE(reprint.action(QStringLiteral("打印条码"))->isVisible());
    TfrmRepairCollect steps(ctx(), 212);
    EXPECT_TRUE(steps.action(QStringLiteral("可视列选择"))->isVisible());
    EXPECT_EQ(steps.grid()->shownRows(), 1590);
    EXPECT_TRUE(steps.grid()->model()->spec(0).hidden);
    // A saved choice of columns wins over the kind's own.
    db::exec(t.db(), "INSERT INTO tabvisible (WinFlag, Colflag) VALUES (212, '1,2,3')");
    steps.reload();
    // The stored numbers are the grid's column indexes counted from 0: 3 is in the list, so column
    // 3 shows, while 4 is not and column 4 is hidden.
    EXPECT_FALSE(steps.grid()->model()->spec(3).hidden);
    EXPECT_TRUE(steps.grid()->model()->spec(4).hidden);

    TfrmRepairCollect unpacking(ctx(), 209);
    EXPECT_EQ(unpacking.windowTitle(), QStringLiteral("开箱合格率统计"));
    ASSERT_EQ(unpacking.grid()->shownRows(), 1);
    EXPECT_EQ(unpacking.grid()->footerText(3), QStringLiteral("5.00"));
    EXPECT_EQ(unpacking.grid()->footerText(4), QStringLiteral("1.00"));

    TfrmRepairCollect codes(ctx(), 218);
    EXPECT_EQ(codes.grid()->shownRows(), 401);
    bool addCode = false;
    dialogs.onDialog([&](QDialog& d) {
        // The dialog is only recognised by its type and then rejected; the test is about which
        // dialog opens, not about making codes.
        addCode = dynamic_cast<production::TfrmAddCode*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    codes.newCodes();
    EXPECT_TRUE(addCode);
}

TEST_P(QualityWindows, RatesShowTwoDecimalsAndThePieNamesEveryGroup) {
    test::DialogCapture dialogs;
    // A sixth machine sold: 5 of 6 passed unpacking.
    db::exec(t.db(), "INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, PlaceID, ClientID, DuctID, BarCode, number, wholeNO) "
                     "VALUES ('XS001', 2, -1, '2026-11-20 10:00:00', '成品库', :c, :p, 'A0006', 1, 2)",
             {{":c", h.client}, {":p", h.singlePhase}});
    TfrmRepairCollect report(ctx(), 209);
    ASSERT_EQ(report.grid()->shownRows(), 1);
    // 5 / 6 is 83.333, shown as 83.33. The quality window below must show the same rate for the
    // same sales, in its own column 4.
    EXPECT_EQ(report.grid()->model()->shownText(0, 5), QStringLiteral("83.33"));
    EXPECT_EQ(report.grid()->model()->shownText(0, 6), QStringLiteral("98.00"));
    TfrmCollectOpen unpacking(ctx(), 300);
    ASSERT_EQ(unpacking.summary()->shownRows(), 1);
    EXPECT_EQ(unpacking.summary()->model()->shownText(0, 4), QStringLiteral("83.33"));

    // One slice per group, named by the group, 集抄器 without failures included.
    TfrmCollectOpen rates(ctx(), 301);
    QStringList groups;
    // The expected names come from the window's own rows, so the comparison covers the order of
    // the slices as well as their names.
    for (const GroupRate& r : rates.rows()) groups << r.group;
    ASSERT_EQ(groups.size(), 3);
    QStringList slices;
    dialogs.onDialog([&](QDialog& d) {
        if (auto* pie = dynamic_cast<TfrmpicChart*>(&d)) {
            slices = pie->labels();
            pie->resize(720, 480);
            EXPECT_FALSE(pie->grab().isNull());
        }
        return int(QDialog::Accepted);
    });
    rates.showFailureChart();
    EXPECT_EQ(slices, groups);
    // No failures at all: every group still has its slice.
    rates.dates()->from()->setDate(QDate(2026, 12, 1));
    rates.dates()->to()->setDate(QDate(2026, 12, 2));
    rates.compute();
    // Emptied so that the names from the first pie cannot satisfy the check if no second dialog
    // opens.
    slices.clear();
    rates.showFailureChart();
    EXPECT_EQ(slices, groups);
}

TEST_P(QualityWindows, ColumnChooserRefusesNoColumnAndShowsTheStoredChoice) {
    test::DialogCapture dialogs;
    TfrmRepairCollect steps(ctx(), 212);
    // Gives the ticked boxes counted from 1, which matches the grid's column numbers: box 0 stands
    // for column 1, and column 0 has no box.
    auto ticked = [](const TfrmColSelect& c) {
        QList<int> out;
        for (int i = 0; i < c.ClboxColVis->count(); ++i)
            if (c.ClboxColVis->item(i)->checkState() == Qt::Checked) out << i + 1;
        return out;
    };
    // Every box unticked: refused, the chooser stays open, nothing is stored.
    int result = -1;
    dialogs.onDialog([&](QDialog& d) {
        auto* c = dynamic_cast<TfrmColSelect*>(&d);
        if (!c) return int(QDialog::Rejected);
        for (int i = 0; i < c->ClboxColVis->count(); ++i) c->ClboxColVis->item(i)->setCheckState(Qt::Unchecked);
        // Calls accept() as the OK button would and passes on what the chooser decided, so a
        // refusal reaches the window as one.
        c->accept();
        result = c->result();
        return c->result();
    });
    steps.chooseColumns();
    EXPECT_NE(result, int(QDialog::Accepted));
    // The result would also differ from Accepted if no chooser had opened; this message proves
    // that it did and that it refused.
    EXPECT_TRUE(dialogs.anyContains(QStringLiteral("请至少选择一列")));
    EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabvisible WHERE WinFlag = 212").toInt(), 0);
    EXPECT_FALSE(steps.grid()->model()->spec(3).hidden);

    // A choice of two columns shows them, and the chooser opens on it again.
    dialogs.onDialog([&](QDialog& d) {
        auto* c = dynamic_cast<TfrmColSelect*>(&d);
        if (!c) return int(QDialog::Rejected);
        for (int i = 0; i < c->ClboxColVis->count(); ++i)
            c->ClboxColVis->item(i)->setCheckState(i == 1 || i == 3 ? Qt::Checked : Qt::Unchecked);
        c->accept();
        return c->result();
    });
    steps.chooseColumns();
    // Boxes 1 and 3 were ticked, meaning columns 2 and 4, so column 3 between them is hidden.
    EXPECT_FALSE(steps.grid()->model()->spec(2).hidden);
    EXPECT_TRUE(steps.grid()->model()->spec(3).hidden);
    QList<int> reopened;
    dialogs.onDialog([&](QDialog& d) {
        if (auto* c = dynamic_cast<TfrmColSelect*>(&d)) reopened = ticked(*c);
        // Rejected, so that looking at the stored choice does not change it.
        return int(QDialog::Rejected);
    });
    steps.chooseColumns();
    EXPECT_EQ(reopened, QList<int>({2, 4}));

    // An empty choice stored before shows the columns, as the chooser offers them all.
    db::exec(t.db(), "UPDATE tabvisible SET Colflag = '' WHERE WinFlag = 212");
    steps.reload();
    EXPECT_FALSE(steps.grid()->model()->spec(3).hidden);
    EXPECT_FALSE(steps.grid()->model()->spec(13).hidden);
}

TEST_P(QualityWindows, WindowsChosenAgainComputeAnew) {
    test::DialogCapture dialogs;
    registerQualityWindows();
    // Every command that reloads its open window has a window that reloads.
    for (const Command& c : CommandTable::standard().commands()) {
        const WindowFactory* f = windowFactory(c.window);
        // Commands whose window has no registered factory are passed over, so the rule is checked
        // only for windows that can be opened here.
        if (c.style == OpenStyle::KindReload && f) {
            EXPECT_TRUE(f->reload) << c.caption.toStdString();
        }
    }
    const WindowFactory* firstPass = windowFactory(QStringLiteral("TfrmWorkCollect"));
    ASSERT_TRUE(firstPass && firstPass->reload);
    TfrmWorkCollect w(ctx());
    ASSERT_EQ(w.grid()->shownRows(), 3);
    // Takes away the data of one of the three groups while the window is open. The grid can only
    // fall to two rows if reload reads the database again.
    db::exec(t.db(), "DELETE FROM tabCodeBring WHERE DuctID = :p", {{":p", h.board}});
    firstPass->reload(&w, 0);
    EXPECT_EQ(w.grid()->shownRows(), 2);
}

// A plain TEST, since the registry needs no database and one run is enough for all engines.
TEST(QualityRegistration, OnlyBuiltKindsAreOffered) {
    registerQualityWindows();
    const WindowFactory* reports = windowFactory(QStringLiteral("TfrmRepairCollect"));
    // Checks the pointer and then the callback before either is used, as calling an empty one
    // would end the test with an exception instead of a clear failure.
    ASSERT_TRUE(reports && reports->hasKind);
    EXPECT_TRUE(reports->hasKind(219));
    EXPECT_TRUE(reports->hasKind(209));
    EXPECT_FALSE(reports->hasKind(203));
    const WindowFactory* rates = windowFactory(QStringLiteral("TfrmCollectOpen"));
    ASSERT_TRUE(rates && rates->hasKind);
    EXPECT_TRUE(rates->hasKind(305));
    EXPECT_TRUE(rates->hasKind(300));
    EXPECT_FALSE(rates->hasKind(306));
    for (const char* name : {"TfrmWorkStep", "TfrmDoingWrk", "TfrmQuality", "TfrmCodeSelect", "TfrmWorkCollect"})
        EXPECT_TRUE(windowFactory(QString::fromLatin1(name))) << name;
}

// TEST_P only defines the tests; they run once this supplies the engine names as parameters.
MES_INSTANTIATE_ENGINES(QualityWindows);

}  // namespace
