// The import templates under DB/ of the home folder: a workbook whose first
// row names the import's columns, written when the site has none.
#pragma once

#include "database.h"

#include <QString>
#include <QStringList>

namespace mes::registers {

// Writes PATH as an .xlsx whose first row holds HEADINGS, unless PATH
// exists. Empty on success, else what went wrong.
QString ensureImportTemplate(db::Database& db, const QString& path, const QStringList& headings);

// The headings of the product and client imports, column 1 first.
QStringList productImportHeadings();
QStringList clientImportHeadings();

}  // namespace mes::registers
