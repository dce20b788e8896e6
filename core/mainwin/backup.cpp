#include "backup.h"

#include "backup_archive.h"
#include "db_error.h"
#include "restore_hold.h"
#include "schema.h"
#include "sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>

#include <sys/stat.h>

namespace mes {
namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // 16 bytes with its NUL
constexpr char kPgCustomMagic[] = "PGDMP";           // pg_dump custom format
constexpr int kToolTimeoutMs = 30 * 60 * 1000;

BackupOutcome fail(const QString& text) { return {false, text}; }

// The line of a tool's or the database's text that says why: the first
// that reports an error, else the first that says anything.
QString reasonLine(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive) || line.contains(QLatin1String("ERROR")))
            return line.trimmed();
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1String("***"))) return line.trimmed();
    return text.trimmed();
}

// What a backup at schema VERSION (0: made before versions) lacks against
// the structure its steps imply, in one line; empty when it has all of it.
QString missingStructure(db::Database& db, int version) {
    std::vector<db::SchemaStep> steps;
    for (const db::SchemaStep& step : db::schemaSteps())
        if (step.version <= std::max(1, version)) steps.push_back(step);
    QStringList missing = db::schemaDifferences(db, steps);
    // Before versions the version table had a digest alone.
    if (version == 0) missing.removeIf([](const QString& m) { return m.startsWith(QLatin1String("tabschemainfo")); });
    if (missing.isEmpty()) return {};
    const int shown = 6;
    QString text = missing.mid(0, shown).join(QStringLiteral(", "));
    if (missing.size() > shown) text += QStringLiteral(" 等 %1 项").arg(missing.size());
    return text;
}

QString notWhole(const QString& file, const QString& missing) {
    return QStringLiteral("%1 不是完整的本系统数据库备份，缺少: %2").arg(file, missing);
}

// The file beside TARGET that a new backup is written to before the rename.
QString partFile(const QString& target) { return target + QStringLiteral(".part"); }

BackupOutcome moveIntoPlace(const QString& part, const QString& target) {
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    // rename() replaces TARGET in one step: a reader sees the old backup or
    // the new one, never half of one.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return fail(QStringLiteral("无法写入备份文件 %1").arg(target));
    }
    return {true, {}};
}

QProcessEnvironment pgEnvironment(const db::ConnectionSettings& s, const QString& database) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!s.host.isEmpty()) env.insert(QStringLiteral("PGHOST"), s.host);
    if (s.port > 0) env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    if (!s.user.isEmpty()) env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGDATABASE"), database);
    if (!s.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), s.password);
    else env.remove(QStringLiteral("PGPASSWORD"));
    return env;
}

BackupOutcome runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                      QString* output = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted()) return fail(QStringLiteral("无法启动 %1").arg(program));
    if (!p.waitForFinished(kToolTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return fail(QStringLiteral("%1 没有结束").arg(program));
    }
    const QString text = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return fail(text.trimmed());
    if (output) *output = text;
    return {true, {}};
}

