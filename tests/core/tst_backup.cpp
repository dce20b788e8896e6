// Restore refuses what would destroy the database, before it touches it: a
// damaged SQLite backup, another program's SQLite file, another
// database's pg_dump. A good backup still restores.
#include "mainwin/backup.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QFile>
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
        EXPECT_EQ(lines(), 2) << b.name << ": the live database was touched";
        EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabSchemaInfo").toInt(), 1) << b.name;
    }

    const BackupOutcome good = restore(file("good.BAK"));
    ASSERT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM TabOperRecord").toInt(), 40);
}

MES_INSTANTIATE_ENGINES(Restore);

}  // namespace
