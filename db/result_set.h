// Rows of a query held in memory: the statement is finished as soon as its
// rows are read, so results never hold locks or block the next statement.
// Fields are found by name without regard to case (PostgreSQL folds unquoted
// names to lower case); NULL reads as an empty text or zero.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace mes::db {

class ResultSet {
public:
    ResultSet() = default;
    // Reads every row of an executed query, then finishes it.
    static ResultSet fromQuery(QSqlQuery& query);
    // The same with the query's column names known beforehand (a kept
    // statement's, see Database::Statement): the driver is not asked again.
    static ResultSet fromQuery(QSqlQuery& query, const QStringList& columns);
    // The column names of an executed query, as fromQuery reads them.
    static QStringList columnsOf(const QSqlQuery& query);
    // Rows computed by the program (each row as long as COLUMNS), for the
    // grids that show them.
    static ResultSet fromRows(QStringList columns, QList<QList<QVariant>> rows);

    bool isEmpty() const { return rows_.isEmpty(); }
    int size() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const QStringList& columns() const { return columns_; }
    // Column of NAME compared without case; -1 when there is none.
    int indexOf(const QString& name) const;

    // Raw value; an invalid QVariant for a NULL or a field out of range.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const;
    QString text(int row, const QString& name) const;
    QString text(int row, int column) const;
    qint64 integer(int row, const QString& name) const;
    qint64 integer(int row, int column) const;
    double number(int row, const QString& name) const;
    bool isNull(int row, const QString& name) const;

    // The cursor of the old dataset style: first row after the query.
    bool eof() const { return cursor_ >= size(); }
    void first() { cursor_ = 0; }
    void next() { ++cursor_; }
    int position() const { return cursor_; }
    QString text(const QString& name) const { return text(cursor_, name); }
    qint64 integer(const QString& name) const { return integer(cursor_, name); }
    double number(const QString& name) const { return number(cursor_, name); }

private:
    QStringList columns_;
    QList<QList<QVariant>> rows_;
    int cursor_ = 0;
};

}  // namespace mes::db
