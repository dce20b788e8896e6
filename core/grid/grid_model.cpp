/*
 * Holds a query result in memory as a read-only table and turns its values into the text a list
 * shows. setResult copies the rows and gives each column a default spec; data() then serves
 * shownText for display and the stored value for the edit role. shownText and Footer::text share
 * formatNumber, so cells and totals follow the same number patterns.
 */
#include "grid_model.h"

#include <QLocale>

#include <cmath>

namespace mes::grid {

QColor readOnlyBackground() { return QColor(255, 255, 236); }

// The part after a semicolon is for negative values. With ",0.00;-,0.00", 1234.5 gives "1,234.50".
// For -1234.5 the pattern is "-,0.00": the dot is at 3 of 6 characters, so 2 decimals; the digits
// are made from the absolute value and the "-" is copied from the pattern. Without a semicolon the
// number brings its own minus sign.
QString formatNumber(const QString& pattern, double value) {
    QString pat = pattern;
    const int semi = pattern.indexOf(QLatin1Char(';'));
    bool negForm = false;
    if (semi >= 0) {
        if (value < 0) {
            pat = pattern.mid(semi + 1);
            negForm = true;
        } else {
            pat = pattern.left(semi);
        }
    }
    const bool group = pat.contains(QLatin1Char(','));
    const int dot = pat.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pat.size() - dot - 1);
    const double shown = negForm ? std::fabs(value) : value;
    QLocale c = QLocale::c();
    // The C locale leaves out group separators by default, so grouping has to be switched on as
    // well as off.
    c.setNumberOptions(group ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString number = c.toString(shown, 'f', decimals);
    if (!negForm) return number;
    // The negative form holds its own sign and any literal text around the digits.
    QString out;
    // The whole number goes in at the first digit character; the remaining ones are skipped so
    // that it appears once.
    bool placed = false;
    for (const QChar ch : pat) {
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char(',') || ch == QLatin1Char('.')) {
            if (!placed) out += number;
            placed = true;
        } else {
            out += ch;
        }
    }
    return out;
}

// A Count of 12 with "共#条" gives "共12条". For other kinds, "合计:# ,0.00;-,0.00" and 1234.5 give
// "合计:1,234.50"; with no blank after the #, two decimals are used and the tail stays as text. A
// pattern without # is returned unchanged.
QString Footer::text(double value) const {
    if (kind == None) return {};
    const int hash = pattern.indexOf(QLatin1Char('#'));
    if (hash < 0) return pattern;
    QString head = pattern.left(hash);
    QString tail = pattern.mid(hash + 1);
    QString number;
    if (kind == Count) {
        number = QString::number(qint64(value));
    } else {
        // "合计:# ,0.00;-,0.00": the number pattern follows the blank.
        QString fmt;
        if (tail.startsWith(QLatin1Char(' '))) {
            fmt = tail.mid(1);
            tail.clear();
        }
        number = fmt.isEmpty() ? QLocale::c().toString(value, 'f', 2) : formatNumber(fmt, value);
    }
    return head + number + tail;
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setResult(const db::ResultSet& rs) {
    beginResetModel();
    names_ = rs.columns();
    rows_.clear();
    rows_.reserve(rs.size());
    for (int r = 0; r < rs.size(); ++r) {
        QList<QVariant> row;
        row.reserve(rs.columnCount());
        for (int c = 0; c < rs.columnCount(); ++c) row << rs.value(r, c);
        rows_ << std::move(row);
    }
    // Specs are reset to defaults with each result, so column formats must be set again after
    // setResult. data() relies on there being one for each column.
    specs_ = QList<ColumnSpec>(names_.size());
    endResetModel();
}

void GridModel::clear() {
    beginResetModel();
    names_.clear();
    rows_.clear();
    specs_.clear();
    endResetModel();
}

// The first match wins when names repeat. The -1 for an unknown name can be passed on to value(),
// which answers with an invalid QVariant.
int GridModel::columnOf(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant GridModel::value(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= names_.size()) return {};
    return rows_[row][column];
}

// A display function comes first and is handed null values too, so it must cope with them.
// Otherwise null shows as empty, and a value that does not convert to a number ignores the number
// format and shows as its plain text.
QString GridModel::shownText(int row, int column) const {
    const QVariant v = value(row, column);
    if (column < 0 || column >= specs_.size()) return {};
    const ColumnSpec& s = specs_[column];
    if (s.display) return s.display(v);
    if (v.isNull()) return {};
    if (!s.numberFormat.isEmpty()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) return formatNumber(s.numberFormat, d);
    }
    return v.toString();
}

// A flat table: a valid parent is a cell, and cells have no children.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(names_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return shownText(index.row(), index.column());
    case Qt::EditRole:  // the stored value: sorting and filters compare it
        return value(index.row(), index.column());
    case Qt::BackgroundRole:
        return readOnlyBackground();
    case Qt::ForegroundRole:
        if (rowForeground_) {
            const QColor c = rowForeground_(*this, index.row());
            // An invalid colour means the row has no colour of its own, and the view falls back to
            // its default.
            if (c.isValid()) return c;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(specs_[index.column()].align);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers get nothing, which replaces the row numbers Qt's base class would give.
    if (orientation != Qt::Horizontal || section < 0 || section >= names_.size()) return {};
    if (role == Qt::DisplayRole) return names_[section];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

}  // namespace mes::grid
