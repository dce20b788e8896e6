// Sorting on several columns at once and per-column value filters for a
// GridModel. Filters are kept by column name, so a reload that brings the
// same columns back keeps them.
#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

namespace mes::grid {

struct SortKey {
    QString column;
    Qt::SortOrder order = Qt::AscendingOrder;
};

class GridProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridProxy(QObject* parent = nullptr);

    // Sorts by KEYS in turn; an empty list keeps the source order.
    void setSortKeys(const QList<SortKey>& keys);
    const QList<SortKey>& sortKeys() const { return keys_; }
    // A header click: without ADD the column becomes the only key (its
    // order flips when it already was); with ADD it joins the keys or flips.
    void clickColumn(int column, bool add);

    // Keeps only rows whose shown text in COLUMN equals VALUE; an empty
    // column name list clears. Filters name columns that may come and go.
    void setValueFilter(const QString& column, const QString& value);
    void clearValueFilter(const QString& column);
    void clearValueFilters();
    const QMap<QString, QString>& valueFilters() const { return filters_; }

    // Source row of proxy row ROW; -1 when out of range.
    int sourceRow(int row) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void resort();
    QList<SortKey> keys_;
    QMap<QString, QString> filters_;
};

// Compares two stored values: numbers as numbers, the rest as text.
int compareValues(const QVariant& a, const QVariant& b);

// True for a value of a numeric type (not a text that looks like a number).
bool isNumber(const QVariant& v);

}  // namespace mes::grid
