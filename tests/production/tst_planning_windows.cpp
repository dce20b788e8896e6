// The planning windows offscreen on every engine: a line and three
// stations, a product with a four-step route, a task; the lists with their
// footers, the station columns, the export read back, the task-day report
// as PDF, and pictures of the windows.
#include "action.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "enter_keys.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "key_presses.h"
#include "line_store.h"
#include "line_windows.h"
#include "material_input_dialog.h"
#include "planning_fixture.h"
#include "profile_window.h"
#include "report_template.h"
#include "schedule_list_window.h"
#include "shift_window.h"
#include "sql.h"
#include "station_setup_dialog.h"
#include "step_editor.h"
#include "stopped_files_window.h"
#include "task_editor.h"
#include "task_table.h"
#include "xlsx_reader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <barrier>

using namespace mes;
using namespace mes::production;
using namespace mes::schedule;

namespace {

// Each test gets its own PlanningFixture, built for the engine named by the test parameter, and
// its own temporary home folder. DialogCapture stands in for the user: it records the texts shown
// and hands dialogs to a handler set with onDialog. A test must set the handler before the call
// that opens the dialog.
class PlanningWindows : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // QFile::copy does not create folders, so DB has to exist before the report template is
        // copied into it. Tests work on this copy and may change or remove it.
        QDir(home.path()).mkpath(QStringLiteral("DB"));
        QFile::copy(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB/TaskDay.html"), home.filePath(QStringLiteral("DB/TaskDay.html")));
    }
    // Gives the newest text captured since the test began, not since the last action. If an action
    // shows nothing, the previous message is still returned, so equal messages from two steps
    // cannot be told apart here.
    QString lastText() const { return dialogs.texts.isEmpty() ? QString() : dialogs.texts.back(); }

    test::PlanningFixture f{GetParam()};
    QTemporaryDir home;
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    // A reference into dialogs, not a copy: assigning to it in a test body changes the reply for
    // the questions that follow. It must stay declared after dialogs.
    Dialogs::Answer& answer = dialogs.fallback;  // every question's answer
};

// Files written here outlive the test, unlike those under home, which QTemporaryDir removes.
// mkpath also succeeds when the folder already exists, so each caller may simply ask for a path.
QString outputPath(const QString& name) {
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    return QDir(QStringLiteral(MES_TEST_OUTPUT_DIR)).filePath(name);
}

TEST_P(PlanningWindows, LineRegisterNewEditDelete) {
    TfrmDBGrid reg(f.context(home.path()));
    f.addStaff(QStringLiteral("01001"), QStringLiteral("01"), QStringLiteral("张三"));
    // The editor stays open after a new line, reset to 编号 1; the register already shows it.
    dialogs.onDialog([&](QDialog& d) {
        // The cast is unchecked, so the handler must be in place only while the action under test
        // opens this type of dialog. The handlers below rest on the same rule.
        auto& dlg = static_cast<TfrmAddLine&>(d);
        dlg.lineName()->setText(QString());
        dlg.confirm();  // an empty name keeps it open
        EXPECT_EQ(lastText(), QStringLiteral("流水线名称不能为空，请重新输入！"));
        dlg.lineNum()->setValue(3);
        dlg.lineName()->setText(QStringLiteral("总装线"));
        dlg.remark()->setText(QStringLiteral("一楼"));
        dlg.manName()->setCurrentText(QStringLiteral("张三"));
        dlg.confirm();
        // The number was saved as 3, so reading 1 here shows the editor was reset and not merely
        // left open.
        EXPECT_EQ(dlg.lineNum()->value(), 1);
        EXPECT_TRUE(dlg.lineName()->text().isEmpty());
        EXPECT_EQ(reg.grid()->shownRows(), 1);
        // The editor is left by cancelling although a line was saved; the register must still show
        // that line after newLine returns.
        return int(QDialog::Rejected);
    });
    reg.newLine();
    ASSERT_EQ(reg.grid()->shownRows(), 1);
    EXPECT_EQ(reg.grid()->footerText(1), QStringLiteral("记录为: 1"));
    EXPECT_EQ(reg.grid()->currentValue(QStringLiteral("负责人")).toString(), QStringLiteral("张三"));
    dialogs.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddLine&>(d);
        EXPECT_EQ(dlg.lineName()->text(), QStringLiteral("总装线"));
        dlg.lineName()->setText(QStringLiteral("总装一线"));
        dlg.confirm();
        // An edit ends with its confirm, so the handler passes on the result the dialog set
        // itself, where the new-line handler had to cancel.
        return d.result();
    });
    reg.editCurrent();
    EXPECT_EQ(reg.grid()->currentValue(QStringLiteral("流水线名称")).toString(), QStringLiteral("总装一线"));
    answer = Dialogs::Answer::Yes;
    reg.deleteCurrent();
    EXPECT_EQ(reg.grid()->shownRows(), 0);
    // The register is empty now, so there is no current row: the delete must end in a message.
    reg.deleteCurrent();
    EXPECT_EQ(lastText(), QStringLiteral("请选择要删除的记录！"));
}

