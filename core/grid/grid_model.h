// The rows of a list window held in memory, with how each column shows:
// caption, hidden, width, number format, value words, footer, colours.
// Every row of the result is in the model, so footers and the export see
// all of them, whatever the view shows.
#pragma once

#include "result_set.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace mes::grid {

// The list background of every read-only grid (255, 255, 236).
QColor readOnlyBackground();

// Formats VALUE with a display pattern of the grids: ",0.00" groups
// thousands with two decimals, "0.00" two decimals without grouping,
// "0" a whole number. A pattern "pos;neg" gives negative values their own
// form (its '-' stays, the value is shown without sign).
QString formatNumber(const QString& pattern, double value);

// A footer: row count or column sum, shown through a pattern where '#'
// stands for the value ("记录数为: #", "合计:# ,0.00;-,0.00": a sum's
// number pattern follows the '#' after a blank).
struct Footer {
    enum Kind { None, Count, Sum };
    Kind kind = None;
    QString pattern;
    static Footer count(const QString& pattern) { return {Count, pattern}; }
    static Footer sum(const QString& pattern) { return {Sum, pattern}; }
    // The footer's text for VALUE.
    QString text(double value) const;
};

struct ColumnSpec {
    bool hidden = false;
    int width = -1;             // -1: the view's default
    QString numberFormat;       // empty: shown as it stands
    Footer footer;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // Shown text for a stored value (stored numbers as words); none: as is.
    std::function<QString(const QVariant&)> display;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    // Takes the rows and columns of RS; column specs are reset to plain.
    void setResult(const db::ResultSet& rs);
    void clear();

    ColumnSpec& spec(int column) { return specs_[column]; }
    const ColumnSpec& spec(int column) const { return specs_[column]; }
    int columnOf(const QString& name) const;  // -1 when none, case aside
    const QStringList& columnNames() const { return names_; }

    QVariant value(int row, int column) const;
    QString shownText(int row, int column) const;

    // A row's text colour; an invalid colour keeps the default.
    void setRowForeground(std::function<QColor(const GridModel&, int row)> fn) { rowForeground_ = std::move(fn); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList names_;
    QList<QList<QVariant>> rows_;
    QList<ColumnSpec> specs_;
    std::function<QColor(const GridModel&, int)> rowForeground_;
};

}  // namespace mes::grid
