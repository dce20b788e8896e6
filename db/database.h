// One open database connection. A connection belongs to the thread that
// opened it (QtSql's rule); each thread that needs the database opens its own.
#pragma once

#include "dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>

namespace mes::db {

// Where the database lies. For QSQLITE `database` is the file (":memory:"
// for a private in-memory one); for QPSQL the host, port, name and account.
struct ConnectionSettings {
    QString driver = QStringLiteral("QSQLITE");
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
};

class Database {
public:
    // Opens the connection; throws DbError(Connection) when it cannot.
    explicit Database(const ConnectionSettings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QSqlDatabase& handle() { return db_; }
    const Dialect& dialect() const { return dialect_; }
    const ConnectionSettings& settings() const { return settings_; }
    bool isPostgres() const { return dialect_.isPostgres(); }
    bool isOpen() const { return db_.isOpen(); }

    // Closes and opens the connection again (after a restore).
    void reopen();
    void close();

    // Depth of open transactions and savepoints; kept by Transaction.
    int transactionDepth() const { return depth_; }

    // A prepared statement kept for the next call with the same text, so hot
    // statements are parsed once per connection. Its result's column names
    // are kept too once read, when the text alone fixes them: a select list
    // without "*" (a table can gain columns while the program runs), so a
    // read of its rows need not ask the driver for them again.
    struct Statement {
        QSqlQuery query;
        bool fixedColumns = false;  // the text fixes the result's columns
        bool columnsKnown = false;  // columns holds them
        QStringList columns{};
    };
    // The kept statement of SQL, prepared on its first use. Throws DbError.
    Statement& statement(const QString& sql);
    QSqlQuery& prepared(const QString& sql) { return statement(sql).query; }

private:
    friend class Transaction;
    void open();

    ConnectionSettings settings_;
    Dialect dialect_;
    QString name_;
    QSqlDatabase db_;
    int depth_ = 0;
    // PostgreSQL: the level of a savepoint whose scope has committed but
    // that is released only with the next statement sent at that level (one
    // round trip fewer per nested call); 0 when none waits.
    int pendingRelease_ = 0;
    // A whole transaction (inWholeTransaction) is open: inner levels make no
    // savepoints; wholeFailed_ once one of them failed, so it cannot commit.
    bool whole_ = false;
    bool wholeFailed_ = false;
    QHash<QString, std::shared_ptr<Statement>> statements_;
    // The same statements by the address of their text's characters: a text
    // built once comes back as that string, found without hashing it. The
    // keys above share those characters, so no other text can take the
    // address while its entry is kept.
    struct ByAddress {
        qsizetype size = 0;
        Statement* statement = nullptr;
    };
    QHash<const QChar*, ByAddress> byAddress_;
};

}  // namespace mes::db
