/*
 * Reads and writes tabProduct through the database handle each caller passes in, keeping no state
 * between calls. Prices and limits go through columnNumber, so the check, the save and the import
 * agree on what counts as a number. saveProduct does not repeat the tests for blank fields or a
 * number already taken, so callers run checkProduct first, as importProducts does for each row.
 * Saving and deleting each run in a transaction, and database errors leave as DbError unless the
 * import turns them into a refused row.
 */
#include "product_store.h"

#include "db_error.h"
#include "ids.h"
#include "import_refusals.h"
#include "number_text.h"
#include "row_uses.h"
#include "sql.h"
#include "transaction.h"

#include <optional>

namespace mes::registers {
namespace {

// The digits a NUMERIC(18,4) column keeps before and after the point.
constexpr int kWholeDigits = 14;
// Both limits also appear in the import's refusal text, so changing them changes what the user is
// told.
constexpr int kScale = 4;

// A price or stock limit as its column keeps it; an empty text is 0.
std::optional<QString> columnNumber(const QString& text) {
    // Blank text, spaces included, is turned into "0" before conversion. An empty optional means
    // the column cannot hold the text as a number.
    return decimalForColumn(text.trimmed().isEmpty() ? QStringLiteral("0") : text, kWholeDigits, kScale);
}

// When conversion fails the trimmed text is passed on, so a bad number reaches the statement as
// typed instead of silently becoming 0. A record that passed checkProduct does not reach this
// fallback.
QString numberOrZero(const QString& text) { return columnNumber(text).value_or(text.trimmed()); }

}  // namespace

// The product window addresses these 13 columns by position: it reads the ID from column 0 and
// sets widths and visibility by index. Adding or moving a column here means changing the arrays in
// loadList as well.
db::ResultSet listProducts(db::Database& db) {
    return db::query(db, QStringLiteral(
        "SELECT ID, Ccode AS 分类, ProductNO AS 产品编号, ProductName AS 产品名称, BarCode AS 条码编号, "
        "specs AS 规格, CUnit AS 单位, CostPrice AS 成本价, SellPrice AS 销售价, UpLimit AS 库存上限, "
        "LowLimit AS 库存下限, Remark AS 采购类别, DuctClass AS 商品类别 FROM tabProduct WHERE isStop = 0 "
        "ORDER BY ProductNO"));
}

// saveProduct compares the class with the literal "成品", so renaming that entry here alone would
// leave CSFlag at 0 for finished products.
QStringList productClasses() {
    return {QStringLiteral("原材料"), QStringLiteral("成品"), QStringLiteral("半成品"),
            QStringLiteral("组件"),   QStringLiteral("其它"), QStringLiteral("外购品")};
}

QStringList testGroups(db::Database& db) {
    const db::ResultSet groups = db::query(db, QStringLiteral("SELECT typeName FROM TabTesttype ORDER BY id"));
    QStringList out;
    for (int r = 0; r < groups.size(); ++r) out << groups.text(r, 0);
    return out;
}

ProductRecord loadProduct(db::Database& db, qint64 id) {
    const db::ResultSet rs = db::query(
        db, QStringLiteral("SELECT ID, TypeID, ProductNO, ProductName, BarCode, specs, CUnit, DuctClass, Ccode, "
                           "SellPrice, UpLimit, LowLimit, Remark, grouptype, Classtype, workType, ReportType, "
                           "PImage, PImageExt FROM tabProduct WHERE ID = :id"),
        {{":id", id}});
    ProductRecord r;
    // An unknown ID gives a record with its defaults. Its id of 0 is also the mark of a new
    // product, so a caller has to test it before saving, or the save would insert a row.
    if (rs.isEmpty()) return r;
    r.id = rs.integer(0, "ID");
    r.typeId = rs.integer(0, "TypeID");
    r.productNo = rs.text(0, "ProductNO");
    r.productName = rs.text(0, "ProductName");
    r.barCode = rs.text(0, "BarCode");
    r.specs = rs.text(0, "specs");
    r.cUnit = rs.text(0, "CUnit");
    r.ductClass = rs.text(0, "DuctClass");
    r.cCode = rs.text(0, "Ccode");
    r.sellPrice = rs.text(0, "SellPrice");
    r.upLimit = rs.text(0, "UpLimit");
    r.lowLimit = rs.text(0, "LowLimit");
    r.remark = rs.text(0, "Remark");
    r.groupType = rs.text(0, "grouptype");
    r.classType = rs.text(0, "Classtype");
    r.workType = rs.text(0, "workType");
    r.reportType = rs.text(0, "ReportType");
    r.picture = rs.value(0, "PImage").toByteArray();
    r.pictureExt = rs.text(0, "PImageExt");
    return r;
}

// Returns the first fault found, and the tests that need no database come before the query.
QString checkProduct(db::Database& db, const ProductRecord& r) {
    if (r.productNo.trimmed().isEmpty()) return QStringLiteral("编号不能为空!");
    if (r.productName.trimmed().isEmpty()) return QStringLiteral("名称不能为空!");
    // A blank price or limit passes, because columnNumber reads it as 0.
    for (const QString& n : {r.sellPrice, r.upLimit, r.lowLimit})
        if (!columnNumber(n)) return QStringLiteral("销售价和库存上下限必须是数字!");
    // The register keeps one product per number (a unique index says so).
    const qint64 other = db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tabProduct WHERE ProductNO = :no AND ID <> :id"),
                                    {{":no", r.productNo.trimmed()}, {":id", r.id}})
                             .toLongLong();
    // The count leaves out the record's own row, so a product keeping its number passes. It has no
    // isStop condition, so a number is still taken when its product no longer shows in the list.
    if (other > 0)
        return r.id == 0 ? QStringLiteral("存在项同编号，编号已经存在，请重新输入!")
                         : QStringLiteral("编号已经存在，请重新输入!");
    return {};
}

