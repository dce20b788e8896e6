// Writes a small BIFF8 workbook (.xls) for the import tests: one sheet,
// texts through the shared string table and numbers as NUMBER cells, in a
// compound file of 512-byte sectors.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace mes::test {

// ROWS of cells: a QString cell is a text, a double or int one a number,
// an invalid QVariant no cell. Returns false when PATH cannot be written.
bool writeXls(const QString& path, const QList<QVariantList>& rows);

}  // namespace mes::test
