// Pass rates over a date range: the first-pass yield per product and the
// pass rate of one kind of inspection station per product group, each
// figure one query over the route records (no temporary table, so windows
// never share state). A range runs from its earlier date's midnight to the
// end of its later date. Rates divide in decimals; a figure with nothing
// counted has no rate.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace mes::quality {

// The half-open text range [from, to + 1 day) of two picked dates, in
// either order.
struct DayRange {
    QString from;  // "yyyy-MM-dd"
    QString toNext;
};
DayRange dayRange(const QDate& a, const QDate& b);

// (PART / WHOLE × 100); none when WHOLE is 0.
std::optional<double> percent(double part, double whole);
// RATE with two decimals ("85.07"); empty when none.
QString rateText(const std::optional<double>& rate);

// One product's first-pass yield.
struct FirstPassRow {
    qint64 productId = 0;
    QString productNo;
    QString productName;
    qint64 total = 0;   // bills started in the range
    qint64 failed = 0;  // of them, bills with any failed step
    qint64 passed() const { return total - failed; }
    std::optional<double> rate() const { return percent(double(passed()), double(total)); }
};
QList<FirstPassRow> firstPassYield(db::Database& db, const QDate& a, const QDate& b);

// The inspection-station statistics (kinds 301 to 305).
struct StationKind {
    int kind = 0;
    QString caption;
    QString word;        // in the station text
    QString ductClass;   // the product class
    QString target;      // target column of tabTestType
};
// The kind's row; nullptr for a kind that is no station statistic.
const StationKind* stationKind(int kind);

// One group's figures. Station kinds: inspected and failed records. The
// unpacking kind: sold quantity, returned quantity, and the failures at
// unpacking, which the rate subtracts.
struct GroupRate {
    QString group;
    qint64 inspected = 0;
    qint64 failed = 0;
    double target = 0;
    std::optional<qint64> unpackFailed;
    std::optional<double> rate() const {
        return percent(double(inspected - unpackFailed.value_or(failed)), double(inspected));
    }
};
// The unpacking pass rate of sold products (kind 300).
constexpr int kUnpackingKind = 300;
QString unpackingCaption();
// Any kind TfrmCollectOpen shows: the station kinds and the unpacking one.
bool passRateKind(int kind);
// Per product group with sales in the range, in Chinese order: sold,
// returned, failed at unpacking, the group's OpenOk.
QList<GroupRate> unpackingRates(db::Database& db, const QDate& a, const QDate& b);
// The rows per product behind the unpacking figures, sales of :f to :t:
// DuctID, lines, n (quantity sold), num (lines whose machine came back),
// isok (the unpacking flags of those machines: 1 failed), passed (those lines
// whose machine passed unpacking); sum them per product.
QString soldAndReturned();
// The machines sold in the range that failed at unpacking: 客户名称, 产品名称,
// 产品编号, 不合格现象, 条码.
db::ResultSet unpackingFailures(db::Database& db, const QDate& a, const QDate& b);

// Per test group (tabTestType), in Chinese order: distinct inspection rows
// of the bills started in the range at the kind's stations.
QList<GroupRate> stationRates(db::Database& db, const StationKind& kind, const QDate& a, const QDate& b);
// The failed inspections behind them: 产品编号, 产品名称, 不合格现象, 条码;
// of the kind's product class, except the whole machine's inspection (301),
// which lists every class's.
constexpr int kEveryClassFailuresKind = 301;
db::ResultSet stationFailures(db::Database& db, const StationKind& kind, const QDate& a, const QDate& b);

}  // namespace mes::quality
