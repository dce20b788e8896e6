/*
 * Keeps a running quantity per product while lines come and go, and compares these totals with the
 * summed ERP lines. Both parts use the same tolerance, so the rounding noise of repeated adding
 * and subtracting neither keeps a dead total alive nor reports a false difference.
 */
#include "out_bill_rules.h"

#include <cmath>

namespace mes::stores {

namespace {
// Half a unit of the fourth decimal: 0.1 + 0.2 equals 0.3 here, while 1.0000 and 1.0001 differ.
bool same(double a, double b) { return std::fabs(a - b) < 0.00005; }
}  // namespace

// Adding 3 and then removing 3 drops the entry, so checkAgainstErp no longer asks for that
// product. Scanned again, the product goes to the end of the list.
void ScannedTotals::change(qint64 productId, const QString& name, double by) {
    for (int i = 0; i < totals_.size(); ++i) {
        if (totals_[i].productId != productId) continue;
        totals_[i].quantity += by;
        if (same(totals_[i].quantity, 0)) totals_.removeAt(i);
        return;
    }
    if (!same(by, 0)) totals_.append({productId, name, by});
}

std::optional<QString> checkAgainstErp(const QList<ProductTotal>& totals, const QList<StoreLine>& erpLines) {
    for (const ProductTotal& t : totals) {
        bool found = false;
        double erp = 0;
        QString erpName;
        for (const StoreLine& e : erpLines) {
            if (e.productId != t.productId) continue;
            // The message names the product as its first ERP line does, not as it was scanned.
            if (!found) erpName = e.productName;
            found = true;
            erp += e.quantity;
        }
        if (!found) return QStringLiteral("商品:") + t.name + QStringLiteral(" 不存在导入出库单中!");
        if (!same(erp, t.quantity))
            return QStringLiteral("商品:") + erpName + QStringLiteral(" 扫描数量为:") + numberText(t.quantity) +
                   QStringLiteral(" 与导入出库单数量:") + numberText(erp) + QStringLiteral(" 不一致!");
    }
    return std::nullopt;
}

}  // namespace mes::stores
