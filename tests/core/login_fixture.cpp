/*
 * Prepares and clears up what a login test needs, and offers helpers that write and read rows
 * directly in the test database. SetUp redirects the settings, creates the database, copies its
 * connection data into the data module and connects. The helpers use the database's own connection
 * instead of the data module's, so they do not depend on the code under test. TearDown checks that
 * the queued dialogs were used up before it releases both.
 */
#include "login_fixture.h"

#include "password.h"
#include "sql.h"

#include <QSettings>

namespace mes::test {

void LoginTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    // Set before the data module is built, so that settings go to the temporary folder and not to
    // those of the user running the tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("settings"));
    t = std::make_unique<TestDatabase>(GetParam());

    dm = std::make_unique<TdmPublic>(home.path());
    const db::ConnectionSettings& s = t->settings();
    dm->Book.SvrDriver = s.driver;
    // Port 0 stands for no port and leaves the host alone; host "db" with port 3306 becomes
    // "db:3306".
    dm->Book.SvrName = s.port ? QStringLiteral("%1:%2").arg(s.host).arg(s.port) : s.host;
    dm->Book.SvrDB = s.database;
    dm->Book.SvrUser = s.user;
    dm->Book.SvrPass = s.password;
    ASSERT_TRUE(dm->OpenConnection()) << dm->LastError().toStdString();
}

void LoginTest::TearDown() {
    // Every dialog a test queued was run, each of the type it expected.
    EXPECT_TRUE(dialogs.dialogSteps.empty()) << dialogs.dialogSteps.size() << " queued dialogs never ran";
    EXPECT_TRUE(dialogs.wrongDialogs.isEmpty()) << dialogs.wrongDialogs.join(u',').toStdString();
    EXPECT_TRUE(dialogs.unansweredDialogs.isEmpty()) << dialogs.unansweredDialogs.join(u',').toStdString();
    dm.reset();  // its connection goes before the database is dropped
    t.reset();
}

QString LoginTest::addAccount(const QString& acct, const QString& pwd, const QString& qx) {
    // COALESCE stores an empty text where a null is bound, as with qx when the caller leaves it
    // out.
    db::exec(t->db(), "INSERT INTO tabPower (Acct, Pwd, Qx, Remark) VALUES (:a, COALESCE(:p, ''), COALESCE(:q, ''), '')",
             {{":a", acct}, {":p", pwd}, {":q", qx}});
    // The new ID is looked up by account name, so names must be unique within a test.
    return db::scalar(t->db(), "SELECT ID FROM tabPower WHERE Acct = :a", {{":a", acct}}).toString();
}

void LoginTest::addStaff(const QString& manId, const QString& name, const QString& barcode) {
    db::exec(t->db(), "INSERT INTO TabMan (ManID, ManName, Barcode) VALUES (:id, :n, :b)",
             {{":id", manId}, {":n", name}, {":b", barcode}});
}

QString LoginTest::storedPwd(const QString& id) {
    // addAccount returned the ID as text; it is turned back into a number to match the column.
    return db::scalar(t->db(), "SELECT Pwd FROM tabPower WHERE ID = :id", {{":id", id.toLongLong()}}).toString();
}

QStringList LoginTest::shownTexts() const {
    QStringList out;
    for (const auto& m : shown) out << m.caption + '|' + m.text;
    return out;
}

int LoginTest::questionsAsked() const {
    int n = 0;
    // The comparison adds 1 for a question and 0 for other kinds.
    for (const auto& m : shown) n += m.kind == Dialogs::Kind::Question;
    return n;
}

const QString& LoginTest::secretHash() {
    static const QString hash = hashPassword("secret");
    return hash;
}

}  // namespace mes::test
