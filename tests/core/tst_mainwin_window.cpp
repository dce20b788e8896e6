// The real main window, offscreen, over a data module on each engine: the
// creation sequence, rights, the function-number box, the window registry,
// the task table, backup and restore.
#include "codes/code_dialog.h"
#include "dialogs.h"
#include "dialog_capture.h"
#include "dm_public.h"
#include "gbk.h"
#include "login/pwd_dlg.h"
#include "mainwin/core_windows.h"
#include "mainwin/main_window.h"
#include "session.h"
#include "settings_values.h"
#include "sql.h"
#include "test_db.h"
#include "mainwin/window_catalogue.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <deque>

using namespace mes;

namespace {

// A working window of a class that the tests stand in for; it counts how
// often it was loaded.
class FakeWindow : public QWidget {
public:
    // The title carries class and kind, such as "TfrmDBTab 8", which is the text the window list
    // tests compare.
    FakeWindow(QWidget* parent, const QString& cls, int kind) : QWidget(parent), kind(kind) {
        setWindowTitle(QString("%1 %2").arg(cls).arg(kind));
    }
    int kind;
    // Creation counts as the first load, so opening the same window once more makes this 2.
    int loads = 1;
};

// Runs the real main window against a temporary home folder and a test database. SetUp writes the
// files, replaces login and dialogs and creates the data module; start() then logs an account in
// and creates the window. A test that needs other files or rows must write them before start().
class MainWindowTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The data module gets the connection of the test database itself, so rows written through
        // t and rows written by the program meet in the same place.
        const auto& s = t.settings();
        const QByteArray line = s.driver == "QPSQL"
            ? QString("SvrDriver=QPSQL,SvrName=%1:%2,SvrDB=%3,SvrUser=%4,SvrPass=%5")
                  .arg(s.host).arg(s.port).arg(s.database, s.user, s.password).toUtf8()
            : QString("SvrDriver=QSQLITE,SvrDB=%1").arg(s.database).toUtf8();
        writeFile("Config.ini", line + "\r\n");
        // Four lines in GBK: line id, station id, the text for the status bar and the window
        // title. Tests that check these overwrite the file before start().
        writeFile("DB/inifile.txt", toGbk("1\r\n1\r\n\r\n生产管理\r\n"));
        // The session is global to the process, so the user and line of the previous test would
        // otherwise carry over.
        session() = Session();
        // Placed commands are kept in the settings and would otherwise reach the next test.
        writeSettingText("Bars", "Placed", {});
        for (const char* cls : {"TfrmDBTab", "TfrmSetWrkGrp", "TfrmAddMaterial", "TfrmPutup", "TfrmDBTabw", "TfrmInStore"}) {
            const QString name = QString::fromUtf8(cls);
            // The first function creates a window and counts it, the second loads an open one
            // again with a kind. The third, which runs a modal window, stays empty here.
            registerWindow(name, {[this, name](TfrmMain& main, int kind) {
                                      ++created[name];
                                      return new FakeWindow(&main, name, kind);
                                  },
                                  [](QWidget* w, int kind) {
                                      // The cast holds because the widgets of these classes come
                                      // from the creating function just above.
                                      auto* f = static_cast<FakeWindow*>(w);
                                      f->kind = kind;
                                      ++f->loads;
                                  },
                                  {},
                                  {}});
        }
        // Stands in for the login dialog. An empty loginAs plays the cancelled login; otherwise
        // the session gets the user as after a real one, without any password check.
        mainWindowHooks().login = [this](TdmPublic&, QWidget*) {
            if (!loginAs.isEmpty()) {
                session().CurUser = loginAs;
                session().CurUserID = loginId;
            }
            return !loginAs.isEmpty();
        };
        // Keeps the request so that a test can check title and file name, and answers with the
        // file the test has chosen.
        dialogs.chooseFile([this](QWidget*, const FileRequest& r) {
            lastRequest = r;
            return chosenFile;
        });
        // This comes after the files are written, because the data module is pointed at that
        // folder.
        dm = std::make_unique<TdmPublic>(home.path());
        ASSERT_TRUE(dm->DataModuleCreate());
    }
    void TearDown() override {
        if (main) {
            // A Yes is left ready in case ending the program asks. The window goes while the hooks
            // and the data module it was built on still exist.
            answers.push_back(Dialogs::Answer::Yes);
            main->endProgram();
            main.reset();
        }
        // These entries and the login hook capture this fixture, so they must not outlive it.
        for (const char* cls : {"TfrmDBTab", "TfrmSetWrkGrp", "TfrmAddMaterial", "TfrmPutup", "TfrmDBTabw", "TfrmInStore"})
            unregisterWindow(QString::fromUtf8(cls));
        mainWindowHooks().login = {};
    }

    void writeFile(const QString& name, const QByteArray& bytes) {
        // Creates the folder first, so names such as "HistoryDB/notes.BAK" work in the new, empty
        // home.
        QDir(home.path()).mkpath(QFileInfo(home.filePath(name)).path());
        QFile f(home.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString addAccount(const QString& acct, const QString& qx) {
        // The password can stay empty because the login hook does not look at it.
        db::exec(t.db(), "INSERT INTO tabPower (Acct, Pwd, Qx) VALUES (:a, '', :q)", {{":a", acct}, {":q", qx}});
        return db::scalar(t.db(), "SELECT ID FROM tabPower WHERE Acct = :a", {{":a", acct}}).toString();
    }
    // Logs ACCT in with rights QX and creates the main window.
    bool start(const QString& acct, const QString& qx) {
        // The account must be stored before FormCreate, since the rights in it decide which
        // commands act.
        loginId = addAccount(acct, qx);
        loginAs = acct;
        main = std::make_unique<TfrmMain>(*dm);
        return main->FormCreate();
    }
    int indexOf(const QString& caption, bool toolBar = false) const {
        const CommandTable& c = CommandTable::standard();
        for (int i = 0; i < c.size(); ++i)
            if (c.at(i).caption == caption && c.at(i).toolBar == toolBar) return i;
        return -1;
    }
    // The caption must be spelt exactly as in the table, number and dots included; otherwise
    // indexOf gives -1.
    QAction* menuItem(const QString& caption) const { return main->menuAction(indexOf(caption)); }
    void typeNumber(const QString& text) {
        main->functionNumberBox()->setText(text);
        main->functionNumberButton()->click();
    }
    QStringList windowList() {
        // Sends the signal that opening the menu would send, so the list is brought up to date
        // without showing the menu. The window entries are those after the separator.
        emit main->windowMenu()->aboutToShow();
        QStringList out;
        bool after = false;
        for (QAction* a : main->windowMenu()->actions()) {
            if (a->isSeparator()) after = true;
            else if (after) out << a->text();
        }
        return out;
    }
    // Objects given to deleteLater go when their DeferredDelete event is handled. No event loop
    // runs between the steps of a test, so that is forced here.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    qint64 count(const QString& sql, const db::Params& p = {}) {
        // A new connection sees only what was committed, and it still works after a restore has
        // replaced the data or closed the program's own connection.
        auto c = t.connect();
        return db::scalar(*c, sql, p).toLongLong();
    }

    test::TestDatabase t{GetParam()};
    QTemporaryDir home;
    // Declared before main, which is built on it: members are destroyed in reverse order, so the
    // window goes first.
    std::unique_ptr<TdmPublic> dm;
    std::unique_ptr<TfrmMain> main;
    test::DialogCapture dialogs;
    // These references bind to members of dialogs and must therefore be declared after it.
    QStringList& shown = dialogs.shown;
    int& questions = dialogs.questions;
    std::deque<Dialogs::Answer>& answers = dialogs.answers;
    QHash<QString, int> created;
    QString loginAs, loginId, chosenFile;
    FileRequest lastRequest;
};

