#include "pass_dlg.h"

#include "show_messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes {

TPassDlg::TPassDlg(LoginController& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
    setWindowTitle(QStringLiteral("用户登录"));

    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPWD = new QLineEdit(this);
    edtPWD->setObjectName(QStringLiteral("edtPWD"));
    edtPWD->setEchoMode(QLineEdit::Password);

    OKBitBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    CancelBitBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    // No default button: Enter must never accept the dialog by itself.
    for (QPushButton* b : {OKBitBtn, CancelBitBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(this);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户："), edtUser);
    form->addRow(QStringLiteral("密码："), edtPWD);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKBitBtn, QDialogButtonBox::ActionRole);
    buttons->addButton(CancelBitBtn, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(edtUser, &QLineEdit::returnPressed, this, &TPassDlg::userEntered);
    connect(edtPWD, &QLineEdit::returnPressed, this, [this] { OKBitBtn->setFocus(Qt::OtherFocusReason); });
    connect(OKBitBtn, &QPushButton::clicked, this, &TPassDlg::TryLogin);
    connect(CancelBitBtn, &QPushButton::clicked, this, &TPassDlg::reject);

    edtUser->setText(LoginController::lastUser());
    edtUser->setFocus(Qt::OtherFocusReason);
}

void TPassDlg::userEntered() {
    const LoginController::UserEntry entry = logic_.userEntered(edtUser->text());
    edtUser->setText(entry.text);
    moveFocus(entry.focus);
}

void TPassDlg::moveFocus(LoginFocus focus) {
    switch (focus) {
    case LoginFocus::Stay: break;
    case LoginFocus::User: edtUser->setFocus(Qt::OtherFocusReason); break;
    case LoginFocus::Password: edtPWD->setFocus(Qt::OtherFocusReason); break;
    case LoginFocus::Ok: OKBitBtn->setFocus(Qt::OtherFocusReason); break;
    }
}

void TPassDlg::TryLogin() {
    const LoginStep step = logic_.tryLogin(edtUser->text(), edtPWD->text());
    showMessages(this, step.messages);
    switch (logic_.state()) {
    case LoginController::State::Accepted: accept(); return;
    case LoginController::State::Cancelled: QDialog::reject(); return;
    case LoginController::State::Open: moveFocus(step.focus); return;
    }
}

void TPassDlg::reject() {
    // Cancel, Esc and the close box all come here.
    if (logic_.closeNeedsQuestion() &&
        !Dialogs::question(this, login_text::caption, login_text::exitQuestion))
        return;
    logic_.cancel();
    QDialog::reject();
}

bool TPassDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a focused button clicks it, as Space does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace mes
