// Reading a workbook for the imports: the active sheet of an .xlsx file
// (libzip and QXmlStreamReader) or the first sheet of an .xls file
// (libfreexl), as rows of texts the way Excel shows the cells: 12 is "12",
// a phone number stays all digits.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mes::dbtab {

struct Workbook {
    QList<QStringList> rows;  // from row 1; a missing cell is an empty text
    QString error;            // empty when the sheet was read
};

// Reads PATH by its contents (a zip is .xlsx, anything else is tried as .xls).
Workbook readWorkbook(const QString& path);

// A number cell as Excel shows it in a general cell.
QString numberText(double value);

}  // namespace mes::dbtab