TEST_P(MainWindowTest, CreationPreparesTheSession) {
    db::exec(t.db(), "INSERT INTO tabLine (lineName) VALUES ('一号线')");
    db::exec(t.db(), "INSERT INTO TabWorkProcedure (WorkName) VALUES ('装配工位')");
    // The ids are read back and written into the station file, so the labels checked below come
    // from looking up these very rows.
    const qint64 lineId = db::scalar(t.db(), "SELECT MAX(ID) FROM tabLine").toLongLong();
    const qint64 stationId = db::scalar(t.db(), "SELECT MAX(ID) FROM TabWorkProcedure").toLongLong();
    db::exec(t.db(), "INSERT INTO tabini (ID, int1, int2) VALUES (10, 7, 1)");
    // Needed again because DataModuleCreate ran in SetUp, before this row of tabini existed.
    dm->CheckDatabaseVersion();
    writeFile("DB/inifile.txt", toGbk(QString("%1\r\n%2\r\n总装车间\r\n总装线管理\r\n").arg(lineId).arg(stationId)));
    ASSERT_TRUE(start("zhang", "401,"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_EQ(main->statusUser()->text(), "业务员 － zhang");
    EXPECT_EQ(main->lineLabel()->text(), "一号线");
    EXPECT_EQ(main->stationLabel()->text(), "装配工位");
    EXPECT_EQ(main->statusText()->text(), "总装车间");
    EXPECT_EQ(main->windowTitle(), "总装线管理");
    EXPECT_EQ(session().CurLineID, lineId);
    EXPECT_EQ(session().LineCount, 1);
    EXPECT_TRUE(session().hasServerTime());
    // The login record carries the title from the fourth line of the station file, so that file
    // has to be read before the record is written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOperRecord WHERE OperType = '登录' AND ManID = 'zhang' "
                     "AND WinFlag = '总装线管理'"), 1);
    // The day comes from the session's server time, as the record's does, and not from a clock
    // read of its own.
    const QString today = session().ServerTime().toString("yyyy-MM-dd");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabSetWrkGrp WHERE Curdate = :d AND ManName = 'zhang' AND GroupNo = :l",
                    {{":d", today}, {":l", lineId}}), 1);

    // The picture after login is taken with the real windows (the demo walk test).
}

