#include "sql.h"

#include "db_error.h"
#include "reconnect.h"
#include "transaction.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>
#include <unordered_map>

namespace mes::db {
namespace {

// Runs SQL; returns the query that holds its result. Statements with values
// are prepared once per connection and kept; the others run unprepared
// (PostgreSQL cannot prepare DDL). KEPT is set to the kept statement that
// ran, or null.
QSqlQuery* runOnce(Database& db, const QString& sql, const Params& params, std::optional<QSqlQuery>& adhoc,
                   Database::Statement** kept) {
    *kept = nullptr;
    if (params.named().empty() && params.positionalValues().isEmpty()) {
        adhoc.emplace(db.handle());
        adhoc->setForwardOnly(true);
        if (!adhoc->exec(sql)) throw DbError::fromSql(adhoc->lastError(), sql, db.isPostgres());
        return &*adhoc;
    }
    Database::Statement& s = db.statement(sql);
    QSqlQuery& q = s.query;
    for (const auto& [name, value] : params.named()) q.bindValue(name, value);
    for (int i = 0; i < params.positionalValues().size(); ++i) q.bindValue(i, params.positionalValues()[i]);
    if (!q.exec()) {
        const DbError e = DbError::fromSql(q.lastError(), sql, db.isPostgres());
        q.finish();
        throw e;
    }
    *kept = &s;
    return &q;
}

// A read outside a transaction may run again on a new connection; any
// other statement may have landed before the connection went, so it is
// reported instead (data writes run in a transaction of their own, see
// settled()).
bool isRead(const QString& sql) {
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

QSqlQuery* run(Database& db, const QString& sql, const Params& params, std::optional<QSqlQuery>& adhoc,
               Database::Statement** kept = nullptr) {
    Database::Statement* ignored = nullptr;
    if (!kept) kept = &ignored;
    try {
        return runOnce(db, sql, params, adhoc, kept);
    } catch (const DbError& e) {
        // Inside a transaction the caller's transaction is gone with the
        // connection: its BEGIN of the next try reconnects.
        if (db.transactionDepth() > 0 || !connectionLost(db, e)) throw;
        reconnect(db);
        if (!isRead(sql))
            throw DbError::because(DbError::Kind::Connection,
                                   QStringLiteral("与数据库服务器的连接中断（已重新连接），操作没有完成"), e);
    }
    return runOnce(db, sql, params, adhoc, kept);
}

bool isDataWrite(const QString& sql) {
    const QString s = sql.trimmed();
    for (const char* head : {"INSERT", "UPDATE", "DELETE", "MERGE"})
        if (s.startsWith(QLatin1String(head), Qt::CaseInsensitive)) return true;
    static const QRegularExpression writes(QStringLiteral("\\b(INSERT|UPDATE|DELETE)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return s.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive) && writes.match(s).hasMatch();
}

// A data write outside a transaction runs, on PostgreSQL, in a transaction
// of its own, so that its answer lost with the connection is settled as a
// transaction's is (Transaction::commit asks the server by the
// transaction's id): saved, or not saved, never a guess. A connection lost
// before its commit leaves nothing written.
// On SQLite it runs in one too, whose begin refuses it while a restore
// holds the database (restore_hold.h).
template <class Fn>
auto settled(Database& db, const QString& sql, Fn&& fn) -> decltype(fn()) {
    if (db.transactionDepth() > 0 || !isDataWrite(sql)) return fn();
    if (!db.isPostgres()) return inTransaction(db, fn);
    try {
        return inTransaction(db, fn);
    } catch (const DbError& e) {
        if (!connectionLost(db, e)) throw;
        reconnect(db);
        throw DbError::because(DbError::Kind::Connection,
                               QStringLiteral("与数据库服务器的连接中断（已重新连接），这次保存没有完成"), e);
    }
}

}  // namespace

ResultSet query(Database& db, const QString& sql, const Params& params) {
    return settled(db, sql, [&] {
        std::optional<QSqlQuery> adhoc;
        Database::Statement* kept = nullptr;
        QSqlQuery& q = *run(db, sql, params, adhoc, &kept);
        if (!kept || !kept->fixedColumns) return ResultSet::fromQuery(q);
        if (!kept->columnsKnown) {
            kept->columns = ResultSet::columnsOf(q);
            kept->columnsKnown = true;
        }
        return ResultSet::fromQuery(q, kept->columns);
    });
}

int exec(Database& db, const QString& sql, const Params& params) {
    return settled(db, sql, [&] {
        std::optional<QSqlQuery> adhoc;
        QSqlQuery* q = run(db, sql, params, adhoc);
        const int n = q->numRowsAffected();
        q->finish();
        return n;
    });
}

QVariant scalar(Database& db, const QString& sql, const Params& params) {
    return settled(db, sql, [&] {
        std::optional<QSqlQuery> adhoc;
        QSqlQuery* q = run(db, sql, params, adhoc);
        QVariant v;
        if (q->next()) v = q->value(0);
        // Read the rest, so a RETURNING statement has done all its work.
        while (q->next()) {}
        q->finish();
        return v;
    });
}

ParamName::ParamName(const char* name) {
    // Names are few and nearly all literals: a thread's own table, found by
    // the text's address and checked by its content (a reused buffer with
    // another name takes the entry over).
    thread_local std::unordered_map<const char*, QString> made;
    QString& known = made[name];
    if (known.isNull() || known != QLatin1StringView(name)) known = QString::fromUtf8(name);
    name_ = known;
}

QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

}  // namespace mes::db