sqlite3* sqliteHandle(QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// A private read-only connection to a SQLite file; removed with the object.
class ReadOnlySqlite {
public:
    explicit ReadOnlySqlite(const QString& file)
        : name_(QStringLiteral("mes_restore_") + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        open_ = db.open();
    }
    ~ReadOnlySqlite() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool isOpen() const { return open_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool open_ = false;
};

// The schema version a backup carries in tabSchemaInfo: refused when it is
// none of this system's, or newer than this program.
BackupOutcome checkVersionRow(QSqlDatabase& db, const QString& file, int* found) {
    const QString notOurs = QStringLiteral("%1 不是本系统的数据库备份（没有本系统的结构版本记录）").arg(file);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM tabSchemaInfo")) || !q.next()) return fail(notOurs);
    const int version = q.record().indexOf(QStringLiteral("Version"));
    if (version < 0) {
        // Made before the schema had versions: its digest row stands in.
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
        const int digest = q.record().indexOf(QStringLiteral("Digest"));
        *found = 0;
        return digest >= 0 && hex.match(q.value(digest).toString()).hasMatch() ? BackupOutcome{true, {}} : fail(notOurs);
    }
    bool ok = false;
    const int v = q.value(version).toInt(&ok);
    if (!ok || v < 1) return fail(notOurs);
    if (v > db::programSchemaVersion())
        return fail(QStringLiteral("%1 来自更新版本的程序（结构版本 %2，本程序 %3）").arg(file).arg(v).arg(db::programSchemaVersion()));
    *found = v;
    return {true, {}};
}

// COPY := a private copy of the backup FILE in rollback-journal mode,
// rebuilt with PAGESIZE when that is set and differs: SQLite's backup into
// a WAL database cannot change the database's page size.
BackupOutcome makeCopy(const QString& file, const QString& copy, int pageSize) {
    QFile::remove(copy);
    if (!QFile::copy(file, copy)) return fail(QStringLiteral("无法读取 %1").arg(file));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const QString name = QStringLiteral("mes_restore_copy_") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            QStringList steps{QStringLiteral("PRAGMA journal_mode = DELETE")};
            if (pageSize > 0 && q.exec(QStringLiteral("PRAGMA page_size")) && q.next() && q.value(0).toInt() != pageSize)
                steps << QStringLiteral("PRAGMA page_size = %1").arg(pageSize) << QStringLiteral("VACUUM");
            for (const QString& sql : steps)
                if (!q.exec(sql)) {
                    error = q.lastError().text();
                    break;
                }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty()) return fail(QStringLiteral("无法读取 %1: %2").arg(file, reasonLine(error)));
    return {true, {}};
}

// Checks the backup FILE and leaves in COPY the copy to restore from (with
// PAGESIZE, see makeCopy): a whole SQLite file of this system whose tables
// and columns are all there for its version.
BackupOutcome checkSqlite(const QString& file, const QString& copy, int pageSize) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("无法读取 %1").arg(file));
    const QByteArray head = f.read(16);
    f.close();
    if (head != QByteArray(kSqliteMagic, 16)) return fail(QStringLiteral("%1 不是数据库备份文件").arg(file));
    ReadOnlySqlite src(file);
    if (!src.isOpen()) return fail(QStringLiteral("无法读取 %1").arg(file));
    QSqlDatabase db = src.db();
    {
        // Every page of the file, before anything is changed.
        QSqlQuery q(db);
        // The first problem tells the reason; the report can run to pages.
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
            return fail(QStringLiteral("%1 已损坏: %2").arg(file, reasonLine(q.lastError().text())));
        QStringList problems;
        while (q.next()) problems << q.value(0).toString();
        if (problems != QStringList{QStringLiteral("ok")})
            return fail(QStringLiteral("%1 已损坏: %2").arg(file, reasonLine(problems.join(QLatin1Char('\n')))));
    }
    int version = 0;
    if (const BackupOutcome r = checkVersionRow(db, file, &version); !r.ok) return r;
    if (const BackupOutcome r = makeCopy(file, copy, pageSize); !r.ok) return r;
    try {
        db::ConnectionSettings s;
        s.database = copy;
        db::Database backup(s);
        if (const QString missing = missingStructure(backup, version); !missing.isEmpty())
            return fail(notWhole(file, missing));
        // Back out of WAL, which the connection turned on, for the read-only reader.
        db::scalar(backup, QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const db::DbError& e) {
        return fail(QStringLiteral("无法读取 %1: %2").arg(file, reasonLine(e.text())));
    }
    return {true, {}};
}

// A folder for the copy of a backup, beside the live SQLite file.
QString copyFolder(const db::ConnectionSettings& s) {
    return QFileInfo(s.database).absoluteDir().filePath(QStringLiteral("restore-XXXXXX"));
}

// PATH as the file system names it: symbolic links and "." resolved, also
// for a file that does not exist yet.
QString resolvedPath(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? info.absoluteFilePath() : QDir(dir).filePath(info.fileName());
}

