/*
 * Copies an executed query's rows into memory and answers field reads from that copy. A lookup by
 * name goes through indexOf, whose -1 for an unknown name fails the range check in value(), so
 * text, integer and number give the same empty or zero result for a wrong name, a row past the end
 * and a NULL.
 */
#include "result_set.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace mes::db {

QStringList ResultSet::columnsOf(const QSqlQuery& query) {
    const QSqlRecord rec = query.record();
    QStringList columns;
    columns.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) columns << rec.fieldName(i);
    return columns;
}

ResultSet ResultSet::fromQuery(QSqlQuery& query) { return fromQuery(query, columnsOf(query)); }

ResultSet ResultSet::fromQuery(QSqlQuery& query, const QStringList& columns) {
    ResultSet rs;
    rs.columns_ = columns;
    const qsizetype n = columns.size();
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(n);
        // Fields are taken by position, so COLUMNS must follow the order of the select list.
        for (int i = 0; i < n; ++i) row << query.value(i);
        rs.rows_ << std::move(row);
    }
    query.finish();
    return rs;
}

// Row lengths are not checked here: value() bounds a column by COLUMNS alone.
ResultSet ResultSet::fromRows(QStringList columns, QList<QList<QVariant>> rows) {
    ResultSet rs;
    rs.columns_ = std::move(columns);
    rs.rows_ = std::move(rows);
    return rs;
}

namespace {

// A and B of one length equal without regard to case. ASCII letters are
// folded here; a text with any other character goes to QString's Unicode
// folding, which gives the same answer for ASCII at many times the cost.
bool sameName(const QString& a, const QString& b) {
    // Both texts are read up to A's length, so indexOf compares the sizes first.
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0, n = a.size(); i < n; ++i) {
        char16_t c = x[i].unicode(), d = y[i].unicode();
        if (c >= 0x80 || d >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if (c == d) continue;
        // Only capitals move: 'D' (68) becomes 'd' (100), while '[' and '{', also 32 apart, stay
        // different.
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (d >= 'A' && d <= 'Z') d += 'a' - 'A';
        if (c != d) return false;
    }
    return true;
}

}  // namespace

// When a join yields two columns of one name, the first wins.
int ResultSet::indexOf(const QString& name) const {
    // The length first: most columns differ in it, and it costs no compare.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].size() == name.size() && sameName(columns_[i], name)) return i;
    return -1;
}

QVariant ResultSet::value(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size()) return {};
    return rows_[row][column];
}

QVariant ResultSet::value(int row, const QString& name) const {
    return value(row, indexOf(name));
}

QString ResultSet::text(int row, int column) const {
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

QString ResultSet::text(int row, const QString& name) const { return text(row, indexOf(name)); }

qint64 ResultSet::integer(int row, int column) const {
    const QVariant v = value(row, column);
    if (v.isNull()) return 0;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    // Text such as "12.7" fails as a whole number, is read as 12.7 and cut to 12; text that is no
    // number gives 0.
    if (!ok) n = static_cast<qint64>(v.toDouble());
    return n;
}

qint64 ResultSet::integer(int row, const QString& name) const { return integer(row, indexOf(name)); }

double ResultSet::number(int row, const QString& name) const {
    const QVariant v = value(row, name);
    return v.isNull() ? 0.0 : v.toDouble();
}

// Also true for an unknown column or a row out of range.
bool ResultSet::isNull(int row, const QString& name) const { return value(row, name).isNull(); }

}  // namespace mes::db
