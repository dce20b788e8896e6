/*
 * Keeps one named Qt SQL connection to the ERP and runs statements on it so that they leave no
 * change behind. Settings come from the config file through erpSettings into Connect, which picks
 * the options for the driver and opens the connection. RunQuery and RunBoundedQuery both go
 * through run, which wraps the statement in a read-only transaction on server databases, copies
 * the rows out, rolls back and then traces the text. Failures are reported as false with the
 * reason in lastError_.
 */
#include "oracle_db.h"

#include "config_ini.h"
#include "sql_trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace mes::erp {
namespace {

// Brings a driver setting into Qt's spelling: " odbc " becomes "QODBC", "sqlite" becomes
// "QSQLITE", and an empty setting means "QODBC". A name already in that form comes back unchanged,
// so Connect can apply it again to settings that erpSettings has normalised.
QString driverOf(QString name) {
    name = name.trimmed().toUpper();
    if (name.isEmpty()) return QStringLiteral("QODBC");
    if (!name.startsWith(QLatin1Char('Q'))) name.prepend(QLatin1Char('Q'));
    return name;
}

// Puts the driver's text before the database's, as "driver: database". The driver's text is
// dropped when the database's already contains it, and stands alone when the database gave none.
QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    const QString d = e.driverText().trimmed();
    if (!d.isEmpty() && !t.contains(d)) t = t.isEmpty() ? d : d + QStringLiteral(": ") + t;
    return t;
}

}  // namespace

ErpSettings erpSettings(const RecBook& book, const QString& folder) {
    ErpSettings s;
    s.driver = driverOf(book.OraDriver);
    s.server = book.OraSvrDB.trimmed();
    s.user = book.OraUser;
    s.password = book.OraPass;
    // A relative file is taken from the given folder, not from the process's working directory. An
    // empty server is left empty, as joining it would yield the folder itself.
    if (s.driver == QLatin1String("QSQLITE") && !s.server.isEmpty() && QDir::isRelativePath(s.server))
        s.server = QDir(folder).filePath(s.server);
    return s;
}

TOracleDB::TOracleDB(SqlTrace* trace) : trace_(trace) {
    // Qt keeps connections in a process-wide table by name, and adding a name again replaces the
    // earlier one. The counter gives each object its own name; it is atomic, so objects created on
    // different threads still differ.
    static std::atomic<int> serial{0};
    name_ = QStringLiteral("erp-%1").arg(++serial);
}

TOracleDB::~TOracleDB() { Disconnect(); }

// When the file cannot be opened or names no server, this returns before Connect, so a connection
// that is already open stays open.
bool TOracleDB::ConnectFromConfig(const QString& configFile) {
    QFile f(configFile);
    if (!f.open(QIODevice::ReadOnly)) {
        lastError_ = QStringLiteral("无法打开配置文件 %1").arg(configFile);
        return false;
    }
    const RecBook book = readBook(f.readAll());
    if (book.OraSvrDB.trimmed().isEmpty()) {
        lastError_ = QStringLiteral("配置文件 %1 的第一行没有 ERP 数据库 OraSvrDB").arg(configFile);
        return false;
    }
    return Connect(erpSettings(book, QFileInfo(configFile).absolutePath()));
}

bool TOracleDB::Connect(const ErpSettings& settings) {
    // Comes before the checks below, so a failed Connect leaves the object disconnected even if it
    // was connected before.
    Disconnect();
    const QString driver = driverOf(settings.driver);
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        lastError_ = QStringLiteral("ERP 数据库驱动 %1 未安装").arg(driver);
        return false;
    }
    {
        // The handle lives in this inner block because Qt wants no QSqlDatabase copy or query
        // alive when removeDatabase is called after it.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
        if (driver == QLatin1String("QSQLITE")) {
            // A missing file would otherwise be made, empty, instead of failing.
            if (!QFileInfo::exists(settings.server)) {
                lastError_ = QStringLiteral("ERP 数据库文件 %1 不存在").arg(settings.server);
                QSqlDatabase::removeDatabase(name_);
                return false;
            }
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.setDatabaseName(settings.server);
        } else if (driver == QLatin1String("QPSQL")) {
            // Splits "host[:port]/database": "erphost:5433/sales" gives database "sales", port
            // 5433 and host "erphost". Without a slash the whole text is the host and the database
            // name stays empty; without a colon the port is not set.
            const qsizetype slash = settings.server.indexOf(QLatin1Char('/'));
            QString host = slash < 0 ? settings.server : settings.server.left(slash);
            db.setDatabaseName(slash < 0 ? QString() : settings.server.mid(slash + 1));
            const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
            if (colon > 0) {
                db.setPort(host.mid(colon + 1).toInt());
                host.truncate(colon);
            }
            db.setHostName(host);
        } else {
            db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
            db.setDatabaseName(settings.server);
        }
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        bool ok = db.open();
        // For PostgreSQL the open counts as successful once the session's default is read only
        // too; if that statement fails, the connection is closed and removed below.
        if (ok && driver == QLatin1String("QPSQL")) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
            if (!ok) lastError_ = errorText(q.lastError());
        } else if (!ok) {
            lastError_ = errorText(db.lastError());
        }
        if (ok) return true;
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    return false;
}

