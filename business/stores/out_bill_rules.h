// The out-bill's scanned totals (one per product, the sum of its lines'
// quantities; a total of 0 goes) and the check of the totals against the
// lines of the ERP out-bill the bill was taken over from. Pure.
#pragma once

#include "store_bill.h"

#include <QList>
#include <QString>

#include <optional>

namespace mes::stores {

struct ProductTotal {
    qint64 productId = 0;
    QString name;
    double quantity = 0;
};

class ScannedTotals {
public:
    void clear() { totals_.clear(); }
    void add(const StoreLine& l) { change(l.productId, l.productName, l.quantity); }
    void remove(const StoreLine& l) { change(l.productId, l.productName, -l.quantity); }
    // A line changed from BEFORE to AFTER (its product may have changed).
    void replace(const StoreLine& before, const StoreLine& after) {
        remove(before);
        add(after);
    }
    const QList<ProductTotal>& totals() const { return totals_; }

private:
    void change(qint64 productId, const QString& name, double by);
    QList<ProductTotal> totals_;
};

// The first total that does not match ERP_LINES, as the message to show:
// a product the ERP bill lacks, or a quantity that differs from the ERP
// bill's quantity of that product (its lines summed). None when all match;
// ERP lines no product was scanned for are not checked (a part delivery).
std::optional<QString> checkAgainstErp(const QList<ProductTotal>& totals, const QList<StoreLine>& erpLines);

}  // namespace mes::stores
