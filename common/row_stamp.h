// Rows that another PC may change between a read and a save. A window keeps
// the stamp of each row it loaded (its columns' stored values in one text);
// the save reads the row again under the transaction's row lock and refuses
// when the row is gone or its stamp differs: the save would otherwise put
// back what the other PC saved. One helper for every such save: bill
// headers and lines, the generic editors, tasks, process files.
#pragma once

#include "database.h"
#include "result_set.h"
#include "row_uses.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace mes {

// What every save of a changed or vanished row says.
inline const QString kChangedElsewhere = QStringLiteral("该单据已被其他电脑修改或删除");

// One kind of stamped row: its table, the key column a save finds it by,
// and the columns whose stored values make its stamp. Names are the
// system's own plain identifiers, never user text.
struct StampedRow {
    QString table;
    QString key;
    QStringList columns;

    // "a, b, c": the columns for a SELECT list that loads the stamp.
    QString columnList() const { return columns.join(QStringLiteral(", ")); }
};

// The stamp of ROW of RS over COLUMNS (each must be in RS's select list);
// NULL and empty text stamp apart.
QString rowStamp(const db::ResultSet& rs, int row, const QStringList& columns);

// The stamp of every row of RS, in its order, as one text: a list of lines
// read together. Lines that a save deletes and inserts anew with the same
// values stamp alike when their ids are left out of COLUMNS.
QString rowsStamp(const db::ResultSet& rs, const QStringList& columns);

// The stored stamp of the row whose key is KEY, read under a row lock held
// to the end of the caller's transaction (FOR UPDATE on PostgreSQL; SQLite's
// write transaction already excludes other writers). Empty when there is no
// such row. Throws db::DbError.
std::optional<QString> lockedStamp(db::Database& db, const StampedRow& kind, const QVariant& key);

// Refuses (throws Refusal with REFUSAL) when the row whose key is KEY is
// gone or its stored stamp is not LOADED. A row loaded without a stamp
// (LOADED empty) is only checked to exist. Call inside the save's
// transaction, before writing the row. Throws db::DbError on a failed read.
void checkStamp(db::Database& db, const StampedRow& kind, const QVariant& key, const QString& loaded,
                const QString& refusal = kChangedElsewhere);

// A register row that a save names (a product, partner, station, route
// step or line) must still be there: holds it against another PC's delete until the
// save's transaction ends (db::holdRow), and refuses (throws Refusal
// "所选<kind>已被其他电脑删除，不能保存！") when it is gone already. Call it
// inside the save's transaction, before writing the row that names it.
// Throws db::DbError on a failed read.
void requireRow(db::Database& db, db::RowKind kind, qint64 id);

}  // namespace mes
