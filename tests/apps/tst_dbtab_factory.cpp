// A new factory set up from an empty database through the program's
// windows, offscreen, on every engine, in the order of the README's
// new-factory paragraph: the first account as a new database gets it, then a
// line, stations, a client, the product and its material in the product
// register, the route with its station functions and control points (no
// step described), a routing code, a process file, a task, then a station
// added and one renamed while the task exists, the organisation, a shift and
// a registered product barcode; then the README's station command makes the
// first station's home (the demo's form of the command refuses this factory
// and writes nothing), and Floorpost started there accepts the product and
// saves its step. No row that a window puts in is written here by SQL.
// Also: a new factory's own first partners can be deleted, the defaults
// never; a station whose step has no function says so under the program's
// name.
#include "dbtab_fixture.h"
#include "dialog_capture.h"
#include "floorpost_home.h"
#include "office_home.h"

#include "catalog.h"
#include "category_tree.h"
#include "client_store.h"
#include "crt_code_window.h"
#include "dbtab_window.h"
#include "demo_data.h"
#include "dialogs.h"
#include "edit_dialog.h"
#include "floor_dm.h"
#include "floor_startup.h"
#include "grid_panel.h"
#include "line_windows.h"
#include "material_input_dialog.h"
#include "no_function.h"
#include "product_dialog.h"
#include "product_window.h"
#include "profile_window.h"
#include "schedule_list_window.h"
#include "shift_window.h"
#include "sql.h"
#include "staff/manager_window.h"
#include "step_editor.h"
#include "task_editor.h"
#include "task_store.h"
#include "task_table.h"
#include "window_context_builder.h"
#include "work_flow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <QDateEdit>
#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mes;