qint64 saveProduct(db::Database& db, const ProductRecord& r) {
    return db::inTransaction(db, [&] {
        // The number is trimmed the same way as in checkProduct, so " A1 " is both checked and
        // stored as "A1". CSFlag is worked out from the class on every save and is no field of the
        // record.
        db::Params p{{":no", r.productNo.trimmed()},   {":name", r.productName.trimmed()},
                     {":barcode", r.barCode.trimmed()}, {":unit", r.cUnit},
                     {":specs", r.specs},               {":price", numberOrZero(r.sellPrice)},
                     {":up", numberOrZero(r.upLimit)},  {":low", numberOrZero(r.lowLimit)},
                     {":remark", r.remark},             {":class", r.ductClass},
                     {":ccode", r.cCode},               {":flag", r.ductClass == QStringLiteral("成品") ? 1 : 0},
                     {":group", r.groupType},           {":grade", r.classType},
                     {":work", r.workType},             {":report", r.reportType}};
        qint64 id = r.id;
        if (id == 0) {
            id = db::reserveId(db, QStringLiteral("tabProduct"));
            // The category is bound for the insert alone, since the UPDATE below does not name
            // TypeID.
            p.add(QStringLiteral(":id"), id).add(QStringLiteral(":type"), r.typeId);
            db::exec(db, QStringLiteral(
                "INSERT INTO tabProduct (ID, ProductNO, ProductName, BarCode, TypeID, CUnit, specs, SellPrice, "
                "UpLimit, LowLimit, Remark, DuctClass, Ccode, CSFlag, grouptype, Classtype, workType, ReportType) "
                "VALUES (:id, :no, :name, :barcode, :type, :unit, :specs, :price, :up, :low, :remark, :class, "
                ":ccode, :flag, :group, :grade, :work, :report)"), p);
        } else {
            p.add(QStringLiteral(":id"), id);
            const int changed = db::exec(db, QStringLiteral(
                "UPDATE tabProduct SET ProductNO = :no, ProductName = :name, BarCode = :barcode, CUnit = :unit, "
                "specs = :specs, SellPrice = :price, UpLimit = :up, LowLimit = :low, Remark = :remark, "
                "DuctClass = :class, Ccode = :ccode, CSFlag = :flag, grouptype = :group, Classtype = :grade, "
                "workType = :work, ReportType = :report WHERE ID = :id"), p);
            // No row changed means the product went away after it was loaded. Throwing here also
            // skips the picture update.
            if (changed != 1)
                throw db::DbError(db::DbError::Kind::Statement, QStringLiteral("商品 %1 已不存在").arg(id));
        }
        // The picture has its own statement so that an empty one leaves the stored image and its
        // name alone. It uses id, not r.id, because r.id is still 0 for a product just inserted.
        if (!r.picture.isEmpty())
            db::exec(db, QStringLiteral("UPDATE tabProduct SET PImage = :img, PImageExt = :ext WHERE ID = :id"),
                     {{":img", r.picture}, {":ext", r.pictureExt}, {":id", id}});
        return id;
    });
}

