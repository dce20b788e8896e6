// User management through its real dialogs, offscreen: the account dialog
// stays open on a refused name, a remark change keeps the password, rights
// pages keep their own boxes, Admin and oneself are guarded, the import
// makes one account per name.
#include "dialog_capture.h"
#include "dialogs.h"
#include "mainwin/core_windows.h"
#include "mainwin/window_catalogue.h"
#include "password.h"
#include "sql.h"
#include "test_db.h"
#include "action.h"
#include "users/rights_catalogue.h"
#include "users/user_setup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <deque>
#include <functional>

using namespace mes;

namespace {

class UserWindow : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        capture.runQueuedDialogs();
        admin = add("Admin", "100,", hashPassword("root"));
        me = add("zhou", "100,201,", hashPassword("pw"));
    }
    qint64 add(const QString& acct, const QString& qx, const QString& pwd) {
        return db::scalar(t.db(),
                          "INSERT INTO tabPower (Acct, Pwd, Qx, Remark, PlaceId) VALUES (:a, :p, :q, '', '') RETURNING ID",
                          {{":a", acct}, {":p", pwd}, {":q", qx}})
            .toLongLong();
    }
    QString column(const QString& acct, const QString& col) {
        return db::scalar(t.db(), "SELECT " + col + " FROM tabPower WHERE Acct = :a", {{":a", acct}}).toString();
    }
    // A runner step for the account dialog: fill the boxes and press OK;
    // the dialog's own result comes back (Rejected when it stayed open).
    std::function<int(QDialog&)> fillAccount(const QString& acct, const QString* pwd, const QString& remark) {
        const std::optional<QString> p = pwd ? std::optional<QString>(*pwd) : std::nullopt;
        return [=](QDialog& d) {
            auto& e = dynamic_cast<TFrmUserSetup_Edt&>(d);
            e.edtAcct->setText(acct);
            if (p) {
                e.passwordBox->setFocus();
                e.passwordBox->selectAll();
                e.passwordBox->insert(*p);  // as typed: marks the box edited
            }
            e.edtRemark->setText(remark);
            e.btnOk->click();
            return e.result();
        };
    }

    test::TestDatabase t{GetParam()};
    qint64 admin = 0, me = 0;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    QStringList& shown = capture.shown;
    int& questions = capture.questions;
    std::deque<Dialogs::Runner>& steps = capture.dialogSteps;
};

TEST_P(UserWindow, AccountsAreAddedChangedAndDeletedThroughTheDialogs) {
    TfrmUserSetup w(t.db(), me);
    ASSERT_EQ(w.TreeUser->topLevelItemCount(), 2);

    const QString pw = "s3cret";
    steps.push_back(fillAccount("ADMIN", &pw, "重名"));  // refused: the dialog stays
    w.btnAppend->click();
    EXPECT_EQ(shown, QStringList{"系统提示|帐号已存在，请重新输入！"});
    EXPECT_EQ(w.TreeUser->topLevelItemCount(), 2);
    shown.clear();

    steps.push_back(fillAccount(" wang ", &pw, "班长"));
    w.btnAppend->click();
    ASSERT_EQ(w.TreeUser->topLevelItemCount(), 3);
    EXPECT_EQ(w.selected()->acct, "wang");
    EXPECT_TRUE(checkPassword(pw, column("wang", "Pwd")));

    // Only the remark changes: the placeholder stays and the password works.
    steps.push_back(fillAccount("wang", nullptr, "组长"));
    w.btnModify->click();
    EXPECT_EQ(column("wang", "Remark"), "组长");
    EXPECT_TRUE(checkPassword(pw, column("wang", "Pwd")));
    EXPECT_EQ(w.TreeUser->currentItem()->text(1), "组长");
    EXPECT_TRUE(w.TreeUser->currentItem()->font(0).bold());

    // Admin cannot be renamed; the dialog stays open.
    ASSERT_TRUE(w.selectAccount("admin"));
    steps.push_back(fillAccount("root", nullptr, ""));
    w.btnModify->click();
    EXPECT_EQ(shown.last(), "系统提示|＂admin＂是系统帐号，不能改名！");
    EXPECT_EQ(column("Admin", "Acct"), "Admin");

    // Admin is never deleted and nobody is asked about it.
    w.btnDel->click();
    EXPECT_EQ(shown.last(), "提示|＂admin＂是系统帐号，不能删除！");
    EXPECT_EQ(questions, 0);
    // Oneself: asked, then refused.
    ASSERT_TRUE(w.selectAccount("zhou"));
    w.btnDel->click();
    EXPECT_EQ(shown.last(), "系统提示|不能删除当前登录的帐号！");
    // Another: asked first; "no" keeps it.
    ASSERT_TRUE(w.selectAccount("wang"));
    capture.fallback = Dialogs::Answer::No;
    w.btnDel->click();
    EXPECT_EQ(w.TreeUser->topLevelItemCount(), 3);
    capture.fallback = Dialogs::Answer::Yes;
    w.btnDel->click();
    EXPECT_EQ(w.TreeUser->topLevelItemCount(), 2);
    EXPECT_EQ(questions, 3);
}

