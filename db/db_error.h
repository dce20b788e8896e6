// The failure of a database call: its kind, the driver's and the database's
// texts, the native code (SQLSTATE on PostgreSQL) and the statement.
#pragma once

#include <QSqlError>
#include <QString>

#include <stdexcept>

namespace mes::db {

class DbError : public std::runtime_error {
public:
    enum class Kind {
        Connection,   // the connection could not be opened or was lost
        Statement,    // the statement failed
        Constraint,   // a unique, not-null or check constraint refused the write
        Retryable,    // serialization failure, deadlock or a busy database
        Misuse,       // a call our code should never make (bad identifier, ...)
        Schema,       // the database's schema does not fit this program
    };

    DbError(Kind kind, const QString& message, const QString& sql = {},
            const QString& nativeCode = {});

    // Builds the error of a failed driver call.
    static DbError fromSql(const QSqlError& error, const QString& sql, bool postgres);

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    const QString& sql() const { return sql_; }
    const QString& nativeCode() const { return nativeCode_; }
    bool retryable() const { return kind_ == Kind::Retryable; }

private:
    Kind kind_;
    QString text_;
    QString sql_;
    QString nativeCode_;
};

}  // namespace mes::db
