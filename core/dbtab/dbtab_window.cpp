/*
 * Shows one list type at a time in a grid, with a detail grid below it for types that have a
 * detail query. LoadModule fetches the spec of a type, and that spec decides the buttons, the
 * queries, the column layout and whether editing, deleting, labels and import are allowed.
 * Handlers check the spec again because the shortcut keys stay live while their buttons are
 * hidden. Edits, deletes and imports are followed by refresh, which runs LoadModule again for the
 * same type. Database work goes through runAction, and a false result makes the caller leave
 * early.
 */
#include "dbtab_window.h"

#include "action.h"
#include "date_range_panel.h"
#include "dbtab_store.h"
#include "dialogs.h"
#include "edit_dialog.h"
#include "grid_export.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "import_refusals.h"
#include "printer_check.h"
#include "step_editor.h"
#include "tec_print_barcode.h"
#include "wait_cursor.h"
#include "workbook.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>


namespace mes::dbtab {

namespace {

// These captions are also the keys by which action() finds a button, so creating and showing a
// button must use the same constant. The detail bar reuses two of them, but its actions are not in
// actions_ and cannot be found by mistake.
const QString kNew = QStringLiteral("新建");
const QString kEdit = QStringLiteral("修改");
const QString kDelete = QStringLiteral("删除");
const QString kExport = QStringLiteral("保存到Excel表");
const QString kPrint = QStringLiteral("打印");
const QString kLabel = QStringLiteral("打印工艺条码");
const QString kImport = QStringLiteral("导入供应商资料");

// The log remark of a deleted row by module type; none for route steps.
QString deleteRemark(int type, const QString& name) {
    // An empty remark tells deleteCurrent to write no log entry.
    switch (type) {
    case 8: return QStringLiteral("删除供应商") + name;
    case 11: return QStringLiteral("删除生产工序为") + name;
    case 19: return QStringLiteral("删除生产工艺为") + name;
    default: return {};
    }
}

}  // namespace


// Only builds the widgets and wires them; no list is read until LoadModule has been called with a
// type.
TfrmDBTab::TfrmDBTab(WindowContext ctx, QWidget* parent) : QWidget(parent), ctx_(std::move(ctx)) {
    // Closing destroys the window, so a plain pointer kept to it is stale afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    bar_ = new QToolBar(this);
    // The buttons show per type; the keys are actions of their own, so they
    // act in every type as the buttons of the same role would.
    auto act = [&](const QString& text, const QString& key, auto fn) {
        QAction* a = bar_->addAction(text, this, fn);
        if (!key.isEmpty()) {
            auto* k = new QAction(text, this);
            k->setShortcut(QKeySequence(key));
            // The key works only while the focus is inside this window, so several open lists do
            // not compete for F5 or Del. Qt also needs the action added to the widget for this
            // context to apply.
            k->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(k, &QAction::triggered, this, fn);
            addAction(k);
        }
        actions_ << a;
        return a;
    };
    act(QStringLiteral("刷新"), QStringLiteral("F5"), [this] { refresh(); });
    act(kNew, QStringLiteral("Alt+A"), [this] { newRecord(); });
    act(kEdit, QStringLiteral("Alt+E"), [this] { editCurrent(); });
    act(kDelete, QStringLiteral("Del"), [this] { deleteCurrent(); });
    act(kLabel, QString(), [this] { printLabel(); });
    act(kExport, QStringLiteral("Alt+S"), [this] { exportExcel(); });
    act(kPrint, QStringLiteral("Alt+P"), [this] { preview(); });
    act(kImport, QString(), [this] { importSuppliers(); });

    // LoadModule reads both date editors on each run, so a refresh picks up dates changed since
    // the last one.
    auto* dates = new grid::DateRangePanel(ctx_.today(), QStringLiteral("\u3000时间从："), QStringLiteral("\u3000到"), this);
    datePanel_ = dates;
    from_ = dates->from();
    to_ = dates->to();

    grid_ = new grid::GridPanel(this);
    detailPanel_ = new QWidget(this);
    auto* detailBar = new QToolBar(detailPanel_);
    detailBar->addAction(kExport, this, [this] { exportDetail(); });
    detailBar->addAction(kPrint, this, [this] { previewDetail(); });
    detail_ = new grid::GridPanel(detailPanel_);
    auto* dlay = new QVBoxLayout(detailPanel_);
    dlay->setContentsMargins(0, 0, 0, 0);
    dlay->addWidget(detailBar);
    dlay->addWidget(detail_);
    detailPanel_->setMinimumHeight(280);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setHandleWidth(3);
    split->addWidget(grid_);
    split->addWidget(detailPanel_);
    split->setStretchFactor(0, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar_);
    lay->addWidget(datePanel_);
    lay->addWidget(split);

    connect(grid_, &grid::GridPanel::rowActivated, this, [this](int) {
        if (spec_ && spec_->edit != EditWith::None) editCurrent();
    });
    // Filling the grid can move the current row, and detailFollows_ keeps those moves from
    // querying the detail in the middle of a load. The connection belongs to the selection model
    // the view has now; setting another model on the view would leave it behind.
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (detailFollows_ && spec_ && !spec_->detailSql.isEmpty()) LoadDetail();
    });
}

