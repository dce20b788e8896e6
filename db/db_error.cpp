#include "db_error.h"

namespace mes::db {

DbError::DbError(Kind kind, const QString& message, const QString& sql, const QString& nativeCode)
    : std::runtime_error(message.toStdString()),
      kind_(kind), text_(message), sql_(sql), nativeCode_(nativeCode) {}

DbError DbError::fromSql(const QSqlError& e, const QString& sql, bool postgres) {
    const QString code = e.nativeErrorCode();
    Kind kind = e.type() == QSqlError::ConnectionError ? Kind::Connection : Kind::Statement;
    if (postgres) {
        // SQLSTATE: 40001 serialization failure, 40P01 deadlock, class 23 integrity.
        if (code == QLatin1String("40001") || code == QLatin1String("40P01"))
            kind = Kind::Retryable;
        else if (code.startsWith(QLatin1String("23")))
            kind = Kind::Constraint;
    } else {
        // SQLite primary result codes: 5 BUSY, 6 LOCKED, 19 CONSTRAINT.
        const int primary = code.toInt() & 0xff;
        if (primary == 5 || primary == 6)
            kind = Kind::Retryable;
        else if (primary == 19)
            kind = Kind::Constraint;
    }
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText()))
        text = e.driverText() + QLatin1String(": ") + text;
    return DbError(kind, text, sql, code);
}

}  // namespace mes::db
