/*
 * Sorts and filters the rows of a GridModel without touching it. Sort keys and filters hold column
 * names and are resolved to positions at each comparison, so they outlast a reload with other
 * columns. New keys take effect through resort(), after which the base class orders rows by
 * lessThan(); filter changes make it ask filterAcceptsRow() again.
 */
#include "grid_proxy.h"

#include "grid_model.h"

namespace mes::grid {

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

int compareValues(const QVariant& a, const QVariant& b) {
    // Exactly one null: it ranks below any value, so it comes first in ascending order. Two nulls
    // go on and compare as equal.
    if (a.isNull() != b.isNull()) return a.isNull() ? -1 : 1;
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // PostgreSQL's NUMERIC comes back as text: compare numbers when both read as numbers.
    bool okA = false, okB = false;
    // This also covers a number against a text: "9" against "10.5" gives -1, where comparing
    // characters could put "10.5" first. A grouped "1,234" does not read as a number here and is
    // compared as text.
    const double x = a.toString().toDouble(&okA), y = b.toString().toDouble(&okB);
    if (okA && okB) return x < y ? -1 : (x > y ? 1 : 0);
    return QString::localeAwareCompare(a.toString(), b.toString());
}

GridProxy::GridProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

void GridProxy::resort() {
    // Needed because sort() with an unchanged column and order does nothing, and the calls below
    // repeat the same arguments whatever the keys are.
    invalidate();
    // Column -1 restores the source order. Otherwise column 0 merely switches sorting on:
    // lessThan() ignores it and applies each key's own direction, so the order passed must stay
    // ascending.
    if (keys_.isEmpty()) sort(-1);
    else sort(0, Qt::AscendingOrder);
}

void GridProxy::setSortKeys(const QList<SortKey>& keys) {
    keys_ = keys;
    resort();
}

void GridProxy::clickColumn(int column, bool add) {
    auto* m = qobject_cast<GridModel*>(sourceModel());
    if (!m || column < 0 || column >= m->columnCount()) return;
    const QString name = m->columnNames().at(column);
    int at = -1;
    for (int i = 0; i < keys_.size(); ++i)
        if (keys_[i].column == name) at = i;
    // From A ascending, adding B gives A, B; adding A again gives A descending, B; a plain click
    // on B then leaves B alone, descending, since it was an ascending key.
    if (!add) {
        const Qt::SortOrder order = (at >= 0 && keys_[at].order == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder;
        keys_ = {SortKey{name, order}};
    } else if (at >= 0) {
        keys_[at].order = keys_[at].order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        keys_ << SortKey{name, Qt::AscendingOrder};
    }
    resort();
}

void GridProxy::setValueFilter(const QString& column, const QString& value) {
    // One value per column: a second choice replaces the first, while filters on different columns
    // must all match.
    filters_[column] = value;
    invalidateFilter();
}

void GridProxy::clearValueFilter(const QString& column) {
    filters_.remove(column);
    invalidateFilter();
}

void GridProxy::clearValueFilters() {
    filters_.clear();
    invalidateFilter();
}

int GridProxy::sourceRow(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    return mapToSource(index(row, 0)).row();
}

bool GridProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    auto* m = qobject_cast<GridModel*>(sourceModel());
    if (!m) return false;
    for (const SortKey& k : keys_) {
        const int c = m->columnOf(k.column);
        // A key whose column is absent is skipped but kept, and works again when the column
        // returns.
        if (c < 0) continue;
        const int r = compareValues(m->value(left.row(), c), m->value(right.row(), c));
        // The first key that differs decides; later keys only break ties.
        if (r != 0) return k.order == Qt::AscendingOrder ? r < 0 : r > 0;
    }
    return left.row() < right.row();  // equal keys keep the source order
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    auto* m = qobject_cast<GridModel*>(sourceModel());
    if (!m) return true;
    for (auto it = filters_.cbegin(); it != filters_.cend(); ++it) {
        const int c = m->columnOf(it.key());
        if (c < 0) continue;  // a filter on a column the list no longer has waits for it
        // Compares shown text, the same text the filter menu offers; an empty value therefore
        // selects the rows that show blank.
        if (m->shownText(sourceRow, c) != it.value()) return false;
    }
    return true;
}

}  // namespace mes::grid
