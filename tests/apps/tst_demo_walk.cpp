// The README's demo walk, offscreen, on each engine: a home folder made as
// the run script makes it, the demo factory, the office program's login
// through its real dialog with every window of this build, DEMO0001 walked
// through the four stations of the real Floorpost, and the office's
// scheduling list counting it; DEMO0002 sent to repair, repaired in
// 生产维修记录 and finishing; the after-sales bills opening from the menu.
// Pictures of the main window after login and of the list are kept.
#include "after_sales_windows.h"
#include "client_window.h"
#include "demo_data.h"
#include "dialog_capture.h"
#include "office_home.h"
#include "dialogs.h"
#include "dm_public.h"
#include "floor_dm.h"
#include "gbk.h"
#include "grid_panel.h"
#include "login/pass_dlg.h"
#include "login/login.h"
#include "measure_base.h"
#include "mainwin/core_windows.h"
#include "mainwin/main_window.h"
#include "mainwin/window_catalogue.h"
#include "password.h"
#include "office_windows.h"
#include "planning_windows.h"
#include "qt_translation.h"
#include "repair_record_window.h"
#include "schedule_list_window.h"
#include "session.h"
#include "sql.h"
#include "floor_startup.h"
#include "setup_duct.h"
#include "test_db.h"
#include "work_flow.h"
#include "work_step_window.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace mes;
using test::configLine;
using test::writeFile;

namespace {

const QString kPassword = QStringLiteral("admin123");


QString outputPath(const QString& name) {
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    return QDir(QStringLiteral(MES_TEST_OUTPUT_DIR)).filePath(name);
}

class DemoWalk : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override {
        mainWindowHooks().login = {};
        EXPECT_TRUE(capture.dialogSteps.empty()) << "a queued login never ran";
    }
    QString takeShown() {
        const QString all = shown.join(QLatin1Char('\n'));
        shown.clear();
        return all;
    }
    // Types the account and password into the next login dialog, as a user
    // would, and presses OK (the dialog runs through the shared capture).
    void answerLoginDialog() {
        capture.queueDialogOf<TPassDlg>([](TPassDlg& dlg) {
            dlg.userBox->setText(QStringLiteral("Admin"));
            dlg.passwordBox->setText(kPassword);
            QTest::mouseClick(dlg.okButton, Qt::LeftButton);
        });
    }
    test::TestDatabase t{GetParam()};
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.shown;
};

