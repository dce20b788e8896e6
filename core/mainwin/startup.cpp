#include "startup.h"

#include "app_home.h"
#include "core_windows.h"
#include "db_error.h"
#include "demo_data.h"
#include "dialogs.h"
#include "dm_public.h"
#include "login/login.h"
#include "main_window.h"
#include "password.h"
#include "reconnect.h"
#include "window_catalogue.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

#include <cstdio>

namespace mes {
namespace {

// A new database has no account to log in with. Its first `Admin` gets the
// password from the environment; without one the program cannot go on.
// The new factory is empty unless DEMO asks for the demo factory.
bool ensureFirstAccount(TdmPublic& dm, bool demo) {
    db::Database& db = *dm.acnDB();
    try {
        if (!db::needsFirstAccount(db)) return true;
        const QString password = qEnvironmentVariable("TOVIC_ADMIN_PASSWORD");
        if (password.isEmpty()) {
            Dialogs::critical(nullptr, kSystemCaption,
                              QStringLiteral("数据库中还没有账号。请设置环境变量 TOVIC_ADMIN_PASSWORD "
                                             "作为 Admin 的初始密码后再启动。"));
            return false;
        }
        if (demo)
            db::seedDemoFactory(db, hashPassword(password));
        else
            db::createFirstAccount(db, hashPassword(password));
        return true;
    } catch (const std::exception& e) {
        Dialogs::critical(nullptr, kSystemCaption, QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace

int runTovicMES(QApplication& app) {
    app.setApplicationName(QStringLiteral("TovicMES"));
    app.setApplicationDisplayName(QStringLiteral("Marlo生产制造执行管理系统"));
    app.setOrganizationName(QStringLiteral("T.O.V"));

    TdmPublic dm(appHome());
    setDmPublic(&dm);
    dm.trace().setReporter([](const QString& m) { Dialogs::warning(nullptr, kSystemCaption, m); });
    if (!dm.DataModuleCreate()) return 1;
    // "--demo": a new database gets the demo factory instead of Admin alone.
    if (!ensureFirstAccount(dm, app.arguments().contains(QStringLiteral("--demo")))) return 1;
    // Without a screen nobody can log in: a run without a display checks
    // that the program connects and its database is in place, then ends.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "TovicMES: connected (%s); no display, so no login.\n", qPrintable(dm.ConnStr));
        return 0;
    }

    // The main window's creation logs the user in and prepares the session;
    // a cancelled login ends the program before anything is recorded.
    registerCoreWindows();
    mainWindowHooks().login = [](TdmPublic& data, QWidget* parent) { return runLogin(data, parent); };
    TfrmMain main(dm);
    if (!main.FormCreate()) return 0;
    // Without a window manager a maximise request is not honoured: the
    // window still takes the screen's size first.
    if (const QScreen* screen = main.screen()) main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    // A connection lost and made good again is told once in the status bar.
    db::setReconnectNotice([&main](const QString& text) { main.statusBar()->showMessage(text, 15000); });
    const int code = app.exec();
    db::setReconnectNotice({});
    return code;
}

}  // namespace mes
