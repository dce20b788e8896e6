// Barcodes on store bills: what a scanned code puts on a bill, and the
// in-bill's batch codes, made and registered once and kept on the bill so
// every print of its labels carries the same codes.
#pragma once

#include "store_bill.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace mes::stores {

// The lines a scanned CODE gives (trimmed): a batch or product code one
// line of its product (quantity 1, price CostPrice, barcode the code); a
// packing code one line per packed product in code order; other kinds
// none. Throws mes::Refusal "该条码对应的商品不存在!" for an unregistered
// code and the stations' message for a code retired by a replacement,
// db::DbError on failure.
QList<StoreLine> linesOfBarcode(db::Database& db, const QString& code);

struct BatchLabel {
    QString code;
    QString name;
    int copies = 1;
};

// The labels of the saved in-bill WHOLE_NO, one per line in order. A line
// without a batch code gets one now: made from its product number and the
// bill date, registered (kind 0, the bill's client, NOW as its date) and
// kept on the line; a line that has one keeps it. One transaction. Throws
// mes::Refusal for a bill that is gone, db::DbError on failure.
QList<BatchLabel> prepareBatchLabels(db::Database& db, qint64 wholeNo, const QDateTime& now);

// Counts one more print of the bill's labels (isSend + 1).
void countLabelPrint(db::Database& db, qint64 wholeNo);

}  // namespace mes::stores
