/*
 * Collects the old, new and confirmed password and leaves every check to PasswordChange. OK hands
 * over the three texts, shows the returned messages and closes only when the step says done. After
 * a refusal the dialog stays open with the texts in place and the focus on the box the step names.
 * The logic is held by reference and must outlive the dialog.
 */
#include "pwd_dlg.h"

#include "show_messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes {

TfrmPwd::TfrmPwd(PasswordChange& logic, QWidget* parent, const QString& caption)
    : QDialog(parent), logic_(logic) {
    setWindowTitle(caption);

    auto masked = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edOldPwd = masked("edOldPwd");
    edNewPwd = masked("edNewPwd");
    edConfirmPwd = masked("edConfirmPwd");

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // An auto-default button becomes the default while it has the focus, so Enter there would
    // cancel instead of pressing OK.
    btnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), edOldPwd);
    form->addRow(QStringLiteral("新密码："), edNewPwd);
    form->addRow(QStringLiteral("确认密码："), edConfirmPwd);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The button box's accepted() would close at once; OK checks first.
    connect(btnOk, &QPushButton::clicked, this, &TfrmPwd::btnOkClick);
    // Cancel leaves without calling submit, so nothing is stored.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edOldPwd->setFocus(Qt::OtherFocusReason);
}

void TfrmPwd::btnOkClick() {
    const PwdStep step = logic_.submit(edOldPwd->text(), edNewPwd->text(), edConfirmPwd->text());
    showMessages(this, step.messages);
    if (step.done) {
        accept();
        return;
    }
    switch (step.focus) {
    case PwdFocus::Stay: break;
    // Only the focus moves; the text stays for the user to correct.
    case PwdFocus::Old: edOldPwd->setFocus(Qt::OtherFocusReason); break;
    case PwdFocus::New: edNewPwd->setFocus(Qt::OtherFocusReason); break;
    }
}

}  // namespace mes
