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

// One sheet of writeXlsBook: its cells as writeXls takes them, and the size
// its DIMENSIONS record states (0: the size of ROWS).
struct XlsSheet {
    QList<QVariantList> rows;
    quint32 statedRows = 0;
    quint16 statedColumns = 0;
};

// A workbook of SHEETS. With MINI a workbook stream below 4,096 bytes is
// kept in the mini stream, as a small file from another program may keep
// it; otherwise it is padded into ordinary sectors. STATEDSTRINGS, when
// set, is the unique count the string table states.
bool writeXlsBook(const QString& path, const QList<XlsSheet>& sheets, bool mini = false, quint32 statedStrings = 0);

// A compound file holding STREAM, the records of a workbook stream as they
// stand (a fuzz seed's, say), placed as writeXlsBook places its own.
bool writeXlsStream(const QString& path, QByteArray stream, bool mini = false);

}  // namespace mes::test
