/*
 * Keeps a database connection and everything that depends on it: settings, start-up, statements
 * and the operation log. DataModuleCreate leads through ReadConfig, ConnectDatabase and
 * OpenConnection, so Book must be filled before a connection is opened. ExecSql and ExecSysExt
 * meet in run, which turns database errors into a false return; rowsAffected_ then describes the
 * latest statement and lastError_ the latest failure. database() and NextId throw instead.
 */
#include "dm_public.h"

#include "action.h"

#include "db_error.h"
#include "dialogs.h"
#include "fun_com.h"
#include "ids.h"
#include "procedures.h"
#include "schema.h"
#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>

namespace mes {
namespace {

// What a start that cannot open its database says.
const QString kConnectFailed = QStringLiteral("服务器连接失败！请检查网络!");

// Not owned: set through setDmPublic and cleared by the object's own destructor.
TdmPublic* g_dm = nullptr;

QString tracePath(const QString& home) {
    // A setting may name another trace file; the default lies in the home folder.
    QSettings s(QStringLiteral("T.O.V"), QStringLiteral("TovicMES"));
    const QString configured = s.value(QStringLiteral("Vardel/TraceFile")).toString();
    return configured.isEmpty() ? QDir(home).filePath(QStringLiteral("Bak.Txt")) : configured;
}

QString describe(const db::ConnectionSettings& s) {
    if (s.driver == QLatin1String("QPSQL"))
        return QStringLiteral("QPSQL host=%1 port=%2 dbname=%3 user=%4")
            .arg(s.host).arg(s.port).arg(s.database, s.user);
    return QStringLiteral("QSQLITE %1").arg(s.database);
}

}  // namespace

TdmPublic* dmPublic() { return g_dm; }
void setDmPublic(TdmPublic* dm) { g_dm = dm; }

// The parameter is moved from here, so tracePath must read home_. That works because home_ is
// declared, and so initialised, before trace_.
TdmPublic::TdmPublic(QString home) : home_(std::move(home)), trace_(tracePath(home_)) {
    // Failed window actions are traced where the statements are.
    setActionTrace(&trace_);
}

// trace_ dies with this object, so the global pointers to both are taken back, but only where they
// still point here: a module or trace set later stays in place.
TdmPublic::~TdmPublic() {
    Disconnect();
    if (g_dm == this) g_dm = nullptr;
    if (actionTrace() == &trace_) setActionTrace(nullptr);
}

bool TdmPublic::DataModuleCreate() {
    if (!ReadConfig()) {
        Dialogs::critical(nullptr, kSystemCaption, lastError_);
        Connected = false;
        return false;
    }
    ConnStr = describe(connectionSettings(Book, home_));
    Connected = ConnectDatabase();
    return Connected;
}

bool TdmPublic::ReadConfig() {
    const QString file = QDir(home_).filePath(QStringLiteral("Config.ini"));
    if (!loadBook(file, &Book, &lastError_)) return false;
    DBName = Book.SvrDB;
    return true;
}

bool TdmPublic::ConnectDatabase() {
    if (!OpenConnection()) {
        Dialogs::critical(nullptr, kSystemCaption, ConnectFailureText());
        return false;
    }
    CheckDatabaseVersion();
    return true;
}

// The old connection is dropped first and acnDB_ is cleared again on failure, so a failed open
// leaves it null, which run and database() report as no connection. The reset in the handler
// matters when applySchema throws: by then acnDB_ is already set, and a database with an unfit
// schema must not stay in use.
bool TdmPublic::OpenConnection() {
    acnDB_.reset();
    schemaFault_ = false;
    try {
        acnDB_ = std::make_unique<db::Database>(connectionSettings(Book, home_));
        // A new database gets its tables, an older one the missing steps;
        // either keeps its rows.
        db::applySchema(*acnDB_);
        return true;
    } catch (const db::DbError& e) {
        lastError_ = e.text();
        schemaFault_ = e.kind() == db::DbError::Kind::Schema;
        // The user reads the server's one-line reason; the trace keeps all.
        failureReason_ = schemaFault_ ? e.userText() : e.reason();
        traceActionError(kConnectFailed, std::make_exception_ptr(e));
        acnDB_.reset();
        return false;
    }
}

QString TdmPublic::ConnectFailureText() const {
    // A schema fault stands alone because the server was reached; telling the user to check the
    // network would mislead.
    if (schemaFault_) return failureReason_;
    return failureReason_.isEmpty() ? kConnectFailed : kConnectFailed + QLatin1Char('\n') + failureReason_;
}

// Closes the connection but keeps the object, so acnDB_ stays non-null until OpenConnection
// replaces it.
void TdmPublic::Disconnect() {
    if (acnDB_) acnDB_->close();
}

// The switch is on only when the row exists and its int2 is 1; a failed statement, a missing row
// or another value turns it off. The order of the && terms keeps an empty result from being read.
void TdmPublic::CheckDatabaseVersion() {
    db::ResultSet row;
    session().ShiftRecordOn = ExecSql(QStringLiteral("Select int1,int2 from tabini where id = 10 and int1 = 7"), {}, &row) &&
                              !row.isEmpty() && row.integer(0, QStringLiteral("int2")) == 1;
}

bool TdmPublic::run(db::Database* db, db::ResultSet* rows, const QString& sql, const db::Params& params,
                    bool traced) {
    // Both results are cleared before anything can fail, so the caller finds no rows or count of
    // an earlier statement. A query leaves the count at 0.
    if (rows) *rows = db::ResultSet();
    rowsAffected_ = 0;
    bool ok = false;
    if (!db) {
        lastError_ = QStringLiteral("没有数据库连接");
    } else {
        try {
            if (rows)
                *rows = db::query(*db, sql, params);
            else
                rowsAffected_ = db::exec(*db, sql, params);
            ok = true;
        } catch (const db::DbError& e) {
            lastError_ = e.text();
        }
    }
    // Written after the attempt so that the line carries the outcome; a statement refused for lack
    // of a connection is traced too.
    if (traced) trace_.write(ok, sql);
    return ok;
}

bool TdmPublic::ExecSql(const QString& sql, const db::Params& p, db::ResultSet* rows) {
    return run(acnDB_.get(), rows, sql, p, true);
}
bool TdmPublic::ExecSysExt(const QString& sql, const db::Params& p) { return run(acnDB_.get(), nullptr, sql, p, false); }

db::Database& TdmPublic::database() {
    if (!acnDB_) throw db::DbError(db::DbError::Kind::Connection, QStringLiteral("没有数据库连接"));
    return *acnDB_;
}

QString TdmPublic::NextId(const QString& table) { return QString::number(db::reserveId(database(), table)); }

void TdmPublic::LogOperation(const QString& operType, const QString& winText, const QString& remark) {
    WriteOperationRecord(session().CurUser, GetLocalIP(), operType, winText, remark);
}

// Goes through run like other statements, so it replaces RowsAffected() and, on failure,
// LastError(): read those before logging.
void TdmPublic::WriteOperationRecord(const QString& man, const QString& host, const QString& operType,
                                     const QString& winText, const QString& remark) {
    ExecSysExt(QStringLiteral("Insert into TabOperRecord (ManID, OperDate, IpAddress, OperType, WinFlag, Remark) "
                              "values (:man, :date, :ip, :type, :win, :remark)"),
               {{":man", man},
                {":date", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                {":ip", host}, {":type", operType}, {":win", winText}, {":remark", remark}});
}

QDateTime TdmPublic::GetServerTime() {
    db::ResultSet now;
    // acnDB_ is tested first because its dialect supplies the clock expression. The text must
    // match the format below exactly, or the time comes back invalid, just as on failure.
    if (!acnDB_ || !ExecSql(QStringLiteral("SELECT ") + acnDB_->dialect().serverNow() + QStringLiteral(" AS Now"), {}, &now) ||
        now.isEmpty())
        return {};
    return QDateTime::fromString(now.text(0, 0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace mes
