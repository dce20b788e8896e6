// The statements of the pickers and column choosers: the product selects of
// the product drop-down, the client and supplier pick lists and the stored
// column choice of report windows (tabvisible). Plain functions over a
// connection; failures throw DbError.
#pragma once

#include "database.h"
#include "result_set.h"
#include "sql.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mes {

// The stored Colflag of window WINFLAG; empty when none.
QString readColflag(db::Database& db, int winFlag);
// Stores COLFLAG for window WINFLAG (one row per window).
void writeColflag(db::Database& db, int winFlag, const QString& colflag);

// Which select of tabProduct the product drop-down runs.
enum class ProductSelect {
    Plain,                // ID, ProductNO, ProductName, CUnit, specs, BarCode
    WithPrice,            // the same and CostPrice
    InStock,              // products with a tabStorage row, with CostPrice
    InStockDistinct,      // the same, one row per product
};
// The statement of SELECT followed by FILTER (a where clause whose values
// are bound, never pasted).
QString productSelect(ProductSelect select, const QString& filter);
// Runs that statement with PARAMS.
db::ResultSet queryProducts(db::Database& db, ProductSelect select, const QString& filter, const db::Params& params);

// A pick list: the rows' keys with their texts, in the list's order.
struct PickList {
    QList<qint64> keys;
    QStringList texts;
};
// The names of tabClient (clients and suppliers alike), by ID.
PickList partnersById(db::Database& db);
// The same by name, then ID.
PickList partnersByName(db::Database& db);
// The names of CSFlag CS_FLAG (0 clients, 1 suppliers), by ID.
PickList partnersOfFlag(db::Database& db, int csFlag);
// The clients of class CLASS_ID and the general client (ID 2), by ID.
PickList clientsOfClass(db::Database& db, qint64 classId);

}  // namespace mes
