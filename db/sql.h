// Running statements. Every value a user types or scans is bound, never
// pasted into the text. A failure throws DbError with the driver's text.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace mes::db {

// Bound values: named (":name") or, through positional(), in order ("?").
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> named) : named_(named) {}
    static Params positional(QVariantList values) {
        Params p;
        p.positional_ = std::move(values);
        return p;
    }
    Params& add(const QString& name, const QVariant& value) {
        named_.emplace_back(name, value);
        return *this;
    }
    const std::vector<std::pair<QString, QVariant>>& named() const { return named_; }
    const QVariantList& positionalValues() const { return positional_; }

private:
    std::vector<std::pair<QString, QVariant>> named_;
    QVariantList positional_;
};

// Runs SQL and returns all its rows. Throws DbError.
ResultSet query(Database& db, const QString& sql, const Params& params = {});
// Runs SQL that returns no rows; returns the number of rows it changed.
// Throws DbError.
int exec(Database& db, const QString& sql, const Params& params = {});
// Runs SQL that returns one value (the first column of the first row);
// an invalid QVariant when there is no row. Throws DbError.
QVariant scalar(Database& db, const QString& sql, const Params& params = {});

// A typed NULL of text type (PostgreSQL wants to know a NULL's type).
QVariant nullText();

}  // namespace mes::db
