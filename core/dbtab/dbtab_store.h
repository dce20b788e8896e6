// What the list window writes: the delete of a register row, refused while
// the row is still used elsewhere, and the supplier import.
#pragma once

#include "database.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace mes::dbtab {

struct DeleteResult {
    bool deleted = false;
    QString refusal;  // why the row stays; empty when deleted or gone already
};

// Deletes row ID of module type TYPE (8, 11, 19, 20) in one transaction,
// unless the row is still used (the uses of row_uses.h, read with the row
// locked, and for a station a task that counted there); the refusal names
// the use. A deleted station's counter column goes with it, a deleted
// routing code's registered barcode too. A default partner stays. Throws
// DbError.
DeleteResult deleteListRow(db::Database& db, int type, qint64 id);

// One row of a supplier workbook, as the import stores it.
struct SupplierRow {
    int line = 0;  // the sheet row (1-based), for the report
    QString name, no;
    int typeId = 0;               // a 32-bit whole number
    QString credit, rebate;       // decimal texts a NUMERIC(18,4) keeps unchanged
    QString man, phone, fax, mobile, info, account, duties, address, commerce, remark;
};

struct ImportReport {
    int imported = 0;
    QStringList refused;  // "第N行: reason"
};

// Turns sheet ROWS (the first row holds headings) into supplier rows: the
// data stop at the first row whose first cell is empty; an empty number is
// the row's ordinal filled to four digits; a number already TAKEN (or taken
// by an earlier row) becomes five digits from TICK, counted on while taken.
// An empty type, credit or rebate is 0. A row whose third column (named
// THIRD_HEADING in the refusal) is no 32-bit whole number, or whose credit or
// rebate is no decimal of at most 14 whole and 4 decimal digits ("nan",
// "inf", "1e20", "0.00001"), is refused by row and column name.
QList<SupplierRow> mapSupplierRows(const QList<QStringList>& rows, QSet<QString>& taken,
                                   const std::function<qint64()>& tick, QStringList* refused,
                                   const QString& thirdHeading = QStringLiteral("类型"));

// Reads the taken numbers, maps ROWS and inserts each supplier on its own;
// a row the database refuses is counted with the database's text.
ImportReport importSuppliers(db::Database& db, const QList<QStringList>& rows, const std::function<qint64()>& tick);

}  // namespace mes::dbtab