// Gives null for an unknown caption. LoadModule uses the result unchecked, so it may pass only
// captions added in the constructor.
QAction* TfrmDBTab::action(const QString& text) const {
    for (QAction* a : actions_)
        if (a->text() == text) return a;
    return nullptr;
}

// The spec is replaced first, and the title, buttons and panels follow it before the query runs. A
// type without a spec leaves the widgets as they are, and the handlers that test spec_ then do
// nothing.
void TfrmDBTab::LoadModule(int type) {
    spec_ = listSpec(type);
    if (!spec_) return;
    // Stays off until LoadDetail has succeeded, so selecting the first row below does not load the
    // detail twice.
    detailFollows_ = false;
    setWindowTitle(spec_->caption);
    grid_->setCaption(spec_->caption);
    detail_->setCaption(spec_->caption + QStringLiteral("子表"));
    // Only the buttons hide: new, change and delete do nothing by key where
    // the type offers nothing.
    const bool edits = spec_->edit != EditWith::None;
    auto show = [&](const QString& text, bool on) { action(text)->setVisible(on); };
    show(kNew, edits);
    show(kEdit, edits);
    show(kDelete, spec_->canDelete);
    show(kExport, spec_->exportButton);
    show(kLabel, spec_->labelButton);
    show(kImport, spec_->importButton);
    datePanel_->setVisible(!spec_->dateColumn.isEmpty());
    detailPanel_->setVisible(!spec_->detailSql.isEmpty());
    grid_->view()->setSelectionMode(spec_->multiSelect ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
    grid_->view()->setToolTip(spec_->hint ? QStringLiteral("双击一行编辑") : QString());

    db::ResultSet rs;
    // A list that cannot be read says so; the grid keeps what it showed.
    if (!runAction(this, QStringLiteral("数据读取失败！"),
                   [&] { rs = runList(*ctx_.db, *spec_, makeRange(from_->date(), to_->date())); }))
        return;
    // The result goes in before the column settings, because setColumns checks its indexes against
    // the new column count.
    grid_->setResult(rs);
    setColumns(grid_, spec_->grid);
    if (!spec_->detailSql.isEmpty()) {
        // The detail needs a current row to follow. The first shown row is translated to its model
        // row, since sorting or filtering may put, say, model row 7 on top.
        if (grid_->shownRows() > 0 && grid_->currentRow() < 0) grid_->setCurrentRow(grid_->proxy()->sourceRow(0));
        LoadDetail();
    }
}

// Column indexes beyond the result are skipped: with five columns, a hidden list of 0 and 7 hides
// column 0 only. This applies to hidden columns, footers and displays alike; the widths are handed
// over whole.
void TfrmDBTab::setColumns(grid::GridPanel* g, const GridSpec& spec) {
    const int n = g->model()->columnCount();
    for (int c : spec.hidden)
        if (c < n) g->spec(c).hidden = true;
    for (const FooterSpec& f : spec.footers)
        if (f.column < n) g->spec(f.column).footer = f.sum ? grid::Footer::sum(f.pattern) : grid::Footer::count(f.pattern);
    for (const DisplaySpec& d : spec.displays)
        if (d.column < n) g->spec(d.column).display = d.show;
    g->setColumnWidths(spec.widths);
}

// The key is the first column of the model, so a list query must select it first. Hiding that
// column affects the display only. An invalid value means that no row is current.
QVariant TfrmDBTab::currentKey() const {
    const int row = grid_->currentRow();
    return row < 0 ? QVariant() : grid_->model()->value(row, 0);
}

// Runs with an invalid key too when the list has no current row. After a failed read the detail
// grid keeps its earlier rows.
void TfrmDBTab::LoadDetail() {
    if (!spec_ || spec_->detailSql.isEmpty()) return;
    db::ResultSet rs;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] { rs = runDetail(*ctx_.db, *spec_, currentKey()); }))
        return;
    detail_->setResult(rs);
    setColumns(detail_, spec_->detail);
    detailFollows_ = true;
}

// The type is handed over as a plain number, so LoadModule is free to replace spec_ while it runs.
void TfrmDBTab::refresh() {
    // The grid keeps its column filters by name across the reload.
    if (spec_) LoadModule(spec_->type);
}

