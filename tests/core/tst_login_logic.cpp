// The login and the password change as plain classes over the real store.
#include "login_fixture.h"

#include "login/account_store.h"
#include "login/login_logic.h"
#include "password.h"
#include "sql.h"
#include "login/pwd_change.h"
#include "password.h"
#include "sql.h"
#include "settings_values.h"

#include <QFile>
#include <QSettings>

using namespace mes;
using mes::test::LoginTest;

namespace {

using LoginLogic = LoginTest;

// The refusal expected for an account whose stored password is empty. The table test compares the
// 工人 rows with it and the other refusals with login_text::wrongAccount.
const QString kLocked = QStringLiteral("此帐号还没有密码，请管理员设置密码！");

// One typed pair and its outcome. Both texts go to tryLogin exactly as written, so blanks and
// letter case in them are part of the case; note only labels a failure.
struct CheckCase {
    const char* user;
    const char* password;
    bool accepted;
    const char* note;
};

TEST_P(LoginLogic, CheckAcceptsOnlyTheAccountsPassword) {
    const QString adminId = addAccount("Admin", secretHash(), "100,101,");
    addAccount("工人", "");  // imported: no password
    const CheckCase cases[] = {
        {"Admin", "secret", true, "exact"},
        {"aDMIN", "secret", true, "account names ignore case"},
        {"Admin", "  secret\t", true, "the typed password is trimmed"},
        {"Admin", "Secret", false, "passwords keep their case"},
        {"Admin", "", false, "empty password on a hashed account"},
        {"Admin ", "secret", false, "the account is not trimmed"},
        {"nobody", "secret", false, "unknown account"},
        {"工人", "", false, "account without password, empty"},
        {"工人", "   ", false, "account without password, blanks"},
        {"工人", "x", false, "account without password, some text"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.note);
        // Each row gets its own controller because failures add up inside it. Seven rows are
        // refused, so a shared one would break the failures() == 1 check and end the dialog at the
        // third.
        DmAccountStore store(*dm);
        LoginController logic(store);
        const LoginStep step = logic.tryLogin(c.user, c.password);
        EXPECT_EQ(logic.state() == LoginController::State::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(step.messages.empty());
            EXPECT_EQ(logic.account(), QString(c.user));  // as typed
            // The typed "aDMIN" must lead to the row stored as "Admin", which the id shows while
            // account() keeps the typed spelling.
            EXPECT_EQ(logic.row().id, adminId);
            // lastUser() is static and is read back without the controller, so it shows what the
            // login left behind: after the second row that is "aDMIN", not the stored name.
            EXPECT_EQ(LoginController::lastUser(), QString(c.user));
        } else {
            // The size is asserted because messages[0] is read next and would be out of range if a
            // refusal brought no message.
            ASSERT_EQ(step.messages.size(), 1u);
            // Nobody claims an imported account by typing its name first.
            EXPECT_EQ(step.messages[0].text, QString(c.user) == "工人" ? kLocked : login_text::wrongAccount);
            EXPECT_EQ(step.focus, LoginFocus::User);
            EXPECT_EQ(logic.failures(), 1);
        }
    }
}

TEST_P(LoginLogic, ThirdFailureEndsTheDialogAndNothingCountsAfter) {
    addAccount("Admin", secretHash());
    DmAccountStore store(*dm);
    LoginController logic(store);
    for (int i = 1; i <= 3; ++i) {
        const LoginStep step = logic.tryLogin("Admin", "wrong");
        // The first two refusals bring one message each, the third brings a second one along with
        // the move to Cancelled.
        ASSERT_EQ(step.messages.size(), i < 3 ? 1u : 2u);
        EXPECT_EQ(logic.failures(), i);
    }
    EXPECT_EQ(logic.state(), LoginController::State::Cancelled);
    // A dialog ended by failures closes without asking, whereas one still Open wants the question,
    // as the database error test checks.
    EXPECT_FALSE(logic.closeNeedsQuestion());
    // The right password now changes nothing.
    EXPECT_TRUE(logic.tryLogin("Admin", "secret").messages.empty());
    EXPECT_EQ(logic.state(), LoginController::State::Cancelled);
    // A refused login must leave no remembered user, and neither must the right password typed
    // after the end.
    EXPECT_EQ(LoginController::lastUser(), QString());
}

TEST_P(LoginLogic, UnwritableSettingsDoNotStopTheLogin) {
    addAccount("Admin", secretHash());
    // A file where the settings folder should be: nothing can be kept.
    QFile blocker(home.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This has to come before the login, because QSettings::setPath does not affect QSettings
    // objects that already exist. The path lies below a plain file, so its folder cannot be
    // created.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("blocked/sub"));
    DmAccountStore store(*dm);
    LoginController logic(store);
    EXPECT_TRUE(logic.tryLogin("Admin", "secret").messages.empty());
    EXPECT_EQ(logic.state(), LoginController::State::Accepted);
    // The remembered name is the one thing lost: the login itself was accepted above.
    EXPECT_EQ(LoginController::lastUser(), QString());
}

TEST_P(LoginLogic, DatabaseErrorIsShownAndIsNoFailedTry) {
    addAccount("Admin", secretHash());
    DmAccountStore store(*dm);
    LoginController logic(store);
    // The connection is cut after the account is stored and the controller is built, so the
    // failure falls inside tryLogin.
    dm->Disconnect();
    // Four rounds are one more than the three refusals that cancel the dialog. If an error counted
    // as a failed try, the state would no longer be Open at the end.
    for (int i = 0; i < 4; ++i) {
        const LoginStep step = logic.tryLogin("Admin", "secret");
        ASSERT_EQ(step.messages.size(), 1u);
        EXPECT_EQ(step.messages[0].kind, Dialogs::Kind::Critical);
        EXPECT_NE(step.messages[0].text, login_text::wrongAccount);
        EXPECT_TRUE(step.messages[0].text.startsWith("无法检查账号")) << step.messages[0].text.toStdString();
    }
    EXPECT_EQ(logic.failures(), 0);
    EXPECT_EQ(logic.state(), LoginController::State::Open);
    EXPECT_TRUE(logic.closeNeedsQuestion());
}

TEST_P(LoginLogic, BadgeTurnsIntoTheStaffName) {
    addStaff("M1", "张三", "B0001");
    addStaff("M2", "赵六", "B0002");
    // M2 keeps its row and its badge, so the B0002 case fails to find a name because of isGo and
    // not because the badge is unknown.
    db::exec(*dm->acnDB(), "UPDATE TabMan SET isGo = 1 WHERE ManID = 'M2'");
    DmAccountStore store(*dm);
    LoginController logic(store);
    struct {
        const char* typed;
        const char* box;
        LoginFocus focus;
    } const cases[] = {
        {"B0001", "张三", LoginFocus::Password},
        {"b0001", "b0001", LoginFocus::Password},  // badges are exact text
        {"B0002", "B0002", LoginFocus::Password},  // the badge of one who left
        {"Admin", "Admin", LoginFocus::Password},
        {"", "", LoginFocus::Stay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A badge that finds nobody is no error: the text stays as typed and the focus still moves
        // on to the password. Empty input alone keeps the focus where it is.
        const auto entry = logic.userEntered(c.typed);
        EXPECT_EQ(entry.text, QString(c.box));
        EXPECT_EQ(entry.focus, c.focus);
    }
}

using PasswordChangeLogic = LoginTest;

TEST_P(PasswordChangeLogic, StoresAHashOfTheNewPassword) {
    const QString id = addAccount("Admin", secretHash());
    DmAccountStore store(*dm);
    PasswordChange change(store, AccountKey::byId(id));

    // The old password matches although it is typed with blanks around it, so it is trimmed before
    // the check as in the login.
    const PwdStep step = change.submit(" secret ", "新密码1", "新密码1");
    EXPECT_TRUE(step.done);
    ASSERT_EQ(step.messages.size(), 1u);
    EXPECT_EQ(step.messages[0].caption, pwd_text::doneCaption);
    EXPECT_EQ(step.messages[0].text, pwd_text::done);

    // The row is read back from the database. The prefix shows that a hash was stored and not the
    // text, and the two checks show which password it belongs to.
    const QString stored = storedPwd(id);
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_TRUE(checkPassword("新密码1", stored));
    EXPECT_FALSE(checkPassword("secret", stored));

    LoginController logic(store);
    // A full round trip through the other class: what PasswordChange wrote must let tryLogin in,
    // here with the account in lower case and a blank after the password.
    logic.tryLogin("admin", "新密码1 ");
    EXPECT_EQ(logic.state(), LoginController::State::Accepted);
}

TEST_P(PasswordChangeLogic, RefusedChangesLeaveThePasswordAlone) {
    const QString id = addAccount("Admin", secretHash());
    struct {
        const char* oldPwd;
        const char* newPwd;
        const char* confirm;
        QString message;
        PwdFocus focus;
    } const cases[] = {
        {"wrong", "abc", "abc", pwd_text::oldWrong, PwdFocus::Old},
        {"", "abc", "abc", pwd_text::oldWrong, PwdFocus::Old},
        {"secret", "abc", "abc ", pwd_text::mismatch, PwdFocus::New},
        {"secret", "abc", "ABC", pwd_text::mismatch, PwdFocus::New},
    };
    DmAccountStore store(*dm);
    // One object takes all four refusals, and the last still gets its ordinary message, so these
    // failures are not cut off after three as in the login.
    PasswordChange change(store, AccountKey::byId(id));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confirm);
        // New and confirmed password are compared as typed: "abc" against "abc " is a mismatch,
        // although trimming would make the two equal.
        const PwdStep step = change.submit(c.oldPwd, c.newPwd, c.confirm);
        EXPECT_FALSE(step.done);
        ASSERT_EQ(step.messages.size(), 1u);
        EXPECT_EQ(step.messages[0].caption, pwd_text::caption);
        EXPECT_EQ(step.messages[0].text, c.message);
        EXPECT_EQ(step.focus, c.focus);
        // Comparing the exact text, not just running checkPassword, also catches a refused change
        // that rewrote the row with different hash text.
        EXPECT_EQ(storedPwd(id), secretHash());
    }
}

TEST_P(PasswordChangeLogic, MissingAccountFailsAndChangesNoRow) {
    // The one existing account has no password, so a key that wrongly fell through to it would
    // meet a matching blank old password.
    const QString id = addAccount("Admin", "");
    DmAccountStore store(*dm);
    // An unused id, an id that is no number and an unknown name must all end in noAccount and not
    // in a database error.
    for (const AccountKey& key : {AccountKey::byId("99999"), AccountKey::byId("x"), AccountKey::byAccount("nobody")}) {
        SCOPED_TRACE(key.value.toStdString());
        PasswordChange change(store, key);
        const PwdStep step = change.submit("", "abc", "abc");  // a blank old password is no way in
        EXPECT_FALSE(step.done);
        ASSERT_EQ(step.messages.size(), 1u);
        EXPECT_EQ(step.messages[0].text, pwd_text::noAccount);
    }
    EXPECT_EQ(storedPwd(id), QString());
}

TEST_P(PasswordChangeLogic, ByAccountWithoutAnnouncement) {
    // Floorpost's way: the row is named by account, success is silent.
    const QString id = addAccount("Worker", secretHash());
    DmAccountStore store(*dm);
    // The key "WORKER" finds "Worker", so lookup by account ignores case here too. With announce
    // off, done is the only sign of success, as messages stays empty.
    PasswordChange change(store, AccountKey::byAccount("WORKER"), /*announce=*/false);
    const PwdStep step = change.submit("secret", "abc", "abc");
    EXPECT_TRUE(step.done);
    EXPECT_TRUE(step.messages.empty());
    EXPECT_TRUE(checkPassword("abc", storedPwd(id)));
    // An account without a password (locked) is claimed this way neither.
    const QString locked = addAccount("Imported", "");
    PasswordChange claim(store, AccountKey::byAccount("Imported"), /*announce=*/false);
    // The empty old password equals the empty stored text, yet the change is refused: an equal
    // blank is not proof of knowing a password.
    EXPECT_FALSE(claim.submit("", "abc", "abc").done);
    EXPECT_EQ(storedPwd(locked), QString());
}

TEST_P(PasswordChangeLogic, DatabaseErrorIsReported) {
    const QString id = addAccount("Admin", secretHash());
    DmAccountStore store(*dm);
    PasswordChange change(store, AccountKey::byId(id));
    dm->Disconnect();
    const PwdStep step = change.submit("secret", "abc", "abc");
    EXPECT_FALSE(step.done);
    ASSERT_EQ(step.messages.size(), 1u);
    // Only the start is compared, which leaves room for a reason after the fixed text.
    EXPECT_TRUE(step.messages[0].text.startsWith(pwd_text::failed));
}

// Both names are aliases of LoginTest, but each forms its own suite and needs its own
// instantiation; without one, the bodies of a TEST_P suite do not run.
MES_INSTANTIATE_ENGINES(LoginLogic);
MES_INSTANTIATE_ENGINES(PasswordChangeLogic);

TEST(PasswordRule, TrimsOnlyControlsAndBlanksAtTheEnds) {
    EXPECT_EQ(trimPassword(QString::fromUtf8(" \t a b\r\n")), QString("a b"));
    // The ideographic space U+3000 stays at both ends, which QString::trimmed() would remove.
    // Blanks inside the text, as in "a b", stay as well.
    EXPECT_EQ(trimPassword(QString::fromUtf8("\u3000密码\u3000")), QString::fromUtf8("\u3000密码\u3000"));
    EXPECT_EQ(trimPassword("   "), QString());
}

}  // namespace
