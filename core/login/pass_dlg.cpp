/*
 * Connects the login boxes and buttons to LoginController and acts on its answers. OK sends both
 * texts to tryLogin, shows the returned messages, then reads the controller's state to accept,
 * close or stay open. Leaving without a login goes through reject, which may ask the user first.
 * The controller is held by reference and must outlive the dialog.
 */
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

    userBox = new QLineEdit(this);
    userBox->setObjectName(QStringLiteral("userBox"));
    passwordBox = new QLineEdit(this);
    passwordBox->setObjectName(QStringLiteral("passwordBox"));
    passwordBox->setEchoMode(QLineEdit::Password);

    okButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // No default button: Enter must never accept the dialog by itself.
    for (QPushButton* b : {okButton, cancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        // The filter makes Enter click the focused button, which a button that is not auto-default
        // would not do by itself.
        b->installEventFilter(this);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户："), userBox);
    form->addRow(QStringLiteral("密码："), passwordBox);
    auto* buttons = new QDialogButtonBox(this);
    // With ActionRole the button box emits neither accepted() nor rejected(), so only the
    // connections below decide what a click does.
    buttons->addButton(okButton, QDialogButtonBox::ActionRole);
    buttons->addButton(cancelButton, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(userBox, &QLineEdit::returnPressed, this, &TPassDlg::userEntered);
    connect(passwordBox, &QLineEdit::returnPressed, this, [this] { okButton->setFocus(Qt::OtherFocusReason); });
    connect(okButton, &QPushButton::clicked, this, &TPassDlg::TryLogin);
    connect(cancelButton, &QPushButton::clicked, this, &TPassDlg::reject);

    // The last name is only filled in; the focus stays in the user box, so Enter still runs the
    // badge lookup on it.
    userBox->setText(LoginController::lastUser());
    userBox->setFocus(Qt::OtherFocusReason);
}

void TPassDlg::userEntered() {
    const LoginController::UserEntry entry = logic_.userEntered(userBox->text());
    userBox->setText(entry.text);
    moveFocus(entry.focus);
}

void TPassDlg::moveFocus(LoginFocus focus) {
    switch (focus) {
    case LoginFocus::Stay: break;
    case LoginFocus::User:
        userBox->setFocus(Qt::OtherFocusReason);
        break;
    case LoginFocus::Password:
        passwordBox->setFocus(Qt::OtherFocusReason);
        break;
    case LoginFocus::Ok:
        okButton->setFocus(Qt::OtherFocusReason);
        break;
    }
}

void TPassDlg::TryLogin() {
    const LoginStep step = logic_.tryLogin(userBox->text(), passwordBox->text());
    // Shown before the state is acted on, so the user reads the reason while the dialog is still
    // open.
    showMessages(this, step.messages);
    switch (logic_.state()) {
    case LoginController::State::Accepted: accept(); return;
    // Calls the base class directly: the controller has already cancelled, so there is nothing
    // left to ask or to tell it.
    case LoginController::State::Cancelled: QDialog::reject(); return;
    case LoginController::State::Open: moveFocus(step.focus); return;
    }
}

void TPassDlg::reject() {
    // Cancel, Esc and the close box all come here.
    if (logic_.closeNeedsQuestion() &&
        !Dialogs::question(this, login_text::caption, login_text::exitQuestion))
        return;
    // Has no effect when the third failure has already cancelled the login.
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
            // Ends the key press here, so the button and the dialog do not handle the same Enter
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace mes