TEST_P(MainWindowTest, CancelledLoginWritesNothing) {
    // The same row as in the creation test, so a missing shift record is due to the cancelled
    // login and not to missing settings.
    db::exec(t.db(), "INSERT INTO tabini (ID, int1, int2) VALUES (10, 7, 1)");
    dm->CheckDatabaseVersion();
    main = std::make_unique<TfrmMain>(*dm);
    // loginAs is still empty because start() was not called, so the hook reports a cancelled
    // login.
    EXPECT_FALSE(main->FormCreate());
    EXPECT_TRUE(shown.isEmpty()) << "not even the station file is read";
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOperRecord"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabSetWrkGrp"), 0);
}

TEST_P(MainWindowTest, MissingStationFileSkipsTheShiftRecord) {
    db::exec(t.db(), "INSERT INTO tabini (ID, int1, int2) VALUES (10, 7, 1)");
    db::exec(t.db(), "INSERT INTO tabLine (lineName) VALUES ('一号线')");
    dm->CheckDatabaseVersion();
    ASSERT_TRUE(QFile::remove(home.filePath("DB/inifile.txt")));
    ASSERT_TRUE(start("li", ""));
    // Captured messages read "caption|text". This one does not stop the creation: the lines are
    // still counted and the login is still recorded.
    EXPECT_EQ(shown, QStringList{"错误|配置文件inifile.txt不存在！"});
    EXPECT_EQ(session().LineCount, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOperRecord"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabSetWrkGrp"), 0);
}

TEST_P(MainWindowTest, RightsDecideWhatActs) {
    ASSERT_TRUE(start("wang", "204,"));
    menuItem("往来单位资料表[204]")->trigger();
    EXPECT_EQ(created["TfrmDBTab"], 1);
    EXPECT_TRUE(shown.isEmpty());
    // Triggering a disabled QAction does nothing, so the message also shows that a command without
    // its right stays enabled and refuses when used.
    menuItem("生产工位定义[302]...")->trigger();
    EXPECT_EQ(created["TfrmDBTab"], 1);
    EXPECT_EQ(shown, QStringList{"系统提示|您没有被授权使用该功能！"});
    shown.clear();
    // Numberless items are open to all; a numberless tool-bar button checks
    // the number of its menu item.
    menuItem("窗口重叠")->trigger();
    EXPECT_TRUE(shown.isEmpty());
    main->barAction(indexOf("采购入库", true))->trigger();
    EXPECT_EQ(shown, QStringList{"系统提示|您没有被授权使用该功能！"});
    // A window whose class this build lacks stays in its menu, disabled.
    EXPECT_FALSE(menuItem("产品工艺文件定义[304]...")->isEnabled());
    EXPECT_TRUE(menuItem("往来单位资料表[204]")->isEnabled());
}

