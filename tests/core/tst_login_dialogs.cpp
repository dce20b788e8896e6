// The login and password dialogs driven offscreen through keys and clicks;
// the modal runs go through the dialog seam, answered by the shared capture.
#include "login_fixture.h"

#include "login/account_store.h"
#include "login/login.h"
#include "login/login_logic.h"
#include "login/pass_dlg.h"
#include "login/pwd_change.h"
#include "login/pwd_dlg.h"
#include "password.h"
#include "session.h"
#include "users/user_store.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace mes;
using mes::test::LoginTest;

namespace {

// Messages are compared as title|text, the form shownTexts() gives them.
const QString kWrong = "系统提示|无此用户或密码错误!";
const QString kThree = "系统提示|三次输入错误无法登录!";
const QString kExit = "系统提示|是否真要退出？";

// The dialog works on the controller, the controller on the store and the store on the data
// module, each by reference, so they are built in that order.
class LoginDialog : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        adminId = addAccount("Admin", secretHash(), "100,106,");
        // Ties badge B0001 to the Admin account; scanning it must bring up that account's name.
        addStaff("M1", "Admin", "B0001");
        store = std::make_unique<DmAccountStore>(*dm);
        logic = std::make_unique<LoginController>(*store);
        dlg = std::make_unique<TPassDlg>(*logic);
        dlg->show();
    }
    void TearDown() override {
        // Released from the dialog down, and before the base class cleans up, so nothing outlives
        // what it refers to.
        dlg.reset();
        logic.reset();
        store.reset();
        LoginTest::TearDown();
    }

    QString adminId;
    std::unique_ptr<DmAccountStore> store;
    std::unique_ptr<LoginController> logic;
    std::unique_ptr<TPassDlg> dlg;
};

// The third failure shows two messages, its own and the limit, which makes four. The limit closes
// the dialog without the exit question that other ways of closing ask.
TEST_P(LoginDialog, ThreeWrongPasswordsEndTheDialog) {
    QTest::keyClicks(dlg->userBox, "Admin");
    for (int i = 0; i < 3; ++i) {
        dlg->passwordBox->setText("wrong");
        QTest::mouseClick(dlg->okButton, Qt::LeftButton);
        if (i < 2) {
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->focusWidget(), dlg->userBox);
        }
    }
    EXPECT_EQ(shownTexts(), QStringList({kWrong, kWrong, kWrong, kThree}));
    EXPECT_EQ(shown[3].kind, Dialogs::Kind::Warning);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_P(LoginDialog, EnterWalksFromBadgeToPasswordToOk) {
    dlg->userBox->clear();
    QTest::keyClicks(dlg->userBox, "B0001");  // the scanner types, then Enter
    // Enter looks the badge up, puts the account name in its place and moves on to the password.
    QTest::keyClick(dlg->userBox, Qt::Key_Return);
    EXPECT_EQ(dlg->userBox->text(), QString("Admin"));
    EXPECT_EQ(dlg->focusWidget(), dlg->passwordBox);

    QTest::keyClicks(dlg->passwordBox, "secret");
    QTest::keyClick(dlg->passwordBox, Qt::Key_Return);
    EXPECT_EQ(dlg->focusWidget(), dlg->okButton);
    EXPECT_TRUE(dlg->isVisible());  // Enter in the password box does not log in
    EXPECT_TRUE(shown.empty());

    QTest::keyClick(dlg->okButton, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // After a login the controller holds the account's row; the rights come back as they were
    // stored, trailing comma included.
    EXPECT_EQ(logic->row().id, adminId);
    EXPECT_EQ(logic->row().qx, QString("100,106,"));
}

// An empty box keeps the focus. A text that matches no badge is left alone and the focus moves on,
// since it may be an account name typed by hand.
TEST_P(LoginDialog, EnterInAnEmptyUserBoxStaysThere) {
    dlg->userBox->clear();
    QTest::keyClick(dlg->userBox, Qt::Key_Return);
    EXPECT_EQ(dlg->focusWidget(), dlg->userBox);
    QTest::keyClicks(dlg->userBox, "B9999");  // unknown badge: stays as scanned
    QTest::keyClick(dlg->userBox, Qt::Key_Return);
    EXPECT_EQ(dlg->userBox->text(), QString("B9999"));
    EXPECT_EQ(dlg->focusWidget(), dlg->passwordBox);
    EXPECT_TRUE(dlg->isVisible());
}

struct CloseCase {
    const char* how;
    bool yes;
};

// Three ways of closing, each answered No and then Yes. No must leave the dialog and the
// controller open; Yes rejects the one and cancels the other.
TEST_P(LoginDialog, EveryWayOfClosingAsksFirst) {
    const CloseCase cases[] = {{"cancel", false}, {"escape", false}, {"close box", false},
                               {"cancel", true},  {"escape", true},  {"close box", true}};
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.yes ? " yes" : " no"));
        shown.clear();
        // A new pair for each case, because a Yes leaves the controller cancelled and the dialog
        // closed.
        logic = std::make_unique<LoginController>(*store);
        dlg = std::make_unique<TPassDlg>(*logic);
        dlg->show();
        // Queued before the dialog is closed: the question comes up inside that call and needs its
        // answer there.
        answers.push_back(c.yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        if (std::string(c.how) == "cancel")
            QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
        else if (std::string(c.how) == "escape")
            QTest::keyClick(dlg->passwordBox, Qt::Key_Escape);
        else
            dlg->close();
        EXPECT_EQ(shownTexts(), QStringList({kExit}));
        EXPECT_EQ(dlg->isVisible(), !c.yes);
        if (c.yes) {
            EXPECT_EQ(dlg->result(), QDialog::Rejected);
        }
        EXPECT_EQ(logic->state(), c.yes ? LoginController::State::Cancelled : LoginController::State::Open);
    }
}

