// The real Floorpost start-up and station windows, offscreen, on every
// engine: a product walks a four-station route scan by scan.
#include "floorpost_home.h"
#include "dialog_capture.h"
#include "qt_print.h"
#include "station_fixture.h"

#include "login/pass_dlg.h"
#include "login/pwd_dlg.h"
#include "password.h"
#include "work_base.h"

#include "dialogs.h"
#include "floor_dm.h"
#include "floor_startup.h"
#include "gbk.h"
#include "no_function.h"
#include "sql.h"
#include "test_db.h"
#include "work_flow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <vector>

// Failures print texts, not bytes.
using namespace mes;
using namespace mes::station;

namespace {

bool loginAs(station::TdmPublic& dm) {
    dm.run.CurUser = QStringLiteral("op");
    return true;
}

class FloorpostWindows : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::DialogCapture log{Dialogs::Answer::Yes};  // every question answered Yes

    // One station PC: its home, data module and window.
    struct Pc {
        std::unique_ptr<test::FloorpostHome> home;
        std::unique_ptr<station::TdmPublic> dm;
        Start start;
        TfrmWorkFlow* window() { return dynamic_cast<TfrmWorkFlow*>(start.window.get()); }
    };
    std::vector<Pc> pcs;  // destroyed before the database

    Pc& startPc(int line, int station, const station::LoginStep& login = loginAs) {
        Pc pc;
        pc.home = std::make_unique<test::FloorpostHome>(t.settings(), line, station);
        pc.dm = std::make_unique<station::TdmPublic>(pc.home->path());
        pc.start = startFloorpost(*pc.dm, login);
        pcs.push_back(std::move(pc));
        return pcs.back();
    }
    static void scan(TfrmWorkFlow* w, const QString& code) {
        w->scanBox->setText(code);
        QTest::keyClick(w->scanBox, Qt::Key_Return);
    }
    static void route(TfrmWorkFlow* w, const QString& routing) {
        w->routingBox->setPlainText(routing);
        QTest::keyClick(w->routingBox, Qt::Key_Return);
    }
    qint64 count(const QString& sql) { return db::scalar(t.db(), sql).toLongLong(); }
};

TEST_P(FloorpostWindows, ProductWalksFourStationsScanByScan) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 4, .sibling = true, .autoNeed = 1, .stock = {1, 5}});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    const qint64 task = f.addTask(t.db(), 1);
    std::vector<TfrmWorkFlow*> w;
    for (int i = 0; i < 4; ++i) {
        Pc& pc = startPc(f.line, f.stations[i]);
        ASSERT_EQ(pc.start.outcome, Start::Outcome::Window) << log.takeAll().toStdString();
        ASSERT_NE(pc.window(), nullptr);
        w.push_back(pc.window());
        w.back()->show();
    }
    EXPECT_EQ(w[0]->windowTitle(), "工序流转--工序1");
    EXPECT_EQ(w[0]->userLabel->text(), "用户:op");
    EXPECT_EQ(w[0]->lineLabel->text(), "一号线");
    EXPECT_EQ(w[0]->stationLabel->text(), "工位1");
    EXPECT_EQ(w[0]->statusLabel->text(), "一号线工位");
    EXPECT_EQ(w[0]->productNoLabel->text(), "产品型号: P001");
    EXPECT_EQ(w[0]->editionLabel->text(), "工艺版本: V1.0");
    EXPECT_EQ(w[0]->stepLabel->text(), "    本次工序为：工序1");
    EXPECT_TRUE(w[0]->clockLabel->text().contains(':'));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOperRecord WHERE ManID = 'op' AND OperType = '登录' "
                    "AND WinFlag = '一号线工位'"), 4);

    // An unknown code: the red warning and the message.
    scan(w[0], "NOPE");
    EXPECT_EQ(log.takeAll(), "商品条码没有登记");
    EXPECT_FALSE(w[0]->warningLabel->isHidden());
    EXPECT_EQ(w[0]->warningLabel->text(), " 条码没有登记到系统，请先进行条码登记！");
    // A new product at the second station: the first station is named.
    scan(w[1], codes[0]);
    EXPECT_EQ(log.takeAll(), "正确工位是: G1");
    route(w[1], "0001");  // nothing kept: the routing box is closed and saves nothing
    EXPECT_FALSE(w[1]->routingBox->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 0);

    // Station 1 takes it as the route's first station.
    scan(w[0], codes[0]);
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(w[0]->upstreamStepLabel->text(), "G1: 是本产品第一个工位");
    EXPECT_TRUE(w[0]->routingBox->isEnabled());
    route(w[0], "0001");
    EXPECT_EQ(w[0]->finishedList->topLevelItemCount(), 1);
    EXPECT_EQ(w[0]->finishedFooter->text(), "合计: 1 项");
    EXPECT_TRUE(w[0]->scanBox->text().isEmpty());
    EXPECT_TRUE(w[0]->routingBox->toPlainText().isEmpty());

    // Station 3 is not next; station 2 is, and shows the upstream step.
    scan(w[2], codes[0]);
    EXPECT_EQ(log.takeAll(), "正确工位是: G2(工序2)");
    scan(w[1], codes[0]);
    EXPECT_EQ(w[1]->upstreamStepLabel->text(), "上游工位为：G1(工序1)(工序1 合格)");
    EXPECT_EQ(w[1]->upstreamUserLabel->text(), "操作人员为：op");
    EXPECT_EQ(w[1]->upstreamStateLabel->text(), "状态：正常");
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    const QString picture = QStringLiteral(MES_TEST_OUTPUT_DIR "/floorpost_station_%1.png").arg(QString::fromStdString(GetParam()));
    w[1]->resize(1024, 640);
    EXPECT_TRUE(w[1]->grab().save(picture));
    // The second station consumes its material: stock 1 then 5, need 1.
    route(w[1], "0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 3);  // first, sibling, second
    EXPECT_EQ(count("SELECT SUM(SNumber) FROM tabWorkshopDuct"), 5);

    scan(w[2], codes[0]);
    route(w[2], "0001");
    scan(w[3], codes[0]);
    EXPECT_EQ(log.takeAll(), "");
    route(w[3], "0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(w[3]->finishedList->topLevelItem(0)->text(3), codes[0]);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring"), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT DoNumber FROM tabCurTask WHERE ID = %1").arg(task)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT finish FROM tabCurTask WHERE ID = %1").arg(task)), 1);
    // A finished product is scanned again at the last station: refused, and named finished.
    scan(w[3], codes[0]);
    EXPECT_EQ(log.takeAll(), "该产品已完工，不能再过站");
    // Closing asks first.
    EXPECT_TRUE(w[3]->close());
    EXPECT_EQ(log.takeAll(), "是否真要退出MES生产系统？");
}

