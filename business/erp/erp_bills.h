// The ERP bills the store bill windows take over: the list the picker shows
// for a date range, and the three values it hands back for a chosen row.
#pragma once

#include "oracle_db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace mes::erp {

// Picker modes that list ERP bills; every other mode lists nothing.
enum ErpBillMode { kErpInBills = 0, kErpOutBills = 1 };

// The statement of MODE, with :from and :to for the dates as "yyyymmdd"
// text (both ends included); empty for a mode that lists nothing. Columns,
// in-bills: serial, store code, bill number, date, supplier number, store
// name, audit mark; out-bills: serial, bill number, date, client name,
// store name, audit date, client number.
QString erpBillSql(int mode);

// The bills of MODE made from FROM to TO, ordered by date and bill number.
// False with erp.lastError() when the ERP query fails; a mode that lists
// nothing gives true and no rows.
bool queryErpBills(TOracleDB& erp, int mode, const QDate& from, const QDate& to, db::ResultSet* rows);

// What the picker returns for row ROW: columns 0, 1 and 4.
QStringList erpBillChoice(const db::ResultSet& rows, int row);

// The column captions of MODE's list (and which are hidden).
QStringList erpBillCaptions(int mode);

}  // namespace mes::erp
