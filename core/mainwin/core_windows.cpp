#include "core_windows.h"

#include "codes/code_dialog.h"
#include "dm_public.h"
#include "login/login.h"
#include "main_window.h"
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
}

}  // namespace mes
