/*
 * Runs the login and password dialogs and publishes the result in the shared session. A login
 * passes two gates in order, the check by LoginController and the replacement of a one-time
 * password; the session is written only after both. Store and logic are locals declared before the
 * dialog, so they outlive its references to them.
 */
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
    if (Dialogs::run(dlg) != QDialog::Accepted || logic.state() != LoginController::State::Accepted) return false;
    if (!requireFirstPassword(store, logic, parent, QStringLiteral("修改密码"))) return false;
    session().CurUser = logic.account();
    session().CurUserID = logic.row().id;
    if (rights) *rights = logic.row().qx;
    return true;
}

bool requireFirstPassword(AccountStore& store, const LoginController& logic, QWidget* parent,
                          const QString& caption) {
    if (!logic.row().once) return true;
    Dialogs::information(parent, pwd_text::caption, pwd_text::firstLogin);
    // The two flags announce the success and refuse a new password equal to the one-time one.
    PasswordChange first(store, AccountKey::byId(logic.row().id), true, true);
    TfrmPwd pwd(first, parent, caption);
    return Dialogs::run(pwd) == QDialog::Accepted;
}

bool runPasswordChange(TdmPublic& dm, QWidget* parent) {
    DmAccountStore store(dm);
    // Keyed by the session's user id, so a login must have set it first.
    PasswordChange logic(store, AccountKey::byId(session().CurUserID));
    TfrmPwd dlg(logic, parent);
    return Dialogs::run(dlg) == QDialog::Accepted;
}

}  // namespace mes
