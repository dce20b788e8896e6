/*
 * Decides a login without widgets: it turns a badge into a name, checks name and password against
 * the account store and counts the wrong tries. The state starts Open and changes once, to
 * Accepted or Cancelled. Each try returns a LoginStep with messages and a focus, and the caller
 * then reads the state to learn whether to close.
 */
#include "login_logic.h"

#include "password.h"
#include "settings_values.h"

#include <exception>

namespace mes {
namespace {

const QString kLastUser = QStringLiteral("LastUser");

Dialogs::Message warning(const QString& text) {
    return {Dialogs::Kind::Warning, login_text::caption, text};
}

}  // namespace

LoginController::LoginController(AccountStore& store) : store_(store) {}

QString LoginController::lastUser() {
    return readSettingText(QString::fromLatin1(kLoginKey), kLastUser);
}

LoginController::UserEntry LoginController::userEntered(const QString& text) {
    UserEntry entry{text, LoginFocus::Stay};
    QString name;
    // A failed lookup leaves the text as typed, like a badge nobody has.
    if (!text.isEmpty() && store_.findBadge(text, &name) == Lookup::Found) entry.text = name;
    // An empty box keeps the focus, so the user cannot move on by Enter without a name.
    if (!entry.text.isEmpty()) entry.focus = LoginFocus::Password;
    return entry;
}

LoginController::Check LoginController::checkPassword(const QString& user, const QString& password,
                                                      QString* error) {
    AccountRow row;
    switch (store_.findAccount(user, &row)) {
    case Lookup::Failed:
        *error = store_.lastError();
        return Check::Error;
    case Lookup::Missing:
        return Check::NoMatch;
    case Lookup::Found:
        break;
    }
    // An account without a password (the staff import's) is nobody's until
    // Admin hands one out: whoever typed its name first would own it.
    if (row.pwd.isEmpty()) return Check::Locked;
    try {
        // The mes:: is needed: inside the class the plain name finds the member, which hides the
        // free function.
        if (!mes::checkPassword(password, row.pwd)) return Check::NoMatch;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return Check::Error;
    }
    // Kept only on a match, so a failed try leaves row() at its default.
    row_ = row;
    return Check::Match;
}

LoginStep LoginController::tryLogin(const QString& user, const QString& password) {
    LoginStep step;
    // Once decided, a further call returns an empty step without a lookup or a count.
    if (state_ != State::Open || failures_ >= kMaxFailures) return step;

    QString error;
    const Check result = checkPassword(user, password, &error);
    switch (result) {
    case Check::Match:
        account_ = user;
        state_ = State::Accepted;
        writeSettingText(QString::fromLatin1(kLoginKey), kLastUser, user);
        return step;
    case Check::Error:
        // The try never reached the account: it does not count.
        step.messages.push_back({Dialogs::Kind::Critical, login_text::caption,
                                 login_text::checkFailed.arg(error)});
        return step;
    case Check::NoMatch:
    case Check::Locked:
        break;
    }
    step.messages.push_back(warning(result == Check::Locked ? login_text::locked : login_text::wrongAccount));
    step.focus = LoginFocus::User;
    // Counted before the comparison: the first two failures give 1 and 2 and stay Open, the third
    // gives 3, adds a second message and cancels.
    if (++failures_ >= kMaxFailures) {
        step.messages.push_back(warning(login_text::threeFailures));
        state_ = State::Cancelled;
    }
    return step;
}

void LoginController::cancel() {
    // An accepted login stays accepted, even if the dialog is closed afterwards.
    if (state_ == State::Open) state_ = State::Cancelled;
}

}  // namespace mes