TEST_P(MainWindowTest, FunctionNumberBoxResolvesAsTheMenuDoes) {
    ASSERT_TRUE(start("zhao", "403,204,104,"));
    typeNumber("403");
    // The shift scheduling window is the one behind the tool bar button that stands first for 403
    // in the table.
    EXPECT_EQ(created["TfrmSetWrkGrp"], 1) << "403 opens the shift scheduling";
    EXPECT_EQ(created["TfrmAddMaterial"], 0);
    EXPECT_TRUE(main->functionNumberBox()->text().isEmpty());
    EXPECT_FALSE(main->noRightShown());
    typeNumber("302");
    // The box reports a missing right by its own notice and not by a message, which is why shown
    // is still empty further down. The next number that works takes the notice away.
    EXPECT_TRUE(main->noRightShown());
    EXPECT_TRUE(main->functionNumberBox()->text().isEmpty());
    EXPECT_EQ(created["TfrmDBTab"], 0);
    main->functionNumberBox()->setText(" 204 ");
    // The Return key must act like the button, and the blanks around 204 must not matter.
    emit main->functionNumberBox()->returnPressed();
    EXPECT_EQ(created["TfrmDBTab"], 1);
    EXPECT_FALSE(main->noRightShown());
    EXPECT_TRUE(shown.isEmpty());
    typeNumber("");
    EXPECT_EQ(shown, QStringList{"系统提示|请输入功能模块编号！"});
    // The hidden 104 works through the box: it asks first, and "No" keeps the tasks.
    db::exec(t.db(), "INSERT INTO tabCurTask (DuctId, sNumber) VALUES (1, 5)");
    shown.clear();
    typeNumber("104");
    // No answer was queued, so the question counts as "No" and the task stays. The queued Yes then
    // lets the second attempt empty the table.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCurTask"), 1);
    answers.push_back(Dialogs::Answer::Yes);
    typeNumber("104");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCurTask"), 0);
}

TEST_P(MainWindowTest, AWindowOpenedTwiceIsOneWindow) {
    ASSERT_TRUE(start("qian", "204,302,"));
    menuItem("往来单位资料表[204]")->trigger();
    menuItem("往来单位资料表[204]")->trigger();
    EXPECT_EQ(created["TfrmDBTab"], 1);
    // Gives back the open window of that kind without loading it: the two loads are the creation
    // and the second menu click.
    auto* first = static_cast<FakeWindow*>(main->openWindow("TfrmDBTab", 8));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->loads, 2) << "an open list is loaded again";
    menuItem("生产工位定义[302]...")->trigger();
    EXPECT_EQ(created["TfrmDBTab"], 2) << "another kind is another window";
    // Kind 11 is what menu item 302 opens. Windows are told apart by class and kind together, so
    // both lists stay open side by side.
    EXPECT_EQ(main->activeWindowOf("TfrmDBTab"), main->openWindow("TfrmDBTab", 11));
    EXPECT_EQ(windowList(), QStringList({"TfrmDBTab 8", "TfrmDBTab 11"}));

    main->mdiArea()->subWindowList().first()->close();
    // The closed window is deleted later, so without this step it could still be listed.
    flushDeletes();
    EXPECT_EQ(windowList(), QStringList({"TfrmDBTab 11"}));
    // A lookup for a closed window gives null and does not create one.
    EXPECT_EQ(main->openWindow("TfrmDBTab", 8), nullptr);

    menuItem("往来单位资料表[204]")->trigger();
    menuItem("窗口水平平铺")->trigger();
    const auto subs = main->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    // Windows tiled this way have the same width and stand below each other, so the y positions
    // differ while the widths agree.
    EXPECT_EQ(subs[0]->width(), subs[1]->width());
    EXPECT_NE(subs[0]->y(), subs[1]->y());
    menuItem("关闭所有子窗口...")->trigger();
    flushDeletes();
    EXPECT_TRUE(windowList().isEmpty());
    EXPECT_TRUE(main->registry().entries().isEmpty());
}

