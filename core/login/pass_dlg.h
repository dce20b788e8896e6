// TPassDlg, the login dialog "用户登录": shows what LoginController decides.
// Enter walks the boxes instead of accepting: in the user box it looks up a
// staff badge and moves to the password, in the password box it moves to
// OK, on a button it clicks it. Every way of closing it without a login
// asks first, unless the tries are used up.
#pragma once

#include "login_logic.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mes {

// No Q_OBJECT: the dialog adds no signals or slots of its own.
class TPassDlg : public QDialog {
public:
    // The user box starts with the last account of this PC.
    explicit TPassDlg(LoginController& logic, QWidget* parent = nullptr);

    QLineEdit* userBox = nullptr;
    QLineEdit* passwordBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // OK: runs the check and closes the dialog as the logic decides.
    void TryLogin();

public:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void userEntered();
    void moveFocus(LoginFocus focus);

    LoginController& logic_;
};

}  // namespace mes
