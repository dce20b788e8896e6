/*
 * Shows the repair statistics in two windows, each with a toolbar, a selection row and a grid. The
 * monthly report computes on request, from LoadKind or its button, and then applies the stored
 * column choice, which is tied to the columns by position. The defect analysis computes at once
 * and keeps the rows it read, so changing the item regroups them without another read, and its pie
 * chart is drawn from the current groups. In both, a failed read leaves the previous result
 * standing.
 */
#include "repair_stats_windows.h"

#include "action.h"
#include "chart_dialogs.h"
#include "date_range_panel.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "pickers/column_choosers.h"
#include "printer_check.h"
#include "window_keys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::repair {

namespace {
const QString kReadFailed = QStringLiteral("数据读取失败！");
}

// Names for the column chooser. Some differ from the headings set in recompute, so position is
// what links the two: both lists must keep the same 11 entries in the same order.
QStringList TfrmRepirReport::columnNames() {
    return {QStringLiteral("入库日期"),       QStringLiteral(" 产品编号"),     QStringLiteral(" 客户名称"),
            QStringLiteral(" 备注 "),         QStringLiteral("上期未完成数"),  QStringLiteral("本期入库数"),
            QStringLiteral("本期退库数"),     QStringLiteral("本期退厂数"),    QStringLiteral("本期出库总数"),
            QStringLiteral("本期维修完成数"), QStringLiteral("本期未完成数")};
}

// Builds the window without starting a count; the grid is filled by LoadKind or the recompute
// button.
TfrmRepirReport::TfrmRepirReport(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(QStringLiteral("维修月统计"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    // The keys the buttons name work wherever the focus is in the window.
    keyOnWindow(this, bar->addAction(QStringLiteral("重新计算(F5)"), this, [this] { recompute(); }), Qt::Key_F5);
    bar->addAction(QStringLiteral("选择字段"), this, [this] { chooseColumns(); });
    bar->addAction(QStringLiteral("导出Excel"), this, [this] { exportExcel(); });
    keyOnWindow(this, bar->addAction(QStringLiteral("打印预览(Alt+P)"), this, [this] { preview(); }),
                Qt::ALT | Qt::Key_P);
    keyOnWindow(this, bar->addAction(QStringLiteral("打印(Ctrl+P)"), this, [this] { print(); }), Qt::CTRL | Qt::Key_P);
    // The box shows year and month only, but its date still has a day. That does no harm, as
    // compute uses just the year and month.
    month_ = new QDateEdit(ctx_.today(), this);
    month_->setCalendarPopup(true);
    month_->setDisplayFormat(QStringLiteral("yyyy-MM"));
    grid_ = new grid::GridPanel(this);
    grid_->setCaption(windowTitle());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("时间："), this));
    top->addWidget(month_);
    top->addStretch();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addLayout(top);
    lay->addWidget(grid_);
}

// Stores the kind, which is also the key for the column choice, and computes only if it is kKind.
void TfrmRepirReport::LoadKind(int kind) {
    kind_ = kind;
    if (kind_ == kKind) recompute();
}

// Reads into a local list first, so that a failed read returns with rows_ and the grid unchanged.
void TfrmRepirReport::recompute() {
    QList<MonthlyRepairRow> rows;
    if (!runAction(this, kReadFailed, [&] { rows = MonthlyRepairStats::compute(*ctx_.db, month_->date()); })) return;
    rows_ = rows;
    // The statistics month stands in the first column.
    const QString month = month_->date().toString(QStringLiteral("yyyy-MM"));
    QList<QList<QVariant>> cells;
    // The cells follow the headings below one by one. The fourth, 备注, has no source in the
    // statistics and stays empty.
    for (const MonthlyRepairRow& r : rows_)
        cells << QList<QVariant>{month,       r.productNo, r.clientName, QString(), r.carriedOver, r.in,
                                 r.toStock,   r.toFactory, r.out,        r.repaired, r.open};
    grid_->setResult(db::ResultSet::fromRows(
        {QStringLiteral("统计日期"), QStringLiteral("机器型号"), QStringLiteral("单位名称"), QStringLiteral("备注"),
         QStringLiteral("上期未完成数"), QStringLiteral("本期入库数"), QStringLiteral("本期退库数"),
         QStringLiteral("本期退厂数"), QStringLiteral("本期出库数"), QStringLiteral("本月维修完成数"),
         QStringLiteral("维修未完成数")},
        cells));
    grid_->spec(0).footer = grid::Footer::count(QStringLiteral("合计: # 项"));
    // Columns 4 to 10 are the seven counts, from carried over to open; the ones before them hold
    // text and get no sum.
    for (int c = 4; c <= 10; ++c) {
        grid_->spec(c).footer = grid::Footer::sum(QStringLiteral("# 0"));
        grid_->spec(c).align = Qt::AlignRight | Qt::AlignVCenter;
    }
    grid_->applySpecs();
    // Comes last because it works on the columns that setResult has just created.
    applyColumnChoice();
}

// Hides the columns the user has switched off. If the stored choice cannot be read, the columns
// stay as they are.
void TfrmRepirReport::applyColumnChoice() {
    QString stored;
    if (!runAction(this, kReadFailed, [&] { stored = readColflag(*ctx_.db, kind_); })) return;
    // Position k + 1 is grid column k + 1 (the first column is always shown).
    const QVector<bool> shown = colflagChecks(stored, int(columnNames().size()) - 1);
    // The first column has no check, so the lists are one apart: shown[0] governs column 1 and,
    // with 10 checks, shown[9] governs column 10. The bound on the model's columns matters when
    // the chooser is used before the first count.
    for (int c = 1; c < grid_->model()->columnCount() && c - 1 < shown.size(); ++c) grid_->spec(c).hidden = !shown[c - 1];
    grid_->applySpecs();
}