// Two PCs editing one line: the later save would put back the earlier
// one's change. It is refused in words; the dialog keeps what was typed.
TEST_P(PlanningWindows, ALineChangedOnAnotherPcIsNotWrittenOver) {
    const qint64 line = f.addLine(QStringLiteral("一线"));
    // Both editors are opened before either saves, so each holds the line as it was at the start.
    // Opening one after the other's save would give it the new state and there would be no
    // conflict.
    TfrmAddLine mine(f.context(), line, {});
    TfrmAddLine other(f.context(), line, {});
    other.lineName()->setText(QStringLiteral("总装一线"));
    other.confirm();
    EXPECT_EQ(other.result(), QDialog::Accepted);
    // This editor changes the remark while the other changed the name. The refusal therefore
    // covers the record as a whole, not just two edits of the same field.
    mine.remark()->setText(QStringLiteral("二楼"));
    mine.confirm();
    EXPECT_EQ(lastText(), kLineChanged);
    EXPECT_NE(mine.result(), QDialog::Accepted);
    EXPECT_EQ(mine.remark()->text(), QStringLiteral("二楼"));
    LineRecord stored;
    ASSERT_TRUE(loadLine(f.db(), line, stored));
    // The stored line carries the first save alone: the new name is kept and the refused remark
    // did not get in.
    EXPECT_EQ(stored.lineName, QStringLiteral("总装一线"));
    EXPECT_EQ(stored.remark, QString());

    // The same on two connections at once, many rounds: one save stands, the other is refused.
    constexpr int kRounds = 40;
    // Each thread writes only its own element, so no lock is needed. An element stays 0 or is set
    // to 0 when updateLine returns false or refuses with another text, and the sum check below
    // then fails.
    std::array<std::array<int, 2>, kRounds> done{};  // 1 saved, 2 refused
    // The count must equal the number of PCs passed to onEveryPc. Each PC arrives twice per round:
    // once after loading, so both hold the same state before either saves, and once after saving,
    // so no one loads the next round while the other is still writing.
    std::barrier sync(2);
    const QStringList errors = test::onEveryPc(f.tdb, 2, [&](int pc, db::Database& pcDb) {
        for (int round = 0; round < kRounds; ++round) {
            // The record is loaded afresh in each round, because the PC refused in the round
            // before holds a stale copy. The text written contains PC and round, such as 0-5 and
            // 1-5, so each save is a real change.
            LineRecord r;
            loadLine(pcDb, line, r);
            sync.arrive_and_wait();
            (pc == 0 ? r.lineName : r.remark) = QStringLiteral("%1-%2").arg(pc).arg(round);
            try {
                done[round][pc] = updateLine(pcDb, r) ? 1 : 0;
            } catch (const Refusal& refusal) {
                // Only the line-changed refusal counts as the expected loss; a refusal for some
                // other reason is recorded as 0 and fails the round.
                done[round][pc] = refusal.text() == kLineChanged ? 2 : 0;
            }
            sync.arrive_and_wait();
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The sum is 3 only for one save and one refusal (1 + 2). Two saves give 2, two refusals give
    // 4, and a 0 on either side gives at most 2.
    for (int round = 0; round < kRounds; ++round)
        EXPECT_EQ(done[round][0] + done[round][1], 3)
            << "round " << round << ": " << done[round][0] << " " << done[round][1];
}

TEST_P(PlanningWindows, StationSetUpWritesLinesOneAndTwo) {
    const qint64 line1 = f.addLine(QStringLiteral("一线"));
    const qint64 line2 = f.addLine(QStringLiteral("二线"));
    f.addStation(QStringLiteral("装配"), 0, 0);
    const qint64 st = f.addStation(QStringLiteral("检验"), 0, 1);
    f.addStation(QStringLiteral("其它"), 0, 7);
    const QString path = home.filePath(QStringLiteral("DB/inifile.txt"));
    // The file does not exist yet. The window can still be built, and the missing file is reported
    // only on confirm, which ends as Rejected.
    TfrminiSet missing(f.context(home.path()), path);
    missing.confirm();
    EXPECT_EQ(lastText(), QStringLiteral("配置文件inifile.txt不存在！"));
    EXPECT_EQ(missing.result(), QDialog::Rejected);
    {
        // The inner scope closes the file, and so flushes it, before the next dialog reads it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The first line holds the production line's ID, the second the station's ID, still empty
        // here, and the third is other content that must survive the save. Line ends are CRLF.
        out.write(QByteArray::number(line1) + "\r\n\r\nstatus\r\n");
    }
    TfrminiSet dlg(f.context(home.path()), path);
    // Column 0 carries the mark of the chosen line: row 0 shows 1 because its ID is the one in the
    // file.
    EXPECT_EQ(dlg.lines()->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.stations()->item(1, 3)->text(), QStringLiteral("生产检验"));
    // Kind 1 is shown by a name, while kind 7 appears as its bare number.
    EXPECT_EQ(dlg.stations()->item(2, 3)->text(), QStringLiteral("7"));
    dlg.clickLine(1);
    dlg.clickStation(1);
    // Choosing row 1 takes the mark off row 0, so one line is chosen at a time.
    EXPECT_EQ(dlg.lines()->item(0, 0)->text(), QStringLiteral("0"));
    dlg.confirm();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte: the first two lines now hold the chosen IDs, and
    // the third line and the CRLF ends are unchanged.
    EXPECT_EQ(in.readAll(), QByteArray::number(line2) + "\r\n" + QByteArray::number(st) + "\r\nstatus\r\n");
}

// The whole road, step by step on one fixture: line, stations, route, tasks,
// process file, shift; then the lists, the export and the report. Each step
// runs the ones before it through the windows, as a user would.
class PlanningRoad : public PlanningWindows {
protected:
    // The base SetUp comes first because it prepares home. The stations are added before the task
    // table is rebuilt, and the status list test later looks for a column for each of them.
    // MT-2000 is there to make the text MT-200 ambiguous, RAW-1 to be left out of the task
    // editor's lookup.
    void SetUp() override {
        PlanningWindows::SetUp();
        line = f.addLine(QStringLiteral("总装线"));
        for (const QString& n : stationNames) f.addStation(n);
        RebuildTaskTable(f.db());
        product = f.addProduct(QStringLiteral("MT-200"), QStringLiteral("电机总成"));
        f.addProduct(QStringLiteral("MT-2000"), QStringLiteral("电机总成大"));
        f.addProduct(QStringLiteral("RAW-1"), QStringLiteral("铜线"), QStringLiteral("原材料"));
    }
    // Usable only after planTasks has created the list; before that the pointer is null.
    grid::GridPanel* grid() const { return list->grid(); }

    // Four steps through the route-step editor; the last one finishes the route.
    void defineRoute() {
        int refreshed = 0;
        TfrmAddWork steps(ctx, [&] { ++refreshed; });
        for (int i = 0; i < 4; ++i) {
            steps.product()->setText(QStringLiteral("MT-200"));
            steps.product()->lookUp();  // two products begin so: the exact match is taken
            ASSERT_TRUE(steps.product()->hasProduct()) << i;
            steps.order()->setText(QString::number(i + 1));
            // The station index runs 0, 1, 2, 0, so the fourth round picks the first station again
            // and is refused. Three steps are stored by the loop.
            steps.station()->setCurrentIndex(i % 3);
            steps.module()->setCurrentIndex(1);
            steps.scheduled()->setChecked(true);
            // Step 1 is ticked as finishing as well as step 4, so that the check at the end can
            // tell which of them holds the mark.
            steps.finishing()->setChecked(i == 3 || i == 0);
            steps.confirm();
        }
        EXPECT_EQ(lastText(), QStringLiteral("该工位已经定义！"));  // the fourth repeats a station
        steps.station()->setCurrentIndex(-1);
        steps.confirm();
        EXPECT_EQ(lastText(), QStringLiteral("没有选择工位号！"));
        const qint64 st4 = f.addStation(QStringLiteral("老化"), 1);
        TfrmAddWork fourth(ctx, [&] { ++refreshed; });
        fourth.product()->setProduct(ProductHit{product, QStringLiteral("MT-200"), QStringLiteral("电机总成"), {}});
        fourth.order()->setText(QStringLiteral("4"));
        // The station is found by its ID, so the test does not depend on where the new station
        // lands in the box.
        fourth.station()->setCurrentIndex(fourth.station()->findData(st4));
        fourth.finishing()->setChecked(true);
        fourth.confirm();
        // Three saves in the loop and one in the second editor make 4. The two refused confirms
        // must not call the refresh callback.
        EXPECT_EQ(refreshed, 4);
        EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabWorkFlow WHERE DuctID = :p"),
                             {{QStringLiteral(":p"), product}})
                      .toInt(),
                  4);
        // Step 1 was ticked as finishing earlier; once the last step has been saved with the tick,
        // the order read here must be 4 and not 1.
        EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT OrderID FROM tabWorkFlow WHERE DuctID = :p AND isEnd = 1"),
                             {{QStringLiteral(":p"), product}})
                      .toInt(),
                  4);
    }

    // Two tasks through the editor opened from the schedule list.
    void planTasks() {
        list = std::make_unique<TfrmDBTabw>(ctx);
        list->resize(1100, 500);
        list->LoadKind(kSchedule);
        dialogs.onDialog([&](QDialog& d) {
            auto& dlg = static_cast<TfrmTestFlow&>(d);
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("生产排产--新建"));
            // Confirmed with nothing filled in, to see that the missing product is reported and
            // the editor stays usable for the steps below.
            dlg.confirm();
            EXPECT_EQ(lastText(), QStringLiteral("请选择商品！"));
            dlg.product()->setText(QStringLiteral("RAW"));
            dlg.product()->lookUp();  // raw materials are not offered
            EXPECT_FALSE(dlg.product()->hasProduct());
            dlg.product()->setText(QStringLiteral("MT-200"));
            dlg.product()->lookUp();
            EXPECT_EQ(dlg.productName()->text(), QStringLiteral("电机总成"));
            dlg.line()->setCurrentIndex(dlg.line()->findData(line));
            dlg.planned()->setValue(1200);
            dlg.issued()->setDate(QDate(2026, 12, 17));
            dlg.due()->setDate(QDate(2026, 12, 10));
            dlg.taskNo()->setText(QStringLiteral("RW-001"));
            dlg.remark()->setText(QStringLiteral("PL-9"));
            dlg.confirm();
            EXPECT_TRUE(dlg.product()->text().isEmpty());  // ready for the next task
            // Only the product, the count and the task number are set again. The line has to carry
            // over from the first task: closeSecondTask expects to find it on this one.
            dlg.product()->setProduct(ProductHit{product, QStringLiteral("MT-200"), QStringLiteral("电机总成"), {}});
            dlg.planned()->setValue(300);
            dlg.taskNo()->setText(QStringLiteral("RW-002"));
            dlg.confirm();
            return int(QDialog::Rejected);
        });
        list->newRecord();
        ASSERT_EQ(grid()->shownRows(), 2);
        // The first two columns are in the model but hidden, so model column 2 is the first one
        // the user sees. The footer and colour checks below use that index.
        EXPECT_TRUE(grid()->view()->isColumnHidden(0));
        EXPECT_TRUE(grid()->view()->isColumnHidden(1));
        EXPECT_EQ(grid()->footerText(2), QStringLiteral("记录数为: 2"));
        // The footer adds up both tasks, 1200 + 300 = 1500, and shows the sum in the column's
        // number format.
        EXPECT_EQ(grid()->footerText(grid()->model()->columnOf(QStringLiteral("生产数量"))),
                  QStringLiteral("合计:1,500.00"));
        EXPECT_EQ(grid()->model()->shownText(0, grid()->model()->columnOf(QStringLiteral("生产数量"))),
                  QStringLiteral("1,200.00"));
        EXPECT_EQ(grid()->model()->shownText(0, grid()->model()->columnOf(QStringLiteral("流水线"))),
                  QStringLiteral("总装线"));
        // Overdue and unfinished: red.
        EXPECT_EQ(grid()->model()->data(grid()->model()->index(0, 2), Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::red));
        // The engine's name is part of the file name, so a run on one engine does not overwrite
        // another's picture.
        list->grab().save(
            outputPath(QStringLiteral("planning_schedule_list_%1.png").arg(QString::fromStdString(GetParam()))));
    }

    // The change refuses a count below what was done; equal closes the task.
    void closeSecondTask() {
        // The done count is written straight to the database before the editor opens. It equals
        // the 300 planned for RW-002, which puts the limit exactly there: 299 is refused and 300
        // accepted.
        db::exec(f.db(), QStringLiteral("UPDATE tabCurTask SET DoNumber = 300 WHERE proType = 'RW-002'"));
        grid()->setCurrentRow(1);
        dialogs.onDialog([&](QDialog& d) {
            auto& dlg = static_cast<TfrmTestFlow&>(d);
            EXPECT_EQ(dlg.line()->currentData().toLongLong(), line);
            dlg.planned()->setValue(299);
            dlg.confirm();
            EXPECT_EQ(lastText(), QStringLiteral("修改后的排产数量不应小于已完成数量！"));
            dlg.planned()->setValue(300);
            dlg.confirm();
            EXPECT_EQ(lastText(), QStringLiteral("数据修改成功！"));
            return d.result();
        });
        list->editCurrent();
        // Read from the grid without a reload by the test, so editCurrent itself must have brought
        // the new state into the list.
        EXPECT_EQ(grid()->model()->shownText(1, grid()->model()->columnOf(QStringLiteral("状态"))),
                  QStringLiteral("完成"));
    }

    // Route, tasks, the second one closed: where the lists are looked at.
    void runToTheLists() {
        // A fatal assertion only leaves the helper it stands in. The wrapper ends this function
        // too, so a failed step does not let the next one run on half-made data or on a null list.
        ASSERT_NO_FATAL_FAILURE(defineRoute());
        ASSERT_NO_FATAL_FAILURE(planTasks());
        ASSERT_NO_FATAL_FAILURE(closeSecondTask());
    }

    // Initialised from f and home, which belong to the base class and therefore already exist at
    // this point.
    WindowContext ctx = f.context(home.path());
    const QStringList stationNames{QStringLiteral("装配工位"), QStringLiteral("检验工位"), QStringLiteral("包装工位")};
    qint64 line = 0;
    qint64 product = 0;
    // Created by planTasks. As the last member it is destroyed first, while the context and the
    // database fixture it was built with are still alive.
    std::unique_ptr<TfrmDBTabw> list;
};