bool sameFile(const QString& a, const QString& b) {
    if (resolvedPath(a) == resolvedPath(b)) return true;
    // Another name (a hard link) of the same file.
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Why FILE cannot take a backup of the SQLite database DATABASE: it, or the
// file written before the rename, is the live database or one of the files
// SQLite keeps beside it. Empty when it can.
QString liveFileTarget(const QString& database, const QString& file) {
    for (const QString& target : {file, partFile(file)})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (sameFile(target, database + QLatin1String(suffix)))
                return QStringLiteral("%1 是正在使用的数据库文件，备份不能写在它上面").arg(file);
    return {};
}

BackupOutcome backupSqlite(const db::ConnectionSettings& s, const QString& file) {
    if (const QString why = liveFileTarget(s.database, file); !why.isEmpty()) return fail(why);
    const QString part = partFile(file);
    QFile::remove(part);
    try {
        db::Database db(s);
        db::exec(db, QStringLiteral("VACUUM INTO :file"), {{":file", part}});
    } catch (const db::DbError& e) {
        QFile::remove(part);
        return fail(e.text());
    }
    return moveIntoPlace(part, file);
}

BackupOutcome restoreSqlite(const db::ConnectionSettings& s, const QString& file, const std::function<void()>& held) {
    QTemporaryDir dir(copyFolder(s));
    if (!dir.isValid()) return fail(QStringLiteral("无法在 %1 旁建立临时文件").arg(s.database));
    const QString copy = dir.filePath(QStringLiteral("restore.db"));
    try {
        db::Database live(s);
        // Other PCs write nothing from here to the end: what they saved
        // during the checks would be overwritten.
        db::RestoreHold hold(live);
        if (held) held();
        const BackupOutcome check = checkSqlite(file, copy, db::scalar(live, QStringLiteral("PRAGMA page_size")).toInt());
        if (!check.ok) return check;
        ReadOnlySqlite src(copy);
        if (!src.isOpen()) return fail(QStringLiteral("无法读取 %1").arg(file));
        QSqlDatabase srcDb = src.db();
        sqlite3* to = sqliteHandle(live.handle());
        sqlite3* from = sqliteHandle(srcDb);
        if (!to || !from) return fail(QStringLiteral("SQLite 驱动不提供连接句柄"));
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b) return fail(QString::fromUtf8(sqlite3_errmsg(to)));
        const int step = sqlite3_backup_step(b, -1);
        const int done = sqlite3_backup_finish(b);
        if (step != SQLITE_DONE || done != SQLITE_OK)
            return fail(QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : done)));
    } catch (const db::DbError& e) {
        return fail(reasonLine(e.text()));
    }
    return {true, {}};
}

BackupOutcome checkPostgres(const db::ConnectionSettings& s, const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("无法读取 %1").arg(file));
    if (!f.read(5).startsWith(kPgCustomMagic)) return fail(QStringLiteral("%1 不是数据库备份文件").arg(file));
    f.close();
    // The archive's table of contents must read whole and hold this
    // system's version table with its rows.
    QString list;
    const BackupOutcome r = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file},
                                    pgEnvironment(s, s.database), &list);
    if (!r.ok) return fail(QStringLiteral("%1 无法读取: %2").arg(file, r.error));
    static const QRegularExpression table(QStringLiteral("\\bTABLE \\S+ tabschemainfo\\b"));
    static const QRegularExpression rows(QStringLiteral("\\bTABLE DATA \\S+ tabschemainfo\\b"));
    if (!table.match(list).hasMatch() || !rows.match(list).hasMatch())
        return fail(QStringLiteral("%1 不是本系统的数据库备份（没有本系统的结构版本记录）").arg(file));
    // pg_restore runs what the archive holds: anything this system's schema
    // at the archive's version does not make is refused before it can run.
    if (const QString foreign = foreignArchiveObjects(s, file); !foreign.isEmpty()) return fail(foreign);
    return {true, {}};
}

BackupOutcome backupPostgres(const db::ConnectionSettings& s, const QString& file) {
    const QString part = partFile(file);
    QFile::remove(part);
    const BackupOutcome r = runTool(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), part},
                                    pgEnvironment(s, s.database));
    if (!r.ok) {
        QFile::remove(part);
        return fail(reasonLine(r.error));
    }
    return moveIntoPlace(part, file);
}

// Ends every other session of database NAME and keeps new ones out. The
// restore's hold (session HOLDPID) goes last, once every other session has
// gone: a station whose end is still on its way would otherwise find the
// hold gone, save, and be told "saved" in a database about to be dropped.
void closeDatabase(db::Database& admin, const QString& name, qint64 holdPid) {
    db::exec(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(db::Dialect::quoteIdentifier(name)));
    // The two-argument form waits (up to 10 s each) for the session to end.
    db::query(admin, QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                    "WHERE datname = :name AND pid <> pg_backend_pid() AND pid <> :hold"),
              {{":name", name}, {":hold", holdPid}});
    db::query(admin, QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                    "WHERE datname = :name AND pid <> pg_backend_pid()"),
              {{":name", name}});
}

