// The ERP import: goods into the product register and trading partners into
// the client register, one upsert per row (db/catalog.h). An ERP query that
// fails is a failed import; a row that cannot be taken is refused, counted
// and named, and the others go on.
#pragma once

#include "database.h"
#include "oracle_db.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mes::erp {

struct ImportReport {
    bool ok = false;      // false: the ERP query (or the connection) failed
    QString error;        // the failure's text
    int rows = 0;         // rows the ERP listed
    int inserted = 0;
    int updated = 0;
    QStringList refused;  // "<number> <name>: reason", one per refused row
};

// Called after each row with the rows done and the rows in all.
using ImportProgress = std::function<void(int done, int total)>;

// Goods whose mnemonic code is not empty and that are valid (LSWLZD_QXBJ 1),
// by number. A goods source outside 1 to 4 has no class: the row is refused.
ImportReport ImportGoods(TOracleDB& erp, db::Database& db, const ImportProgress& progress = {});
// Every trading partner, by partner number. A number that is not an integer
// is refused.
ImportReport ImportPartners(TOracleDB& erp, db::Database& db, const ImportProgress& progress = {});

// The product class of goods source SOURCE (1 "原材料", 2 "半成品",
// 3 "成品", the system's one name for finished goods, 4 "劳务费用"); empty
// outside 1 to 4.
QString goodsClass(int source);
// The register's CSFlag of ERP partner kind KIND: 1 supplier, every other
// kind a client (0).
int csFlagOfKind(qint64 kind);

// One line for the user: what was added, changed and refused.
QString summaryText(const ImportReport& report);

}  // namespace mes::erp
