// The failure of a database call: its kind, the driver's and the database's
// texts, the native code (SQLSTATE on PostgreSQL) and the statement.
// text() keeps all of it for the trace; userText() is what an operator
// reads: the system's own sentence or the server's one-line reason, never
// the statement or the server's context lines.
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

    // An error of our own: MESSAGE is the system's sentence, shown as it stands.
    DbError(Kind kind, const QString& message, const QString& sql = {},
            const QString& nativeCode = {});

    // Builds the error of a failed driver call.
    static DbError fromSql(const QSqlError& error, const QString& sql, bool postgres);
    // The system's SENTENCE about what CAUSE left undone: the trace keeps the
    // cause's whole text, statement and code; the user reads the sentence
    // with the cause's one-line reason.
    static DbError because(Kind kind, const QString& sentence, const DbError& cause);

    Kind kind() const { return kind_; }
    // Everything known, for the trace.
    const QString& text() const { return text_; }
    const QString& sql() const { return sql_; }
    const QString& nativeCode() const { return nativeCode_; }
    bool retryable() const { return kind_ == Kind::Retryable; }
    // The server's (or driver's) own reason in one line, its severity word
    // dropped; empty for an error of our own.
    const QString& reason() const { return reason_; }
    // What an operator reads (see above).
    QString userText() const;

private:
    Kind kind_;
    QString text_;
    QString sql_;
    QString nativeCode_;
    QString reason_;
    QString userText_;   // set by because()
    bool gone_ = false;  // the server went away under the call, or could not be reached
};

}  // namespace mes::db
