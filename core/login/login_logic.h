// The login as a state machine without widgets: the failure count, the
// three-try rule, the badge lookup, the last account of this PC and the
// messages to show. The dialog only shows what it is told; Floorpost's
// login dialog drives the same class over its own store.
#pragma once

#include "account_store.h"
#include "dialogs.h"

#include <QString>

#include <vector>

namespace mes {

// Texts of the login, as users know them.
namespace login_text {
inline const QString caption = kSystemCaption;
inline const QString wrongAccount = QStringLiteral("无此用户或密码错误!");
inline const QString threeFailures = QStringLiteral("三次输入错误无法登录!");
inline const QString exitQuestion = QStringLiteral("是否真要退出？");
inline const QString locked = QStringLiteral("此帐号还没有密码，请管理员设置密码！");
inline const QString checkFailed = QStringLiteral("无法检查账号，请检查网络!\n%1");
}  // namespace login_text

// Where the focus goes after a step.
enum class LoginFocus { Stay, User, Password, Ok };

// What a step asks the dialog to do: show MESSAGES in order, then move the
// focus.
struct LoginStep {
    std::vector<Dialogs::Message> messages;
    LoginFocus focus = LoginFocus::Stay;
};

class LoginController {
public:
    static constexpr int kMaxFailures = 3;
    enum class State { Open, Accepted, Cancelled };

    explicit LoginController(AccountStore& store);

    // The account this PC logged in with last; empty when none is kept.
    static QString lastUser();

    // Enter in the user box with TEXT: a staff badge becomes the staff
    // member's name; the focus moves on once the box holds a text.
    struct UserEntry {
        QString text;  // what the user box holds now
        LoginFocus focus = LoginFocus::Stay;
    };
    UserEntry userEntered(const QString& text);

    // OK with the two boxes' texts. After a success the state is Accepted
    // and the account is kept as this PC's last user; the third failure
    // makes it Cancelled. An account without a password opens to no text
    // (a failed try, told as locked). A database error is shown and is no failed try.
    // Does nothing once the dialog is decided.
    LoginStep tryLogin(const QString& user, const QString& password);

    // Whether closing now needs the exit question first.
    bool closeNeedsQuestion() const { return state_ == State::Open && failures_ < kMaxFailures; }
    // The user confirmed leaving, or closing needed no question.
    void cancel();

    State state() const { return state_; }
    int failures() const { return failures_; }
    // After acceptance: the account as typed, and its row.
    const QString& account() const { return account_; }
    const AccountRow& row() const { return row_; }

private:
    enum class Check { Match, NoMatch, Locked, Error };
    Check checkPassword(const QString& user, const QString& password, QString* error);

    AccountStore& store_;
    State state_ = State::Open;
    int failures_ = 0;
    QString account_;
    AccountRow row_;
};

}  // namespace mes
