// The report centre's kinds, each one row of a table: caption, query,
// column widths, hidden columns, number formats, footers and the tool-bar
// buttons it shows. Every date range includes its last day.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace mes::quality {

enum class ReportDates {
    Range,       // the kind's date in [from, to + 1 day)
    PrintShift,  // the print date minus one day in that range (kind 227)
    None,        // no date filter (kind 1210)
};

struct ReportSpec {
    int kind = 0;
    QString caption{};
    QString sql{};              // binds :f and :t (and :w for the station picker)
    ReportDates dates = ReportDates::Range;
    QList<int> widths{};
    QList<int> hidden{};
    QList<int> wholeNumbers{};  // shown ",0.;-,0."
    QList<int> sums{};          // sum footers
    QList<int> rates{};         // percentages, shown "0.00"
    bool plainSums = false;     // the sums keep the grid's plain format
    bool newCodes = false;      // 新建 registers codes
    bool printCodes = false;    // 打印条码, without 打印 and Excel
    bool columnChooser = false; // 可视列选择
    bool stationPicker = false; // 选择工位
    QString missing{};          // what is not built yet; the kind stays disabled while set
};

// The report description of KIND; nullptr for a kind the report centre does not show.
const ReportSpec* reportSpec(int kind);
// Every kind, in table order.
const QList<ReportSpec>& reportSpecs();
bool reportKindAvailable(int kind);

// The rows of SPEC from FROM to TO (either order); STEPID is the station
// picker's route step (kind 219).
db::ResultSet runReport(db::Database& db, const ReportSpec& spec, const QDate& from, const QDate& to, int stepId = 0);

// The route steps of the station picker: id and "WorkNo(workName)", by id.
QList<QPair<int, QString>> reportStations(db::Database& db);

// The saved column choice of window KIND: the listed column positions, or
// none when nothing (or no column) is saved.
QSet<int> parseColumnChoice(const QString& text);
std::optional<QSet<int>> savedColumnChoice(db::Database& db, int kind);

}  // namespace mes::quality