// The checks are inside defineRoute. Running it alone lets a broken route step show under its own
// name, apart from the longer tests that build on it.
TEST_P(PlanningRoad, RouteStepsThroughTheEditor) { defineRoute(); }

TEST_P(PlanningRoad, TasksThroughTheScheduleList) {
    ASSERT_NO_FATAL_FAILURE(defineRoute());
    planTasks();
}

TEST_P(PlanningRoad, ChangeRefusesACountBelowTheDoneOne) { runToTheLists(); }

TEST_P(PlanningRoad, ProcessFileWithTwoMaterialLinesAudited) {
    ASSERT_NO_FATAL_FAILURE(defineRoute());
    const qint64 screw = f.addProduct(QStringLiteral("LS-01"), QStringLiteral("螺丝"), QStringLiteral("原材料"));
    TfrmProFile files(ctx);
    files.product()->setProduct(ProductHit{product, QStringLiteral("MT-200"), QStringLiteral("电机总成"), {}});
    files.profileNo()->setText(QStringLiteral("GY-200"));
    dialogs.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmMaterialInput&>(d);
        // One opened dialog takes both lines, so confirm has to leave it ready for the next. The
        // quantities are 4 and 5, set on the first and second route steps.
        for (int step = 0; step < 2; ++step) {
            dlg.material()->setProduct(
                ProductHit{screw, QStringLiteral("LS-01"), QStringLiteral("螺丝"), QStringLiteral("个")});
            dlg.quantity()->setText(QString::number(4 + step));
            dlg.step()->setCurrentIndex(step);
            dlg.confirm();
        }
        return int(QDialog::Rejected);
    });
    files.addLine();
    // The file is saved before it is audited, and a failed save ends the test here.
    ASSERT_TRUE(files.save());
    files.audit();
    EXPECT_TRUE(files.auditFlag()->isChecked());
    // The count needs no filter because this test stores just one process file in its database.
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabProFileSub")).toInt(), 2);
}

