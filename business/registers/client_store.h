// The client register (tabClient rows with CSFlag 0) without widgets: the
// list of a category, the delete that keeps the defaults and refuses clients
// still in use, and the workbook import.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace mes::registers {

// The clients of category CATEGORY and, with ALL, of every category; ID
// first, then the captions the window shows.
db::ResultSet listClients(db::Database& db, qint64 category, bool all);

// Deletes the clients IDS in one transaction. The default supplier and
// client (ids 1 and 2) are never deleted; when a client is still named by
// barcodes, bills or repair bills nothing is deleted and the refusal names
// each one.
struct ClientDelete {
    int deleted = 0;
    QString refusal;
};
ClientDelete deleteClients(db::Database& db, const QList<qint64>& ids);

// The workbook import: the sheet's rows from row 2 until the first empty
// name, columns 1 name, 2 number, 3 credit grade, 4 credit limit, 5 rebate,
// 6 representative, 7 telephone, 8 fax, 9 mobile, 10 bank, 11 account,
// 12 tax number, 13 delivery address, 14 business address, 15 remark. An
// empty number is the row's serial in four digits, a number in use five
// digits from TICK; empty columns 3 to 5 are 0, other texts there refuse
// the row.
struct ClientImport {
    int imported = 0;
    QStringList refused;  // "第N行: reason"
};
ClientImport importClients(db::Database& db, const QList<QStringList>& rows, const std::function<qint64()>& tick);

}  // namespace mes::registers