TEST_P(DemoWalk, Demo0001PassesTheFiveStationsAndTheOfficeCountsIt) {
    // The office PC's home as scripts/run.sh makes it.
    QTemporaryDir office;
    test::makeOfficeHome(office.path(), t.settings());
    ASSERT_FALSE(HasFatalFailure());

    // The office program as runTovicMES starts it, with every window of this build.
    TdmPublic dm(office.path());
    setDmPublic(&dm);
    ASSERT_TRUE(dm.DataModuleCreate()) << takeShown().toStdString();
    db::seedDemoFactory(*dm.acnDB(), hashPassword(kPassword));
    registerCoreWindows();
    registerOfficeWindows();
    mainWindowHooks().login = [](TdmPublic& data, QWidget* parent) { return runLogin(data, parent); };
    answerLoginDialog();
    auto main = std::make_unique<TfrmMain>(dm);
    ASSERT_TRUE(main->FormCreate()) << takeShown().toStdString();
    EXPECT_EQ(takeShown(), QString()) << "no message at login";
    EXPECT_EQ(session().CurUser, QStringLiteral("Admin"));
    main->resize(1280, 800);
    main->show();
    // The real windows enable their commands: the schedule, shift, process
    // file and barcode commands act.
    for (const char* number : {"401", "501", "301", "304", "308", "402", "405"}) {
        const QString tag = QStringLiteral("[%1]").arg(QString::fromLatin1(number));
        QAction* item = nullptr;
        for (QAction* a : main->findChildren<QAction*>())
            if (a->text().contains(tag)) item = a;
        ASSERT_NE(item, nullptr) << number;
        EXPECT_TRUE(item->isEnabled()) << number;
    }
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(outputPath(QStringLiteral("mainwin_after_login_%1.png").arg(QString::fromStdString(GetParam())))));

    // The five stations, each on its PC with its home as scripts/run-floorpost.sh makes it:
    // four pass the product on, the fifth packs it into store.
    const qint64 line = db::scalar(t.db(), QStringLiteral("SELECT ID FROM tabLine ORDER BY ID LIMIT 1")).toLongLong();
    const db::ResultSet stations = db::query(t.db(), QStringLiteral("SELECT ID FROM TabWorkProcedure ORDER BY ID"));
    ASSERT_EQ(stations.size(), 5);
    // One scan of CODE at station N (0 to 4) with ROUTING; a station passes
    // the product on ("0001") or sends it to repair ("R002").
    auto atStation = [&](int n, const QString& code, const QString& routing) {
        SCOPED_TRACE(QStringLiteral("%1 at station %2").arg(code).arg(n + 1).toStdString());
        QTemporaryDir home;
        writeFile(home.filePath(QStringLiteral("Config.ini")), configLine(t.settings()).toUtf8() + "\r\n");
        writeFile(home.filePath(QStringLiteral("DB/inifile.txt")),
                  toGbk(QStringLiteral("%1\r\n%2\r\n一号线 工位%3\r\nFloorpost\r\n").arg(line).arg(stations.integer(n, 0)).arg(n + 1)));
        station::TdmPublic pc(home.path());
        answerLoginDialog();
        station::Start start = station::startFloorpost(pc);
        ASSERT_EQ(start.outcome, station::Start::Outcome::Window) << takeShown().toStdString();
        if (n == 4) {
            auto* packing = dynamic_cast<station::TfrmSetupDuct*>(start.window.get());
            ASSERT_NE(packing, nullptr) << takeShown().toStdString();
            packing->show();
            packing->CheAutoputup->setChecked(false);
            packing->scanBox->setText(code);
            QTest::keyClick(packing->scanBox, Qt::Key_Return);
            EXPECT_EQ(takeShown(), QString());
            packing->saveAction->trigger();
            // The packing label goes to the PC's label printer; this PC has none set up.
            EXPECT_TRUE(takeShown().contains(QStringLiteral("数据保存保存完毕！")));
            start.window.reset();
            pc.Disconnect();
            return;
        }
        auto* w = dynamic_cast<station::TfrmWorkFlow*>(start.window.get());
        ASSERT_NE(w, nullptr) << takeShown().toStdString();
        w->show();
        w->scanBox->setText(code);
        QTest::keyClick(w->scanBox, Qt::Key_Return);
        ASSERT_TRUE(w->routingBox->isEnabled()) << takeShown().toStdString();
        w->routingBox->setPlainText(routing);
        QTest::keyClick(w->routingBox, Qt::Key_Return);
        EXPECT_EQ(w->finishedList->topLevelItemCount(), 1);
        EXPECT_EQ(takeShown(), QString());
        start.window.reset();
        pc.Disconnect();
    };
    for (int n = 0; n < 5; ++n) atStation(n, QStringLiteral("DEMO0001"), QStringLiteral("0001"));
    EXPECT_EQ(db::scalar(t.db(), QStringLiteral("SELECT Instore FROM tabCodeBring WHERE CrtCode = 'DEMO0001'")).toInt(), 1);

    // The office's schedule shows the done count.
    main->triggerNumber(QStringLiteral("401"));
    auto* list = dynamic_cast<schedule::TfrmDBTabw*>(main->openWindow(QStringLiteral("TfrmDBTabw"), 0));
    ASSERT_NE(list, nullptr) << takeShown().toStdString();
    EXPECT_EQ(takeShown(), QString());
    grid::GridPanel* g = list->grid();
    ASSERT_EQ(g->shownRows(), 1);
    const int done = g->model()->columnOf(QStringLiteral("完成数量"));
    ASSERT_GE(done, 0);
    EXPECT_EQ(g->model()->value(0, done).toInt(), 1);
    auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized()) << "working windows fill the MDI area";
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(outputPath(QStringLiteral("demo_walk_schedule_%1.png").arg(QString::fromStdString(GetParam())))));

    // The work-step bill shows the product's five stations.
    main->triggerNumber(QStringLiteral("702"));
    auto* bill = dynamic_cast<quality::TfrmWorkStep*>(main->GetWorkStep());
    ASSERT_NE(bill, nullptr) << takeShown().toStdString();
    bill->codeBox()->setText(QStringLiteral("DEMO0001"));
    emit bill->codeBox()->returnPressed();
    EXPECT_EQ(bill->steps()->topLevelItemCount(), 5);
    EXPECT_EQ(takeShown(), QString());
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(outputPath(QStringLiteral("demo_walk_work_step_%1.png").arg(QString::fromStdString(GetParam())))));

    // Repair: DEMO0002 fails at station 1 ("R002" sends it to repair);
    // 生产维修记录 takes it and "维修完成" sends it back to station 1, from
    // where it walks to the end like any other.
    atStation(0, QStringLiteral("DEMO0002"), QStringLiteral("R002"));
    main->triggerNumber(QStringLiteral("507"));
    auto* repair = dynamic_cast<repair::TfrmpRepairRecord*>(main->GetpRepairRecord());
    ASSERT_NE(repair, nullptr) << takeShown().toStdString();
    repair->barcode()->setText(QStringLiteral("DEMO0002"));
    QTest::keyClick(repair->barcode(), Qt::Key_Return);
    EXPECT_EQ(repair->reason()->currentText(), QStringLiteral("虚焊"));
    repair->remark()->setText(QStringLiteral("补焊"));
    repair->doneButton()->click();
    EXPECT_TRUE(takeShown().contains(QStringLiteral("保存")));
    EXPECT_EQ(db::scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM tabRepairRecord WHERE MachineBarCode = 'DEMO0002' "
                                                "AND RepairType = '维修'")).toInt(), 1);
    for (int n = 0; n < 5; ++n) atStation(n, QStringLiteral("DEMO0002"), QStringLiteral("0001"));
    EXPECT_EQ(db::scalar(t.db(), QStringLiteral("SELECT Instore FROM tabCodeBring WHERE CrtCode = 'DEMO0002'")).toInt(), 1);
    EXPECT_EQ(db::scalar(t.db(), QStringLiteral("SELECT DoNumber FROM tabCurTask")).toInt(), 2);
    // Its work-step bill shows the trip: sent to repair, the repair step
    // ("WX00001", back to station 1), then the five stations.
    main->triggerNumber(QStringLiteral("702"));
    bill->codeBox()->setText(QStringLiteral("DEMO0002"));
    emit bill->codeBox()->returnPressed();
    ASSERT_EQ(bill->steps()->topLevelItemCount(), 7);
    QStringList routings;
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < bill->steps()->columnCount(); ++c)
            if (bill->steps()->topLevelItem(i)->text(c) == QStringLiteral("R002") ||
                bill->steps()->topLevelItem(i)->text(c) == QStringLiteral("WX00001"))
                routings << bill->steps()->topLevelItem(i)->text(c);
    routings.sort();
    EXPECT_EQ(routings, QStringList({QStringLiteral("R002"), QStringLiteral("WX00001")}));

    // The after-sales receipt and issue bill open from the menu; the
    // receipt's "查看客户资料..." opens the client register.
    main->triggerNumber(QStringLiteral("508"));
    auto* receipt = dynamic_cast<repair::TfrmRepairComein*>(main->GetRepairComein());
    ASSERT_NE(receipt, nullptr) << takeShown().toStdString();
    EXPECT_EQ(receipt->client()->currentText(), QStringLiteral("默认客户"));
    ASSERT_TRUE(receipt->clientsAction()->isVisible());
    receipt->clientsAction()->trigger();
    EXPECT_NE(dynamic_cast<registers::TFrm_client*>(main->openWindow(QStringLiteral("TFrm_client"))), nullptr);
    main->triggerNumber(QStringLiteral("510"));
    EXPECT_NE(dynamic_cast<repair::TfrmRepairOut*>(main->GetRepairOut()), nullptr);
    EXPECT_EQ(takeShown(), QString());

    main->CloseAllChildren();
    main.reset();
    setDmPublic(nullptr);
}