TEST_P(PlanningRoad, ShiftOnTheLineForTheOpenTasksProduct) {
    ASSERT_NO_FATAL_FAILURE(runToTheLists());
    // The workshop gets the ID 01, the same one the worker is entered with on the next line.
    db::exec(f.db(), QStringLiteral("INSERT INTO TabOrg (OrgID, OrgName) VALUES ('01', '总装车间')"));
    f.addStaff(QStringLiteral("01002"), QStringLiteral("01"), QStringLiteral("李工"));
    TfrmSetWrkGrp shift(ctx);
    shift.line()->setCurrentIndex(shift.line()->findText(QStringLiteral("总装线")));
    // The number is that of the open task alone. RW-002 is closed, so its 300 is not added;
    // otherwise 1500 would stand here.
    EXPECT_EQ(shift.product()->currentText(), QStringLiteral("MT-200(1200)"));
    ASSERT_EQ(shift.steps()->rowCount(), 4);
    // Only the first of the four steps gets a worker, and confirm still has to succeed.
    shift.workerBox(0)->setCurrentText(QStringLiteral("李工"));
    ASSERT_TRUE(shift.confirm());
    EXPECT_EQ(shift.latest()->shownRows(), 1);
    EXPECT_EQ(shift.latest()->footerText(1), QStringLiteral("记录为: 1"));
}

