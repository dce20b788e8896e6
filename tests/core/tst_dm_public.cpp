// The data module: the traced helper, ids, log, start-up switches.
#include "db_error.h"
#include "dialogs.h"
#include "dialog_capture.h"
#include "dm_public.h"
#include "fun_com.h"
#include "password.h"
#include "session.h"
#include "sql.h"
#include "mainwin/startup.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace mes;

namespace {

// A home folder whose Config.ini points at the fixture's database.
class DataModule : public ::testing::TestWithParam<std::string> {
protected:
    // Only the module object is built here; each test calls DataModuleCreate itself, so it can
    // change the settings or the rows first.
    void SetUp() override {
        const auto& s = t.settings();
        // The last three values go in with one arg() call, which fills %3 to %5 in a single pass:
        // a percent sign in the database name or the user is not taken for a place marker.
        QByteArray line = s.driver == "QPSQL"
            ? QString("SvrDriver=QPSQL,SvrName=%1:%2,SvrDB=%3,SvrUser=%4,SvrPass=%5")
                  .arg(s.host).arg(s.port).arg(s.database, s.user, s.password).toUtf8()
            : QString("SvrDriver=QSQLITE,SvrDB=%1").arg(s.database).toUtf8();
        writeFile("Config.ini", line + "\r\n");
        // This setting outlives a run, and trace() reads Bak.Txt in the home folder; a path left
        // behind would send the trace elsewhere.
        QSettings("T.O.V", "TovicMES").remove("Vardel/TraceFile");
        dm = std::make_unique<TdmPublic>(home.path());
    }

