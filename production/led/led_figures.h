// The production figures of the LED board: tasks, done and failed products
// of one product since a day, and the four board lines made from them.
#pragma once

#include "database.h"

#include <QDate>
#include <QString>

#include <optional>

namespace mes::production {

struct LedCounts {
    std::optional<qint64> tasks;  // sum of the planned counts; none when no task row matches
    qint64 done = 0;              // products stored (or scrapped) since the day
    qint64 failures = 0;          // of those, products that failed a step
};

// Counts for PRODUCT from FROM ("yyyy-MM-dd") on. Throws DbError.
LedCounts countLedFigures(db::Database& db, qint64 product, const QString& from);

// The four lines of a figure page: tasks, done, completion, pass rate.
struct LedLines {
    QString tasks, done, completion, passRate;
};

// MONTH chooses the month page's texts ("本月任务", the pass rate with a
// thousands separator) or today's ("今日任务", plain).
LedLines ledLines(const LedCounts& counts, bool month);

// The first day of DAY's month and DAY itself, as the statements take them.
QString monthStartText(const QDate& day);
QString dayText(const QDate& day);
// DAY as the board's date line shows it: "yyyy年MM月dd日".
QString boardDateText(const QDate& day);

}  // namespace mes::production
