#include "restore_hold.h"

#include "db_error.h"
#include "sql.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace mes::db {

namespace {

// A mark older than this was left by a restore that never ended.
constexpr qint64 kStaleMarkMinutes = 60;

qint64 nowMinutes() { return QDateTime::currentSecsSinceEpoch() / 60; }

// Runs SQL on DB's connection as it stands, outside Transaction (whose
// begin would refuse the restore's own writes).
QVariant raw(Database& db, const QString& sql) {
    QSqlQuery q(db.handle());
    if (!q.exec(sql)) throw DbError::fromSql(q.lastError(), sql, db.isPostgres());
    return q.next() ? q.value(0) : QVariant();
}

}  // namespace

QString restoreRunningText() { return QStringLiteral("数据库正在恢复，这次保存没有进行；请在恢复结束后再保存"); }

QString restoreCheckSelect() {
    return QStringLiteral("SELECT txid_current(), pg_try_advisory_xact_lock_shared(%1)").arg(kRestoreLockKey);
}

bool restoreMarked(const QVariant& mark) {
    const qint64 m = mark.toLongLong();
    return m > 0 && nowMinutes() - m < kStaleMarkMinutes && m - nowMinutes() < kStaleMarkMinutes;
}

RestoreHold::RestoreHold(Database& db) : db_(db) {
    if (db_.isPostgres()) {
        // Another PC's restore holds the lock alone; writes in progress hold
        // it shared, and the restore waits for them.
        const QVariant other = raw(
            db_, QStringLiteral(
                     "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND mode = 'ExclusiveLock' AND granted "
                     "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                     "AND objsubid = 1 AND ((classid::bigint << 32) | objid::bigint) = %1")
                     .arg(kRestoreLockKey));
        if (other.toLongLong() > 0) throw DbError(DbError::Kind::Statement, QStringLiteral("另一台电脑正在恢复数据库"));
        raw(db_, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kRestoreLockKey));
        return;
    }
    raw(db_, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (restoreMarked(raw(db_, QStringLiteral("PRAGMA user_version"))))
            throw DbError(DbError::Kind::Statement, QStringLiteral("另一台电脑正在恢复数据库"));
        raw(db_, QStringLiteral("PRAGMA user_version = %1").arg(nowMinutes()));
        raw(db_, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db_.handle()).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

RestoreHold::~RestoreHold() {
    // Nothing to report from here: a hold that cannot be let go ends with
    // the connection (PostgreSQL) or grows stale (SQLite).
    QSqlQuery q(db_.handle());
    if (db_.isPostgres()) {
        q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kRestoreLockKey));
        return;
    }
    // The restored pages bring the backup's header: cleared whatever it says.
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (q.exec(QStringLiteral("PRAGMA user_version = 0")))
            q.exec(QStringLiteral("COMMIT"));
        else
            q.exec(QStringLiteral("ROLLBACK"));
    }
}

QStringList otherSessions(Database& db, bool* known) {
    *known = db.isPostgres();
    if (!db.isPostgres()) return {};
    const ResultSet rs = query(
        db, QStringLiteral(
                "SELECT DISTINCT COALESCE(host(client_addr), '本机') AS pc, COALESCE(application_name, '') AS program "
                "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                "AND backend_type = 'client backend' ORDER BY 1, 2"));
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) {
        const QString program = rs.text(i, 1);
        out << (program.isEmpty() ? rs.text(i, 0) : QStringLiteral("%1（%2）").arg(rs.text(i, 0), program));
    }
    return out;
}

}  // namespace mes::db
