/*
 * Creates a missing import workbook by running a query that returns no rows but has the headings
 * as column names, then writing that grid as .xlsx. The heading lists are in the column order of
 * the imports, so the two must change together.
 */
#include "import_template.h"

#include "grid_export.h"
#include "grid_panel.h"
#include "sql.h"

#include <QDir>
#include <QFileInfo>

namespace mes::registers {

QString ensureImportTemplate(db::Database& db, const QString& path, const QStringList& headings) {
    // An existing file is left as it is, even if its headings differ.
    if (QFileInfo::exists(path)) return {};
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return QStringLiteral("无法建立文件夹 %1").arg(QFileInfo(path).absolutePath());
    // A query without rows gives the grid its columns; the grid's export writes them.
    QStringList columns;
    // Headings 甲 and 乙 give SELECT '' AS "甲", '' AS "乙". They must not contain a double quote,
    // which would end the column name early.
    for (const QString& h : headings) columns << QStringLiteral("'' AS \"%1\"").arg(h);
    grid::GridPanel grid;
    grid.setResult(db::query(db, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                     QStringLiteral(" FROM tabSchemaInfo WHERE 1 = 0")));
    return grid::writeXlsx(grid, path);
}

QStringList productImportHeadings() {
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("条码编号"), QStringLiteral("商品类别"),
            QStringLiteral("单位"),     QStringLiteral("销售价"),   QStringLiteral("测试组"),   QStringLiteral("规格")};
}

QStringList clientImportHeadings() {
    return {QStringLiteral("客户名称"), QStringLiteral("客户编号"), QStringLiteral("信誉等级"), QStringLiteral("信誉额度"),
            QStringLiteral("折扣"),     QStringLiteral("企业代表"), QStringLiteral("电话"),     QStringLiteral("传真"),
            QStringLiteral("移动电话"), QStringLiteral("开户行"),   QStringLiteral("帐号"),     QStringLiteral("税号"),
            QStringLiteral("送货地址"), QStringLiteral("商务地址"), QStringLiteral("备注")};
}

}  // namespace mes::registers