BackupOutcome restorePostgres(const db::ConnectionSettings& s, const QString& file, qint64 holdPid) {
    const QString name = s.database;
    const QString fresh = name + QStringLiteral("_restore");
    const QString old = name + QStringLiteral("_replaced");
    const auto q = [](const QString& n) { return db::Dialect::quoteIdentifier(n); };
    db::ConnectionSettings adminSettings = s;
    adminSettings.database = QStringLiteral("postgres");
    try {
        db::Database admin(adminSettings);
        db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q(fresh)));
        db::exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(q(fresh)));
        // The conninfo names only the database; the rest comes from the
        // environment, the password included.
        QString quoted = fresh;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        const BackupOutcome r = runTool(
            QStringLiteral("pg_restore"),
            {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
             QStringLiteral("--dbname=dbname='%1'").arg(quoted), file},
            pgEnvironment(s, fresh));
        if (!r.ok) {
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q(fresh)));
            return fail(QStringLiteral("pg_restore: %1").arg(reasonLine(r.error).remove(QRegularExpression(QStringLiteral("^pg_restore: ")))));
        }
        // The restored copy must hold every table and column of its version
        // before it takes the old database's place.
        QString missing;
        {
            db::ConnectionSettings restored = s;
            restored.database = fresh;
            db::Database copy(restored);
            const int version = db::databaseSchemaVersion(copy);
            if (version > db::programSchemaVersion())
                missing = QStringLiteral("结构版本 %1 比本程序的 %2 新").arg(version).arg(db::programSchemaVersion());
            else if (const QString lacks = missingStructure(copy, version); !lacks.isEmpty())
                missing = lacks;
        }
        if (!missing.isEmpty()) {
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q(fresh)));
            return fail(notWhole(file, missing));
        }
        // The restored copy is whole: only now does the old database go.
        db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q(old)));
        closeDatabase(admin, name, holdPid);
        try {
            db::exec(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(q(name), q(old)));
        } catch (const db::DbError&) {
            db::exec(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(q(name)));
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q(fresh)));
            throw;
        }
        try {
            db::exec(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(q(fresh), q(name)));
        } catch (const db::DbError&) {
            // Put the old database back under its name before reporting.
            db::exec(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(q(old), q(name)));
            db::exec(admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(q(name)));
            throw;
        }
        db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(q(old)));
    } catch (const db::DbError& e) {
        return fail(reasonLine(e.text()));
    }
    return {true, {}};
}

}  // namespace

BackupOutcome backupDatabase(const db::ConnectionSettings& settings, const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    return settings.driver == QLatin1String("QPSQL") ? backupPostgres(settings, file) : backupSqlite(settings, file);
}

BackupOutcome checkBackupFile(const db::ConnectionSettings& settings, const QString& file) {
    if (settings.driver == QLatin1String("QPSQL")) return checkPostgres(settings, file);
    QTemporaryDir dir(copyFolder(settings));
    if (!dir.isValid()) return fail(QStringLiteral("无法在 %1 旁建立临时文件").arg(settings.database));
    return checkSqlite(file, dir.filePath(QStringLiteral("check.db")), 0);
}

BackupOutcome restoreDatabase(const db::ConnectionSettings& settings, const QString& file,
                              const std::function<void()>& held) {
    if (settings.driver != QLatin1String("QPSQL")) return restoreSqlite(settings, file, held);  // checks its copy
    try {
        // Other PCs write nothing from here to the end: the live database
        // is replaced by the restored copy, what they saved meanwhile with
        // it. The hold ends with this connection, which the swap ends.
        db::Database live(settings);
        db::RestoreHold hold(live);
        if (held) held();
        const BackupOutcome check = checkPostgres(settings, file);
        if (!check.ok) return check;
        return restorePostgres(settings, file, db::scalar(live, QStringLiteral("SELECT pg_backend_pid()")).toLongLong());
    } catch (const db::DbError& e) {
        return fail(reasonLine(e.text()));
    }
}

}  // namespace mes