namespace {

// Every row of SQL as one text, to see that nothing changed.
QString rowsText(db::Database& db, const QString& sql) {
    const db::ResultSet rs = db::query(db, sql);
    QStringList rows;
    for (int r = 0; r < rs.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.columnCount(); ++c) cells << rs.text(r, c);
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}

struct StationCommand {
    int code = -1;
    QString output;
    QString started;  // the home Floorpost was started in; empty when it was not
};

// scripts/run-floorpost.sh ARGS with TOVIC_HOME=HOME, as the README gives it,
// on a build whose FloorpostHome is the real one and whose Floorpost only
// notes the home it was started in (the test starts the station itself).
StationCommand runStationCommand(const QString& home, const QStringList& args) {
    QTemporaryDir build;
    QDir().mkpath(build.filePath(QStringLiteral("apps")));
    const QString started = build.filePath(QStringLiteral("started"));
    auto program = [&](const QString& name, const QString& body) {
        const QString path = build.filePath(QStringLiteral("apps/") + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        // Newer than every source: the script builds nothing.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
    };
    program(QStringLiteral("FloorpostHome"),
            QStringLiteral("exec '%1' \"$@\"").arg(QStringLiteral(MES_FLOORPOST_HOME)));
    program(QStringLiteral("Floorpost"), QStringLiteral("printf '%s' \"$TOVIC_HOME\" > '%1'").arg(started));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVIC_HOME"), home);
    env.insert(QStringLiteral("MES_BUILD_DIR"), build.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(MES_SOURCE_DIR "/scripts/run-floorpost.sh")} + args);
    StationCommand out;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    out.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    out.output = QString::fromUtf8(p.readAll());
    QFile f(started);
    if (f.open(QIODevice::ReadOnly)) out.started = QString::fromUtf8(f.readAll());
    return out;
}

class FactorySetUp : public ::testing::TestWithParam<std::string> {
protected:
    qint64 id(const QString& sql) { return db::scalar(f.db(), sql).toLongLong(); }
    test::DbTabFixture f{GetParam()};
    QTemporaryDir home;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
};

TEST_P(FactorySetUp, NewFactoryThroughTheWindowsThenFloorpostTakesTheProduct) {
    // What the program writes into a new database started empty (the
    // fixture's own short list of station functions makes way for the
    // program's).
    db::exec(f.db(), QStringLiteral("DELETE FROM tabModule"));
    db::createFirstAccount(f.db(), QStringLiteral("hash"));
    const WindowContext ctx = f.context(home.path());
    ASSERT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM TabWorkProcedure")), 0);

    // The line, through its register and editor.
    production::TfrmDBGrid lines(ctx);
    capture.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<production::TfrmAddLine&>(d);
        dlg.lineName()->setText(QStringLiteral("一号线"));
        dlg.confirm();
        return int(QDialog::Rejected);
    });
    lines.newLine();
    const qint64 line = id(QStringLiteral("SELECT ID FROM tabLine WHERE lineName = '一号线'"));
    ASSERT_GT(line, 0) << shown.join(QLatin1Char('|')).toStdString();

    // Two stations through the station list and the edit dialog; the
    // tasks count at each at once, without rebuilding the task table.
    dbtab::TfrmDBTab stations(ctx);
    stations.LoadModule(11);
    auto addStation = [&](const QString& name) {
        capture.onDialog([&](QDialog& d) {
            auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
            dlg.setValue(QStringLiteral("edtInSubNo"), name);
            dlg.confirm();
            return dlg.result();
        });
        stations.action(QStringLiteral("新建"))->trigger();
    };
    addStation(QStringLiteral("上料"));
    addStation(QStringLiteral("检测"));
    ASSERT_EQ(stations.grid()->model()->rowCount(), 2);
    EXPECT_EQ(schedule::stationColumnNames(f.db()), QStringList({QStringLiteral("上料"), QStringLiteral("检测")}));

    // A client through the edit dialog's client page, for the barcodes.
    capture.onDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
        dlg.setValue(QStringLiteral("edtCNO"), QStringLiteral("K001"));
        dlg.setValue(QStringLiteral("edtCName"), QStringLiteral("华东电力"));
        dlg.setValue(QStringLiteral("edtCDutiesNo"), QStringLiteral("127"));
        EXPECT_TRUE(dlg.confirm());
        return int(QDialog::Rejected);
    });
    dbtab::editRecord(ctx, nullptr, dbtab::kClient, true, 0, {});

    // The product and its material in the product register, under the
    // root of its category tree.
    registers::TFrm_Product products(ctx);
    ASSERT_TRUE(products.tree()->currentItem());
    EXPECT_EQ(products.tree()->currentItem()->text(0), QStringLiteral("总分类"));
    capture.onDialogOf<registers::TFrmPrdtEdt>([&](registers::TFrmPrdtEdt& d) {
        d.numberBox()->setText(QStringLiteral("P001"));
        d.nameBox()->setText(QStringLiteral("智能电表"));
        d.barcodeBox()->setText(QStringLiteral("45678"));
        d.classBox()->setCurrentText(QStringLiteral("成品"));
        EXPECT_TRUE(d.save());
        d.numberBox()->setText(QStringLiteral("M001"));
        d.nameBox()->setText(QStringLiteral("外壳"));
        d.classBox()->setCurrentText(QStringLiteral("原材料"));
        EXPECT_TRUE(d.save());
    });
    products.newProduct();
    ASSERT_EQ(products.grid()->model()->rowCount(), 2) << shown.join(QLatin1Char('|')).toStdString();
    const qint64 material = id(QStringLiteral("SELECT ID FROM tabProduct WHERE ProductNO = 'M001'"));

    // The route: a step per station, each with its station function
    // (功能模块) and a control point of its own (控制点编号: steps of one
    // number are saved together), the description left out. The second
    // step is entered first, so that step ids and station ids differ.
    dbtab::TfrmDBTab steps(ctx);
    steps.LoadModule(20);
    auto addSteps = [&](const QList<int>& stationsInOrder, int finishing) {
        capture.onDialog([&, stationsInOrder, finishing](QDialog& d) {
            auto& dlg = dynamic_cast<schedule::TfrmAddWork&>(d);
            for (int i : stationsInOrder) {
                dlg.product()->setText(QStringLiteral("P001"));
                dlg.product()->lookUp();
                dlg.order()->setText(QString::number(i + 1));
                dlg.station()->setCurrentIndex(i);
                dlg.findChild<QSpinBox*>()->setValue(i + 1);
                // The description is optional: the first step has none.
                dlg.description()->setText(i == 0 ? QString() : dlg.station()->currentText());
                dlg.module()->setCurrentIndex(dlg.module()->findText(QStringLiteral("工序流转")));
                dlg.finishing()->setChecked(i == finishing);
                dlg.confirm();
            }
            return int(QDialog::Rejected);
        });
        steps.action(QStringLiteral("新建"))->trigger();
    };
    addSteps({1, 0}, -1);
    ASSERT_EQ(steps.grid()->model()->rowCount(), 2) << shown.join(QLatin1Char('|')).toStdString();
    const qint64 firstStation = id(QStringLiteral("SELECT proworkID FROM tabWorkFlow WHERE OrderID = 1"));
    const qint64 firstStep = id(QStringLiteral("SELECT ID FROM tabWorkFlow WHERE OrderID = 1"));
    const qint64 secondStep = id(QStringLiteral("SELECT ID FROM tabWorkFlow WHERE OrderID = 2"));
    ASSERT_NE(firstStep, firstStation) << "the saved step must be told from the station";

    // A routing code back to the first step.
    dbtab::TfrmDBTab codes(ctx);
    codes.LoadModule(19);
    capture.onDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
        dlg.setValue(QStringLiteral("Edt_RoutBarcode"), QStringLiteral("R01"));
        dlg.setValue(QStringLiteral("EdtRoutname"), QStringLiteral("返工"));
        dlg.setValue(QStringLiteral("RoutRemark"), QStringLiteral("退回上料"));
        // Steps without a description are offered by their station's name.
        auto* to = qobject_cast<QComboBox*>(dlg.control(QStringLiteral("CmbTowork")));
        for (int i = 0; i < to->count(); ++i) EXPECT_FALSE(to->itemText(i).trimmed().isEmpty()) << i;
        to->setCurrentIndex(to->findData(firstStep));
        EXPECT_EQ(to->currentText(), QStringLiteral("上料"));
        EXPECT_TRUE(dlg.confirm()) << shown.join(QLatin1Char('|')).toStdString();
        return int(QDialog::Rejected);
    });
    codes.action(QStringLiteral("新建"))->trigger();
    ASSERT_EQ(codes.grid()->model()->rowCount(), 1) << shown.join(QLatin1Char('|')).toStdString();

    // The process file with one material line, audited.
    production::TfrmProFile files(ctx);
    files.product()->setText(QStringLiteral("P001"));
    files.product()->lookUp();
    files.profileNo()->setText(QStringLiteral("GY-001"));
    files.editionNo()->setText(QStringLiteral("V1.0"));
    capture.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<production::TfrmMaterialInput&>(d);
        dlg.material()->setProduct(ProductHit{material, QStringLiteral("M001"), QStringLiteral("外壳"), QStringLiteral("个")});
        dlg.quantity()->setText(QStringLiteral("1"));
        dlg.step()->setCurrentIndex(0);
        dlg.confirm();
        return int(QDialog::Rejected);
    });
    files.addLine();
    ASSERT_TRUE(files.save()) << shown.join(QLatin1Char('|')).toStdString();
    files.audit();

    // A task from the schedule list.
    schedule::TfrmDBTabw schedule(ctx);
    schedule.LoadKind(schedule::kSchedule);
    capture.onDialog([&](QDialog& d) {
        auto& dlg = static_cast<schedule::TfrmTestFlow&>(d);
        dlg.product()->setText(QStringLiteral("P001"));
        dlg.product()->lookUp();
        dlg.line()->setCurrentIndex(dlg.line()->findData(line));
        dlg.planned()->setValue(10);
        dlg.issued()->setDate(QDate(2026, 12, 17));
        dlg.due()->setDate(QDate(2026, 12, 20));
        dlg.taskNo()->setText(QStringLiteral("T-001"));
        dlg.confirm();
        return int(QDialog::Rejected);
    });
    schedule.newRecord();
    ASSERT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM tabCurTask")), 1) << shown.join(QLatin1Char('|')).toStdString();

    // With the task in place: a third station, packing, ends the route, and
    // 检测 is renamed. The task stays and the status list shows it with a
    // counter for every station under its present name.
    addStation(QStringLiteral("包装"));
    ASSERT_EQ(stations.grid()->model()->rowCount(), 3) << shown.join(QLatin1Char('|')).toStdString();
    addSteps({2}, 2);
    ASSERT_EQ(steps.grid()->model()->rowCount(), 3) << shown.join(QLatin1Char('|')).toStdString();
    const int nameColumn = stations.grid()->model()->columnOf(QStringLiteral("工位名称"));
    for (int r = 0; r < stations.grid()->model()->rowCount(); ++r)
        if (stations.grid()->model()->value(r, nameColumn).toString() == QStringLiteral("检测"))
            stations.grid()->setCurrentRow(r);
    capture.onDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
        dlg.setValue(QStringLiteral("edtInSubNo"), QStringLiteral("检验"));
        dlg.confirm();
        return dlg.result();
    });
    stations.action(QStringLiteral("修改"))->trigger();
    ASSERT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM TabWorkProcedure WHERE WorkName = '检验'")), 1)
        << shown.join(QLatin1Char('|')).toStdString();
    schedule.LoadKind(schedule::kStatus);
    ASSERT_EQ(schedule.grid()->model()->rowCount(), 1) << shown.join(QLatin1Char('|')).toStdString();
    for (const QString& station : {QStringLiteral("上料"), QStringLiteral("检验"), QStringLiteral("包装")})
        EXPECT_GE(schedule.grid()->model()->columnOf(station), 0) << station.toStdString();
    EXPECT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM tabCurTask")), 1);

    // The organisation from its empty tree: the company, then the workshop.
    TfrmManager organisation(test::windowContext(f.db(), home.path(), {}, QDateTime(QDate(2026, 12, 17), QTime(8, 0))));
    organisation.bitOrgAdd->click();
    organisation.edtOrgName->setText(QStringLiteral("东方电表厂"));
    organisation.bitOrgYes->click();
    organisation.addDepartment(true);
    organisation.edtOrgName->setText(QStringLiteral("总装车间"));
    organisation.bitOrgYesClick();
    ASSERT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM TabOrg WHERE OrgName = '总装车间'")), 1)
        << shown.join(QLatin1Char('|')).toStdString();

    // The shift puts the product on the line.
    production::TfrmSetWrkGrp shift(ctx);
    shift.line()->setCurrentIndex(shift.line()->findText(QStringLiteral("一号线")));
    ASSERT_TRUE(shift.confirm()) << shown.join(QLatin1Char('|')).toStdString();

    // One product barcode, made and registered by the barcode window.
    production::TfrmCrtCode barcodes(f.db(), QDate(2026, 12, 17));
    barcodes.chooseKind(3);
    barcodes.productBox()->setText(QStringLiteral("P001"));
    barcodes.productBox()->setModified(true);
    emit barcodes.productBox()->textEdited(QStringLiteral("P001"));
    barcodes.productBox()->leave();
    barcodes.countBox()->setValue(1);
    barcodes.makeCodes();
    ASSERT_EQ(barcodes.codes().size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    const QString code = barcodes.codes().first();

    // The station PC by the README's command, on the office's home. The
    // demo's form (no line named) refuses a factory of one's own and
    // writes nothing; naming the line makes station 1's home.
    test::makeOfficeHome(home.path(), f.tdb.settings());
    ASSERT_FALSE(HasFatalFailure());
    const int rowsBefore =
        id(QStringLiteral("SELECT (SELECT COUNT(*) FROM tabCrtCode) + (SELECT COUNT(*) FROM tabProFile) "
                          "+ (SELECT COUNT(*) FROM tabProFileSub)"));
    const QString stepsBefore =
        rowsText(f.db(), QStringLiteral("SELECT ID, modelNO, mNO FROM tabWorkFlow ORDER BY ID"));
    const StationCommand demoForm = runStationCommand(home.path(), {QStringLiteral("1")});
    EXPECT_EQ(demoForm.code, 2) << demoForm.output.toStdString();
    EXPECT_TRUE(demoForm.output.contains(QStringLiteral("name the line"))) << demoForm.output.toStdString();
    EXPECT_TRUE(demoForm.started.isEmpty()) << demoForm.started.toStdString();
    const StationCommand command = runStationCommand(home.path(), {QStringLiteral("1"), QStringLiteral("一号线")});
    ASSERT_EQ(command.code, 0) << command.output.toStdString();
    ASSERT_EQ(command.started, QDir(home.path()).filePath(QStringLiteral("station-1"))) << command.output.toStdString();
    EXPECT_EQ(id(QStringLiteral("SELECT (SELECT COUNT(*) FROM tabCrtCode) + (SELECT COUNT(*) FROM tabProFile) "
                                "+ (SELECT COUNT(*) FROM tabProFileSub)")),
              rowsBefore);
    EXPECT_EQ(rowsText(f.db(), QStringLiteral("SELECT ID, modelNO, mNO FROM tabWorkFlow ORDER BY ID")), stepsBefore);

    // Floorpost in that home takes the product at the first station and saves its step.
    station::TdmPublic dm(command.started);
    shown.clear();
    station::Start start = station::startFloorpost(dm, [](station::TdmPublic& d) {
        d.run.CurUser = QStringLiteral("op");
        return true;
    });
    ASSERT_EQ(start.outcome, station::Start::Outcome::Window) << shown.join(QLatin1Char('|')).toStdString();
    auto* w = dynamic_cast<station::TfrmWorkFlow*>(start.window.get());
    ASSERT_NE(w, nullptr);
    w->show();
    w->scanBox->setText(code);
    QTest::keyClick(w->scanBox, Qt::Key_Return);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    w->routingBox->setPlainText(QStringLiteral("0001"));
    QTest::keyClick(w->routingBox, Qt::Key_Return);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("工序流转--"))) << w->windowTitle().toStdString();
    EXPECT_EQ(dm.run.CurStationID.toLongLong(), firstStation);
    // The first step alone is saved (its control point is its own), turning to the second step.
    const db::ResultSet latest =
        db::query(f.db(), QStringLiteral("SELECT WorkID, ToworkID, RoutNo, isEnd FROM tabCodeBringSub"));
    ASSERT_EQ(latest.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(latest.integer(0, QStringLiteral("isEnd")), 1);
    EXPECT_EQ(latest.integer(0, QStringLiteral("WorkID")), firstStep);
    EXPECT_EQ(latest.integer(0, QStringLiteral("ToworkID")), secondStep);
    EXPECT_EQ(latest.text(0, QStringLiteral("RoutNo")), QStringLiteral("0001"));
    EXPECT_EQ(db::scalar(f.db(), QStringLiteral("SELECT CrtCode FROM tabCodeBring")).toString(), code);
}

