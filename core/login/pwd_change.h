// The password change without widgets: checks the old password, the
// confirmation, and stores the new password's hash. A change that stores
// nothing is reported as failed, never as done.
#pragma once

#include "account_store.h"
#include "dialogs.h"

#include <QString>

#include <vector>

namespace mes {

namespace pwd_text {
inline const QString caption = kSystemCaption;
inline const QString doneCaption = QStringLiteral("系统提示！");
inline const QString oldWrong = QStringLiteral("输入的旧密码错误，请重新输入！");
inline const QString mismatch = QStringLiteral("两次输入的密码不一致，请重新输入！");
inline const QString done = QStringLiteral("密码修改成功！");
inline const QString failed = QStringLiteral("密码修改失败！");
inline const QString noAccount = QStringLiteral("密码修改失败！账号不存在。");
inline const QString emptyNew = QStringLiteral("新密码不能为空，请重新输入！");
inline const QString firstLogin = QStringLiteral("此密码只能使用一次，请先设置新密码！");
inline const QString sameAsOneTime = QStringLiteral("新密码不能与一次性密码相同，请重新输入！");
}  // namespace pwd_text

enum class PwdFocus { Stay, Old, New };

struct PwdStep {
    std::vector<Dialogs::Message> messages;  // shown in order
    PwdFocus focus = PwdFocus::Stay;
    bool done = false;  // the password is changed: the dialog closes with OK
};

class PasswordChange {
public:
    // WHO is the account whose password changes. Without ANNOUNCE a
    // successful change closes without a message (Floorpost's way). With
    // ONE_TIME the old password is one handed out by user management: whoever
    // handed it out knows it, so the new one must differ from it.
    PasswordChange(AccountStore& store, AccountKey who, bool announce = true, bool oneTime = false);

    PwdStep submit(const QString& oldPassword, const QString& newPassword, const QString& confirm);

private:
    PwdStep failure(const QString& text) const;

    AccountStore& store_;
    AccountKey who_;
    bool announce_;
    bool oneTime_;
};

}  // namespace mes
