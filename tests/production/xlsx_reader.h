// Reads the first sheet of an .xlsx file back into rows of texts, with
// libzip and QXmlStreamReader: enough to check what the export wrote.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mes::test {

// Rows of cell texts (numbers as written in the file); empty on failure.
QList<QStringList> readXlsxSheet(const QString& path);

}  // namespace mes::test