// Three clicks would reach the limit for wrong passwords. A database error is not a wrong
// password, so the count stays 0 and the user can try again.
TEST_P(LoginDialog, DatabaseErrorKeepsTheDialogOpen) {
    dm->Disconnect();
    dlg->userBox->setText("Admin");
    dlg->passwordBox->setText("secret");
    for (int i = 0; i < 3; ++i) QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 3);
    for (const auto& m : shown) EXPECT_EQ(m.kind, Dialogs::Kind::Critical);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(logic->failures(), 0);
}

TEST_P(LoginDialog, RunLoginSetsTheSessionAndKeepsTheLastUser) {
    // runLogin makes a dialog of its own; the fixture's is not used here.
    dlg->hide();
    // The session is shared by the whole process, so it is emptied to show that runLogin fills it.
    session().CurUser.clear();
    session().CurUserID.clear();
    // Queued before runLogin, which does not return until its modal dialog has closed.
    dialogs.queueDialogOf<TPassDlg>([](TPassDlg& d) {
        EXPECT_EQ(d.userBox->text(), QString());  // nobody logged in on this PC yet
        // The account is stored as Admin and the password without the blank: the name matches in
        // either case and the blank is dropped. The session keeps the name as typed.
        d.userBox->setText("admin");
        d.passwordBox->setText(" secret");
        d.okButton->click();
    });
    QString rights;
    EXPECT_TRUE(runLogin(*dm, nullptr, &rights));
    EXPECT_EQ(session().CurUser, QString("admin"));
    EXPECT_EQ(session().CurUserID, adminId);
    EXPECT_EQ(rights, QString("100,106,"));
    EXPECT_TRUE(shown.empty());

    // The next login starts with that account; cancelling it ends the login.
    answers.push_back(Dialogs::Answer::Yes);
    dialogs.queueDialogOf<TPassDlg>([](TPassDlg& d) {
        EXPECT_EQ(d.userBox->text(), QString("admin"));
        d.cancelButton->click();
    });
    EXPECT_FALSE(runLogin(*dm, nullptr));
    EXPECT_EQ(shownTexts(), QStringList({kExit}));
}