TEST_P(PlanningRoad, ExportReadsBackWithTheSameCells) {
    ASSERT_NO_FATAL_FAILURE(runToTheLists());
    // The save dialog is answered with the name the program proposes, so the path checked below is
    // the program's own choice, under home.
    dialogs.chooseProposedFile();
    const QString xlsx = list->exportExcel();
    EXPECT_EQ(xlsx, QDir(home.path()).filePath(QStringLiteral("xls/生产排产20261217.xlsx")));
    const QList<QStringList> sheet = test::readXlsxSheet(xlsx);
    // One header row and two tasks; the grid's footer totals are not exported as a row.
    ASSERT_EQ(sheet.size(), 3);
    EXPECT_EQ(sheet[0].first(), QStringLiteral("产品编号"));
    EXPECT_EQ(sheet[0].size(), 10);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < sheet[0].size(); ++c) {
            // Columns are matched by their heading and not by position, since the grid also has
            // hidden columns.
            const int col = grid()->model()->columnOf(sheet[0][c]);
            // Row r of the grid is row r + 1 of the sheet because of the header. value() gives an
            // empty string for a row that is too short, which shows up as a failed comparison and
            // not as an out-of-range access.
            const QString cell = sheet[r + 1].value(c);
            const QVariant v = grid()->model()->value(r, col);
            if (grid()->model()->spec(col).numberFormat.isEmpty())
                EXPECT_EQ(cell, grid()->model()->shownText(r, col)) << r << c;
            else
                EXPECT_DOUBLE_EQ(cell.toDouble(), v.toDouble()) << r << c;
        }
}

