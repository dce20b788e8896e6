// The lines of a repair record bill: what one line holds and the widths its
// texts are cut to. Lines live in the bill base's line list (states, grid
// rows). Pure: no database, no widgets.
#pragma once

#include "bill_lines.h"

#include <QDate>
#include <QList>
#include <QString>

namespace mes::repair {

// The line states and the line list are the bill base's.
using LineState = bills::LineState;
template <class Line>
using LineList = bills::BillLines<Line>;

struct RepairRecordLine {
    qint64 id = 0;  // 0 for a line not stored yet
    LineState state = LineState::New;
    qint64 pid = 0;
    qint64 componentProduct = 0;  // moduleNa
    QString componentBarcode;     // moduleBarcode
    QString componentModel;       // ProductNO of the component (shown)
    QString repairMan;
    QDate repairDate;
    qint64 partProduct = 0;       // ComId
    QString partStation;          // componentWork
    QString partName;             // ProductName of the part (shown)
    QString partBarcode;          // combarcode
    QString partModel;            // ProductNO of the part (shown)
    QString partQuantity;         // componentNum, digits
    QString defectStation;        // joinWork
    QString defectProcess;        // joindescribe
    QString responsibility;       // errorReason
    QString defectQuantity;       // joinnum, digits
    QString stamp;                // the stored line as loaded (row_stamp.h)

    // Cuts every text to the width of its field (characters, never inside a
    // surrogate pair) and keeps only digits in the two quantities.
    void cutToWidths();
};

// TEXT cut to at most WIDTH characters, never splitting a surrogate pair.
QString cutText(const QString& text, int width);

}  // namespace mes::repair
