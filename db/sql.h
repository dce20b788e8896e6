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

// A placeholder's name (":name"). One given as a literal is made once per
// thread and shared after, so binding it costs no allocation per statement.
class ParamName {
public:
    ParamName(const char* name);
    ParamName(QString name) : name_(std::move(name)) {}
    const QString& text() const { return name_; }

private:
    QString name_;
};

// Bound values: named (":name") or, through positional(), in order ("?").
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<ParamName, QVariant>> named) {
        named_.reserve(named.size());
        for (const auto& [name, value] : named) named_.emplace_back(name.text(), value);
    }
    static Params positional(QVariantList values) {
        Params p;
        p.positional_ = std::move(values);
        return p;
    }
    Params& add(const ParamName& name, const QVariant& value) {
        named_.emplace_back(name.text(), value);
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
