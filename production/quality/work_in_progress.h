// Work in progress: every registered product not in store with its latest
// step, and the summary per product and next station the list, the printed
// summary and the chart share.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QList>
#include <QString>

namespace mes::quality {

// The rows: 产品条码, 产品编号, 产品名称, 组装开始时间 (the latest step's
// date), 所在工序 (its next station), 状态 (its state), ordered by barcode.
db::ResultSet loadWorkInProgress(db::Database& db);

struct WipRow {
    QString code;
    QString productNo;
    QString toWork;
};

struct WipCount {
    QString productNo;
    QString toWork;
    int count = 0;
    bool operator==(const WipCount&) const = default;
};

// The rows of RS (as loadWorkInProgress gives them).
QList<WipRow> wipRows(const db::ResultSet& rs);
// Units per (product, next station), sorted by product number byte-wise and,
// within a product, by station.
QList<WipCount> summariseWip(const QList<WipRow>& rows);

struct ChartBar {
    QString label;
    double value = 0;
    bool operator==(const ChartBar&) const = default;
};
// One bar per product (its total over its stations), in summary order.
QList<ChartBar> wipChartBars(const QList<WipCount>& summary);

}  // namespace mes::quality
