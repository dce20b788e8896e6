#include "sql.h"

#include "db_error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace mes::db {
namespace {

QSqlQuery run(Database& db, const QString& sql, const Params& params) {
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
    if (params.named().empty() && params.positionalValues().isEmpty()) {
        if (!q.exec(sql)) throw DbError::fromSql(q.lastError(), sql, db.isPostgres());
        return q;
    }
    if (!q.prepare(sql)) throw DbError::fromSql(q.lastError(), sql, db.isPostgres());
    for (const auto& [name, value] : params.named()) q.bindValue(name, value);
    for (const QVariant& value : params.positionalValues()) q.addBindValue(value);
    if (!q.exec()) throw DbError::fromSql(q.lastError(), sql, db.isPostgres());
    return q;
}

}  // namespace

ResultSet query(Database& db, const QString& sql, const Params& params) {
    QSqlQuery q = run(db, sql, params);
    return ResultSet::fromQuery(q);
}

int exec(Database& db, const QString& sql, const Params& params) {
    QSqlQuery q = run(db, sql, params);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant scalar(Database& db, const QString& sql, const Params& params) {
    QSqlQuery q = run(db, sql, params);
    QVariant v;
    if (q.next()) v = q.value(0);
    q.finish();
    return v;
}

QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

}  // namespace mes::db