// The README's measuring walk: station 1 made a weighing station, as
// scripts/run-floorpost.sh makes it, shows "通讯设置" to the demo's Admin.
TEST_P(DemoWalk, AdminSeesThePortSettingsAtAMeasuringStation) {
    db::seedDemoFactory(t.db(), hashPassword(kPassword));
    const qint64 line = db::scalar(t.db(), QStringLiteral("SELECT ID FROM tabLine ORDER BY ID LIMIT 1")).toLongLong();
    const qint64 station =
        db::scalar(t.db(), QStringLiteral("SELECT ID FROM TabWorkProcedure ORDER BY ID LIMIT 1")).toLongLong();
    db::exec(t.db(),
             QStringLiteral("UPDATE tabWorkFlow SET modelNO = 4, MinNum = 12, MaxNum = 13 WHERE ID = (SELECT ID FROM "
                            "tabWorkFlow WHERE proworkID = :s ORDER BY OrderID, ID LIMIT 1)"),
             {{":s", station}});
    QTemporaryDir home;
    writeFile(home.filePath(QStringLiteral("Config.ini")), configLine(t.settings()).toUtf8() + "\r\n");
    writeFile(home.filePath(QStringLiteral("DB/inifile.txt")),
              toGbk(QStringLiteral("%1\r\n%2\r\n一号线 工位1\r\nFloorpost\r\n").arg(line).arg(station)));
    station::TdmPublic pc(home.path());
    answerLoginDialog();
    station::Start start = station::startFloorpost(pc);
    ASSERT_EQ(start.outcome, station::Start::Outcome::Window) << takeShown().toStdString();
    auto* w = dynamic_cast<station::TfrmMeasureBase*>(start.window.get());
    ASSERT_NE(w, nullptr) << takeShown().toStdString();
    EXPECT_EQ(pc.run.CurUser, QStringLiteral("Admin"));
    EXPECT_TRUE(w->CheckPortRight());
    EXPECT_TRUE(w->portSettingsAction->isVisible());
    start.window.reset();
    pc.Disconnect();
}

MES_INSTANTIATE_ENGINES(DemoWalk);

TEST(QtTranslation, QtsOwnTextsAreChinese) {
    ASSERT_TRUE(installQtTranslation(*qApp)) << "qtbase_zh_CN is not installed (package qt6-translations-l10n)";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("是"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')).left(1), QStringLiteral("否"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')).left(2), QStringLiteral("保存"));
}

}  // namespace
