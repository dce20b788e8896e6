#include "pwd_change.h"

#include "password.h"

#include <exception>

namespace mes {

PasswordChange::PasswordChange(AccountStore& store, AccountKey who, bool announce, bool oneTime)
    : store_(store), who_(std::move(who)), announce_(announce), oneTime_(oneTime) {}

PwdStep PasswordChange::failure(const QString& text) const {
    PwdStep step;
    step.messages.push_back({Dialogs::Kind::Warning, pwd_text::caption, text});
    return step;
}

PwdStep PasswordChange::submit(const QString& oldPassword, const QString& newPassword,
                               const QString& confirm) {
    QString stored;
    switch (store_.findPassword(who_, &stored)) {
    case Lookup::Failed:
        return failure(pwd_text::failed + QLatin1Char('\n') + store_.lastError());
    case Lookup::Missing:
        // No row to change: an empty stored text must not let a blank old
        // password through to an update that changes nothing.
        return failure(pwd_text::noAccount);
    case Lookup::Found:
        break;
    }

    try {
        if (!checkPassword(oldPassword, stored)) {
            PwdStep step = failure(pwd_text::oldWrong);
            step.focus = PwdFocus::Old;
            return step;
        }
        // An empty password would open the account to anyone.
        if (trimPassword(newPassword).isEmpty()) {
            PwdStep step = failure(pwd_text::emptyNew);
            step.focus = PwdFocus::New;
            return step;
        }
        // Kept, the one-time password would stay known to whoever handed it
        // out; compared as the login compares it (trimmed, against the hash).
        if (oneTime_ && checkPassword(newPassword, stored)) {
            PwdStep step = failure(pwd_text::sameAsOneTime);
            step.focus = PwdFocus::New;
            return step;
        }
        // Exact compare: a trailing blank makes them differ.
        if (newPassword != confirm) {
            PwdStep step = failure(pwd_text::mismatch);
            step.focus = PwdFocus::New;
            return step;
        }
        int rows = 0;
        if (!store_.setPassword(who_, hashPassword(newPassword), &rows))
            return failure(pwd_text::failed + QLatin1Char('\n') + store_.lastError());
        if (rows != 1) return failure(pwd_text::failed);
    } catch (const std::exception& e) {
        return failure(pwd_text::failed + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }

    PwdStep step;
    step.done = true;
    if (announce_) step.messages.push_back({Dialogs::Kind::Warning, pwd_text::doneCaption, pwd_text::done});
    return step;
}

}  // namespace mes
