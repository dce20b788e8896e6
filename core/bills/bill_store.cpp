/*
 * Builds bill numbers and runs the single statements of a bill save, leaving begin, commit and
 * rollback to the caller's transaction.
 */
#include "bill_store.h"

#include "action.h"
#include "ids.h"
#include "row_stamp.h"
#include "text_width.h"

namespace mes::bills {

QString formatBillNo(const QString& prefix, const QString& datePart, qint64 counter, int width) {
    return prefix + datePart + QLatin1Char('-') + zeroPad(QString::number(counter), width);
}

qint64 peekCounter(db::Database& db, int row) {
    return db::scalar(db, QStringLiteral("SELECT AuthorNum FROM TabAuthor WHERE ID = :id"), {{":id", row}})
        .toLongLong();
}

qint64 takeCounter(db::Database& db, int row) { return db::nextAuthorNum(db, row); }

void lockBillNumbers(db::Database& db, int row) {
    // Must come before the UPDATE, which locks nothing when the row is missing. An existing
    // counter keeps its value.
    db::exec(db, QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (:id, 0) ON CONFLICT (ID) DO NOTHING"),
             {{":id", row}});
    // An UPDATE locks the row on both engines (SQLite holds the whole
    // database from the transaction's IMMEDIATE begin anyway).
    db::exec(db, QStringLiteral("UPDATE TabAuthor SET AuthorNum = AuthorNum WHERE ID = :id"), {{":id", row}});
}

qint64 insertReturningId(db::Database& db, const QString& sql, const db::Params& params) {
    const QVariant v = db::scalar(db, sql, params);
    bool ok = false;
    const qint64 id = v.toLongLong(&ok);
    // Without this check a missing result would pass as key 0, the mark of a line not yet saved.
    if (!v.isValid() || !ok) throw db::DbError(db::DbError::Kind::Statement, QStringLiteral("新记录没有得到编号"), sql);
    return id;
}

void execOne(db::Database& db, const QString& sql, const db::Params& params) {
    // The statement has already run when the count is tested, so only the caller's rollback undoes
    // one that hit several rows.
    if (db::exec(db, sql, params) != 1) throw Refusal(kChangedElsewhere);
}

}  // namespace mes::bills
