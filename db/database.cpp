/*
 * Opens, sets up and closes one QtSql connection and keeps its prepared statements. The
 * constructor picks a name that stays the same for the object's life, so reopen() can close and
 * open under it until the destructor removes it. The kept queries belong to the open connection:
 * close() drops them first, and a reference from statement() must not be used after that.
 */
#include "database.h"

#include "db_error.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <atomic>

namespace mes::db {
namespace {

// Any driver name other than QPSQL, compared without regard to case, selects SQLite.
Engine engineOf(const QString& driver) {
    return driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0 ? Engine::PostgreSQL
                                                                            : Engine::SQLite;
}

// QtSql's connection names are shared by the whole process, so threads opening connections at once
// need distinct ones: mes-1, mes-2 and so on.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("mes-%1").arg(++counter);
}

}  // namespace

Database::Database(const ConnectionSettings& settings)
    : settings_(settings), dialect_(engineOf(settings.driver)), name_(nextConnectionName()) {
    open();
}

Database::~Database() {
    close();
    // The handle lets go of the connection first, because QtSql expects no QSqlDatabase to refer
    // to a name being removed.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

void Database::open() {
    const QString driver = dialect_.isPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::contains(name_))
        db_ = QSqlDatabase::addDatabase(driver, name_);
    if (!db_.isValid())
        throw DbError(DbError::Kind::Connection,
                      QStringLiteral("数据库驱动 %1 不可用").arg(driver));
    db_.setDatabaseName(settings_.database);
    if (dialect_.isPostgres()) {
        db_.setHostName(settings_.host);
        if (settings_.port > 0) db_.setPort(settings_.port);
        db_.setUserName(settings_.user);
        db_.setPassword(settings_.password);
        // The program and PC in the server's list of sessions, so the
        // question before a restore can name who is connected.
        QString program = QCoreApplication::applicationName() + QLatin1Char('@') + QSysInfo::machineHostName();
        program.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.@-]")), QStringLiteral("_"));
        db_.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=%1").arg(program.left(60)));
    } else {
        // Writers wait for each other up to the command time-out of 120 s.
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=120000"));
    }
    if (!db_.open())
        throw DbError::fromSql(db_.lastError(), QString(), dialect_.isPostgres());

    const QStringList setup = dialect_.isPostgres()
        ? QStringList{QStringLiteral("SET statement_timeout = '120s'"),
                      QStringLiteral("SET client_encoding = 'UTF8'")}
        : QStringList{QStringLiteral("PRAGMA journal_mode = WAL"),
                      QStringLiteral("PRAGMA synchronous = NORMAL")};
    for (const QString& sql : setup) {
        QSqlQuery q(db_);
        // An in-memory SQLite database keeps its own journal mode; that is fine.
        if (!q.exec(sql) && dialect_.isPostgres())
            throw DbError::fromSql(q.lastError(), sql, true);
    }
    depth_ = 0;
    pendingRelease_ = 0;
    whole_ = wholeFailed_ = false;
}

void Database::reopen() {
    close();
    open();
}

Database::Statement& Database::statement(const QString& sql) {
    // An equal text stored at another address misses here and is found by the hashed lookup below.
    if (auto at = byAddress_.constFind(sql.constData()); at != byAddress_.cend() && at->size == sql.size())
        return *at->statement;
    if (auto it = statements_.find(sql); it != statements_.end()) return **it;
    // A bound on the cache keeps rarely used texts from piling up.
    if (statements_.size() >= 256) {
        // Both maps go together, since byAddress_ points into the statements. This happens when a
        // new text meets 256 kept ones, and it ends references handed out earlier.
        byAddress_.clear();
        statements_.clear();
    }
    auto s = std::make_shared<Statement>(Statement{QSqlQuery(db_)});
    s->query.setForwardOnly(true);
    if (!s->query.prepare(sql)) throw DbError::fromSql(s->query.lastError(), sql, dialect_.isPostgres());
    s->fixedColumns = !sql.contains(QLatin1Char('*'));
    // Reached only after prepare() succeeded, so a failed text is not kept and is prepared anew
    // next time.
    const auto kept = statements_.insert(sql, s);
    byAddress_.insert(kept.key().constData(), {sql.size(), s.get()});
    return *s;
}

void Database::close() {
    byAddress_.clear();
    statements_.clear();
    if (db_.isOpen()) db_.close();
    depth_ = 0;
    pendingRelease_ = 0;
    whole_ = wholeFailed_ = false;
}

}  // namespace mes::db
