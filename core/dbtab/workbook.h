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
// A cell's text is its own: the phonetic readings of East Asian texts are
// left out. Cells and rows stored without their optional position take the
// place after the one before them. A sheet beyond the format's bounds
// (1,048,576 rows, 16,384 columns, 32,767 characters a cell), too large once
// unpacked or with too many cells to keep gives no rows and the reason in
// ERROR (a cell too long named by its row and column). An .xlsx is read as
// it unpacks, never held whole. An .xls is opened by its library in a child
// process: a file that crashes it, hangs it or takes its memory is refused
// ("不能打开工作簿: …"), the program goes on.
Workbook readWorkbook(const QString& path);

// The rows of readWorkbook for an action: a workbook that cannot be read
// throws std::runtime_error with the reason, so the refusal takes the
// action's error path like any other failure.
QList<QStringList> readWorkbookRows(const QString& path);

// A number cell as Excel shows it in a general cell.
QString numberText(double value);

}  // namespace mes::dbtab