TEST_P(PlanningRoad, TaskDayReportAsPdf) {
    ASSERT_NO_FATAL_FAILURE(runToTheLists());
    const QString html = list->taskDayHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("12月17日")));
    // RW-002 is already closed, yet it belongs in the day's report.
    EXPECT_TRUE(html.contains(QStringLiteral("RW-002")));
    EXPECT_TRUE(html.contains(QStringLiteral("Admin")));
    const QString pdf = outputPath(QStringLiteral("planning_task_day_%1.pdf").arg(QString::fromStdString(GetParam())));
    ASSERT_TRUE(grid::printReportToPdf(html, pdf));
}

TEST_P(PlanningRoad, StatusListHasAColumnPerSequencedStation) {
    ASSERT_NO_FATAL_FAILURE(runToTheLists());
    list->LoadKind(kStatus);
    // The closed RW-002 is left out, so only RW-001 remains, and the task total below is 1,200 and
    // not 1,500.
    ASSERT_EQ(grid()->shownRows(), 1);
    for (const QString& n : stationNames) EXPECT_GE(grid()->model()->columnOf(n), 9) << n.toStdString();
    // Nine columns come before the stations, and the three from SetUp bring the count to 12. That
    // leaves no column for the station 老化 that defineRoute added.
    EXPECT_EQ(grid()->model()->columnCount(), 12);
    EXPECT_EQ(grid()->footerText(grid()->model()->columnOf(QStringLiteral("装配工位"))), QStringLiteral("合计:0.00"));
    EXPECT_EQ(grid()->footerText(grid()->model()->columnOf(QStringLiteral("任务数量"))),
              QStringLiteral("合计:1,200.00"));
}

TEST_P(PlanningRoad, DeleteOfATaskAndAMissingTemplate) {
    ASSERT_NO_FATAL_FAILURE(runToTheLists());
    list->LoadKind(kSchedule);
    // Row 0 is the open task; the closed one must be the row that remains.
    grid()->setCurrentRow(0);
    list->deleteCurrent();
    EXPECT_EQ(grid()->shownRows(), 1);
    // Without the template: the message, no report.
    QFile::remove(home.filePath(QStringLiteral("DB/TaskDay.html")));
    EXPECT_TRUE(list->taskDayHtml().isEmpty());
    EXPECT_EQ(lastText(), QStringLiteral("报表模板文件不存在!"));
}

TEST_P(PlanningWindows, AuditedDefectBillIsNotDeleted) {
    const qint64 product = f.addProduct(QStringLiteral("X-1"), QStringLiteral("壳体"));
    // The audited bill is inserted first, and the checks below count on it being row 0 and the
    // open one row 1. Each has 3.5 defects, which gives the footer's 7.00.
    for (int audit : {1, 0})
        db::exec(f.db(),
                 QStringLiteral("INSERT INTO tabErrDuct (OrderNo, DuctID, ComeNum, errNum, curDate, AuditFlag) "
                                "VALUES (:no, :p, 100, 3.5, '2026-12-17', :a)"),
                 {{QStringLiteral(":no"), QStringLiteral("E-%1").arg(audit)},
                  {QStringLiteral(":p"), product},
                  {QStringLiteral(":a"), audit}});
    TfrmDBTabw list(f.context(home.path()));
    list.LoadKind(kErrBills);
    grid::GridPanel* g = list.grid();
    ASSERT_EQ(g->shownRows(), 2);
    EXPECT_EQ(g->footerText(g->model()->columnOf(QStringLiteral("不合格数量"))), QStringLiteral("合计:7.00"));
    g->setCurrentRow(0);
    list.deleteCurrent();
    EXPECT_EQ(lastText(), QStringLiteral("是已审核不能删除"));
    // The refused delete must leave both rows in the list; the open bill then goes through the
    // same call.
    EXPECT_EQ(g->shownRows(), 2);
    g->setCurrentRow(1);
    list.deleteCurrent();
    EXPECT_EQ(g->shownRows(), 1);
}

