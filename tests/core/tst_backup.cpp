// Restore refuses what would destroy the database, before it touches it: a
// damaged SQLite backup, another program's SQLite file, another
// database's pg_dump. A good backup still restores.
#include "mainwin/backup.h"
#include "schema.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QProcess>
#include <QTemporaryDir>

using namespace mes;

namespace {

class Restore : public ::testing::TestWithParam<std::string> {
protected:
    int lines() { return db::scalar(t.db(), "SELECT COUNT(*) FROM tabLine").toInt(); }
    QString file(const QString& name) { return dir.filePath(name); }
    // Restores FILE with the fixture's connection closed, as the program does.
    BackupOutcome restore(const QString& path) {
        t.db().close();
        const BackupOutcome r = restoreDatabase(t.settings(), path);
        t.db().reopen();
        return r;
    }

    test::TestDatabase t{GetParam()};
    QTemporaryDir dir;
};

TEST_P(Restore, GoodBackupRestoresAndForeignOrDamagedFilesAreRefused) {
    // Enough rows that the file is larger than its damage below.
    db::exec(t.db(), "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'kept')");
    for (int i = 0; i < 40; ++i)
        db::exec(t.db(), "INSERT INTO TabOperRecord (ManID, Remark) VALUES ('a', :r)", {{":r", QString(2000, QChar('x' + i % 3))}});
    ASSERT_TRUE(backupDatabase(t.settings(), file("good.BAK")).ok);
    db::exec(t.db(), "INSERT INTO tabLine (LineNum, lineName) VALUES (2, 'later')");

    struct Bad {
        const char* name;
        std::function<QString()> make;
    };
    std::vector<Bad> bad;
    if (!t.isPostgres()) {
        bad.push_back({"zeroed middle", [&] {
                           QFile::copy(file("good.BAK"), file("zeroed.BAK"));
                           QFile f(file("zeroed.BAK"));
                           EXPECT_TRUE(f.open(QIODevice::ReadWrite));
                           EXPECT_GT(f.size(), 3 * 65536);
                           f.seek((f.size() / 2) & ~qint64(4095));
                           f.write(QByteArray(65536, '\0'));
                           return file("zeroed.BAK");
                       }});
        bad.push_back({"foreign SQLite file", [&] {
                           db::ConnectionSettings s;
                           s.database = file("foreign.db");
                           db::Database other(s);
                           db::exec(other, "CREATE TABLE tabPower (ID INTEGER, Acct TEXT)");
                           db::exec(other, "CREATE TABLE TabAuthor (ID INTEGER, AuthorNum INTEGER)");
                           db::exec(other, "INSERT INTO tabPower VALUES (1, 'x')");
                           return s.database;
                       }});
    } else {
        bad.push_back({"foreign pg_dump", [&] {
                           test::TestDatabase other("postgres", false);
                           db::exec(other.db(), "CREATE TABLE tabPower (ID INTEGER, Acct TEXT)");
                           db::exec(other.db(), "CREATE TABLE TabAuthor (ID INTEGER, AuthorNum INTEGER)");
                           EXPECT_TRUE(backupDatabase(other.settings(), file("foreign.BAK")).ok);
                           return file("foreign.BAK");
                       }});
        bad.push_back({"cut pg_dump", [&] {
                           QFile::copy(file("good.BAK"), file("cut.BAK"));
                           QFile f(file("cut.BAK"));
                           EXPECT_TRUE(f.open(QIODevice::ReadWrite));
                           f.resize(f.size() / 3);
                           return file("cut.BAK");
                       }});
    }
    for (const Bad& b : bad) {
        const QString path = b.make();
        const BackupOutcome r = restore(path);
        EXPECT_FALSE(r.ok) << b.name;
        EXPECT_TRUE(r.error.contains(path)) << b.name << ": " << r.error.toStdString();
        EXPECT_FALSE(r.error.contains('\n')) << b.name << ": one line with the reason: " << r.error.toStdString();
        EXPECT_EQ(lines(), 2) << b.name << ": the live database was touched";
        EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabSchemaInfo").toInt(), 1) << b.name;
    }

    const BackupOutcome good = restore(file("good.BAK"));
    ASSERT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM TabOperRecord").toInt(), 40);
}

// Rebuilds the SQLite file PATH with PAGESIZE, as another SQLite's default would make it.
void setPageSize(const QString& path, int pageSize) {
    const QString name = QStringLiteral("page-size-%1").arg(pageSize);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& sql : {QStringLiteral("PRAGMA journal_mode = DELETE"),
                                   QStringLiteral("PRAGMA page_size = %1").arg(pageSize), QStringLiteral("VACUUM")})
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        ASSERT_TRUE(q.exec("PRAGMA page_size") && q.next());
        EXPECT_EQ(q.value(0).toInt(), pageSize);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A file holding this system's version row and nothing else is no backup:
// it is refused, naming what it lacks, before the live data is touched. A
// restore that pg_restore cannot finish says why in one line; a SQLite
// backup of another page size restores.
TEST_P(Restore, AShellIsRefusedAndEachFailureSaysWhy) {
    db::exec(t.db(), "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'kept')");
    const QString versionTable = "CREATE TABLE tabSchemaInfo (ID INTEGER NOT NULL PRIMARY KEY, "
                                 "Version INTEGER NOT NULL DEFAULT 0, Digest VARCHAR(64))";
    const db::Params versionRow{{":v", db::programSchemaVersion()}};
    const QString insertVersion = "INSERT INTO tabSchemaInfo (ID, Version) VALUES (1, :v)";
    QString shell = file("shell.BAK");
    if (t.isPostgres()) {
        test::TestDatabase other("postgres", false);
        db::exec(other.db(), versionTable);
        db::exec(other.db(), insertVersion, versionRow);
        ASSERT_TRUE(backupDatabase(other.settings(), shell).ok);
    } else {
        db::ConnectionSettings s;
        s.database = shell;
        db::Database other(s);
        db::exec(other, versionTable);
        db::exec(other, insertVersion, versionRow);
    }
    BackupOutcome r = restore(shell);
    EXPECT_FALSE(r.ok) << "an empty shell replaced the data";
    EXPECT_TRUE(r.error.contains(shell)) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("缺少") && r.error.contains("tabauthor")) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains('\n')) << r.error.toStdString();
    EXPECT_EQ(lines(), 1);
    if (!t.isPostgres()) {
        EXPECT_FALSE(checkBackupFile(t.settings(), shell).ok) << "asked before the confirmation";
    }

    if (t.isPostgres()) {
        // The dump grants a right to a role the server no longer has.
        test::TestDatabase other("postgres");
        const QString role = QStringLiteral("mes_gone_%1").arg(QCoreApplication::applicationPid());
        db::exec(other.db(), QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        db::exec(other.db(), QStringLiteral("CREATE ROLE %1").arg(role));
        db::exec(other.db(), QStringLiteral("GRANT SELECT ON tabLine TO %1").arg(role));
        ASSERT_TRUE(backupDatabase(other.settings(), file("granted.BAK")).ok);
        db::exec(other.db(), QStringLiteral("REVOKE ALL ON tabLine FROM %1").arg(role));
        db::exec(other.db(), QStringLiteral("DROP ROLE %1").arg(role));
        r = restore(file("granted.BAK"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(role) && r.error.contains("does not exist")) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains('\n')) << r.error.toStdString();
        EXPECT_EQ(lines(), 1);
    } else {
        ASSERT_TRUE(backupDatabase(t.settings(), file("large-pages.BAK")).ok);
        setPageSize(file("large-pages.BAK"), 8192);
        db::exec(t.db(), "INSERT INTO tabLine (LineNum, lineName) VALUES (2, 'later')");
        r = restore(file("large-pages.BAK"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(lines(), 1);
    }
}

MES_INSTANTIATE_ENGINES(Restore);

}  // namespace
