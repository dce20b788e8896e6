// The login of TovicMES, as the start-up and the main window call it.
#pragma once

class QString;
class QWidget;

namespace mes {

class TdmPublic;

// Shows the login dialog over DM's connection. True after a successful
// login, with session().CurUser (the account as typed) and
// session().CurUserID set; false when the user cancels or after the third
// failed try (the messages are shown by the dialog).
bool runLogin(TdmPublic& dm, QWidget* parent);
// The same; after a successful login RIGHTS holds the account's rights
// text (tabPower.Qx) for the main window.
bool runLogin(TdmPublic& dm, QWidget* parent, QString* rights);

class AccountStore;
class LoginController;

// After LOGIC accepted a login: a one-time password (handed out by user
// management) must be replaced now, the one-time one typed again as the
// old. True when the account's password is its own (now or before); false
// when the user gave up, which ends the login. CAPTION is the password
// dialog's caption.
bool requireFirstPassword(AccountStore& store, const LoginController& logic, QWidget* parent,
                          const QString& caption);

// The password change dialog for the logged-in user (session().CurUserID).
// True when the password was changed.
bool runPasswordChange(TdmPublic& dm, QWidget* parent);

}  // namespace mes
