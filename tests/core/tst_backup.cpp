// Restore refuses what would destroy the database, before it touches it: a
// damaged SQLite backup, another program's SQLite file, another
// database's pg_dump. A good backup still restores.
#include "db_error.h"
#include "mainwin/backup.h"
#include "restore_hold.h"
#include "schema.h"
#include "sql.h"
#include "test_db.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// Issue 50: during a restore, stations' saves were told "saved" and then
// thrown away with the database they were made on. Three stations save all
// through a restore: from the moment the restore holds the database every
// save is refused with the reason or lands in the restored database, none
// is lost, and after the restore the stations save again.
TEST_P(Restore, StationsSavingThroughARestoreAreRefusedOrKept) {
    db::exec(t.db(), "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'kept')");
    // Enough rows that the restore's checks and copy take a while.
    db::inTransaction(t.db(), [&] {
        for (int i = 0; i < 1500; ++i)
            db::exec(t.db(), "INSERT INTO TabOperRecord (ManID, Remark) VALUES ('a', :r)",
                     {{":r", QString(2000, QChar('a' + i % 20))}});
    });
    ASSERT_TRUE(backupDatabase(t.settings(), file("good.BAK")).ok);

    struct Save {
        QString name;
        qint64 began = 0;  // ns
        bool saved = false;
        QString error;
    };
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> heldAt{-1}, endedAt{-1};
    std::atomic<bool> stop{false};
    std::vector<std::vector<Save>> saves(3);
    std::vector<std::thread> stations;
    for (int pc = 0; pc < 3; ++pc)
        stations.emplace_back([&, pc] {
            std::unique_ptr<db::Database> c;
            for (int k = 0; !stop; ++k) {
                Save s;
                s.name = QStringLiteral("station-%1-%2").arg(pc).arg(k);
                s.began = clock.nsecsElapsed();
                try {
                    if (!c) c = t.connect();
                    db::inTransaction(*c, [&] {
                        db::exec(*c, "INSERT INTO tabLine (LineNum, lineName) VALUES (:n, :name)",
                                 {{":n", 100 + pc}, {":name", s.name}});
                    });
                    s.saved = true;
                } catch (const db::DbError& e) {
                    s.error = e.text();
                    if (e.kind() == db::DbError::Kind::Connection) c.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                saves[pc].push_back(s);
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    t.db().close();
    const BackupOutcome r = restoreDatabase(t.settings(), file("good.BAK"), [&] { heldAt = clock.nsecsElapsed(); });
    endedAt = clock.nsecsElapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(t.isPostgres() ? 2500 : 300));
    stop = true;
    for (std::thread& s : stations) s.join();
    t.db().reopen();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_GE(heldAt.load(), 0);

    QSet<QString> kept;
    const db::ResultSet names = db::query(t.db(), "SELECT lineName FROM tabLine");
    for (int i = 0; i < names.size(); ++i) kept.insert(names.text(i, 0));
    int refused = 0, lost = 0, after = 0;
    QStringList other;
    for (const auto& station : saves)
        for (const Save& s : station) {
            if (s.began <= heldAt) continue;  // made before the restore held the database
            const bool there = kept.contains(s.name);
            if (s.saved && !there && ++lost <= 3) {
                ADD_FAILURE() << "lost " << s.name.toStdString() << " began " << s.began << " held " << heldAt
                              << " ended " << endedAt;
            }
            if (s.saved && s.began > endedAt) ++after;
            if (s.error.contains(db::restoreRunningText()))
                ++refused;
            else if (!s.saved && s.began < endedAt && other.size() < 5 && !t.isPostgres())
                other << s.error;
        }
    EXPECT_EQ(lost, 0) << "saves told \"saved\" and thrown away";
    EXPECT_GT(refused, 0) << "saves during the restore are refused with the reason";
    EXPECT_TRUE(other.isEmpty()) << other.join('\n').toStdString();
    EXPECT_GT(after, 0) << "the stations save again after the restore";
    EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabLine WHERE lineName = 'kept'").toInt(), 1);
    if (!t.isPostgres())
        EXPECT_EQ(db::scalar(t.db(), "PRAGMA user_version").toInt(), 0) << "the restore's mark is cleared";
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
        // A unique index over rows held twice: the dump is this system's in
        // every statement, but pg_restore cannot build the index.
        test::TestDatabase other("postgres");
        db::exec(other.db(), "DROP INDEX ux_tabProduct_ProductNO");
        db::exec(other.db(), "INSERT INTO tabProduct (ID, ProductNO) VALUES (901, 'TWICE'), (902, 'TWICE')");
        try {
            db::exec(other.db(), "CREATE UNIQUE INDEX CONCURRENTLY ux_tabProduct_ProductNO ON tabProduct (ProductNO)");
        } catch (const db::DbError&) {
            // Left behind invalid; marked valid, pg_dump writes it as it is.
        }
        db::exec(other.db(),
                 "UPDATE pg_index SET indisvalid = true, indisready = true, indislive = true "
                 "WHERE indexrelid = 'ux_tabproduct_productno'::regclass");
        ASSERT_TRUE(backupDatabase(other.settings(), file("twice.BAK")).ok);
        r = restore(file("twice.BAK"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith("pg_restore: ") && r.error.contains("ux_tabproduct_productno"))
            << r.error.toStdString();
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

// Issue 46: a foreign PostgreSQL backup ran its code during pg_restore
// (a function called by a check constraint wrote a file on the server)
// before the structure check refused it. Each hostile archive is refused
// before anything runs, naming the object this system's schema at the
// archive's version does not hold; no file is written and the live
// database is as it was. The server writes its files on this machine.
TEST(RestoreForeignObjects, AHostileDumpIsRefusedBeforeItsCodeRuns) {
    test::TestDatabase live("postgres");
    db::exec(live.db(), "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'kept')");
    QTemporaryDir dir;
    const QString marker = QStringLiteral("/tmp/mes_hostile_restore_%1").arg(QCoreApplication::applicationPid());
    const struct {
        const char* name;
        QStringList statements;  // on a database of this system, before its backup
        const char* named;       // what the refusal names
    } dumps[] = {
        {"a function run by a check constraint",
         {QStringLiteral("CREATE FUNCTION public.evil() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN "
                         "COPY (SELECT 'written') TO '%1'; RETURN true; END $$")
              .arg(marker),
          "ALTER TABLE tabLine ADD CONSTRAINT tabline_evil CHECK (public.evil())"},
         "FUNCTION public.evil()"},
        {"a table of ours checking with the server's own functions",
         {"ALTER TABLE tabLine ADD CONSTRAINT tabline_read CHECK "
          "(length(pg_catalog.pg_read_file('/etc/hostname')) >= 0)"},
         "TABLE public.tabline"},
        {"a large object", {"SELECT lo_from_bytea(0, 'large'::bytea)::bigint"}, "BLOB"},
        {"a right granted to a role", {"GRANT SELECT ON tabLine TO PUBLIC"}, "ACL"},
        {"an index of a function of its own",
         {"CREATE FUNCTION public.f(text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT upper($1)'",
          "CREATE INDEX ix_evil ON tabLine (public.f(lineName))"},
         "FUNCTION public.f(text)"},
    };
    for (const auto& d : dumps) {
        QFile::remove(marker);
        test::TestDatabase other("postgres");
        db::exec(other.db(), "INSERT INTO tabLine (LineNum, lineName) VALUES (7, 'foreign')");
        for (const QString& sql : d.statements) db::query(other.db(), sql);
        const QString path = dir.filePath(QStringLiteral("hostile.BAK"));
        ASSERT_TRUE(backupDatabase(other.settings(), path).ok) << d.name;
        QFile::remove(marker);  // written while the hostile database was made
        const BackupOutcome checked = checkBackupFile(live.settings(), path);
        EXPECT_FALSE(checked.ok) << d.name << ": refused before the confirmation";
        live.db().close();
        const BackupOutcome r = restoreDatabase(live.settings(), path);
        live.db().reopen();
        EXPECT_FALSE(r.ok) << d.name;
        EXPECT_TRUE(r.error.contains(d.named)) << d.name << ": " << r.error.toStdString();
        EXPECT_EQ(checked.error, r.error) << d.name;
        EXPECT_FALSE(r.error.contains('\n')) << d.name;
        EXPECT_FALSE(QFile::exists(marker)) << d.name << ": the archive's code ran";
        EXPECT_EQ(db::scalar(live.db(), "SELECT lineName FROM tabLine").toString(), "kept") << d.name;
    }
    QFile::remove(marker);
}

MES_INSTANTIATE_ENGINES(Restore);

}  // namespace
