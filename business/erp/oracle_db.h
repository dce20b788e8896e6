// The ERP link: a second database connection, read only, to the ERP's
// database. Its driver is a setting (OraDriver in Config.ini): QODBC for the
// ERP's Oracle through the site's ODBC driver (OraSvrDB is the DSN), QSQLITE
// (OraSvrDB a file) or QPSQL (OraSvrDB "host[:port]/database") for tests and
// copies. Statements are traced by their text, never with values, and the
// password never reaches the trace or a message.
#pragma once

#include "result_set.h"
#include "sql.h"

#include <QString>

namespace mes {
class SqlTrace;
struct RecBook;
}

namespace mes::erp {

struct ErpSettings {
    QString driver;  // QODBC (default), QSQLITE or QPSQL
    QString server;  // OraSvrDB
    QString user;    // OraUser
    QString password;  // OraPass
};

// The ERP settings of BOOK; a relative SQLite file lies in FOLDER.
ErpSettings erpSettings(const RecBook& book, const QString& folder);

class TOracleDB {
public:
    // TRACE (may be null) receives "T: "/"F: " and each statement's text.
    explicit TOracleDB(SqlTrace* trace = nullptr);
    ~TOracleDB();
    TOracleDB(const TOracleDB&) = delete;
    TOracleDB& operator=(const TOracleDB&) = delete;

    // Reads the ERP settings from the first line of CONFIGFILE and connects;
    // false (lastError() says why) when the file or its line is missing or
    // the connection fails.
    bool ConnectFromConfig(const QString& configFile);
    // Closes an open connection, then opens one read only.
    bool Connect(const ErpSettings& settings);
    void Disconnect();
    bool isConnected() const;

    // Runs one statement with bound values and keeps its rows in ROWS (may
    // be null). False on failure, with the driver's text in lastError().
    bool RunQuery(const QString& sql, const db::Params& params = {}, db::ResultSet* rows = nullptr);
    // A statement typed by hand (one SELECT): as RunQuery, keeping at most
    // MAXROWS rows in ROWS; *MORE (may be null) tells whether it had more.
    // On PostgreSQL the rows come through a cursor, so the server stops at
    // the bound instead of sending every row.
    bool RunBoundedQuery(const QString& sql, int maxRows, db::ResultSet* rows, bool* more = nullptr);
    // Ends what a statement may leave in the session beyond its rolled-back
    // transaction: PostgreSQL's session advisory locks. False (lastError())
    // when that fails.
    bool releaseSession();
    const QString& lastError() const { return lastError_; }

private:
    bool run(const QString& sql, const db::Params& params, db::ResultSet* rows, int maxRows, bool* more);

    SqlTrace* trace_;
    QString name_;
    QString lastError_;
};

}  // namespace mes::erp
