// TdmPublic: the data module of TovicMES: the connection, the SQL trace and
// its traced statement helper, the operation log and the server clock.
// Windows and services read and write through small store functions over
// db:: (production/ shows the way), never through rows kept here.
#pragma once

#include "config_ini.h"
#include "database.h"
#include "my_data_struct.h"
#include "result_set.h"
#include "sql.h"
#include "sql_trace.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace mes {

class TdmPublic {
public:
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
    // 网络!" and the server's one-line reason when the database could not be
    // opened (the whole text is in the trace), the schema's fault alone when
    // the database does not fit this program.
    QString ConnectFailureText() const;
    void Disconnect();
    // Reads the shift-record switch (tabini row 10 with int1 7).
    void CheckDatabaseVersion();

    // The traced statement helper: runs SQL with PARAMS and returns success;
    // the statement text (never a value) goes to the trace. With ROWS the
    // statement is a query and ROWS receives its rows; without, it is
    // executed and RowsAffected() tells how many rows it changed. No
    // message is shown: LastError() holds the database's text.
    bool ExecSql(const QString& sql, const db::Params& params = {}, db::ResultSet* rows = nullptr);
    // The same, not traced: the operation log's insert.
    bool ExecSysExt(const QString& sql, const db::Params& params = {});
    int RowsAffected() const { return rowsAffected_; }
    const QString& LastError() const { return lastError_; }

    // A new id for TABLE, reserved atomically. Throws DbError.
    QString NextId(const QString& table);
    // One TabOperRecord row (PC clock) for the session's user and this PC's
    // address; a failure is silent.
    void LogOperation(const QString& operType, const QString& winText, const QString& remark);
    // The one writer of TabOperRecord rows: MAN, this PC's clock, HOST (an
    // address or the computer name), the texts. Not traced; a failure is silent.
    void WriteOperationRecord(const QString& man, const QString& host, const QString& operType,
                              const QString& winText, const QString& remark);
    // The server's clock, read through the traced helper; an invalid time when
    // there is no connection or the statement fails.
    QDateTime GetServerTime();

    db::Database* acnDB() { return acnDB_.get(); }
    // The open connection for store functions; throws DbError(Connection)
    // when there is none.
    db::Database& database();
    SqlTrace& trace() { return trace_; }
    const QString& home() const { return home_; }

    bool Connected = false;
    RecBook Book;
    QString ConnStr;  // where the database is, for messages (no password)
    QString DBName;

private:
    bool run(db::Database* db, db::ResultSet* rows, const QString& sql, const db::Params& params, bool traced);

    QString home_;
    SqlTrace trace_;
    std::unique_ptr<db::Database> acnDB_;
    QString lastError_;
    QString failureReason_;  // what the user reads of the last failed OpenConnection()
    bool schemaFault_ = false;
    int rowsAffected_ = 0;
};

// The data module of this program; set by the start-up.
TdmPublic* dmPublic();
void setDmPublic(TdmPublic* dm);

}  // namespace mes
