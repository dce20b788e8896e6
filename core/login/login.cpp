#include "login.h"

#include "account_store.h"
#include "dialogs.h"
#include "login_logic.h"
#include "pass_dlg.h"
#include "pwd_change.h"
#include "pwd_dlg.h"
#include "session.h"

namespace mes {

bool runLogin(TdmPublic& dm, QWidget* parent) { return runLogin(dm, parent, nullptr); }

bool runLogin(TdmPublic& dm, QWidget* parent, QString* rights) {
    DmAccountStore store(dm);
    LoginController logic(store);
    TPassDlg dlg(logic, parent);
    if (dlg.exec() != QDialog::Accepted || logic.state() != LoginController::State::Accepted)
        return false;
    // An account without a password (made by the staff import) sets one at
    // its first login; without it the login does not go through.
    if (logic.row().pwd.isEmpty()) {
        Dialogs::information(parent, pwd_text::caption, pwd_text::firstLogin);
        PasswordChange first(store, AccountKey::byId(logic.row().id));
        TfrmPwd pwd(first, parent);
        if (pwd.exec() != QDialog::Accepted) return false;
    }
    session().CurUser = logic.account();
    session().CurUserID = logic.row().id;
    if (rights) *rights = logic.row().qx;
    return true;
}

bool runPasswordChange(TdmPublic& dm, QWidget* parent) {
    DmAccountStore store(dm);
    PasswordChange logic(store, AccountKey::byId(session().CurUserID));
    TfrmPwd dlg(logic, parent);
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace mes