// Issue 45 item 5: the process file the office audits is the file the
// station finds, whether or not its 版本号 was filled in; only a product
// without an audited file in use has none.
TEST_P(FloorpostWindows, TheEditionLabelNamesEveryAuditedFile) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const struct {
        const char* name;
        const char* update;  // applied to the factory's audited file
        const char* label;
    } cases[] = {
        {"an edition", nullptr, "工艺版本: V1.0"},
        {"an empty edition", "UPDATE tabProFile SET editionNO = ''", "工艺版本: "},
        {"no edition", "UPDATE tabProFile SET editionNO = NULL", "工艺版本: "},
        {"not audited", "UPDATE tabProFile SET AuditFlag = 0", "没有找到工艺文件"},
        {"stopped", "UPDATE tabProFile SET AuditFlag = 1, isdel = 1", "没有找到工艺文件"},
    };
    for (const auto& c : cases) {
        if (c.update) db::exec(t.db(), QString::fromUtf8(c.update));
        Pc& pc = startPc(f.line, f.stations[0]);
        ASSERT_NE(pc.window(), nullptr) << c.name;
        EXPECT_EQ(pc.window()->editionLabel->text(), QString::fromUtf8(c.label)) << c.name;
    }
}

TEST_P(FloorpostWindows, RoutingCodesAndCommandTexts) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    db::exec(t.db(), "DELETE FROM tabProFile");  // no audited process file
    Pc& pc = startPc(f.line, f.stations[0]);
    TfrmWorkFlow* w = pc.window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->editionLabel->text(), "没有找到工艺文件");
    for (const char* command : {"Save", "Clear", "0001", ""}) {
        scan(w, command);
        EXPECT_EQ(log.takeAll(), "") << command;
        EXPECT_FALSE(w->routingBox->isEnabled()) << command;
    }
    scan(w, codes[0]);
    route(w, "R999");
    EXPECT_EQ(log.takeAll(), "工艺条码不正确！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), 0);
    route(w, f.routingFail);
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE RoutNo = 'R901' AND iState = 0 AND Remark = '外观不良'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE COALESCE(EditionNo, '') = ''"), 1);
    // A command code after an accepted scan changes nothing: the service
    // keeps the barcode, and the window keeps its routing box and upstream panel.
    scan(w, codes[0]);
    ASSERT_TRUE(w->routingBox->isEnabled());
    const QString upstream = w->upstreamStepLabel->text();
    EXPECT_TRUE(upstream.startsWith("上游工位为："));
    for (const char* command : {"Save", "Clear", "0001"}) {
        scan(w, command);
        EXPECT_EQ(log.takeAll(), "") << command;
        EXPECT_EQ(w->checkIn()->keptBarcode(), codes[0]) << command;
        EXPECT_TRUE(w->routingBox->isEnabled()) << command;
        EXPECT_EQ(w->upstreamStepLabel->text(), upstream) << command;
        EXPECT_EQ(w->scanBox->text(), codes[0]) << command;
    }
    route(w, f.routingFail);
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE RoutNo = 'R901'"), 2);
    // "清   空" forgets an accepted barcode.
    scan(w, codes[0]);
    EXPECT_TRUE(w->routingBox->isEnabled());
    w->clearAction->trigger();
    EXPECT_FALSE(w->routingBox->isEnabled());
    EXPECT_TRUE(w->checkIn()->keptBarcode().isEmpty());
}