QString productUse(db::Database& db, qint64 id) {
    const std::optional<db::RowUse> use = db::firstUse(db, db::RowKind::Product, id);
    return use ? use->text() : QString();
}

// Works in two passes inside one transaction. The first only looks for uses, going through all IDs
// so the refusal can list each used product; the second deletes, and runs only when the first
// found none.
ProductDelete deleteProducts(db::Database& db, const QList<qint64>& ids) {
    return db::inTransaction(db, [&] {
        ProductDelete out;
        QStringList used;
        for (qint64 id : ids) {
            const QString use = productUse(db, id);
            if (use.isEmpty()) continue;
            // COALESCE is needed because joining a NULL name with || would make the whole text
            // NULL and lose the number too.
            const QString name = db::scalar(db, QStringLiteral("SELECT ProductNO || ' ' || COALESCE(ProductName, '') "
                                                               "FROM tabProduct WHERE ID = :id"),
                                            {{":id", id}}).toString();
            used << QStringLiteral("%1（%2）").arg(name, use);
        }
        if (!used.isEmpty()) {
            out.refusal = QStringLiteral("此商品已被使用不能删除！\n") + used.join(QLatin1Char('\n'));
            return out;
        }
        // Adds up the rows really removed, so an ID that is already gone adds 0.
        for (qint64 id : ids)
            out.deleted += db::exec(db, QStringLiteral("DELETE FROM tabProduct WHERE ID = :id"), {{":id", id}});
        return out;
    });
}

ProductImport importProducts(db::Database& db, const QList<QStringList>& rows, qint64 typeId) {
    ProductImport report;
    int serial = 0;
    // Index 0 holds the headings, so an empty sheet or one with headings alone gives a report with
    // nothing imported or refused.
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList& cells = rows.at(i);
        // Columns count from 1 as in the sheet. A row that ends early gives empty text: column 7
        // of a row with five cells is blank, not an error.
        auto cell = [&](int column) { return column <= cells.size() ? cells.at(column - 1).trimmed() : QString(); };
        // Rows after the first blank number are neither imported nor reported.
        if (cell(1).isEmpty()) break;
        // Counted before any check, so refused rows use up a serial too: if the first data row is
        // refused and the second has no name, the second becomes NONO0002.
        ++serial;
        const int line = i + 1;
        ProductRecord r;
        r.productNo = cell(1);
        r.productName = cell(2).isEmpty() ? QStringLiteral("NONO%1").arg(serial, 4, 10, QLatin1Char('0')) : cell(2);
        r.barCode = cell(3);
        r.ductClass = cell(4);
        r.cUnit = cell(5);
        // Converted before checkProduct so that the refusal can quote the cell and state the digit
        // limits.
        const std::optional<QString> price = columnNumber(cell(6));
        if (!price) {
            report.refused << QStringLiteral("第%1行: %2 销售价「%3」不是数字（最多%4位整数、%5位小数）")
                                  .arg(line)
                                  .arg(dbtab::quotedCell(r.productNo), dbtab::quotedCell(cell(6)))
                                  .arg(kWholeDigits)
                                  .arg(kScale);
            continue;
        }
        // The sheet has no stock limits, so the record's defaults stay: upper 1, lower 0.
        r.sellPrice = *price;
        r.groupType = cell(7);
        r.specs = cell(8);
        r.typeId = typeId;
        // Earlier rows are already saved at this point, so a number that appears twice in the
        // sheet is refused the second time.
        const QString fault = checkProduct(db, r);
        if (!fault.isEmpty()) {
            // Both texts go into one arg call, so a "%1" inside a cell is not taken for a
            // placeholder.
            report.refused << QStringLiteral("第%1行: %2 %3").arg(line).arg(dbtab::quotedCell(r.productNo), fault);
            continue;
        }
        // Each row is saved in a transaction of its own: a failing row is reported and the rows
        // before it stay. A DbError from the query in checkProduct is not caught here and ends the
        // import.
        try {
            saveProduct(db, r);
            ++report.imported;
        } catch (const db::DbError& e) {
            report.refused << QStringLiteral("第%1行: %2 %3").arg(line).arg(dbtab::quotedCell(r.productNo), e.text());
        }
    }
    return report;
}

}  // namespace mes::registers
