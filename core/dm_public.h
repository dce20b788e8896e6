// TdmPublic: the data module through which every window of TovicMES reaches
// the database: the connection, the shared result sets, the SQL helpers with
// their trace, the operation log and the procedure calls.
#pragma once

#include "config_ini.h"
#include "database.h"
#include "my_data_struct.h"
#include "result_set.h"
#include "sql.h"
#include "sql_trace.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace mes {

class TdmPublic {
public:
    // Mode of the SQL helpers: Open returns rows, Exec runs a statement.
    enum Mode { Exec = 0, Open = 1 };

    // HOME holds Config.ini and the trace file.
    explicit TdmPublic(QString home);
    ~TdmPublic();
    TdmPublic(const TdmPublic&) = delete;
    TdmPublic& operator=(const TdmPublic&) = delete;

    // Reads Config.ini and connects; on failure shows the message and
    // returns false (the program then ends). Sets Connected.
    bool DataModuleCreate();
    void DataModuleDestroy() { Disconnect(); }

    // Fills Book and DBName from Config.ini; false with LastError() when the
    // file is missing or empty.
    bool ReadConfig();
    // Opens acnDB; on failure ConnectFailureText() and false.
    bool ConnectDatabase();
    // Opens acnDB from Book and brings its schema up to this program's
    // version; false on any error (see LastError()).
    bool OpenConnection();
    // What the last failed OpenConnection() shows: "服务器连接失败！请检查
    // 网络!" and the server's own text when the server could not be reached,
    // the schema's fault alone when the database does not fit this program.
    QString ConnectFailureText() const;
    // Opens acnLocal, the connection the restore works on.
    bool ConnectLocal();
    void Disconnect();
    // Connects acnLocal to the server's maintenance database (PostgreSQL)
    // or to the same file (SQLite).
    bool UseMaster();
    // Reads the shift-record switch (tabini row 10 with int1 7).
    void CheckDatabaseVersion();

    // The SQL helpers: close the result, run SQL with PARAMS, keep the rows
    // (mode Open) and return success. No message is shown; the statement
    // text goes to the trace, except for ExecSysExt and ExecLocal.
    bool ExecSql(const QString& sql, const db::Params& params = {}, Mode mode = Open);
    bool ExecSql2(const QString& sql, const db::Params& params = {}, Mode mode = Open);
    bool ExecQuery(db::ResultSet& query, const QString& sql, const db::Params& params = {},
                   Mode mode = Open);
    bool ExecSysExt(const QString& sql, const db::Params& params = {}, Mode mode = Exec);
    bool ExecLocal(const QString& sql, const db::Params& params = {}, Mode mode = Exec);
    // Rows changed by the last helper call in mode Exec.
    int RowsAffected() const { return rowsAffected_; }
    // Database text of the last failed helper call.
    const QString& LastError() const { return lastError_; }

    // List fillers: the first column of every row; or one record per row
    // with the text of column 1 (FillCodeList) or column 2 (FillCodeListEx).
    void FillStrings(const QString& sql, QStringList& list, const db::Params& params = {});
    void FillCodeList(const QString& sql, CodeList& list, const db::Params& params = {});
    void FillCodeListEx(const QString& sql, CodeList& list, const db::Params& params = {});
    // Index of the first item whose code is CODE (exact text), -1 when none.
    static int IndexOfCode(const QString& code, const CodeList& list);

    // A new id for TABLE, reserved atomically. Throws DbError.
    QString NextId(const QString& table);
    // One TabOperRecord row (PC clock); a failure is silent.
    void LogOperation(const QString& operType, const QString& winText, const QString& remark);
    // The stored procedures the main program calls. Throw DbError.
    bool CallSaveWorkShopNum(const AddMaterial& m);
    bool CallAddBarCode(const QString& crtDate, const QString& tmpCode, const QString& clientNo,
                        int ductId, int iflag);

    db::Database* acnDB() { return acnDB_.get(); }
    db::Database* acnLocal() { return acnLocal_.get(); }
    SqlTrace& trace() { return trace_; }
    const QString& home() const { return home_; }

    bool Connected = false;
    RecBook Book;
    QString ConnStr;  // where the database is, for messages (no password)
    QString DBName;

    db::ResultSet qryCom1, qryCom2, qryCom3, qrySystem, qrySysExt, CurQry, qryLocal;

private:
    bool run(db::Database* db, db::ResultSet& target, const QString& sql,
             const db::Params& params, Mode mode, bool traced);
    void fillCodes(const QString& sql, CodeList& list, const db::Params& params, int textColumn);

    QString home_;
    SqlTrace trace_;
    std::unique_ptr<db::Database> acnDB_;
    std::unique_ptr<db::Database> acnLocal_;
    QString lastError_;
    bool schemaFault_ = false;
    int rowsAffected_ = 0;
};

// The data module of this program; set by the start-up.
TdmPublic* dmPublic();
void setDmPublic(TdmPublic* dm);

}  // namespace mes