void TOracleDB::Disconnect() {
    if (!QSqlDatabase::contains(name_)) return;
    {
        // The false asks for the handle without opening the connection; by default, database()
        // would reopen a closed one.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool TOracleDB::isConnected() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

bool TOracleDB::RunQuery(const QString& sql, const db::Params& params, db::ResultSet* rows) {
    return run(sql, params, rows, -1, nullptr);
}

bool TOracleDB::RunBoundedQuery(const QString& sql, int maxRows, db::ResultSet* rows, bool* more) {
    if (more) *more = false;
    // A negative bound would mean "no limit" to run, so it is raised to 0, which keeps no rows but
    // still tells whether there were any.
    return run(sql, {}, rows, std::max(0, maxRows), more);
}

// Session-level advisory locks outlive a rollback, so the one in run does not free them. Without a
// connection, or on another driver, there is nothing to do and the result is true.
bool TOracleDB::releaseSession() {
    if (!isConnected()) return true;
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.driverName() != QLatin1String("QPSQL")) return true;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT pg_advisory_unlock_all()"))) return true;
    lastError_ = errorText(q.lastError());
    return false;
}

// Common path of both query methods. A negative maxRows keeps the whole result; 0 or more keeps at
// most that many rows and reports through more whether another followed. The rows reach the caller
// as copies, since the query is gone by the time this returns.
bool TOracleDB::run(const QString& sql, const db::Params& params, db::ResultSet* rows, int maxRows, bool* more) {
    if (!isConnected()) {
        lastError_ = QStringLiteral("没有连接 ERP 数据库");
        if (trace_) trace_->write(false, sql);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    // Every statement runs in a transaction begun read only and always
    // rolled back: a session setting the statement itself changes
    // (set_config of default_transaction_read_only) cannot open a way to
    // write, and whatever it did is undone. SQLite's file is opened read only.
    const bool server = db.driverName() != QLatin1String("QSQLITE");
    if (server && !db.transaction()) {
        lastError_ = errorText(db.lastError());
        if (trace_) trace_->write(false, sql);
        return false;
    }
    bool ok = true;
    QString error;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Has to be the first statement after the transaction begins; Oracle rejects it later on.
        if (server && !q.exec(QStringLiteral("SET TRANSACTION READ ONLY"))) {
            ok = false;
            error = errorText(q.lastError());
        }
        const bool cursor = maxRows >= 0 && db.driverName() == QLatin1String("QPSQL");
        if (ok && cursor) {
            // A cursor in the read-only transaction: the server makes only
            // the rows fetched, and the rollback closes it.
            QString body = sql.trimmed();
            while (body.endsWith(QLatin1Char(';'))) body = body.chopped(1).trimmed();
            ok = q.exec(QStringLiteral("DECLARE mes_bounded NO SCROLL CURSOR FOR ") + body + QLatin1Char('\n')) &&
                 q.exec(QStringLiteral("FETCH FORWARD %1 FROM mes_bounded").arg(qint64(maxRows) + 1));
        } else if (ok) {
            ok = q.prepare(sql);
            if (ok) {
                for (const auto& [name, value] : params.named()) q.bindValue(name, value);
                for (int i = 0; i < params.positionalValues().size(); ++i) q.bindValue(i, params.positionalValues()[i]);
                ok = q.exec();
            }
        }
        // Read while the query still exists and before the rollback; a text already taken from the
        // SET statement is kept.
        if (!ok && error.isEmpty()) error = errorText(q.lastError());
        if (ok && rows && maxRows < 0) {
            *rows = db::ResultSet::fromQuery(q);
        } else if (ok && rows) {
            const QStringList columns = db::ResultSet::columnsOf(q);
            QList<QList<QVariant>> kept;
            while (q.next()) {
                if (kept.size() == maxRows) {
                    if (more) *more = true;
                    break;
                }
                QList<QVariant> row;
                row.reserve(columns.size());
                for (int i = 0; i < columns.size(); ++i) row << q.value(i);
                kept << std::move(row);
            }
            q.finish();
            *rows = db::ResultSet::fromRows(columns, std::move(kept));
        }
    }
    // Runs after success and failure alike, and after the block above has destroyed the query, so
    // no active statement stands in its way.
    if (server) db.rollback();
    if (trace_) trace_->write(ok, sql);
    if (!ok) {
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    return true;
}

}  // namespace mes::erp
