/*
 * Shows one report of the table at a time in a grid. SetupKind looks up the kind's row, shows or
 * hides buttons and filter panels by its flags, fills the station list when it is first needed,
 * and ends in reload. reload runs the query and writes formats, footers and hidden flags into the
 * grid's column specs by position. It then leaves it to applyColumnChoice to lay the saved choice
 * over them and apply the specs, so spec values have to be written before that last step.
 */
#include "report_centre_window.h"

#include "action.h"
#include "add_code_dialog.h"
#include "pickers/column_choosers.h"
#include "date_range_panel.h"
#include "dialogs.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "printer_check.h"
#include "tec_print_barcode.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::quality {

TfrmRepairCollect::TfrmRepairCollect(WindowContext ctx, int kind, QWidget* parent)
    : QualityWindow(std::move(ctx), QString(), parent) {
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("刷新"), this, [this] { reload(); });
    newAction_ = bar->addAction(QStringLiteral("新建"), this, &TfrmRepairCollect::newCodes);
    excelAction_ = bar->addAction(QStringLiteral("保存到Excel表"), this,
                                  [this] { grid::exportGrid(this, *grid_, ctx_.home, ctx_.today()); });
    printAction_ = bar->addAction(QStringLiteral("打印"), this, [this] {
        if (checkPrinter(this)) grid::previewGrid(this, *grid_, windowTitle());
    });
    labelAction_ = bar->addAction(QStringLiteral("打印条码"), this, [this] { printFocusedLabel(); });
    columnsAction_ = bar->addAction(QStringLiteral("可视列选择"), this, &TfrmRepairCollect::chooseColumns);

    dates_ = new grid::DateRangePanel(ctx_.today(), QStringLiteral("时间从："), QStringLiteral("到："), this);
    stationPanel_ = new QWidget(this);
    auto* stationLay = new QHBoxLayout(stationPanel_);
    stationLay->addWidget(new QLabel(QStringLiteral("选择工位：  工位："), stationPanel_));
    stations_ = new QComboBox(stationPanel_);
    stationLay->addWidget(stations_);
    stationLay->addStretch(1);
    // Choosing a station queries at once; SetupKind fills the box with its signals blocked so that
    // filling does not.
    connect(stations_, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    grid_ = new grid::GridPanel(this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(dates_);
    lay->addWidget(stationPanel_);
    lay->addWidget(grid_, 1);
    // Comes last because it touches the actions, panels and grid made above and already runs the
    // first query.
    SetupKind(kind);
}

QAction* TfrmRepairCollect::action(const QString& text) const {
    for (QAction* a : {newAction_, excelAction_, printAction_, labelAction_, columnsAction_})
        if (a->text() == text) return a;
    return nullptr;
}

void TfrmRepairCollect::SetupKind(int kind) {
    kind_ = kind;
    // Points into the static report table, so it stays valid; it is null for an unknown kind,
    // which is why the flags below are tested behind spec_.
    spec_ = reportSpec(kind);
    setWindowTitle(spec_ ? spec_->caption : QString());
    grid_->setCaption(windowTitle());
    const bool codes = spec_ && spec_->printCodes;
    newAction_->setVisible(spec_ && spec_->newCodes);
    labelAction_->setVisible(codes);
    excelAction_->setVisible(!codes);
    printAction_->setVisible(!codes);
    columnsAction_->setVisible(spec_ && spec_->columnChooser);
    dates_->setVisible(spec_ && spec_->dates != ReportDates::None);
    stationPanel_->setVisible(spec_ && spec_->stationPicker);
    grid_->view()->setSelectionMode(spec_ && spec_->newCodes ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
    // The steps are read once per window. After a failed read the box is still empty, so the next
    // SetupKind tries again.
    if (spec_ && spec_->stationPicker && stations_->count() == 0) {
        QList<QPair<int, QString>> steps;
        runAction(this, QStringLiteral("工位读取失败！"), [&] { steps = reportStations(*ctx_.db); });
        // The first item added would move the current index from -1 to 0 and set off a reload
        // ahead of the one below.
        const QSignalBlocker quiet(stations_);
        for (const auto& [id, text] : steps) stations_->addItem(text, id);
    }
    reload();
}

bool TfrmRepairCollect::reload() {
    if (!spec_ || !spec_->missing.isEmpty()) return false;
    db::ResultSet rs;
    if (!runAction(this, QStringLiteral("报表读取失败！"), [&] {
            rs = runReport(*ctx_.db, *spec_, dates_->from()->date(), dates_->to()->date(),
                           stations_->currentData().toInt());
        }))
        return false;
    // Reached only after a successful read, so a failed query leaves the former rows in place.
    grid_->setResult(rs);
    const int columns = grid_->model()->columnCount();
    grid_->setColumnWidths(spec_->widths);
    grid_->spec(0).footer = grid::Footer::count(QStringLiteral("记录为: #  项"));
    // Positions count from 0 in the order of the SELECT list; one past the result's last column is
    // skipped.
    for (int c : spec_->hidden)
        if (c < columns) grid_->spec(c).hidden = true;
    for (int c : spec_->wholeNumbers)
        if (c < columns) grid_->spec(c).numberFormat = QStringLiteral(",0.;-,0.");
    for (int c : spec_->rates)
        if (c < columns) grid_->spec(c).numberFormat = QStringLiteral("0.00");
    for (int c : spec_->sums)
        if (c < columns)
            grid_->spec(c).footer = grid::Footer::sum(spec_->plainSums ? QStringLiteral("#") : QStringLiteral("# ,0.00;-,0.00"));
    for (int c = 0; c < columns; ++c) {
        if (spec_->sums.contains(c) || spec_->wholeNumbers.contains(c) || spec_->rates.contains(c))
            grid_->spec(c).align = Qt::AlignRight | Qt::AlignVCenter;
    }
    applyColumnChoice();
    return true;
}

void TfrmRepairCollect::applyColumnChoice() {
    std::optional<QSet<int>> choice;
    runAction(this, QStringLiteral("可视列读取失败！"), [&] { choice = savedColumnChoice(*ctx_.db, kind_); });
    // A saved choice overrules the kind's hidden list from column 1 on; column 0 keeps its
    // setting. For kind 212 the choice 1,3 shows columns 1 and 3, hides 2 and 4 to 13, and leaves
    // the ID hidden.
    if (choice)
        for (int c = 1; c < grid_->model()->columnCount(); ++c) grid_->spec(c).hidden = !choice->contains(c);
    grid_->applySpecs();
}

void TfrmRepairCollect::chooseColumns() {
    TfrmColSelect dlg(*ctx_.db, this);
    dlg.LoadColumns(kind_, grid_->model()->columnNames());
    Dialogs::run(dlg);
    applyColumnChoice();
}

void TfrmRepairCollect::newCodes() {
    production::TfrmAddCode dlg(*ctx_.db, ctx_.today(), [this] { reload(); }, this);
    Dialogs::run(dlg);
}

bool TfrmRepairCollect::printFocusedLabel() {
    const int row = grid_->currentRow();
    if (row < 0) return false;
    // The cells are read by column name, so kind 227's query must go on returning iFlag, 条码 and
    // 商品名称, although the grid hides iFlag.
    const int flag = grid_->currentValue(QStringLiteral("iFlag")).toInt();
    const QString code = grid_->currentValue(QStringLiteral("条码")).toString();
    const QString name = grid_->currentValue(QStringLiteral("商品名称")).toString();
    if (PrintTecLabel(flag, code, name, 1)) return true;
    const QString why = lastLabelError();
    // Without an error text no message appears; only the false result tells of the failure.
    if (!why.isEmpty())
        Dialogs::critical(this, kSystemCaption, QStringLiteral("标签没有打印：%1").arg(why));
    return false;
}

}  // namespace mes::quality
