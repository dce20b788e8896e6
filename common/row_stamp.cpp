/*
 * Detects that a stored row no longer holds the values a window loaded, so that a save can refuse.
 * Stamps are compared as plain strings, so both sides must be built by rowStamp from the same
 * columns in the same order. checkStamp rereads the row through lockedStamp, and the caller must
 * already be in the transaction that will write it.
 */
#include "row_stamp.h"

#include "action.h"
#include "dialect.h"
#include "sql.h"

#include <QChar>

namespace mes {

namespace {
// Unit separator between values, record separator between rows, and a
// marker no stored text spells for NULL.
const QChar kSeparator(0x1f);
const QChar kRowSeparator(0x1e);
const QString kNull = QStringLiteral("\\N");
}  // namespace

QString rowStamp(const db::ResultSet& rs, int row, const QStringList& columns) {
    QStringList parts;
    parts.reserve(columns.size());
    // NULL, an empty text and 5 become the marker, nothing and 5 between the separators.
    for (const QString& c : columns) parts << (rs.value(row, c).isNull() ? kNull : rs.text(row, c));
    return parts.join(kSeparator);
}

QString rowsStamp(const db::ResultSet& rs, const QStringList& columns) {
    QStringList rows;
    rows.reserve(rs.size());
    for (int r = 0; r < rs.size(); ++r) rows << rowStamp(rs, r, columns);
    return rows.join(kRowSeparator);
}

std::optional<QString> lockedStamp(db::Database& db, const StampedRow& kind, const QVariant& key) {
    Q_ASSERT(db::Dialect::isPlainIdentifier(kind.table) && db::Dialect::isPlainIdentifier(kind.key));
    // The dialect's text follows :key directly, so unless empty it must begin with a blank.
    const db::ResultSet rs = db::query(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key%4")
                .arg(kind.columnList(), kind.table, kind.key, db.dialect().forUpdate()),
        {{":key", key}});
    if (rs.size() == 0) return std::nullopt;
    return rowStamp(rs, 0, kind.columns);
}

void checkStamp(db::Database& db, const StampedRow& kind, const QVariant& key, const QString& loaded,
                const QString& refusal) {
    const std::optional<QString> stored = lockedStamp(db, kind, key);
    if (!stored || (!loaded.isEmpty() && *stored != loaded)) throw Refusal(refusal);
}

void requireRow(db::Database& db, db::RowKind kind, qint64 id) {
    if (!db::holdRow(db, kind, id))
        throw Refusal(QStringLiteral("所选%1已被其他电脑删除，不能保存！").arg(db::rowKindName(kind)));
}

}  // namespace mes
