// Private to the workbook reader: the bounds both readers (.xlsx in
// workbook.cpp, .xls in xls_reader.cpp) keep and the words they refuse with.
#pragma once

#include "workbook.h"

#include <QString>

namespace mes::dbtab {

// The format's own bounds (a worksheet has at most 1,048,576 rows and 16,384
// columns, XFD) and what an import keeps: a sheet part larger than
// kMaxPartBytes once unpacked (for an .xls: more cell text than that), or
// more than kMaxCells cells once placed (the blanks before a placed cell
// count), is refused rather than read, so a small hostile file can never
// claim the memory of the program.
constexpr qint64 kMaxRows = 1048576;
constexpr qint64 kMaxColumns = 16384;
constexpr qint64 kMaxPartBytes = 32LL * 1024 * 1024;
constexpr qint64 kMaxCells = 2000000;
// An .xls is opened whole, every sheet's stated cells made room for: their
// sum is bounded too.
constexpr qint64 kMaxXlsCells = 2 * kMaxCells;
// A cell holds at most 32,767 characters (Excel's own limit). A longer text
// is refused by its row and column; while it is read only one character
// past the limit is kept.
constexpr qsizetype kMaxCellChars = 32767;

// "工作表太大…", with the bounds above.
QString tooLarge();
// The letters of the 0-based column COL ("A", "AB").
QString columnName(qint64 col);
// The refusal of a cell past kMaxCellChars at the 1-based ROW and 0-based COL.
QString cellTooLongText(qint64 row, qint64 col);

// The first sheet of the .xls file PATH (xls_reader.cpp).
Workbook readXls(const QString& path);

}  // namespace mes::dbtab