// A new record needs no current row, while a change without one ends quietly. Both editors receive
// refresh as a callback, and the list is reloaded once more after they return, whatever their
// outcome.
void TfrmDBTab::edit(bool isNew) {
    if (!spec_ || spec_->edit == EditWith::None) return;
    const QVariant key = currentKey();
    if (!isNew && !key.isValid()) return;
    if (spec_->edit == EditWith::StepEditor) {
        schedule::TfrmAddWork dlg(ctx_, [this] { refresh(); }, this);
        if (!isNew) dlg.LoadStep(key.toLongLong());
        Dialogs::run(dlg);
    } else {
        // A new record has no key yet and goes in with ID 0.
        editRecord(ctx_, this, spec_->type, isNew, isNew ? 0 : key.toLongLong(), [this] { refresh(); });
    }
    refresh();
}

void TfrmDBTab::deleteCurrent() {
    if (!spec_ || !spec_->canDelete) return;
    const QVariant key = currentKey();
    if (!key.isValid()) {
        Dialogs::information(this, QString(), QStringLiteral("没有记录可以删除!"));
        return;
    }
    if (!Dialogs::question(this, QStringLiteral("警告!"), QStringLiteral("是否要删除该记录?"))) return;
    // The name is taken before the delete: the log names the deleted row.
    const QString name = grid_->currentValue(spec_->logName).toString();
    DeleteResult r;
    if (!runAction(this, QStringLiteral("数据删除失败！"), [&] { r = deleteListRow(*ctx_.db, spec_->type, key.toLongLong()); }))
        return;
    // A refused row is still there, so the list needs no reload.
    if (!r.refusal.isEmpty()) {
        Dialogs::warning(this, kSystemCaption, r.refusal);
        return;
    }
    // Reloads even when nothing was deleted, so a row that had already gone from the table leaves
    // the grid too.
    refresh();
    const QString remark = deleteRemark(spec_->type, name);
    // Only a row that was really deleted is logged, and only when a log function is set.
    if (r.deleted && !remark.isEmpty() && ctx_.log) ctx_.log(kDelete, windowTitle(), remark);
}

QString TfrmDBTab::exportExcel() { return grid::exportGrid(this, *grid_, ctx_.home, ctx_.today()); }

// The result is empty for a type without a detail query.
QString TfrmDBTab::exportDetail() {
    if (!spec_ || spec_->detailSql.isEmpty()) return {};
    return grid::exportGrid(this, *detail_, ctx_.home, ctx_.today());
}

void TfrmDBTab::preview() {
    if (!checkPrinter(this)) return;
    grid::previewGrid(this, *grid_, windowTitle());
}

void TfrmDBTab::previewDetail() {
    if (!checkPrinter(this)) return;
    grid::previewGrid(this, *detail_, detail_->caption());
}

// The code and its text come from model columns 1 and 2, after the key in column 0, so a list with
// the label button must keep this column order.
void TfrmDBTab::printLabel() {
    if (!spec_ || !spec_->labelButton || grid_->currentRow() < 0) return;
    const int row = grid_->currentRow();
    const QString code = grid_->model()->value(row, 1).toString();
    const QString text = grid_->model()->value(row, 2).toString();
    if (!PrintFlowLabel(code, text)) Dialogs::critical(this, kSystemCaption, lastLabelError());
}

void TfrmDBTab::importSuppliers() {
    if (!spec_ || !spec_->importButton) return;
    const QString path = Dialogs::openFile(this, kImport, QStringLiteral("Excel文件 (*.xls *.xlsx)"));
    if (path.isEmpty()) return;
    const QString failed = QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...");
    ImportReport report;
    bool ran = false;
    {
        // The block ends the wait cursor before the message boxes below open.
        WaitCursor wait;
        // Reading the workbook is part of the action, so an unreadable file is reported like a
        // database failure. Single refused rows do not end it; they arrive in the report.
        ran = runAction(this, ActionError{failed, kSystemCaption, Dialogs::Kind::Information},
                        [&] { report = dbtab::importSuppliers(*ctx_.db, readWorkbookRows(path), &Dialogs::tick); });
    }
    if (!ran) return;
    // The new rows are loaded before the message, so the list behind it is already up to date.
    refresh();
    // Success only when rows came in: an empty sheet says it imported none.
    if (report.refused.isEmpty() && report.imported > 0) {
        Dialogs::information(this, kSystemCaption,
                             QStringLiteral("供应商数据成功导入！共 %1 行。").arg(report.imported));
        return;
    }
    // Covers partial imports and empty sheets. Ten rows in and two refused gives both counts and
    // the refused lines; an empty sheet gives 0 and 0 with no lines after it.
    Dialogs::warning(
        this, kSystemCaption,
        QStringLiteral("供应商数据导入 %1 行，%2 行未导入").arg(report.imported).arg(report.refused.size()) +
            (report.refused.isEmpty() ? QString() : QStringLiteral("：\n") + refusalLines(report.refused)));
}

}  // namespace mes::dbtab
