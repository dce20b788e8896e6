// TfrmPwd, the password change dialog "修改密码": old, new and confirmed
// password; OK is the default button, so Enter changes the password.
#pragma once

#include "pwd_change.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mes {

class TfrmPwd : public QDialog {
public:
    explicit TfrmPwd(PasswordChange& logic, QWidget* parent = nullptr,
                     const QString& caption = QStringLiteral("修改密码"));

    QLineEdit* edOldPwd = nullptr;
    QLineEdit* edNewPwd = nullptr;
    QLineEdit* edConfirmPwd = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOkClick();

private:
    PasswordChange& logic_;
};

}  // namespace mes