    // A failed ASSERT leaves only this function, not the test calling it. The file is closed, and
    // so written out, when f goes out of scope.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(home.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A trace that cannot be opened reads as empty, so a comparison with the expected lines fails
    // and shows the difference.
    QByteArray trace() {
        QFile f(home.filePath("Bak.Txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members go in reverse order: dm is released before its home folder is removed and before the
    // test database goes.
    test::TestDatabase t{GetParam()};
    QTemporaryDir home;
    std::unique_ptr<TdmPublic> dm;
    test::DialogCapture dialogs;
    QStringList& shown = dialogs.texts;
};

// The trace is compared as a whole, so an extra line, a missing one or a bound value such as the
// line name would fail the test.
TEST_P(DataModule, HelpersTraceStatementTextsButNeverValues) {
    ASSERT_TRUE(dm->DataModuleCreate()) << dm->LastError().toStdString();
    EXPECT_TRUE(dm->ExecSql("insert into tabLine (LineNum, lineName) values (:n, :name)",
                            {{":n", 1}, {":name", "秘密线"}}));
    EXPECT_EQ(dm->RowsAffected(), 1);
    db::ResultSet rows;
    EXPECT_TRUE(dm->ExecSql("select lineName from tabLine where LineNum = :n", {{":n", 1}}, &rows));
    // Asked for in capitals on purpose: PostgreSQL folds unquoted names to lower case while SQLite
    // keeps the spelling, so the lookup must not depend on case.
    EXPECT_EQ(rows.text(0, "LINENAME"), "秘密线");
    // The row set still holds the row of the statement before; a failure has to empty it, or the
    // caller would read old data as the answer.
    EXPECT_FALSE(dm->ExecSql("select nothing from nowhere", {}, &rows));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(dm->LastError().isEmpty());
    EXPECT_TRUE(dm->ExecSysExt("select 1"));  // not traced

    // The first line is DataModuleCreate reading its settings row. T marks a statement that ran
    // and F one that failed, and parameters stay as :n and :name.
    const QByteArray expected =
        "T: Select int1,int2 from tabini where id = 10 and int1 = 7\r\n"
        "T: insert into tabLine (LineNum, lineName) values (:n, :name)\r\n"
        "T: select lineName from tabLine where LineNum = :n\r\n"
        "F: select nothing from nowhere\r\n";
    EXPECT_EQ(trace(), expected);
    EXPECT_TRUE(shown.isEmpty()) << "a helper showed a message";
}

TEST_P(DataModule, UnwritableTraceIsReportedOnceAndNeverFailsTheStatement) {
    // Opening a file for writing does not create its folder, so this path cannot be opened.
    QSettings("T.O.V", "TovicMES").setValue("Vardel/TraceFile", home.filePath("no-such-folder/Bak.Txt"));
    dm = std::make_unique<TdmPublic>(home.path());
    QStringList reports;
    // Set before DataModuleCreate, which already traces a statement. With the two inserts that
    // makes three failed writes and one report.
    dm->trace().setReporter([&](const QString& m) { reports << m; });
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_TRUE(dm->ExecSql("insert into tabLine (LineNum, lineName) values (1, 'a')"));
    EXPECT_TRUE(dm->ExecSql("insert into tabLine (LineNum, lineName) values (2, 'b')"));
    EXPECT_EQ(reports.size(), 1);
    // Counted over the fixture's own connection, so the rows are in the database and not just
    // reported as saved.
    EXPECT_EQ(db::scalar(t.db(), "select count(*) from tabLine").toInt(), 2);
    QSettings("T.O.V", "TovicMES").remove("Vardel/TraceFile");
}

TEST_P(DataModule, ShiftRecordSwitchFollowsTheSettingsRow) {
    struct Row { int int2; bool on; };
    // The row that switches on comes first, so the next one shows that a new start also switches
    // off. Only 1 means on: 2 is off as well.
    for (Row r : {Row{1, true}, Row{2, false}, Row{0, false}}) {
        db::exec(t.db(), "delete from tabini");
        // ID 10 and int1 = 7 are what the start-up query asks for; a row without them would count
        // as no row.
        db::exec(t.db(), "insert into tabini (ID, int1, int2) values (10, 7, :v)", {{":v", r.int2}});
        ASSERT_TRUE(dm->DataModuleCreate());
        EXPECT_EQ(session().ShiftRecordOn, r.on) << "int2 = " << r.int2;
    }
    // With no row the start still succeeds and the switch is off.
    db::exec(t.db(), "delete from tabini");
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_FALSE(session().ShiftRecordOn);
}

TEST_P(DataModule, IdsAndLog) {
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_EQ(dm->NextId("tabClient"), "1");
    EXPECT_EQ(dm->NextId("tabClient"), "2");
    EXPECT_EQ(NextWholeNo(dm->database(), "TovicStore"), "1");
    EXPECT_EQ(NextWholeNo(dm->database(), "TovicStore"), "2");
    // A failure reaches the caller: no bill is ever numbered "0".
    EXPECT_THROW(NextWholeNo(dm->database(), "no_such_table"), db::DbError);
    // An unknown product is answered with the text "-1", not with an exception as for the missing
    // table above.
    EXPECT_EQ(GetProductId(dm->database(), "none"), "-1");
    // The ID is set by hand, so the "7" below can only be this row's.
    db::exec(t.db(), "insert into tabProduct (ID, ProductNO, ProductName) values (7, 'P-7', 'seven')");
    EXPECT_EQ(GetProductId(dm->database(), "P-7"), "7");

    session().CurUser = "Admin";
    dm->LogOperation("登录", "主窗口", "");
    const db::ResultSet log = db::query(t.db(), "select ManID, OperDate, IpAddress, OperType from TabOperRecord");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.text(0, "OperType"), "登录");
    // 19 characters are a date and time to the second, as in "2008-03-15 08:30:00": 10 for the
    // date, a separator and 8 for the time.
    EXPECT_EQ(log.text(0, "OperDate").size(), 19);
    EXPECT_FALSE(log.text(0, "IpAddress").isEmpty());
}

MES_INSTANTIATE_ENGINES(DataModule);

// Three starts share one home folder: no Config.ini, one naming a server that does not answer, and
// one for a new embedded database. The first two return 1 and the last 0.
TEST(StartUp, MissingConfigOrNoServerEndsAtOnceWithTheMessage) {
    test::DialogCapture dialogs;
    QStringList& shown = dialogs.texts;
    QTemporaryDir home;
    qputenv("TOVIC_HOME", home.path().toUtf8());
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    EXPECT_EQ(runTovicMES(*app), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("Config.ini"));

    QFile f(home.filePath("Config.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Nothing is expected to listen on port 1 of this machine, so the connection is refused
    // without a real server.
    f.write("SvrDriver=QPSQL,SvrName=127.0.0.1:1,SvrDB=x,SvrUser=u,SvrPass=p\r\n");
    f.close();
    shown.clear();
    EXPECT_EQ(runTovicMES(*app), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("服务器连接失败！请检查网络!\n")) << shown[0].toStdString();
    EXPECT_GT(shown[0].size(), QString("服务器连接失败！请检查网络!\n").size()) << "the server's reason follows";
    // The reason in one line; the driver's whole text goes to the trace.
    EXPECT_EQ(shown[0].count('\n'), 1) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains("FATAL")) << shown[0].toStdString();
    {
        QFile trace(home.filePath("Bak.Txt"));
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        const QString traced = QString::fromUtf8(trace.readAll());
        // section('\n', 1) is all that follows the first line break, here the reason without the
        // fixed sentence before it.
        EXPECT_TRUE(traced.contains(shown[0].section('\n', 1))) << traced.toStdString();
    }

    // A new embedded database gets its schema and Admin alone (an empty
    // factory); with no display the program ends there, successfully.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The name is relative and is taken from the home folder, where the check below opens it.
    f.write("SvrDriver=QSQLITE,SvrDB=mes.db\r\n");
    f.close();
    shown.clear();
    qputenv("TOVIC_ADMIN_PASSWORD", "first");
    EXPECT_EQ(runTovicMES(*app), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    {
        // A connection of its own reads what the start left behind; the block closes it before the
        // home folder is removed.
        db::ConnectionSettings s;
        s.database = home.filePath("mes.db");
        db::Database db(s);
        EXPECT_TRUE(checkPassword("first", db::scalar(db, "select Pwd from tabPower where Acct = 'Admin'").toString()));
        EXPECT_EQ(db::scalar(db, "select count(*) from tabLine").toInt(), 0);
    }
    // Environment variables belong to the whole process, so later tests would see them.
    qunsetenv("TOVIC_ADMIN_PASSWORD");
    qunsetenv("TOVIC_HOME");
}

TEST(FunCom, CompactToDate) {
    // Seven digits are accepted with a day of one digit: 2008, 03 and 1 give March 1.
    EXPECT_EQ(CompactToDate("20080315").date(), QDate(2008, 3, 15));
    EXPECT_EQ(CompactToDate("2008031").date(), QDate(2008, 3, 1));
    // A day that does not exist, a trailing character, too few digits and an empty text all give
    // the current time. The clock is read again after the call, hence the 5 seconds allowed.
    for (const char* bad : {"20080230", "20080315x", "2008", ""})
        EXPECT_LE(qAbs(CompactToDate(bad).secsTo(QDateTime::currentDateTime())), 5) << bad;
}

}  // namespace