// An account made by the staff import has no password: it is locked, not
// claimed by whoever types its name first. The password Admin hands out is
// good for one login, which must replace it; a login that does not replace
// it does not go through.
TEST_P(LoginDialog, OnlyTheOneTimePasswordOpensAnImportedAccount) {
    dlg->hide();
    // An empty stored password stands for an account that has none yet.
    const QString id = addAccount("王五", "");
    DmAccountStore accounts(*dm);
    LoginController first(accounts);
    // Typing nothing would equal the empty stored password, and still it must not log in.
    EXPECT_EQ(first.tryLogin("王五", "").messages.at(0).text, QString("此帐号还没有密码，请管理员设置密码！"));
    EXPECT_EQ(first.state(), LoginController::State::Open);

    // Admin sets the password here, not the account's owner, and that makes it good for one login.
    UserStore(*dm->acnDB(), adminId.toLongLong()).change(id.toLongLong(), "王五", QString("temp1"), "");
    // Only queues the answers; the dialog opens when runLogin is called. Dialogs that follow the
    // login are queued after this.
    const auto login = [this](const char* password) {
        dialogs.queueDialogOf<TPassDlg>([password](TPassDlg& d) {
            d.userBox->setText("王五");
            d.passwordBox->setText(password);
            d.okButton->click();
        });
    };
    login("temp1");
    // Cancelling the new password ends the login; the one-time one stays.
    dialogs.queueDialogOf<TfrmPwd>([](TfrmPwd& d) { d.btnCancel->click(); });
    EXPECT_FALSE(runLogin(*dm, nullptr));
    // The one-time password still matches, so the same login can be tried again below.
    EXPECT_TRUE(checkPassword("temp1", storedPwd(id)));
    EXPECT_EQ(shownTexts(), QStringList({"系统提示|此密码只能使用一次，请先设置新密码！"}));
    shown.clear();

    login("temp1");
    dialogs.queueDialogOf<TfrmPwd>([](TfrmPwd& d) {
        // All attempts run in one dialog: each refusal leaves it open, and only the last one
        // closes it.
        d.edOldPwd->setText("temp1");
        d.edNewPwd->setText("  ");  // blank is no password
        d.edConfirmPwd->setText("  ");
        d.btnOk->click();
        EXPECT_TRUE(d.isVisible());
        // The one-time password kept would stay known to whoever handed it
        // out (issue 45 item 11), typed with blanks around it as well.
        for (const char* same : {"temp1", " temp1 "}) {
            // The blanks around the second one are dropped before comparing, so it counts as the
            // same password.
            d.edNewPwd->setText(same);
            d.edConfirmPwd->setText(same);
            d.btnOk->click();
            EXPECT_TRUE(d.isVisible()) << same;
            EXPECT_EQ(d.focusWidget(), d.edNewPwd) << same;
        }
        d.edNewPwd->setText("wu5");
        d.edConfirmPwd->setText("wu5");
        d.btnOk->click();
    });
    EXPECT_TRUE(runLogin(*dm, nullptr));
    EXPECT_TRUE(checkPassword("wu5", storedPwd(id)));
    // Five messages in order: the demand for a new password, one refusal for the blank, two for
    // the repeated password, and the success.
    EXPECT_EQ(shownTexts(),
              QStringList({"系统提示|此密码只能使用一次，请先设置新密码！", "系统提示|新密码不能为空，请重新输入！",
                           "系统提示|新密码不能与一次性密码相同，请重新输入！",
                           "系统提示|新密码不能与一次性密码相同，请重新输入！", "系统提示！|密码修改成功！"}));
    shown.clear();

    // From now on the password is his own: no question at the login.
    login("wu5");
    // No password dialog is queued and no message is expected, so this login has to go straight
    // through.
    EXPECT_TRUE(runLogin(*dm, nullptr));
    EXPECT_TRUE(shownTexts().isEmpty());
}

using PasswordDialog = LoginTest;

// Enter in the last box does what the OK button does: it saves and closes the dialog.
TEST_P(PasswordDialog, EnterChangesThePassword) {
    const QString id = addAccount("Admin", secretHash());
    DmAccountStore store(*dm);
    PasswordChange change(store, AccountKey::byId(id));
    TfrmPwd dlg(change);
    dlg.show();
    QTest::keyClicks(dlg.edOldPwd, "secret");
    QTest::keyClicks(dlg.edNewPwd, "abc");
    QTest::keyClicks(dlg.edConfirmPwd, "abc");
    QTest::keyClick(dlg.edConfirmPwd, Qt::Key_Return);
    EXPECT_EQ(shownTexts(), QStringList({"系统提示！|密码修改成功！"}));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(checkPassword("abc", storedPwd(id)));
}

TEST_P(PasswordDialog, WrongOldPasswordGoesBackToIt) {
    const QString id = addAccount("Admin", secretHash());
    DmAccountStore store(*dm);
    PasswordChange change(store, AccountKey::byId(id));
    TfrmPwd dlg(change);
    dlg.show();
    dlg.edOldPwd->setText("nope");
    dlg.edNewPwd->setText("abc");
    dlg.edConfirmPwd->setText("abc");
    // The focus is put elsewhere first, so finding it in the old password box means the dialog
    // moved it there.
    dlg.edConfirmPwd->setFocus();
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList({"系统提示|输入的旧密码错误，请重新输入！"}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.edOldPwd);
    // The stored text itself is compared, so even saving the same password again under a new hash
    // would show.
    EXPECT_EQ(storedPwd(id), secretHash());
}

TEST_P(PasswordDialog, MissingAccountFailsThroughTheMenuEntry) {
    addAccount("Admin", "");
    // No account has this id. The dialog goes by the id in the session, so the Admin account added
    // above does not help.
    session().CurUserID = "424242";
    dialogs.queueDialogOf<TfrmPwd>([](TfrmPwd& d) {
        // The blank new password brings no message of its own here, unlike after a one-time login;
        // the missing account is all that is reported.
        d.btnOk->click();  // blank old password, blank new ones
        EXPECT_TRUE(d.isVisible());
        // The failed change leaves the modal dialog open, so it has to be cancelled for
        // runPasswordChange to return, and it then returns false.
        d.btnCancel->click();
    });
    EXPECT_FALSE(runPasswordChange(*dm, nullptr));
    EXPECT_EQ(shownTexts(), QStringList({"系统提示|密码修改失败！账号不存在。"}));
}

// Parameterised tests run only once they are instantiated, so each fixture needs its own line
// here.
MES_INSTANTIATE_ENGINES(LoginDialog);
MES_INSTANTIATE_ENGINES(PasswordDialog);

}  // namespace