TEST_P(MainWindowTest, CloseQuestionAndPlacedCommands) {
    ASSERT_TRUE(start("sun", ""));
    main->show();
    // With no answer queued the question counts as "No", so close() must report that the window
    // stays.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(shown, QStringList{"系统提示|是否真要退出MES生产系统？"});
    // 包装入库 stands in no displayed bar until it is placed; then it acts
    // and its shortcut is live.
    const int packing = indexOf("包装入库...");
    EXPECT_FALSE(main->placeCommand(indexOf("创建任务数据库[104]..."), true)) << "hidden commands cannot be placed";
    ASSERT_TRUE(main->placeCommand(packing, true));
    QAction* placed = nullptr;
    // The bar that takes a placed command is not fixed here, so all tool bars are searched for its
    // text.
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->text() == "包装入库...") placed = a;
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->shortcut(), QKeySequence("Ctrl+G"));
    // The account has no rights at all, so this also shows that the command needs none.
    placed->trigger();
    EXPECT_EQ(created["TfrmPutup"], 1);
    // The setting keeps the caption and not an index.
    EXPECT_EQ(readSettingText("Bars", "Placed"), "包装入库...");
}

// The core's modal dialogs run through the dialog seam: the code
// dictionary of a menu's category, user management, the password change and
// the tool bars' customisation, each driven here and none left open.
TEST_P(MainWindowTest, TheCoreDialogsRunThroughTheSeam) {
    registerCoreWindows();
    // This code belongs to category 26, the menu's tag. The dialog must show 25, so the root has
    // no children; a dialog opened on 26 would list the row.
    db::exec(t.db(), "INSERT INTO TabGramCode (TypeID, RecordID, MyCode, Remark) VALUES (26, 0, '变形', '')");
    ASSERT_TRUE(start("admin", "100,106,205,"));
    QStringList ran;
    // Called for each modal dialog in place of a user. What it returns is the dialog's result, so
    // each path also ends the dialog.
    dialogs.onDialog([&](QDialog& d) {
        ran << d.windowTitle();
        if (auto* codes = dynamic_cast<TfrmCode*>(&d)) {
            EXPECT_EQ(codes->category(), 25) << "the menu's tag less one";
            EXPECT_EQ(codes->tvCode->topLevelItem(0)->childCount(), 0);
        } else if (auto* pwd = dynamic_cast<TfrmPwd*>(&d)) {
            pwd->btnCancel->click();
        } else if (d.windowTitle() == "自定义") {
            // The first placeable command ticked: it stands on the bar.
            auto* list = d.findChild<QListWidget*>();
            EXPECT_TRUE(list && list->count() > 0);
            if (list) list->item(0)->setCheckState(Qt::Checked);
            // The early return keeps this dialog away from the reject() below; only an accepted
            // customisation stores the placed commands.
            d.accept();
            return int(QDialog::Accepted);
        }
        d.reject();
        return int(QDialog::Rejected);
    });
    menuItem("不合格品描述定义[205]...")->trigger();
    menuItem("用户管理[100]...")->trigger();
    menuItem("修改密码[106]...")->trigger();
    main->customiseBars();
    // The titles in order show that each of the four commands opened exactly one dialog.
    EXPECT_EQ(ran, QStringList({"代码维护(在代码树点击右键可进行其维护)", "用户管理", "修改密码", "自定义"}));
    EXPECT_FALSE(readSettingText("Bars", "Placed").isEmpty()) << "the customisation's OK placed the ticked command";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The registry outlives the test, so the real dialogs are taken out again.
    for (const char* cls : {"TfrmPwd", "TfrmCode", "TfrmUserSetup", "TfrmManager"}) unregisterWindow(cls);
}