// A new factory's own first supplier and client are ordinary rows that the
// partner list and the client register delete; the default two never go.
TEST_P(FactorySetUp, OwnFirstPartnersCanBeDeletedTheDefaultsNever) {
    db::createFirstAccount(f.db(), QStringLiteral("hash"));
    const WindowContext ctx = f.context(home.path());
    capture.onDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
        dlg.setValue(QStringLiteral("edtSNO"), QStringLiteral("S001"));
        dlg.setValue(QStringLiteral("edtSName"), QStringLiteral("宏达电子"));
        EXPECT_TRUE(dlg.confirm()) << shown.join(QLatin1Char('|')).toStdString();
        return int(QDialog::Rejected);
    });
    dbtab::editRecord(ctx, nullptr, dbtab::kPartner, true, 0, {});
    capture.onDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
        dlg.setValue(QStringLiteral("edtCNO"), QStringLiteral("K001"));
        dlg.setValue(QStringLiteral("edtCName"), QStringLiteral("华东电力"));
        EXPECT_TRUE(dlg.confirm()) << shown.join(QLatin1Char('|')).toStdString();
        return int(QDialog::Rejected);
    });
    dbtab::editRecord(ctx, nullptr, dbtab::kClient, true, 0, {});
    ASSERT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM tabClient")), 4);

    dbtab::TfrmDBTab partners(ctx);
    partners.LoadModule(8);
    auto deleteNamed = [&](const QString& name) {
        const int column = partners.grid()->model()->columnOf(QStringLiteral("单位名称"));
        for (int r = 0; r < partners.grid()->model()->rowCount(); ++r)
            if (partners.grid()->model()->value(r, column).toString() == name) partners.grid()->setCurrentRow(r);
        shown.clear();
        partners.action(QStringLiteral("删除"))->trigger();
    };
    deleteNamed(QStringLiteral("宏达电子"));
    EXPECT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ClientName = '宏达电子'")), 0)
        << shown.join(QLatin1Char('|')).toStdString();
    for (const QString& fixed : {QStringLiteral("默认供应商"), QStringLiteral("默认客户")}) {
        deleteNamed(fixed);
        EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("此记录为系统默认记录不能删除！")) << fixed.toStdString();
    }

    const qint64 own = id(QStringLiteral("SELECT ID FROM tabClient WHERE ClientName = '华东电力'"));
    const registers::ClientDelete gone = registers::deleteClients(f.db(), {own, db::kDefaultClientId});
    EXPECT_EQ(gone.deleted, 1) << gone.refusal.toStdString();
    EXPECT_EQ(db::query(f.db(), QStringLiteral("SELECT ClientName FROM tabClient ORDER BY ID")).size(), 2);
    EXPECT_EQ(id(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ID IN (1, 2)")), 2);
}

// A route step left at 303's function "无": the station opens no working
// window and says so in a window under the station program's name.
TEST_P(FactorySetUp, AStationWithoutAFunctionSaysSoUnderTheProgramsName) {
    for (const char* sql :
         {"INSERT INTO tabLine (ID, LineNum, lineName) VALUES (1, 1, '一号线')",
          "INSERT INTO TabWorkProcedure (ID, WorkName, WholeNo, Remark) VALUES (7, '上料', 0, '')",
          "INSERT INTO tabProduct (ID, ProductNO, ProductName) VALUES (3, 'P001', '智能电表')",
          "INSERT INTO tabWorkFlow (ID, DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, mNO, modelNO, "
          "proworkID) VALUES (5, 3, 1, '上料', '', 0, 1, 1, 0, 7)",
          "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID, OrgName) "
          "VALUES ('2026-12-17 08:00:00', '7', 1, '张三', 3, '总装车间')"})
        db::exec(f.db(), QString::fromUtf8(sql));
    test::FloorpostHome pc(f.tdb.settings(), 1, 7);
    station::TdmPublic dm(pc.path());
    station::Start start = station::startFloorpost(dm, [](station::TdmPublic& d) {
        d.run.CurUser = QStringLiteral("op");
        return true;
    });
    ASSERT_EQ(start.outcome, station::Start::Outcome::Window) << shown.join(QLatin1Char('|')).toStdString();
    auto* none = dynamic_cast<station::TfrmMain*>(start.window.get());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->windowTitle(), QStringLiteral("Floorpost"));
    EXPECT_EQ(none->infoLabel->text(), QStringLiteral("您所在工位没有设置功能"));
}

MES_INSTANTIATE_ENGINES(FactorySetUp);

}  // namespace
