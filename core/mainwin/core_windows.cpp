/*
 * Fills the window catalogue with four entries, each a factory stored under its form's name: three
 * run a modal dialog and return its result code, while the manager entry hands back a new widget
 * for the caller to show.
 */
#include "core_windows.h"

#include "codes/code_dialog.h"
#include "dialogs.h"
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
        return Dialogs::run(dialog);
    };
    registerWindow(QStringLiteral("TfrmCode"), codes);

    WindowFactory users;
    users.runModal = [](TfrmMain& main, int) {
        db::Database* db = main.dm().acnDB();
        // The cast keeps both returns of this lambda the same type, which deduction requires;
        // without a database the result is the same as a cancelled dialog.
        if (!db) return int(QDialog::Rejected);
        TfrmUserSetup dialog(*db, session().CurUserID.toLongLong(), &main);
        return Dialogs::run(dialog);
    };
    registerWindow(QStringLiteral("TfrmUserSetup"), users);

    WindowFactory manager;
    // The return type is spelled out because nullptr and TfrmManager* would not deduce to one
    // type.
    manager.create = [](TfrmMain& main, int kind) -> QWidget* {
        WindowContext c = contextOf(main);
        // Tested before the context is moved into the window; null means no window was made.
        if (!c.db) return nullptr;
        auto* w = new TfrmManager(std::move(c));
        w->SelectPage(kind);
        return w;
    };
    registerWindow(QStringLiteral("TfrmManager"), manager);
}

}  // namespace mes
