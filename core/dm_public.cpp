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

TdmPublic::TdmPublic(QString home) : home_(std::move(home)), trace_(tracePath(home_)) {
    // Failed window actions are traced where the statements are.
    setActionTrace(&trace_);
}

TdmPublic::~TdmPublic() {
    Disconnect();
    acnLocal_.reset();
    if (g_dm == this) g_dm = nullptr;
    if (actionTrace() == &trace_) setActionTrace(nullptr);
}

bool TdmPublic::DataModuleCreate() {
    if (!ReadConfig()) {
        Dialogs::critical(nullptr, QStringLiteral("系统提示"), lastError_);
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
        Dialogs::critical(nullptr, QStringLiteral("系统提示"), ConnectFailureText());
        return false;
    }
    CheckDatabaseVersion();
    return true;
}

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
        acnDB_.reset();
        return false;
    }
}

QString TdmPublic::ConnectFailureText() const {
    if (schemaFault_) return lastError_;
    return QStringLiteral("服务器连接失败！请检查网络!\n") + lastError_;
}

bool TdmPublic::ConnectLocal() {
    acnLocal_.reset();
    try {
        acnLocal_ = std::make_unique<db::Database>(connectionSettings(Book, home_));
        return true;
    } catch (const db::DbError& e) {
        lastError_ = e.text();
        return false;
    }
}

void TdmPublic::Disconnect() {
    if (acnDB_) acnDB_->close();
}

bool TdmPublic::UseMaster() {
    acnLocal_.reset();
    db::ConnectionSettings s = connectionSettings(Book, home_);
    if (s.driver == QLatin1String("QPSQL")) s.database = QStringLiteral("postgres");
    try {
        acnLocal_ = std::make_unique<db::Database>(s);
        return true;
    } catch (const db::DbError& e) {
        lastError_ = e.text();
        return false;
    }
}

void TdmPublic::CheckDatabaseVersion() {
    session().ShiftRecordOn =
        ExecSql(QStringLiteral("Select int1,int2 from tabini where id = 10 and int1 = 7")) &&
        !qryCom1.isEmpty() && qryCom1.integer(0, QStringLiteral("int2")) == 1;
}

bool TdmPublic::run(db::Database* db, db::ResultSet& target, const QString& sql,
                    const db::Params& params, Mode mode, bool traced) {
    target = db::ResultSet();
    rowsAffected_ = 0;
    bool ok = false;
    if (!db) {
        lastError_ = QStringLiteral("没有数据库连接");
    } else {
        try {
            if (mode == Open)
                target = db::query(*db, sql, params);
            else
                rowsAffected_ = db::exec(*db, sql, params);
            ok = true;
        } catch (const db::DbError& e) {
            lastError_ = e.text();
        }
    }
    if (traced) trace_.write(ok, sql);
    return ok;
}

bool TdmPublic::ExecSql(const QString& sql, const db::Params& p, Mode m) {
    return run(acnDB_.get(), qryCom1, sql, p, m, true);
}
bool TdmPublic::ExecSql2(const QString& sql, const db::Params& p, Mode m) {
    return run(acnDB_.get(), qryCom2, sql, p, m, true);
}
bool TdmPublic::ExecQuery(db::ResultSet& q, const QString& sql, const db::Params& p, Mode m) {
    return run(acnDB_.get(), q, sql, p, m, true);
}
bool TdmPublic::ExecSysExt(const QString& sql, const db::Params& p, Mode m) {
    return run(acnDB_.get(), qrySysExt, sql, p, m, false);
}
bool TdmPublic::ExecLocal(const QString& sql, const db::Params& p, Mode m) {
    return run(acnLocal_.get(), qryLocal, sql, p, m, false);
}

void TdmPublic::FillStrings(const QString& sql, QStringList& list, const db::Params& params) {
    list.clear();
    if (!ExecQuery(CurQry, sql, params)) return;
    for (int r = 0; r < CurQry.size(); ++r) list << CurQry.text(r, 0);
}

void TdmPublic::fillCodes(const QString& sql, CodeList& list, const db::Params& params, int textColumn) {
    list.clear();
    if (!ExecQuery(CurQry, sql, params)) return;
    for (int r = 0; r < CurQry.size(); ++r)
        list << CodeItem{CurQry.text(r, textColumn), MCurRec{CurQry.text(r, 0), CurQry.text(r, 1)}};
}

void TdmPublic::FillCodeList(const QString& sql, CodeList& list, const db::Params& params) {
    fillCodes(sql, list, params, 1);
}

void TdmPublic::FillCodeListEx(const QString& sql, CodeList& list, const db::Params& params) {
    fillCodes(sql, list, params, 2);
}

int TdmPublic::IndexOfCode(const QString& code, const CodeList& list) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].rec.Code == code) return i;
    return -1;
}

QString TdmPublic::NextId(const QString& table) {
    if (!acnDB_) throw db::DbError(db::DbError::Kind::Connection, QStringLiteral("没有数据库连接"));
    return QString::number(db::reserveId(*acnDB_, table));
}

void TdmPublic::LogOperation(const QString& operType, const QString& winText, const QString& remark) {
    ExecSysExt(QStringLiteral("Insert into TabOperRecord (ManID, OperDate, IpAddress, OperType, WinFlag, Remark) "
                              "values (:man, :date, :ip, :type, :win, :remark)"),
               {{":man", session().CurUser},
                {":date", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                {":ip", GetLocalIP()}, {":type", operType}, {":win", winText}, {":remark", remark}});
}

bool TdmPublic::CallSaveWorkShopNum(const AddMaterial& m) {
    if (!acnDB_) throw db::DbError(db::DbError::Kind::Connection, QStringLiteral("没有数据库连接"));
    db::proSaveWorkShopNum(*acnDB_, {m.LineID, m.CDuctID, m.WorkID, m.MDuctid, m.SNumber,
                                     m.BarCode, m.ManName, m.xFlag});
    return true;
}

bool TdmPublic::CallAddBarCode(const QString& crtDate, const QString& tmpCode, const QString& clientNo,
                               int ductId, int iflag) {
    if (!acnDB_) throw db::DbError(db::DbError::Kind::Connection, QStringLiteral("没有数据库连接"));
    db::addBarCode(*acnDB_, crtDate, ductId, tmpCode, iflag, clientNo);
    return true;
}

}  // namespace mes
