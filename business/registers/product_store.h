// The product register (tabProduct) without widgets: the list, one
// product's record, its checks and save, the delete that checks every use
// first, and the workbook import.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace mes::registers {

// The product list: every product in use (isStop 0); columns ID, then the
// captions the window shows.
db::ResultSet listProducts(db::Database& db);

struct ProductRecord {
    qint64 id = 0;  // 0 for a new product
    qint64 typeId = 0;
    QString productNo, productName, barCode, specs, cUnit, ductClass, cCode;
    QString sellPrice = QStringLiteral("0"), upLimit = QStringLiteral("1"), lowLimit = QStringLiteral("0");
    QString remark, groupType, classType, workType, reportType;
    QByteArray picture;  // empty: none (a change keeps the stored one)
    QString pictureExt;  // the picture file's name
};

// The classes the dialog offers; "成品" marks a finished product (CSFlag 1).
QStringList productClasses();
// The test groups (TabTesttype.typeName) in id order: what the dialog's
// group box offers. Throws DbError.
QStringList testGroups(db::Database& db);

ProductRecord loadProduct(db::Database& db, qint64 id);

// Why RECORD cannot be saved (the dialog's message), empty when it can:
// "编号不能为空!", "名称不能为空!", a price or limit that is no number, a
// number another product carries.
QString checkProduct(db::Database& db, const ProductRecord& record);

// Saves RECORD in one transaction: a new product takes the next id of
// tabProduct; a change keeps its ID and category. Returns the ID. Throws
// DbError.
qint64 saveProduct(db::Database& db, const ProductRecord& record);

// What still uses product ID ("条码登记", "出入库记录", ...); empty when
// nothing does.
QString productUse(db::Database& db, qint64 id);

// Deletes IDS in one transaction after checking each: when one is still
// used nothing is deleted and the refusal names each used product.
struct ProductDelete {
    int deleted = 0;
    QString refusal;
};
ProductDelete deleteProducts(db::Database& db, const QList<qint64>& ids);

// The workbook import: sheet ROWS (row 1 headings) from row 2 until the
// first empty number; columns 1 number, 2 name, 3 barcode, 4 class, 5 unit,
// 6 sales price, 7 test group, 8 size (规格). An empty name becomes
// "NONO" and the row's serial in four digits, an empty price 0. A price that
// is no number or a number already in the register refuses the row.
struct ProductImport {
    int imported = 0;
    QStringList refused;  // "第N行: reason"
};
ProductImport importProducts(db::Database& db, const QList<QStringList>& rows, qint64 typeId);

}  // namespace mes::registers
