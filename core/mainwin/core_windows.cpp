#include "core_windows.h"

#include "codes/code_dialog.h"
#include "dm_public.h"
#include "login/login.h"
#include "main_window.h"
#include "session.h"
#include "staff/manager_window.h"
#include "users/user_setup.h"
#include "window_catalogue.h"

namespace mes {

void registerCoreWindows() {
    WindowFactory pwd;
    pwd.runModal = [](TfrmMain& main, int) {
        return runPasswordChange(main.dm(), &main) ? QDialog::Accepted : QDialog::Rejected;
    };
    registerWindow(QStringLiteral("TfrmPwd"), pwd);

    WindowFactory codes;
    codes.runModal = [](TfrmMain& main, int category) {
        TfrmCode dialog(*main.dm().acnDB(), &main);
        dialog.LoadCategory(category);
        return dialog.exec();
    };
    registerWindow(QStringLiteral("TfrmCode"), codes);

    WindowFactory users;
    users.runModal = [](TfrmMain& main, int) {
        db::Database* db = main.dm().acnDB();
        if (!db) return int(QDialog::Rejected);
        TfrmUserSetup dialog(*db, session().CurUserID.toLongLong(), &main);
        return dialog.exec();
    };
    registerWindow(QStringLiteral("TfrmUserSetup"), users);

    WindowFactory manager;
    manager.create = [](TfrmMain& main, int kind) -> QWidget* {
        TdmPublic& dm = main.dm();
        if (!dm.acnDB()) return nullptr;
        StaffContext c;
        c.db = dm.acnDB();
        c.home = dm.home();
        c.today = [] { return session().hasServerTime() ? session().ServerTime().date() : QDate::currentDate(); };
        TdmPublic* d = &dm;
        c.log = [d](const QString& type, const QString& window, const QString& remark) {
            d->LogOperation(type, window, remark);
        };
        auto* w = new TfrmManager(std::move(c));
        w->SelectPage(kind);
        return w;
    };
    registerWindow(QStringLiteral("TfrmManager"), manager);
}

}  // namespace mes
