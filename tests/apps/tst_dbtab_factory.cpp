// A new factory set up from an empty database through the program's
// windows, offscreen, on every engine: the first account as a new database
// gets it, then a line, stations, a client, the product and its material in
// the product register, the route with its station functions and a routing
// code, a process file, a task, then a station added and one renamed while
// the task exists, the organisation, a shift and a registered product
// barcode; then Floorpost at the first station accepts the product and
// saves its step. No row that a window puts in is written here by SQL.
// Also: a new factory's own first partners can be deleted, the defaults
// never.
#include "dbtab_fixture.h"
#include "dialog_capture.h"
#include "floorpost_home.h"

#include "catalog.h"
#include "category_tree.h"
#include "client_store.h"
#include "crt_code_window.h"
#include "demo_data.h"
#include "product_dialog.h"
#include "product_window.h"
#include "staff/manager_window.h"
#include "task_store.h"
#include "dbtab_window.h"
#include "dialogs.h"
#include "edit_dialog.h"
#include "floor_dm.h"
#include "grid_panel.h"
#include "line_windows.h"
#include "task_table.h"
#include "material_input_dialog.h"
#include "profile_window.h"
#include "schedule_list_window.h"
#include "shift_window.h"
#include "sql.h"
#include "floor_startup.h"
#include "step_editor.h"
#include "task_editor.h"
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

#include <gtest/gtest.h>

using namespace mes;

namespace {

class FactorySetUp : public ::testing::TestWithParam<std::string> {
protected:
    qint64 id(const QString& sql) { return db::scalar(f.db(), sql).toLongLong(); }
    test::DbTabFixture f{GetParam()};
    QTemporaryDir home;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.texts;
};

TEST_P(FactorySetUp, NewFactoryThroughTheWindowsThenFloorpostTakesTheProduct) {
    // What the program writes into a new database started empty.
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

    // The route: a step per station with its station function, through the step list.
    dbtab::TfrmDBTab steps(ctx);
    steps.LoadModule(20);
    auto addSteps = [&](int from, int to, int finishing) {
        capture.onDialog([&, from, to, finishing](QDialog& d) {
            auto& dlg = dynamic_cast<schedule::TfrmAddWork&>(d);
            for (int i = from; i < to; ++i) {
                dlg.product()->setText(QStringLiteral("P001"));
                dlg.product()->lookUp();
                dlg.order()->setText(QString::number(i + 1));
                dlg.station()->setCurrentIndex(i);
                dlg.description()->setText(dlg.station()->currentText());
                dlg.module()->setCurrentIndex(dlg.module()->findData(2));
                dlg.finishing()->setChecked(i == finishing);
                dlg.confirm();
            }
            return int(QDialog::Rejected);
        });
        steps.action(QStringLiteral("新建"))->trigger();
    };
    addSteps(0, 2, -1);
    ASSERT_EQ(steps.grid()->model()->rowCount(), 2) << shown.join(QLatin1Char('|')).toStdString();
    const qint64 firstStation = id(QStringLiteral("SELECT proworkID FROM tabWorkFlow WHERE OrderID = 1"));
    const qint64 firstStep = id(QStringLiteral("SELECT ID FROM tabWorkFlow WHERE OrderID = 1"));

    // A routing code back to the first step.
    dbtab::TfrmDBTab codes(ctx);
    codes.LoadModule(19);
    capture.onDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
        dlg.setValue(QStringLiteral("Edt_RoutBarcode"), QStringLiteral("R01"));
        dlg.setValue(QStringLiteral("EdtRoutname"), QStringLiteral("返工"));
        dlg.setValue(QStringLiteral("RoutRemark"), QStringLiteral("退回上料"));
        auto* to = qobject_cast<QComboBox*>(dlg.control(QStringLiteral("CmbTowork")));
        to->setCurrentIndex(to->findData(firstStep));
        EXPECT_TRUE(dlg.confirm()) << shown.join(QLatin1Char('|')).toStdString();
        return int(QDialog::Rejected);
    });
    codes.action(QStringLiteral("新建"))->trigger();
    ASSERT_EQ(codes.grid()->model()->rowCount(), 1);

    // The process file with one material line, audited.
    production::TfrmProFile files(ctx);
    files.product()->setText(QStringLiteral("P001"));
    files.product()->lookUp();
    files.profileNo()->setText(QStringLiteral("GY-001"));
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
    addSteps(2, 3, 2);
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
    StaffContext staff;
    staff.db = &f.db();
    staff.home = home.path();
    staff.today = [] { return QDate(2026, 12, 17); };
    TfrmManager organisation(staff);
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

    // Floorpost at the first station takes the product and saves its step.
    test::FloorpostHome pc(f.tdb.settings(), int(line), int(firstStation));
    station::TdmPublic dm(pc.path());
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
    w->moCurRout->setPlainText(QStringLiteral("0001"));
    QTest::keyClick(w->moCurRout, Qt::Key_Return);
    // The product's latest step is the first station's, turning to the second.
    const db::ResultSet latest = db::query(
        f.db(), QStringLiteral("SELECT WorkID, ToworkID, RoutNo FROM tabCodeBringSub WHERE isEnd = 1"));
    ASSERT_EQ(latest.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(latest.integer(0, QStringLiteral("WorkID")), firstStation);
    EXPECT_EQ(latest.integer(0, QStringLiteral("ToworkID")),
              id(QStringLiteral("SELECT proworkID FROM tabWorkFlow WHERE OrderID = 2")));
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

MES_INSTANTIATE_ENGINES(FactorySetUp);

}  // namespace
