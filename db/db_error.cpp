#include "db_error.h"

#include <QRegularExpression>

namespace mes::db {
namespace {

// The first line of TEXT that holds anything.
QString firstLine(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (!l.isEmpty()) return l;
    }
    return {};
}

}  // namespace

DbError::DbError(Kind kind, const QString& message, const QString& sql, const QString& nativeCode)
    : std::runtime_error(message.toStdString()),
      kind_(kind),
      text_(message),
      sql_(sql),
      nativeCode_(nativeCode),
      gone_(kind == Kind::Connection) {}

DbError DbError::fromSql(const QSqlError& e, const QString& sql, bool postgres) {
    const QString code = e.nativeErrorCode();
    Kind kind = e.type() == QSqlError::ConnectionError ? Kind::Connection : Kind::Statement;
    bool gone = postgres && kind == Kind::Connection;
    if (postgres) {
        // SQLSTATE: 40001 serialization failure, 40P01 deadlock, class 23 integrity.
        if (code == QLatin1String("40001") || code == QLatin1String("40P01"))
            kind = Kind::Retryable;
        else if (code.startsWith(QLatin1String("23")))
            kind = Kind::Constraint;
        // Class 08 and the shutdowns 57P01..57P03; a message of libpq's own
        // with no SQLSTATE comes from a connection without a server behind it.
        gone = gone || code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
               code == QLatin1String("57P02") || code == QLatin1String("57P03") ||
               (code.isEmpty() && !e.databaseText().trimmed().isEmpty());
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
    DbError out(kind, text, sql, code);
    out.gone_ = gone;
    // PostgreSQL's lines start with their severity ("ERROR:  ", "FATAL:  ",
    // or the server's language's word); the driver adds "(SQLSTATE)" last.
    QString reason = firstLine(e.databaseText());
    if (postgres) {
        static const QRegularExpression severity(QStringLiteral("^[^\\s:]{1,24}:\\s+"));
        reason.remove(severity);
        if (!code.isEmpty() && reason.endsWith(QLatin1Char('(') + code + QLatin1Char(')')))
            reason.chop(code.size() + 2);
        reason = reason.trimmed();
    }
    if (reason.isEmpty()) reason = firstLine(e.driverText());
    if (reason.isEmpty()) reason = firstLine(text);
    out.reason_ = reason;
    // (SQLite's driver marks some statement failures as connection errors;
    // an embedded database has no server to reach.)
    if (postgres && e.type() == QSqlError::ConnectionError)
        out.userText_ = QStringLiteral("无法连接数据库服务器（") + reason + QStringLiteral("）");
    else if (gone)
        out.userText_ = QStringLiteral("与数据库服务器的连接中断（") + reason + QStringLiteral("）");
    return out;
}

DbError DbError::because(Kind kind, const QString& sentence, const DbError& cause) {
    DbError out(kind, sentence + QLatin1String(": ") + cause.text(), cause.sql(), cause.nativeCode());
    out.gone_ = kind == Kind::Connection || cause.gone_;
    out.reason_ = cause.reason_;
    out.userText_ =
        cause.reason_.isEmpty() ? sentence : sentence + QStringLiteral("（") + cause.reason_ + QStringLiteral("）");
    return out;
}

QString DbError::userText() const {
    if (!userText_.isEmpty()) return userText_;
    return reason_.isEmpty() ? text_ : reason_;
}

}  // namespace mes::db
