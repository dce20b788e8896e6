/*
 * Writes test rows cell by cell, the row and column indexes giving the position, and passes a path
 * ending in .xls on to the other writer.
 */
#include "workbook_files.h"

#include "xls_writer.h"

#include <xlsxwriter.h>

namespace mes::test {

bool writeWorkbook(const QString& path, const QList<QVariantList>& rows) {
    if (path.endsWith(QLatin1String(".xls"))) return writeXls(path, rows);
    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (!v.isValid()) continue;
            if (v.typeId() == QMetaType::QString)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
        }
    // workbook_close writes the file and frees the workbook, so a path that cannot be written
    // shows up here and makes the result false.
    return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace mes::test
