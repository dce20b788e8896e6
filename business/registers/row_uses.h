// Which tables still name a register row (a product, a client): a delete is
// refused while any does, and the refusal names the use.
#pragma once

#include "database.h"

#include <QString>

#include <span>

namespace mes::registers {

// A table whose COLUMN holds the row's ID, and what such a row is called.
struct RowUse {
    const char* table;
    const char* column;
    const char* what;
};

// What the first of USES that names ID is called; empty when none does.
QString firstUse(db::Database& db, std::span<const RowUse> uses, qint64 id);

}  // namespace mes::registers