// The chooser hands nothing back here; the choice is read from the database again after it closes,
// however it was closed.
void TfrmRepirReport::chooseColumns() {
    TfrmColSelect chooser(*ctx_.db, this);
    chooser.LoadColumns(kind_, columnNames());
    Dialogs::run(chooser);
    applyColumnChoice();
}

// Returns the path from the export, or an empty text when the grid shows no rows. The caption is
// changed for the export alone, for May 2024 to "2024-05维修月统计表", and then set back to the window
// title.
QString TfrmRepirReport::exportExcel() {
    if (grid_->shownRows() == 0) return {};
    grid_->setCaption(month_->date().toString(QStringLiteral("yyyy-MM")) + QStringLiteral("维修月统计表"));
    const QString path = grid::exportGrid(this, *grid_, ctx_.home, ctx_.today());
    grid_->setCaption(windowTitle());
    return path;
}

// The row test stands first, so an empty grid does not even reach the printer check.
void TfrmRepirReport::print() {
    if (grid_->shownRows() == 0 || !checkPrinter(this)) return;
    QPrinter printer(QPrinter::HighResolution);
    grid::setupGridPage(printer);
    grid::printGrid(*grid_, windowTitle(), printer);
}

void TfrmRepirReport::preview() {
    if (grid_->shownRows() == 0 || !checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, windowTitle());
}

// Unlike the monthly report, this window computes as soon as it is built.
TfrmCollectRepair::TfrmCollectRepair(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    setWindowTitle(QStringLiteral("产品缺陷分析"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QToolBar(this);
    keyOnWindow(this, bar->addAction(QStringLiteral("重新计算(F5)"), this, [this] { rebuild(); }), Qt::Key_F5);
    bar->addAction(QStringLiteral("视图"), this, [this] { showChart(); });
    keyOnWindow(this, bar->addAction(QStringLiteral("保存到Excel(Alt+S)"), this, [this] { exportExcel(); }),
                Qt::ALT | Qt::Key_S);
    keyOnWindow(this, bar->addAction(QStringLiteral("打印(Ctrl+P)"), this, [this] { print(); }), Qt::CTRL | Qt::Key_P);
    range_ = new grid::DateRangePanel(ctx_.today(), QStringLiteral("时间从："), QStringLiteral("到"), this);
    item_ = new QComboBox(this);
    item_->addItems(defectItems());
    grid_ = new grid::GridPanel(this);
    grid_->setCaption(windowTitle());
    auto* top = new QHBoxLayout;
    top->addWidget(range_);
    top->addWidget(new QLabel(QStringLiteral("选择分析项:"), this));
    top->addWidget(item_);
    top->addStretch();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addLayout(top);
    lay->addWidget(grid_);
    // Connected after the items are added and the grid exists: adding the first item already
    // changes the current index, and regroup would then use grid_ before it is set.
    connect(item_, &QComboBox::currentIndexChanged, this, [this] { regroup(); });
    // Must stay last, since it reads range_ and item_ and fills grid_.
    rebuild();
}

// Reads the lines of the period. Changed dates take effect when this runs again, not while they
// are being edited; a failed read keeps the old rows.
void TfrmCollectRepair::rebuild() {
    QList<DefectRow> rows;
    if (!runAction(this, kReadFailed, [&] { rows = defectRows(*ctx_.db, range_->from()->date(), range_->to()->date()); }))
        return;
    rows_ = rows;
    regroup();
}

// Counts the rows already in memory by the selected item, whose text also becomes the heading of
// the first column.
void TfrmCollectRepair::regroup() {
    groups_ = groupDefects(rows_, item_->currentText());
    QList<QList<QVariant>> cells;
    for (const DefectGroup& g : groups_) cells << QList<QVariant>{g.value, g.count};
    grid_->setResult(db::ResultSet::fromRows({item_->currentText(), QStringLiteral("数  量")}, cells));
}

// Uses groups_ as the last regroup left them, so the chart matches the grid.
void TfrmCollectRepair::showChart() {
    if (groups_.isEmpty()) return;
    // One slice per group, labelled with its value and its share of the lines.
    qint64 total = 0;
    // The total is the number of lines, not of groups. With groups of 3 and 1 it is 4, and the
    // labels end in 75.00% and 25.00%.
    for (const DefectGroup& g : groups_) total += g.count;
    QList<quality::ChartBar> slices;
    for (const DefectGroup& g : groups_)
        slices << quality::ChartBar{g.value + QLatin1Char(' ') + shareText(g.count, total), double(g.count)};
    quality::TfrmShwChart chart(quality::TfrmShwChart::Page::Pie, QStringLiteral("分析项--") + item_->currentText(),
                                slices, this);
    chart.setWindowTitle(QStringLiteral("产品缺陷分析 "));
    Dialogs::run(chart);
}

// An empty grid gives an empty path and no export. The caption set in the constructor is used
// unchanged.
QString TfrmCollectRepair::exportExcel() {
    if (grid_->shownRows() == 0) return {};
    return grid::exportGrid(this, *grid_, ctx_.home, ctx_.today());
}

void TfrmCollectRepair::print() {
    if (grid_->shownRows() == 0 || !checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, windowTitle());
}

}  // namespace mes::repair
