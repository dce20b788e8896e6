// The snapshot a bill window takes after every new bill, load and save,
// and the changed test that decides whether to ask before leaving a bill.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mes::bills {

struct BillSnapshot {
    QStringList header;        // the header's values, as the window shows them
    QList<QStringList> rows;   // every grid cell's text, row by row
};

// True when NOW differs from TAKEN. For a new bill only the lines count
// (its header is a proposal the user may leave as it stands); for a loaded
// bill the header first, then the row count and every cell.
bool billChanged(const BillSnapshot& taken, const BillSnapshot& now, bool newBill);

}  // namespace mes::bills