struct StartRow {
    const char* name;
    int function;             // modelNO of the station's step; -2: no schedule, -3: no station file
    Start::Outcome outcome;
    const char* message;      // messages shown, joined with '|'
};

TEST_P(FloorpostWindows, StartUpByStationFunction) {
    const StartRow rows[] = {
        {"no function", 0, Start::Outcome::Window, ""},
        {"assembly", 1, Start::Outcome::Window, ""},
        {"weight, no port file", 4, Start::Outcome::Window, "串口设置文件 DB/IniCom.ini 不存在或是空的"},
        {"unknown", 9, Start::Outcome::Exit, ""},
        {"no schedule", -2, Start::Outcome::Exit, "请先排班!"},
        {"no station file", -3, Start::Outcome::Window, "配置文件inifile.txt不存在！"},
    };
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    for (const StartRow& r : rows) {
        db::exec(t.db(), "UPDATE tabWorkFlow SET modelNO = :m WHERE ID = :id", {{":m", r.function}, {":id", f.steps[0]}});
        const int line = r.function == -2 ? f.line + 50 : r.function == -3 ? -1 : f.line;
        Pc& pc = startPc(line, f.stations[0]);
        EXPECT_EQ(pc.start.outcome, r.outcome) << r.name;
        EXPECT_EQ(log.takeAll(), QString::fromUtf8(r.message)) << r.name;
        if (r.function == 0 || r.function == -3) {
            auto* main = dynamic_cast<TfrmMain*>(pc.start.window.get());
            ASSERT_NE(main, nullptr) << r.name;
            EXPECT_EQ(main->infoLabel->text(), "您所在工位没有设置功能");
        }
    }
}

// The station's login and its password change are modal dialogs run through
// the dialog seam: the operator logs in through the real login dialog, then
// changes the password from the station window's tool bar.
TEST_P(FloorpostWindows, TheLoginAndThePasswordChangeRunThroughTheDialogSeam) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    db::exec(t.db(), "INSERT INTO tabPower (Acct, Pwd, Qx, Remark) VALUES ('op', :p, '', '')",
             {{":p", hashPassword("secret")}});
    log.queueDialogOf<TPassDlg>([](TPassDlg& d) {
        d.userBox->setText("op");
        d.passwordBox->setText("secret");
        d.okButton->click();
    });
    Pc& pc = startPc(f.line, f.stations[0], [](station::TdmPublic& dm) { return dm.DoLogin(nullptr); });
    ASSERT_EQ(pc.start.outcome, Start::Outcome::Window) << log.takeAll().toStdString();
    EXPECT_EQ(pc.dm->run.CurUser, "op");
    auto* window = dynamic_cast<TfrmWorkBase*>(pc.start.window.get());
    ASSERT_NE(window, nullptr);
    log.queueDialogOf<TfrmPwd>([](TfrmPwd& d) {
        EXPECT_EQ(d.windowTitle(), "修改用户密码");
        d.edOldPwd->setText("secret");
        d.edNewPwd->setText("new1");
        d.edConfirmPwd->setText("new1");
        d.btnOk->click();
    });
    window->passwordAction->trigger();
    EXPECT_TRUE(checkPassword("new1", db::scalar(t.db(), "SELECT Pwd FROM tabPower WHERE Acct = 'op'").toString()));
    EXPECT_TRUE(log.dialogSteps.empty());
    EXPECT_TRUE(log.wrongDialogs.isEmpty()) << log.wrongDialogs.join(',').toStdString();
}

// Every station window opens maximised over the screen's working area,
// never smaller than its content wants, even with no window manager to
// maximise it; the no-function notice stays a small dialog.
TEST_P(FloorpostWindows, StationWindowsOpenMaximisedShowingAllTheirContent) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int function : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
        SCOPED_TRACE(function);
        db::exec(t.db(), "UPDATE tabWorkFlow SET modelNO = :m WHERE ID = :id", {{":m", function}, {":id", f.steps[0]}});
        Pc& pc = startPc(f.line, f.stations[0]);
        ASSERT_EQ(pc.start.outcome, Start::Outcome::Window) << log.takeAll().toStdString();
        log.takeAll();
        QWidget* w = pc.start.window.get();
        if (function == 0) {
            EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
            pcs.clear();
            continue;
        }
        // Sized before it is shown: a window manager need not do it.
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(w->geometry().contains(area)) << w->width() << "x" << w->height();
        w->show();
        EXPECT_TRUE(w->isMaximized());
        EXPECT_GE(w->width(), w->sizeHint().width());
        EXPECT_GE(w->height(), w->sizeHint().height());
        EXPECT_GE(w->width(), area.width());
        EXPECT_GE(w->height(), area.height());
        pcs.clear();
    }
}

