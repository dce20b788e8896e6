/*
 * Joins a model, a sort and filter proxy and a table view into one widget, with a strip of column
 * footers below. Rows pass from the model through the proxy to the view; header clicks and the
 * filter menu change the proxy alone. Signals from the proxy, header and scroll bar repaint the
 * strip, which works out its texts anew from the proxy's rows. Column numbers are the same in
 * model, proxy and view, while row numbers differ and have to be mapped.
 */
#include "grid_panel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace mes::grid {

// Paints each column's footer text under its column, following the
// header's section positions as columns scroll and resize.
class FooterBar : public QWidget {
public:
    FooterBar(GridPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setFixedHeight(fontMetrics().height() + 8);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QHeaderView* h = panel_->view()->horizontalHeader();
        // Section positions count from the header's own left edge, which lies to the right of the
        // row header, so that width is added while it is visible.
        const int offset = panel_->view()->verticalHeader()->isVisible() ? panel_->view()->verticalHeader()->width() : 0;
        for (int c = 0; c < panel_->model()->columnCount(); ++c) {
            // A hidden section has size 0, which would make the rectangle below negative in width.
            if (h->isSectionHidden(c)) continue;
            const QString t = panel_->footerText(c);
            if (t.isEmpty()) continue;
            // Two pixels stay free on each side: with offset 30, a section at 100 that is 80 wide
            // gives x = 132 and width 76.
            const QRect r(offset + h->sectionViewportPosition(c) + 2, 0, h->sectionSize(c) - 4, height());
            p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, t);
        }
    }

private:
    GridPanel* panel_;
};

GridPanel::GridPanel(QWidget* parent)
    : QWidget(parent), model_(new GridModel(this)), proxy_(new GridProxy(this)), view_(new QTableView(this)) {
    proxy_->setSourceModel(model_);
    view_->setModel(proxy_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setToolTip(QStringLiteral("双击一行编辑"));
    // Fixed sections keep the screen in model column order, the order in which the printed table
    // lists its columns.
    view_->horizontalHeader()->setSectionsMovable(false);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Created before the connections below, because their slots use footer_.
    footer_ = new FooterBar(this, this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(view_);
    lay->addWidget(footer_);

    // Click sorts by the column; Ctrl or Shift click adds it to the sort keys.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // sectionClicked carries no modifier keys, so they are read from the application while the
        // click is handled.
        const auto mods = QApplication::keyboardModifiers();
        proxy_->clickColumn(section, mods & (Qt::ShiftModifier | Qt::ControlModifier));
    });
    connect(view_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &GridPanel::showFilterMenu);
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // The view hands over a proxy index; listeners get the model row, which differs once rows
        // are sorted or filtered.
        if (i.isValid()) emit rowActivated(proxy_->mapToSource(i).row());
    });
    // One slot for whatever moves a section or changes the shown rows; a filter change alters
    // counts and sums even when no column moves.
    auto repaint = [this] { footer_->update(); };
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(proxy_, &QAbstractItemModel::modelReset, this, repaint);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, repaint);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, repaint);
}

void GridPanel::setResult(const db::ResultSet& rs) {
    model_->setResult(rs);
    for (int c = 0; c < model_->columnCount(); ++c) view_->setColumnHidden(c, false);
    // The specs are plain at this point; callers set theirs afterwards and call applySpecs()
    // again.
    applySpecs();
}

void GridPanel::applySpecs() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const ColumnSpec& s = model_->spec(c);
        view_->setColumnHidden(c, s.hidden);
        // A negative width leaves the section as it is; it does not undo a width applied earlier.
        if (s.width >= 0) view_->setColumnWidth(c, s.width);
    }
    footer_->update();
}

void GridPanel::setColumnWidths(const QList<int>& widths) {
    // Surplus entries are ignored, and zero or negative ones leave the spec alone: {80, -1, 120}
    // on four columns sets only columns 0 and 2.
    for (int c = 0; c < model_->columnCount() && c < widths.size(); ++c)
        if (widths[c] > 0) model_->spec(c).width = widths[c];
    applySpecs();
}

int GridPanel::shownRows() const { return proxy_->rowCount(); }

int GridPanel::currentRow() const {
    const QModelIndex i = view_->currentIndex();
    // With no focus the first shown row counts as current, so -1 means that the filters let no row
    // through or there are none.
    if (!i.isValid()) return proxy_->rowCount() > 0 ? proxy_->sourceRow(0) : -1;
    return proxy_->mapToSource(i).row();
}

void GridPanel::setCurrentRow(int modelRow) {
    // A row hidden by the filters has no proxy row; it maps to an invalid index and cannot take
    // the focus.
    const QModelIndex i = proxy_->mapFromSource(model_->index(modelRow, 0));
    view_->setCurrentIndex(i);
}

QVariant GridPanel::currentValue(const QString& column) const {
    const int r = currentRow();
    if (r < 0) return {};
    return model_->value(r, model_->columnOf(column));
}

QString GridPanel::footerText(int column) const {
    if (column < 0 || column >= model_->columnCount()) return {};
    const Footer& f = model_->spec(column).footer;
    if (f.kind == Footer::None) return {};
    if (f.kind == Footer::Count) return f.text(proxy_->rowCount());
    double sum = 0;
    // Walks the shown rows only, mapping each to its model row. Text that reads as a number is
    // added, and a value that does not convert counts as 0: "12.50", null and 7.5 give 20.
    for (int r = 0; r < proxy_->rowCount(); ++r) sum += model_->value(proxy_->sourceRow(r), column).toDouble();
    return f.text(sum);
}

void GridPanel::showFilterMenu(const QPoint& pos) {
    const int column = view_->horizontalHeader()->logicalIndexAt(pos);
    // A click beyond the last column hits no section.
    if (column < 0) return;
    const QString name = model_->columnNames().at(column);
    QStringList values;
    QSet<QString> seen;
    // Goes over the whole model, not the proxy, so values that a filter now hides can still be
    // picked.
    for (int r = 0; r < model_->rowCount(); ++r) {
        // The shown text is collected because the proxy's filter compares that text, not the
        // stored value.
        const QString t = model_->shownText(r, column);
        if (!seen.contains(t)) {
            seen.insert(t);
            values << t;
        }
    }
    std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    QMenu menu(this);
    menu.addAction(QStringLiteral("(全部)"), this, [this, name] { proxy_->clearValueFilter(name); });
    menu.addSeparator();
    // A blank value needs a visible label, but the filter still receives the empty text v. Name
    // and value are captured by copy, as the loop variable changes with each entry.
    for (const QString& v : values) menu.addAction(v.isEmpty() ? QStringLiteral("(空白)") : v, this, [this, name, v] {
        proxy_->setValueFilter(name, v);
    });
    menu.exec(view_->horizontalHeader()->mapToGlobal(pos));
}

void GridPanel::updateFooter() { footer_->update(); }

}  // namespace mes::grid
