/*
 * Probes the listed table columns in order, one query each, and stops at the first hit.
 */
#include "row_uses.h"

#include "sql.h"

namespace mes::registers {

QString firstUse(db::Database& db, std::span<const RowUse> uses, qint64 id) {
    for (const RowUse& u : uses) {
        // Identifiers cannot be bound as parameters, so only the id is.
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :id LIMIT 1")
                                .arg(QLatin1String(u.table), QLatin1String(u.column));
        if (db::scalar(db, sql, {{":id", id}}).isValid()) return QString::fromUtf8(u.what);
    }
    return {};
}

}  // namespace mes::registers