TEST_P(PlanningWindows, TaskDatesAreDatesInTheStoredForm) {
    const qint64 line = f.addLine(QStringLiteral("总装线"));
    const qint64 product = f.addProduct(QStringLiteral("MT-1"), QStringLiteral("电机"));
    // Queries the table on each call, so it can be read before and after a save.
    auto tasks = [&] { return db::scalar(f.db(), QStringLiteral("SELECT COUNT(*) FROM tabCurTask")).toInt(); };
    struct Row { const char* date; TaskSave result; };
    const Row rows[] = {
        {"2026-1-5", TaskSave::BadDate}, {"2026/01/06", TaskSave::BadDate}, {"abc", TaskSave::BadDate},
        {"", TaskSave::BadDate}, {"2026-02-30", TaskSave::BadDate}, {"2026-01-05 8:00", TaskSave::BadDate},
        {"2026-01-05", TaskSave::Saved}, {"2026-01-05 08:00:00", TaskSave::Saved},
    };
    for (const Row& r : rows) {
        // Each text is tried once as the issue date and once as the due date, with a good date in
        // the other field, so a result can only come from the field under test.
        for (bool issued : {true, false}) {
            TaskRecord t;
            t.productId = product;
            t.lineId = line;
            t.planned = 5;
            t.issued = issued ? QString::fromUtf8(r.date) : QStringLiteral("2026-01-05");
            t.due = issued ? QStringLiteral("2026-01-05") : QString::fromUtf8(r.date);
            const int before = tasks();
            EXPECT_EQ(saveTask(f.db(), t), r.result) << r.date;
            // The row count is checked along with the result, so a refused task must not leave a
            // row behind.
            EXPECT_EQ(tasks(), before + (r.result == TaskSave::Saved ? 1 : 0)) << r.date;
        }
    }
    // Two accepted texts in two fields have left four tasks. They are cleared because the queries
    // below expect a single row.
    db::exec(f.db(), QStringLiteral("DELETE FROM tabCurTask"));

    // The editor takes dates only, and stores them in the one form; the task
    // is then in its month.
    auto ctx = f.context(home.path());
    TfrmDBTabw list(ctx);
    // The range is set before the list is loaded; the new task of 5 January must then fall within
    // it.
    list.dateFrom()->setDate(QDate(2026, 1, 1));
    list.dateTo()->setDate(QDate(2026, 1, 31));
    list.LoadKind(kSchedule);
    dialogs.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<TfrmTestFlow&>(d);
        dlg.product()->setProduct(ProductHit{product, QStringLiteral("MT-1"), QStringLiteral("电机"), {}});
        dlg.line()->setCurrentIndex(dlg.line()->findData(line));
        dlg.planned()->setValue(10);
        dlg.issued()->setDate(QDate(2026, 1, 5));
        dlg.due()->setDate(QDate(2026, 1, 6));
        dlg.issued()->setFocus();
        QTest::keyClicks(dlg.issued(), QStringLiteral("abc"));  // no date: the editor keeps a date
        EXPECT_TRUE(dlg.issued()->date().isValid());
        // The typing may have left some other valid date in the box, so it is set again to make
        // the stored value predictable.
        dlg.issued()->setDate(QDate(2026, 1, 5));
        dlg.confirm();
        return int(QDialog::Rejected);
    });
    list.newRecord();
    const db::ResultSet rs = db::query(f.db(), QStringLiteral("SELECT NowDate, LastDate FROM tabCurTask"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("NowDate")), QStringLiteral("2026-01-05"));
    EXPECT_EQ(rs.text(0, QStringLiteral("LastDate")), QStringLiteral("2026-01-06"));
    EXPECT_EQ(list.grid()->shownRows(), 1);

    // A date stored in another form before is read as its date, and the
    // change stores it in the one form.
    db::exec(f.db(), QStringLiteral("UPDATE tabCurTask SET NowDate = '2026-1-7'"));
    const qint64 id = db::scalar(f.db(), QStringLiteral("SELECT ID FROM tabCurTask")).toLongLong();
    TfrmTestFlow dlg(ctx, {});
    dlg.LoadTask(id);
    EXPECT_EQ(dlg.issued()->date(), QDate(2026, 1, 7));
    // Nothing is edited before this confirm. The old text 2026-1-7 must still come out as
    // 2026-01-07, though saveTask refuses unpadded dates: the editor passes on the date it read,
    // not the stored text.
    dlg.confirm();
    EXPECT_EQ(lastText(), QStringLiteral("数据修改成功！"));
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT NowDate FROM tabCurTask")).toString(), QStringLiteral("2026-01-07"));
}