TEST_P(MainWindowTest, BackupChangeRestoreBringsTheDataBack) {
    ASSERT_TRUE(start("admin", "102,103,"));
    db::exec(t.db(), "INSERT INTO tabLine (lineName) VALUES ('备份前')");
    chosenFile = home.filePath("HistoryDB/2024-01-01.BAK");
    // The target already exists with useless content, so the backup has to replace it; the restore
    // below reads the same file and would fail on the old text.
    writeFile("HistoryDB/2024-01-01.BAK", "an older file of that name");
    menuItem("数据备份[102]...")->trigger();
    ASSERT_EQ(shown, QStringList{"系统提示！|数据备份成功！"});
    EXPECT_EQ(lastRequest.title, "数据库备份！");
    EXPECT_TRUE(lastRequest.fileName.endsWith(".BAK"));
    // Group and others must not be able to read the backup, which holds the whole database.
    EXPECT_EQ(QFileInfo(chosenFile).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // No partly written file may stay beside the finished one.
    EXPECT_FALSE(QFile::exists(chosenFile + ".part"));

    // One row is added and one removed after the backup. The restore has to undo both, so merely
    // adding the saved rows to the present ones would not pass.
    db::exec(t.db(), "INSERT INTO tabLine (lineName) VALUES ('备份后')");
    db::exec(t.db(), "DELETE FROM tabLine WHERE lineName = '备份前'");
    shown.clear();
    answers.push_back(Dialogs::Answer::Yes);
    menuItem("数据恢复[103]...")->trigger();
    // The question is captured along with the messages, so it comes first and the success message
    // second.
    ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("系统提示|恢复将以备份文件"));
    // Issue 50: the question says truly who is connected; SQLite cuts no one off.
    if (t.isPostgres())
        EXPECT_TRUE(shown[0].contains("连接着数据库的电脑：127.0.0.1（")) << shown[0].toStdString();
    else
        EXPECT_FALSE(shown[0].contains("断开")) << shown[0].toStdString();
    EXPECT_EQ(shown[1], "系统提示！|恭喜！数据库成功恢复！");
    // A successful restore ends the program.
    EXPECT_TRUE(main->programEnded());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabLine WHERE lineName = '备份前'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabLine WHERE lineName = '备份后'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabPower WHERE Acct = 'admin'"), 1);
}

TEST_P(MainWindowTest, ANonBackupFileIsRefusedBeforeAnythingChanges) {
    ASSERT_TRUE(start("admin", "103,"));
    db::exec(t.db(), "INSERT INTO tabLine (lineName) VALUES ('保留')");
    chosenFile = home.filePath("HistoryDB/notes.BAK");
    // The text starts almost like the header of an SQLite file, "SQLite format 3", so a check of
    // the first word alone would let it through.
    writeFile("HistoryDB/notes.BAK", "SQLite format 2 but not a database at all, nor a dump");
    menuItem("数据恢复[103]...")->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("系统提示|所选文件不是本系统的数据库备份，数据库没有改变。\n")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("notes.BAK")) << "the reason names the file";
    // The refusal comes before the confirmation is asked.
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(main->programEnded());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabLine WHERE lineName = '保留'"), 1);
    EXPECT_TRUE(dm->ExecSql("SELECT COUNT(*) FROM tabLine")) << "the connection was never closed";
    // A confirmed "no" changes nothing either.
    shown.clear();
    menuItem("数据备份[102]...")->trigger();  // no right to back up
    EXPECT_EQ(shown, QStringList{"系统提示|您没有被授权使用该功能！"});
}

