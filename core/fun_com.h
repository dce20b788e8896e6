// Small data helpers the windows share. The two over db:: throw
// db::DbError: a failure reaches the caller's action, which shows it.
#pragma once

#include "database.h"

#include <QDateTime>
#include <QString>

namespace mes {

// tabProduct.ID of product number PRODUCTNO as text; "-1" when there is none.
QString GetProductId(db::Database& db, const QString& productNo);

// The date of a "yyyymmdd" text: year from characters 1-4, month 5-6, day
// the rest; the current date and time when they form no date.
QDateTime CompactToDate(const QString& text);

// This PC's first IPv4 address that is up and not loopback, "127.0.0.1"
// when there is none. Looked up once and kept.
QString GetLocalIP();

// The next bill number of TABLE's WholeNO column, reserved atomically:
// "1" for an empty table. TABLE must be a table of the schema.
QString NextWholeNo(db::Database& db, const QString& table);

}  // namespace mes
