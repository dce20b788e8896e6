// Which rows of other tables still name a register row by its ID: one table
// of uses per kind of row, read by every delete that must refuse while a use
// remains (products, partners, stations, route steps).
#pragma once

#include "database.h"

#include <QString>

#include <optional>

namespace mes::db {

// Kinds of rows that other tables name by ID.
enum class RowKind {
    Product,    // tabProduct
    Partner,    // tabClient: suppliers and clients alike
    Station,    // TabWorkProcedure
    RouteStep,  // tabWorkFlow
};

// A row that names the looked-up row: what it is ("工艺文件") and, where it
// has one, its own number ("GY-001").
struct RowUse {
    QString what;
    QString name;
    // "工艺文件 GY-001", or what alone.
    QString text() const { return name.isEmpty() ? what : what + QLatin1Char(' ') + name; }
};

// The first use of row ID of KIND, in the table's order; nullopt when no
// table names it. Run it in the delete's transaction. Throws DbError.
std::optional<RowUse> firstUse(Database& db, RowKind kind, qint64 id);

}  // namespace mes::db
