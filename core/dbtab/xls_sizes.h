// The sizes the sheets of an .xls file state, read before the .xls library
// opens it: the library makes room for every cell of every sheet as it
// opens the file, so a few kilobytes stating twenty sheets of 65,536 × 256
// would take gigabytes before any check of ours. This reads the compound
// file (its sector tables, directory and the workbook stream, mini stream
// included), each sheet's DIMENSIONS record and the count of the shared
// string table (the library makes room for that many too), holding nothing
// larger than the file. The shared string table is walked whole: the
// library reads past its buffers when its counts or lengths lie.
#pragma once

#include <QList>
#include <QString>

namespace mes::dbtab {

struct XlsSizes {
    QList<qint64> cells;  // rows × columns each sheet states, in stream order
    qint64 strings = 0;   // the shared strings the string table states
    QString error;        // empty when the file could be read and its string table is whole
};

// The stated sizes of the sheets of the .xls file PATH.
XlsSizes xlsSheetSizes(const QString& path);

}  // namespace mes::dbtab
