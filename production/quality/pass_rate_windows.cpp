/*
 * Computes pass rates over a picked date range and shows them in grids, charts, prints and Excel
 * exports. Both windows follow one path: compute() reads the two dates, runs the queries inside
 * runAction into local variables, and replaces rows_ and the grid contents only when that
 * succeeded. The charts draw from rows_, so they show the last successful computation and not
 * dates picked since. Each constructor creates the date panel and the grids before its first
 * compute(), which dereferences them. Column specs are set after setResult and before applySpecs.
 */
#include "pass_rate_windows.h"

#include "action.h"
#include "chart_dialogs.h"
#include "dialogs.h"
#include "pickers/column_choosers.h"
#include "date_range_panel.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "printer_check.h"
#include "report_kinds.h"

#include <QDateEdit>
#include <QPrinter>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::quality {
namespace {

const QString kWhole = QStringLiteral(",0");

// Prints on the default printer without a dialog. The check comes before the QPrinter is created,
// and the page is set up before printGrid because page settings should be in place before painting
// starts.
void printNow(QWidget* parent, const grid::GridPanel& grid, const QString& title) {
    if (!checkPrinter(parent)) return;
    QPrinter printer(QPrinter::HighResolution);
    grid::setupGridPage(printer);
    grid::printGrid(grid, title, printer);
}

void preview(QWidget* parent, const grid::GridPanel& grid, const QString& title) {
    if (checkPrinter(parent)) grid::previewGrid(parent, grid, title);
}

// Both ends are inclusive, and TO must be an existing column. Only the specs change here, so the
// caller still has to run applySpecs.
void rightAlign(grid::GridPanel* g, int from, int to) {
    for (int c = from; c <= to; ++c) g->spec(c).align = Qt::AlignRight | Qt::AlignVCenter;
}

}  // namespace

// ---- first-pass yield ------------------------------------------------------------------------

TfrmWorkCollect::TfrmWorkCollect(WindowContext ctx, QWidget* parent)
    : QualityWindow(std::move(ctx), QStringLiteral("一次合格率统计"), parent) {
    // The lambdas reach grid_ through this when an action fires, not when it is added, so the
    // toolbar can be built before the grid exists.
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("重新计算"), this, [this] { compute(); })->setShortcut(Qt::Key_F5);
    bar->addAction(QStringLiteral("保存到Excel"), this,
                   [this] { grid::exportGrid(this, *grid_, ctx_.home, ctx_.today()); });
    bar->addAction(QStringLiteral("视图"), this, &TfrmWorkCollect::showChart);
    bar->addAction(QStringLiteral("打印预览"), this, [this] { preview(this, *grid_, windowTitle()); });
    bar->addAction(QStringLiteral("打印"), this, [this] { printNow(this, *grid_, windowTitle()); });
    dates_ = new grid::DateRangePanel(ctx_.today(), QStringLiteral("时间从："), QStringLiteral("到"), this);
    grid_ = new grid::GridPanel(this);
    grid_->setCaption(windowTitle());
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(dates_);
    lay->addWidget(grid_, 1);
    // Comes last because it needs dates_ and grid_. If it fails, the window still opens, with no
    // rows.
    compute();
}

// The argument is ignored, as this window has a single statistic; choosing the menu item again
// just refreshes the figures.
void TfrmWorkCollect::SetupKind(int) { compute(); }

bool TfrmWorkCollect::compute() {
    QList<FirstPassRow> rows;
    // The dates may be picked in either order, since dayRange sorts them: 5 March to 1 March reads
    // from 1 March up to, but not including, 6 March.
    if (!runAction(this, QStringLiteral("一次合格率计算失败！"),
                   [&] { rows = firstPassYield(*ctx_.db, dates_->from()->date(), dates_->to()->date()); }))
        return false;
    rows_ = rows;
    QList<QList<QVariant>> table;
    // One row per product. The query returns just products with more than zero bills, so the
    // fallback 0 for a missing rate is not expected to appear.
    for (const FirstPassRow& r : rows_)
        table << QList<QVariant>{r.productNo, r.productName, r.total, r.passed(), r.failed, r.rate().value_or(0)};
    grid_->setResult(db::ResultSet::fromRows({QStringLiteral("产品型号"), QStringLiteral("产品名称"), QStringLiteral("生产数量"),
                                              QStringLiteral("合格数量"), QStringLiteral("不合格数量"), QStringLiteral("合格率")},
                                             table));
    for (int c = 2; c <= 4; ++c) grid_->spec(c).numberFormat = kWhole;
    // The table holds the unrounded rate and the rounding is left to the display: 200 bills with
    // 15 failed give 185 passed, 92.5, shown as "92.50%".
    grid_->spec(5).display = [](const QVariant& v) { return rateText(v.toDouble()) + QLatin1Char('%'); };
    rightAlign(grid_, 2, 5);
    grid_->applySpecs();
    return true;
}