TEST_P(UserWindow, RightsPagesAndTheNumbersNoBoxCarries) {
    db::exec(t.db(), "UPDATE tabPower SET Qx = '401,99999,' WHERE ID = :id", {{":id", me}});
    const qint64 li = add("li", "402,", "");
    TfrmUserSetup w(t.db(), me);
    ASSERT_TRUE(w.selectAccount("zhou"));
    steps.push_back([](QDialog& d) {
        auto& r = dynamic_cast<TFrmUserSetup_Detail&>(d);
        EXPECT_EQ(r.pages->tabText(r.pages->currentIndex()), "特殊权限");
        EXPECT_TRUE(r.box("401")->isChecked());
        // Check one box on the production page, then clear another page.
        r.pages->setCurrentIndex(rightPages().indexOf("生产管理"));
        r.box("402")->setChecked(true);
        r.pages->setCurrentIndex(rightPages().indexOf("系统"));
        r.selectAllButton->click();  // 全选 on 系统 only
        r.clearAllButton->click();   // and 全清 again
        r.box("100")->setChecked(true);
        r.pages->setCurrentIndex(rightPages().indexOf("其他权限"));
        r.box("11001")->setChecked(true);  // a right no menu carries
        r.btnOK->click();
        return r.result();
    });
    w.btnGrant->click();
    EXPECT_EQ(column("zhou", "Qx"), "100,401,402,11001,99999,");

    // Once zhou has dropped right 100, Admin is its last holder and keeps it.
    db::exec(t.db(), "UPDATE tabPower SET Qx = '201,' WHERE ID = :id", {{":id", me}});
    w.reload();
    ASSERT_TRUE(w.selectAccount("admin"));
    steps.push_back([](QDialog& d) {
        auto& r = dynamic_cast<TFrmUserSetup_Detail&>(d);
        r.box("100")->setChecked(false);
        r.btnOK->click();
        return r.result();
    });
    w.btnGrant->click();
    EXPECT_EQ(shown.last(), "系统提示|至少要保留一个拥有用户管理[100]权限的帐号！");
    EXPECT_EQ(column("Admin", "Qx"), "100,");

    // Store rights: the button is offered.
    db::exec(t.db(), "INSERT INTO tabPlace (PlaceName, placeNo) VALUES ('成品库', '01')");
    ASSERT_TRUE(w.selectAccount("li"));
    EXPECT_FALSE(w.btnStores->isHidden());
    steps.push_back([](QDialog& d) {
        auto& p = dynamic_cast<TfrmsetPlace&>(d);
        p.boxes().first()->setChecked(true);
        return int(QDialog::Accepted);
    });
    w.btnStores->click();
    EXPECT_EQ(idListNumbers(column("li", "PlaceId")).size(), 1);
    (void)li;
}

TEST_P(UserWindow, StaffImportWithRepeatedNamesMakesOneAccount) {
    for (const char* id : {"01001", "01002"})
        db::exec(t.db(), "INSERT INTO TabMan (ManID, ManName, Remark, isGo) VALUES (:i, '王五', '焊工', 0)", {{":i", id}});
    TfrmUserSetup w(t.db(), me);
    w.btnLedIn->click();
    EXPECT_EQ(w.TreeUser->topLevelItemCount(), 3);
    EXPECT_EQ(column("王五", "Pwd"), "");
    // What holds (issue 45 item 12): the new account is locked until a
    // password is given it under 修改, and that one serves the first login only.
    EXPECT_EQ(shown.last(),
              "系统提示|已导入 1 个帐号。新帐号还没有密码，不能登录：请选中帐号按“修改”设置密码，"
              "该密码只能用于第一次登录，登录时须改为自己的密码。");
    w.btnLedIn->click();
    EXPECT_EQ(w.TreeUser->topLevelItemCount(), 3);
}

TEST(UserWindowCatalogue, TheMenuOpensUserManagementAndThePersonnelWindow) {
    registerCoreWindows();
    ASSERT_NE(windowFactory("TfrmUserSetup"), nullptr);
    EXPECT_TRUE(bool(windowFactory("TfrmUserSetup")->runModal));
    ASSERT_NE(windowFactory("TfrmManager"), nullptr);
    EXPECT_TRUE(bool(windowFactory("TfrmManager")->create));
}

MES_INSTANTIATE_ENGINES(UserWindow);

}  // namespace
