// Which rows of other tables still name a register row by its ID: one table
// of uses per kind of row, read by every delete that must refuse while a use
// remains (products, partners, stations, route steps); and the lock a save
// takes on a row it names, so that a delete and a save of another PC never
// both go through.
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
    Line,       // tabLine
};

// What a row of KIND is called in a message: "商品", "往来单位", "工位", "工序",
// "流水线".
QString rowKindName(RowKind kind);

// A row that names the looked-up row: what it is ("工艺文件") and, where it
// has one, its own number ("GY-001").
struct RowUse {
    QString what;
    QString name;
    // "工艺文件 GY-001", or what alone.
    QString text() const { return name.isEmpty() ? what : what + QLatin1Char(' ') + name; }
};

// The first use of row ID of KIND, in the table's order; nullopt when no
// table names it. It locks the row first (FOR UPDATE on PostgreSQL), so a
// save naming the row (holdRow) either committed before, and its use is
// found, or waits until the delete is over and finds the row gone. Run it in
// the delete's transaction, before the delete. Throws DbError.
std::optional<RowUse> firstUse(Database& db, RowKind kind, qint64 id);

// Locks row ID of KIND against a delete until the caller's transaction ends
// (FOR KEY SHARE on PostgreSQL: other saves naming it and plain changes of
// it go on; SQLite's write transaction already excludes the delete). False
// when there is no such row. Call it inside the save's transaction, before
// the save writes the row that names it. Throws DbError.
bool holdRow(Database& db, RowKind kind, qint64 id);

}  // namespace mes::db