// Draws one bar per row of rows_ without querying again. The label carries the rate as text, the
// bar the unrounded number.
void TfrmWorkCollect::showChart() {
    QList<ChartBar> bars;
    for (const FirstPassRow& r : rows_)
        bars << ChartBar{r.productName + QLatin1Char(' ') + rateText(r.rate()) + QLatin1Char('%'), r.rate().value_or(0)};
    TfrmShwChart chart(TfrmShwChart::Page::Bar, QStringLiteral("产品一次性合格率"), bars, this);
    Dialogs::run(chart);
}

// ---- inspection stations ---------------------------------------------------------------------

TfrmCollectOpen::TfrmCollectOpen(WindowContext ctx, int kind, QWidget* parent)
    : QualityWindow(std::move(ctx), QString(), parent), kind_(kind) {
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("重新计算"), this, [this] { compute(); })->setShortcut(Qt::Key_F5);
    bar->addAction(QStringLiteral("可视列选择"), this, &TfrmCollectOpen::chooseColumns);
    bar->addAction(QStringLiteral("保存到Excel"), this,
                   [this] { grid::exportGrid(this, *summary_, ctx_.home, ctx_.today()); });
    bar->addAction(QStringLiteral("视图"), this, &TfrmCollectOpen::showRateChart);
    // Kept as a member because SetupKind shows or hides it with the kind.
    pie_ = bar->addAction(QStringLiteral("饼图"), this, &TfrmCollectOpen::showFailureChart);
    bar->addAction(QStringLiteral("打印预览"), this, [this] { preview(this, *failures_, windowTitle()); });
    bar->addAction(QStringLiteral("打印"), this, [this] { printNow(this, *failures_, windowTitle()); });
    bar->addAction(QStringLiteral("导出子表到Excel"), this,
                   [this] { grid::exportGrid(this, *failures_, ctx_.home, ctx_.today()); });
    bar->addAction(QStringLiteral("预览汇总表"), this, [this] { preview(this, *summary_, windowTitle()); });
    bar->addAction(QStringLiteral("打印子表"), this, [this] { printNow(this, *summary_, windowTitle()); });
    dates_ = new grid::DateRangePanel(ctx_.today(), QStringLiteral("时间从："), QStringLiteral("到"), this);
    summary_ = new grid::GridPanel(this);
    failures_ = new grid::GridPanel(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(summary_);
    split->addWidget(failures_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(dates_);
    lay->addWidget(split, 1);
    // Gives the window its title, empty until now, and computes. It uses pie_, dates_ and both
    // grids, so it has to stay behind their creation.
    SetupKind(kind);
}

// Order matters: kind_ is set before compute() reads it, and the window title before the two
// captions that are built from it.
void TfrmCollectOpen::SetupKind(int kind) {
    kind_ = kind;
    const StationKind* k = stationKind(kind);
    // The unpacking kind has no row in the station table, so stationKind returns nullptr for it
    // and its caption comes from a function of its own. An unknown kind gets an empty title.
    setWindowTitle(k ? k->caption : kind == kUnpackingKind ? unpackingCaption() : QString());
    pie_->setVisible(k != nullptr);
    summary_->setCaption(windowTitle());
    failures_->setCaption(windowTitle() + QStringLiteral("不合格明细"));
    compute();
}

bool TfrmCollectOpen::compute() {
    const StationKind* k = stationKind(kind_);
    const bool unpacking = kind_ == kUnpackingKind;
    // An unknown kind leaves rows_ and both grids as they were and shows no message. Past this
    // line k is non-null whenever unpacking is false, which the dereferences below rely on.
    if (!k && !unpacking) return false;
    QList<GroupRate> rows;
    db::ResultSet failed;
    const QDate a = dates_->from()->date(), b = dates_->to()->date();
    // Both queries share one action, so if either fails neither grid changes, and the summary and
    // the failures keep belonging to the same range.
    if (!runAction(this, QStringLiteral("合格率计算失败！"), [&] {
            rows = unpacking ? unpackingRates(*ctx_.db, a, b) : stationRates(*ctx_.db, *k, a, b);
            failed = unpacking ? unpackingFailures(*ctx_.db, a, b) : stationFailures(*ctx_.db, *k, a, b);
        }))
        return false;
    rows_ = rows;
    QList<QList<QVariant>> table;
    for (const GroupRate& r : rows_) {
        // A group with nothing inspected has no rate and gets an invalid value, shown blank. A 0
        // there would read as every inspection having failed.
        const std::optional<double> rate = r.rate();
        QList<QVariant> row{r.group, r.inspected, r.failed};
        if (unpacking) row << r.unpackFailed.value_or(0);
        table << (row << (rate ? QVariant(*rate) : QVariant()) << r.target);
    }
    const QStringList columns =
        unpacking ? QStringList{QStringLiteral("产品名称"), QStringLiteral("销售数量"), QStringLiteral("返修数量"),
                                QStringLiteral("开箱不合格数"), QStringLiteral("开箱合格率%"), QStringLiteral("质量目标%")}
                  : QStringList{QStringLiteral("产品名称"), QStringLiteral("检验数量"), QStringLiteral("返工数量"),
                                QStringLiteral("一次交验合格率%"), QStringLiteral("质量目标%")};
    // Number of count columns after the name; the rate follows at counts + 1 and the target at
    // counts + 2. Unpacking has 3, so they are columns 4 and 5; a station kind has 2, so columns 3
    // and 4.
    const int counts = unpacking ? 3 : 2;
    summary_->setResult(db::ResultSet::fromRows(columns, table));
    summary_->setColumnWidths(QList<int>{120} + QList<int>(columns.size() - 1, 100));
    summary_->spec(0).footer = grid::Footer::count(QStringLiteral("合计：#项"));
    // Just the counts are summed; adding up percentages of different groups would mean nothing.
    for (int c = 1; c <= counts; ++c) summary_->spec(c).footer = grid::Footer::sum(QStringLiteral("# 0"));
    const auto twoDecimals = [](const QVariant& v) { return v.isValid() ? rateText(v.toDouble()) : QString(); };
    summary_->spec(counts + 1).display = twoDecimals;
    summary_->spec(counts + 2).display = twoDecimals;
    rightAlign(summary_, 1, counts + 2);
    // Also runs applySpecs for the summary, so every summary spec has to be set above this call.
    applyColumnChoice();
    // The failures follow the summary, also when it is empty.
    failures_->setResult(failed);
    failures_->setColumnWidths(QList<int>(failed.columns().size(), 120));
    failures_->spec(0).footer = grid::Footer::count(QStringLiteral("记录为: #"));
    failures_->applySpecs();
    return true;
}

// Hides the columns missing from the choice saved for this kind. With no saved choice, or when
// reading it fails, the hidden flags stay untouched. Column 0, the group name, is left out of the
// loop and so is not hidden. A choice of {1, 3} on a five-column summary hides 2 and 4.
void TfrmCollectOpen::applyColumnChoice() {
    std::optional<QSet<int>> choice;
    runAction(this, QStringLiteral("可视列读取失败！"), [&] { choice = savedColumnChoice(*ctx_.db, kind_); });
    if (choice)
        for (int c = 1; c < summary_->model()->columnCount(); ++c) summary_->spec(c).hidden = !choice->contains(c);
    summary_->applySpecs();
}

// The choice is read back from the database afterwards instead of being taken from the dialog, so
// the dialog's result needs no check here.
void TfrmCollectOpen::chooseColumns() {
    TfrmColSelect dlg(*ctx_.db, this);
    dlg.LoadColumns(kind_, summary_->model()->columnNames());
    Dialogs::run(dlg);
    applyColumnChoice();
}

void TfrmCollectOpen::showRateChart() {
    TfrmOpenChart chart(rows_, windowTitle(), this);
    Dialogs::run(chart);
}

// Offered for station kinds only, since SetupKind hides its action for the others.
void TfrmCollectOpen::showFailureChart() {
    TfrmpicChart chart(rows_, this);
    Dialogs::run(chart);
}

}  // namespace mes::quality
