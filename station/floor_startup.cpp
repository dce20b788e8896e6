#include "floor_startup.h"

#include "action.h"
#include "app_home.h"
#include "db_error.h"
#include "dialogs.h"
#include "floor_dm.h"
#include "measure_base.h"
#include "measure_double.h"
#include "no_function.h"
#include "station_file.h"
#include "setup_duct.h"
#include "reconnect.h"
#include "station_route.h"
#include "work_flow.h"
#include "work_setup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>

#include <cstdio>

namespace mes::station {
namespace {

const QString kCaption = kSystemCaption;

Start exitWith(int code) {
    Start s;
    s.code = code;
    return s;
}

// A station PC shows its one window maximised. It is given the screen's
// working area as well, so that it fills the screen and shows all of its
// content even where no window manager maximises it (a kiosk session); a
// screen smaller than the content leaves the window at the content's size.
void fitToScreen(QWidget& w) {
    QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const QSize need = w.sizeHint();
    QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), need);
    area.setSize(area.size().expandedTo(need));
    w.setGeometry(area);
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
}

}  // namespace

Start startFloorpost(TdmPublic& dm, const LoginStep& login) {
    if (!dm.ReadConfig()) {
        Dialogs::critical(nullptr, kCaption, dm.LastError());
        return exitWith(1);
    }
    if (!dm.OpenConnection()) {
        // No login can succeed without the database: say why at once.
        Dialogs::critical(nullptr, kCaption, dm.base().ConnectFailureText());
        return exitWith(1);
    }
    dm.run.setServerTime(dm.GetServerTime());
    const bool loggedIn = login ? login(dm) : dm.DoLogin(nullptr);
    if (!loggedIn) return exitWith(0);  // a cancelled login writes nothing

    // The station file is read before the login log, so the log row names
    // the station's status text.
    const StationFile file = readStationFile(stationFilePath(dm.home()));
    if (file.ok()) {
        dm.run.CurLineID = file.lineId;
        dm.run.CurStationID = file.stationId;
        dm.run.StationText = file.statusText;
    }
    dm.LogOperation(QStringLiteral("登录"), dm.run.StationText, QString());
    if (!file.ok()) {
        if (!file.found())
            Dialogs::critical(nullptr, QStringLiteral("错误"), QStringLiteral("配置文件inifile.txt不存在！"));
        else
            Dialogs::critical(nullptr, QStringLiteral("错误"), QStringLiteral("配置文件inifile.txt的流水线不是数字！"));
        Start s;
        s.outcome = Start::Outcome::Window;
        s.window = std::make_unique<TfrmMain>();
        return s;
    }

    try {
        const RouteLoad load = LoadStationRoute(*dm.acnDB(), dm.run.CurLineID, dm.run.CurStationID);
        if (load.status == RouteLoad::Status::NoSchedule) {
            Dialogs::warning(nullptr, kCaption, QStringLiteral("请先排班!"));
            return exitWith(1);
        }
        if (load.status == RouteLoad::Status::NoRoute) {
            Dialogs::warning(nullptr, kCaption, QStringLiteral("没有定义工艺路线!"));
            return exitWith(1);
        }
        dm.run.step = load.step;
        dm.run.step.ManName = dm.run.CurUser;
        dm.run.stationFunction = load.stationFunction;
        dm.run.deadEnd = load.deadEnd;
    } catch (const db::DbError&) {
        Dialogs::critical(nullptr, kCaption, failureText(checkin_text::setupFailed, std::current_exception()));
        return exitWith(1);
    }

    Start s;
    s.outcome = Start::Outcome::Window;
    const int function = dm.run.stationFunction;
    if (function == 0) {
        s.window = std::make_unique<TfrmMain>();
    } else if (function == 1) {
        auto w = std::make_unique<TfrmWorkSetup>(dm);
        if (!w->isUsable()) return exitWith(1);
        s.window = std::move(w);
    } else if (function == 2) {
        auto w = std::make_unique<TfrmWorkFlow>(dm);
        if (!w->isUsable()) return exitWith(1);
        s.window = std::move(w);
    } else if (function == 3) {
        auto w = std::make_unique<TfrmSetupDuct>(dm);
        if (!w->isUsable()) return exitWith(1);
        s.window = std::move(w);
    } else if (function >= 4 && function <= 8) {
        std::unique_ptr<TfrmMeasureBase> w;
        switch (function) {
        case 4: w = std::make_unique<TfrmMeasureWei>(dm); break;
        case 5: w = std::make_unique<TfrmMeasureHeight>(dm); break;
        case 6: w = std::make_unique<TfrmMeasureSDu>(dm); break;
        case 7: w = std::make_unique<TfrmMeasureDianzhu>(dm); break;
        default: w = std::make_unique<TfrmMeasureDoubleDZ>(dm); break;
        }
        if (!w->isUsable()) return exitWith(1);
        s.window = std::move(w);
    } else {
        return exitWith(1);  // an unknown function opens no window
    }
    // The station windows; the no-function notice stays a small dialog.
    if (qobject_cast<QMainWindow*>(s.window.get())) fitToScreen(*s.window);
    return s;
}

int runFloorpost(QApplication& app) {
    TdmPublic dm(appHome());
    // Without a screen nobody can log in: a run without a display checks
    // that the station connects and its database is in place, then ends.
    LoginStep login;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        login = [](TdmPublic&) {
            std::fprintf(stderr, "Floorpost: connected; no display, so no login.\n");
            return false;
        };
    Start s = startFloorpost(dm, login);
    if (s.outcome == Start::Outcome::Exit) return s.code;
    if (auto* main = dynamic_cast<TfrmMain*>(s.window.get())) {
        Dialogs::run(*main);  // a station without a function: its window closes the program
        return 0;
    }
    s.window->showMaximized();
    // A connection lost and made good again is told once in the status bar.
    if (auto* w = qobject_cast<QMainWindow*>(s.window.get()))
        db::setReconnectNotice([w](const QString& text) { w->statusBar()->showMessage(text, 15000); });
    const int code = app.exec();
    db::setReconnectNotice({});
    dm.Disconnect();
    return code;
}

}  // namespace mes::station
