// Workbooks for the register imports: the same rows as .xlsx and as .xls.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace mes::test {

// Writes ROWS (a QString cell a text, a number a number, invalid no cell)
// to PATH as .xlsx or .xls by its suffix. False when it cannot be written.
bool writeWorkbook(const QString& path, const QList<QVariantList>& rows);

}  // namespace mes::test