// Issue 50: a backup chosen onto the live SQLite file (or the files SQLite
// keeps beside it) destroyed the database and said "数据备份成功！". It is
// refused, the database works on, and every failed backup shows its reason.
TEST_P(MainWindowTest, ABackupOntoTheLiveDatabaseIsRefusedAndAFailureSaysWhy) {
    ASSERT_TRUE(start("admin", "102,"));
    db::exec(t.db(), "INSERT INTO tabLine (lineName) VALUES ('保留')");
    struct Case {
        QString file;
        QString reason;  // a part of the reason shown
    };
    std::vector<Case> cases;
    writeFile("HistoryDB/plain", "a file where a folder should be");
    // This case runs on each engine: the folder in the path is a file, so nothing can be written
    // there. The wording of the reason is left open, since any text contains the empty string.
    cases.push_back({home.filePath("HistoryDB/plain/2024-01-01.BAK"), ""});
    if (!t.isPostgres()) {
        const QString live = t.settings().database;
        // The same file under another spelling. Comparing the path texts would miss it, so the
        // backup has to recognise the file itself.
        const QString viaDot = QFileInfo(live).absolutePath() + "/./" + QFileInfo(live).fileName();
        for (const QString& f : {live, live + "-wal", live + "-shm", viaDot})
            cases.push_back({f, "正在使用的数据库文件"});
    }
    for (const Case& c : cases) {
        shown.clear();
        chosenFile = c.file;
        menuItem("数据备份[102]...")->trigger();
        ASSERT_EQ(shown.size(), 1) << c.file.toStdString();
        EXPECT_TRUE(shown[0].startsWith("系统提示|数据库备份失败！请与软件供应商联系！\n")) << shown[0].toStdString();
        // Takes all that follows the first line, which is the fixed failure text.
        const QString reason = shown[0].section('\n', 1);
        EXPECT_FALSE(reason.trimmed().isEmpty()) << "the reason is shown: " << c.file.toStdString();
        EXPECT_TRUE(reason.contains(c.reason)) << shown[0].toStdString();
        // Read over a new connection after each attempt, so the data is still in the database and
        // not just in what the program holds.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tabLine WHERE lineName = '保留'"), 1) << c.file.toStdString();
    }
    EXPECT_TRUE(dm->ExecSql("SELECT COUNT(*) FROM tabLine")) << "the live database still reads";
}

// After user management the rights are read again (a removed right acts at
// once) and every working window is closed; the station set-up ends the
// program when it is accepted; an ERP import reports its kind.
TEST_P(MainWindowTest, ModalCommandsAndWhatFollowsThem) {
    int userRuns = 0, setupRuns = 0;
    std::vector<int> imports;
    // The third function runs the window as a modal one and returns its result. This one does what
    // user management would do: it takes 204 away in the database while the program still holds
    // the old rights.
    registerWindow("TfrmUserSetup", {{}, {}, [&](TfrmMain&, int) {
                                         ++userRuns;
                                         db::exec(t.db(), "UPDATE tabPower SET Qx = '100,101,603,' WHERE Acct = 'zhou'");
                                         return int(QDialog::Accepted);
                                     },
                                     {}});
    registerWindow("TfrminiSet", {{}, {}, [&](TfrmMain&, int) {
                                      ++setupRuns;
                                      // The first run is cancelled and the second accepted, so the
                                      // test can tell that only acceptance ends the program.
                                      return setupRuns == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted);
                                  },
                                  {}});
    // Returning true makes the program report the import as done.
    mainWindowHooks().erpImport = [&](TfrmMain&, int kind) {
        imports.push_back(kind);
        return true;
    };
    ASSERT_TRUE(start("zhou", "100,101,204,603,"));
    menuItem("往来单位资料表[204]")->trigger();
    ASSERT_EQ(main->registry().entries().size(), 1);
    menuItem("用户管理[100]...")->trigger();
    flushDeletes();
    EXPECT_EQ(userRuns, 1);
    // The list opened above is closed once user management returns.
    EXPECT_TRUE(main->registry().entries().isEmpty());
    EXPECT_FALSE(main->rights().contains("204"));
    // The right was held at the start, so this refusal comes from the rights read again after the
    // dialog.
    menuItem("往来单位资料表[204]")->trigger();
    EXPECT_EQ(shown, QStringList{"系统提示|您没有被授权使用该功能！"});
    shown.clear();

    menuItem("更新全部基础资料603]...")->trigger();
    // Menu item 603 passes kind 3 to the import.
    EXPECT_EQ(imports, std::vector<int>{3});
    EXPECT_EQ(shown, QStringList{"系统提示|全部基础资料更新完成！"});
    menuItem("更新商品资料[601]...")->trigger();
    EXPECT_EQ(imports.size(), 1u) << "no right to 601";

    menuItem("初始设定[101]...")->trigger();
    EXPECT_FALSE(main->programEnded());
    menuItem("初始设定[101]...")->trigger();
    EXPECT_TRUE(main->programEnded());
    // These functions hold references to local variables of this test and must be gone before it
    // returns.
    unregisterWindow("TfrmUserSetup");
    unregisterWindow("TfrminiSet");
    mainWindowHooks().erpImport = {};
}

MES_INSTANTIATE_ENGINES(MainWindowTest);

}  // namespace