TEST_P(FloorpostWindows, AMissingLineOrStationEndsTheProgram) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    db::exec(t.db(), "DELETE FROM TabWorkProcedure WHERE ID = :id", {{":id", f.stations[0]}});
    Pc& station = startPc(f.line, f.stations[0]);
    EXPECT_EQ(station.start.outcome, Start::Outcome::Exit);
    EXPECT_EQ(log.takeAll(), "没有定义流水线,请先定义!");
    db::exec(t.db(), "DELETE FROM tabLine");
    Pc& line = startPc(f.line, f.stations[1]);
    EXPECT_EQ(line.start.outcome, Start::Outcome::Exit);
    EXPECT_EQ(log.takeAll(), "没有流水线记录,请与管理员联系!");
}

// Issue 49: a scan whose look-up fails, and a save cut by the server, show
// what was not done and what to do next with the server's one-line reason;
// the statement and the server's context lines go to the trace only.
TEST_P(FloorpostWindows, AFailedScanOrSaveSaysWhatWasNotDoneWithTheServersReason) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    Pc& pc = startPc(f.line, f.stations[0]);
    TfrmWorkFlow* w = pc.window();
    ASSERT_NE(w, nullptr);
    const auto traced = [&] {
        QFile file(QDir(pc.home->path()).filePath("Bak.Txt"));
        return file.open(QIODevice::ReadOnly) ? fromGbk(file.readAll()) : QString();
    };
    const auto oneLineReason = [](const QString& box, const QString& sentence) {
        const QStringList lines = box.split('\n');
        return lines.size() == 2 && lines[0] == sentence && !lines[1].isEmpty() && !lines[1].contains("SELECT") &&
               !lines[1].contains("LINE 1") && !lines[1].contains("QPSQL") && !lines[1].contains("CONTEXT");
    };

    // The scan's look-up fails: its table is gone.
    db::exec(t.db(), "ALTER TABLE tabCodeBring RENAME TO tabCodeBringGone");
    scan(w, codes[0]);
    const QString scanBox = log.takeAll();
    EXPECT_TRUE(oneLineReason(scanBox, checkin_text::scanFailed)) << scanBox.toStdString();
    EXPECT_FALSE(scanBox.contains("连接")) << "the server was there: " << scanBox.toStdString();
    EXPECT_FALSE(w->routingBox->isEnabled());
    EXPECT_TRUE(traced().contains(checkin_text::scanFailed)) << traced().toStdString();
    EXPECT_TRUE(traced().contains("tabCodeBring")) << "the statement is traced";
    db::exec(t.db(), "ALTER TABLE tabCodeBringGone RENAME TO tabCodeBring");

    if (GetParam() != "postgres") return;
    // The server ends the station's session in the middle of the save, as a
    // restart does: the driver's text carries the trigger's statement and
    // the PL/pgSQL context.
    db::exec(t.db(),
             "CREATE FUNCTION end_session() RETURNS trigger AS $$ BEGIN "
             "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$ LANGUAGE plpgsql");
    db::exec(t.db(),
             "CREATE TRIGGER end_session AFTER INSERT ON tabCodeBringSub FOR EACH ROW "
             "EXECUTE FUNCTION end_session()");
    scan(w, codes[0]);
    ASSERT_EQ(log.takeAll(), "");
    route(w, "0001");
    const QString saveBox = log.takeAll();
    EXPECT_TRUE(oneLineReason(saveBox, checkin_text::saveFailed)) << saveBox.toStdString();
    EXPECT_TRUE(saveBox.contains("与数据库服务器的连接中断")) << saveBox.toStdString();
    EXPECT_TRUE(traced().contains("pg_terminate_backend")) << "the server's context is traced";
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 0);
    // Done again as the box says, the step is saved once.
    db::exec(t.db(), "DROP TRIGGER end_session ON tabCodeBringSub");
    scan(w, codes[0]);
    route(w, "0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), 1);
}

TEST_P(FloorpostWindows, ACancelledLoginEndsTheProgramAndWritesNothing) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    Pc& pc = startPc(f.line, f.stations[0], [](station::TdmPublic&) { return false; });
    EXPECT_EQ(pc.start.outcome, Start::Outcome::Exit);
    EXPECT_EQ(pc.start.code, 0);
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOperRecord"), 0);
}

}  // namespace

MES_INSTANTIATE_ENGINES(FloorpostWindows);
