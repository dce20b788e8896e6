// A new factory set up from an empty database through the program's
// windows, offscreen, on every engine: a line, stations, a client, the
// route with its station functions and a routing code, a process file, a
// task, a shift and a registered product barcode; then Floorpost at the
// first station accepts the product and saves its step.
#include "dbtab_fixture.h"
#include "dialog_capture.h"
#include "floorpost_home.h"

#include "crt_code_window.h"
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
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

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

    // Three stations through the station list and the edit dialog.
    dbtab::TfrmDBTab stations(ctx);
    stations.LoadModule(11);
    for (const QString& name : {QStringLiteral("上料"), QStringLiteral("检测"), QStringLiteral("包装")}) {
        capture.onDialog([&](QDialog& d) {
            auto& dlg = dynamic_cast<dbtab::TfrmDBEdit&>(d);
            dlg.setValue(QStringLiteral("edtInSubNo"), name);
            dlg.confirm();
            return dlg.result();
        });
        stations.action(QStringLiteral("新建"))->trigger();
    }
    ASSERT_EQ(stations.grid()->model()->rowCount(), 3);
    // The main window's "创建任务数据库": one task column per station.
    RebuildTaskTable(f.db());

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

    // The product register is not among these windows yet: the product and
    // its material stand in the register.
    const qint64 product = f.addProduct(QStringLiteral("P001"), QStringLiteral("智能电表"), QStringLiteral("成品"));
    db::exec(f.db(), QStringLiteral("UPDATE tabProduct SET BarCode = '45678', Is_finished_product = 1 WHERE ID = :p"),
             {{QStringLiteral(":p"), product}});
    const qint64 material = f.addProduct(QStringLiteral("M001"), QStringLiteral("外壳"), QStringLiteral("原材料"));

    // The route: three steps with their station functions, through the step list.
    dbtab::TfrmDBTab steps(ctx);
    steps.LoadModule(20);
    capture.onDialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<schedule::TfrmAddWork&>(d);
        for (int i = 0; i < 3; ++i) {
            dlg.product()->setText(QStringLiteral("P001"));
            dlg.product()->lookUp();
            dlg.order()->setText(QString::number(i + 1));
            dlg.station()->setCurrentIndex(i);
            dlg.description()->setText(dlg.station()->currentText());
            dlg.module()->setCurrentIndex(dlg.module()->findData(2));
            dlg.finishing()->setChecked(i == 2);
            dlg.confirm();
        }
        return int(QDialog::Rejected);
    });
    steps.action(QStringLiteral("新建"))->trigger();
    ASSERT_EQ(steps.grid()->model()->rowCount(), 3) << shown.join(QLatin1Char('|')).toStdString();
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

    // The shift puts the product on the line (the organisation window is
    // not among these windows: the department stands in the register).
    db::exec(f.db(), QStringLiteral("INSERT INTO TabOrg (OrgID, OrgName) VALUES ('01', '总装车间')"));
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

MES_INSTANTIATE_ENGINES(FactorySetUp);

}  // namespace