TEST_P(PlanningWindows, EachListKindShowsItsOwnButtons) {
    // A task and a defect bill, so each picture shows a row.
    const qint64 line = f.addLine(QStringLiteral("总装线"));
    const qint64 product = f.addProduct(QStringLiteral("MT-1"), QStringLiteral("电机"));
    TaskRecord task;
    task.productId = product;
    task.lineId = line;
    task.planned = 20;
    task.issued = task.due = QStringLiteral("2026-12-10");
    ASSERT_EQ(saveTask(f.db(), task), TaskSave::Saved);
    db::exec(f.db(), QStringLiteral("INSERT INTO tabErrDuct (OrderNo, DuctID, ComeNum, errNum, curDate, AuditFlag) "
                                    "VALUES ('E-1', :p, 100, 2, '2026-12-11', 0)"),
             {{QStringLiteral(":p"), product}});
    TfrmDBTabw list(f.context(home.path()));
    list.resize(1000, 420);
    // Child widgets count as visible only when their window is shown, so without this the button
    // checks below would find none.
    list.show();
    struct Row { int kind; const char* name; QStringList buttons; bool dates; };
    const Row rows[] = {
        {kSchedule, "schedule", {"刷新", "新建", "修改", "删除", "保存到Excel表", "打印"}, true},
        {kStatus, "status", {"刷新", "保存到Excel表", "打印"}, false},
        {kErrBills, "defects", {"刷新", "新建", "修改", "删除", "保存到Excel表", "打印"}, true},
    };
    for (const Row& r : rows) {
        list.LoadKind(r.kind);
        // Lets events still pending from the change of kind be handled before visibility is read
        // and the picture taken.
        QApplication::processEvents();
        QStringList shownButtons, enabled;
        for (QAction* a : list.toolBar()->actions()) {
            QWidget* w = list.toolBar()->widgetForAction(a);
            if (w && w->isVisible()) shownButtons << a->text();
            // Enabled actions are collected apart from visible buttons, because hiding a button
            // alone would leave its shortcut working. Both lists are compared in tool bar order.
            if (a->isEnabled()) enabled << a->text();
        }
        EXPECT_EQ(shownButtons, r.buttons) << r.name;
        EXPECT_EQ(enabled, r.buttons) << r.name << ": a hidden action does not act by its key either";
        EXPECT_EQ(list.dateFrom()->isVisible(), r.dates) << r.name;
        list.grab().save(outputPath(QStringLiteral("planning_list_%1_%2.png").arg(QString::fromUtf8(r.name),
                                                                                    QString::fromStdString(GetParam()))));
    }
    // The task-day report belongs to the schedule alone.
    const qsizetype before = dialogs.texts.size();
    list.templatePrint();
    EXPECT_EQ(dialogs.texts.size(), before);
}

// Enter in the line editor and the material line dialog moves on or looks
// up: it presses none of their buttons (neither dialog's Enter confirms).
TEST_P(PlanningWindows, EnterInTheEditorsPressesNoButton) {
    const qint64 product = f.addProduct(QStringLiteral("MT-1"), QStringLiteral("电机"));
    TfrmAddLine line(f.context(), 0, {});
    EXPECT_EQ(test::buttonsPressedByEnter(line), QStringList());
    // The callback fails the test if Enter should ever add a material line.
    TfrmMaterialInput material(f.context(), product, [](const MaterSub&) { ADD_FAILURE() << "a line was added"; });
    EXPECT_EQ(test::buttonsPressedByEnter(material), QStringList());
    // Enter in the quantity box moves on to the next box.
    line.hide();
    material.activateWindow();
    // Focus follows the active window, so the dialog is made active before the focus is set and
    // read back.
    QApplication::setActiveWindow(&material);
    material.quantity()->setFocus();
    QTest::keyClick(material.quantity(), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), material.quantity());
    EXPECT_TRUE(material.isAncestorOf(QApplication::focusWidget()));
}

// The keys of the planning windows work wherever the focus is in the
// window, not only on the tool bar that shows their buttons.
TEST_P(PlanningWindows, KeysWorkWhereverTheFocusIsInTheWindow) {
    // Rejects at once whatever dialog a key opens, so the test does not wait for input and nothing
    // is entered.
    dialogs.onDialog([](QDialog&) { return int(QDialog::Rejected); });  // the editors the keys open
    TfrmProFile file(f.context());
    for (const char* key : {"Ctrl+S", "Alt+A", "Alt+E", "Alt+D"}) {
        SCOPED_TRACE(key);
        // The focus is put in a text box outside the tool bar. The count must be exactly 1: 0
        // means the key did not get through, 2 that it acted twice.
        EXPECT_EQ(test::timesKeyRan(file, file.remark(), QKeySequence(QString::fromLatin1(key))), 1);
    }
    // Del in a text box deletes text; in the window's lists it deletes the file.
    EXPECT_EQ(test::timesKeyRan(file, file.materials(), QKeySequence(QStringLiteral("Del"))), 1);
    // Each window is hidden before the next is tried, so only one of them is on screen to receive
    // the keys.
    file.hide();
    TfrmDelProFile stopped(f.context());
    EXPECT_EQ(test::timesKeyRan(stopped, stopped.materials(), QKeySequence(QStringLiteral("Del"))), 1);
    stopped.hide();
    TfrmDBTabw list(f.context(home.path()));
    list.LoadKind(0);
    for (const char* key : {"F5", "Alt+A"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(test::timesKeyRan(list, list.dateFrom(), QKeySequence(QString::fromLatin1(key))), 1);
    }
    list.hide();
}

// TEST_P only defines a pattern; without this line the tests would not run on any engine.
// PlanningRoad needs its own line although it derives from PlanningWindows, since each suite is
// instantiated separately.
MES_INSTANTIATE_ENGINES(PlanningWindows);
MES_INSTANTIATE_ENGINES(PlanningRoad);

}  // namespace
