/*
 * Hands out ids and running numbers from counter rows that are created on first use. Table
 * counters live in tabIdSeq, one row per table and column, and all the functions working on them
 * build the row's key the same way, so reserving, advancing and locking one table's ID meet on the
 * same row. The author counter is a row of TabAuthor instead. The counter update belongs to the
 * transaction, so a rollback also takes the number back.
 */
#include "ids.h"

#include "db_error.h"
#include "schema.h"
#include "sql.h"
#include "transaction.h"

namespace mes::db {

namespace {

// The sequence name of TABLE.COLUMN; both reach SQL text, so only names of ours pass.
QString sequenceOf(const QString& table, const QString& column) {
    if (!Dialect::isPlainIdentifier(table) || !isSchemaTable(table) ||
        !Dialect::isPlainIdentifier(column))
        throw DbError(DbError::Kind::Misuse,
                      QStringLiteral("不能分配编号: %1.%2").arg(table, column));
    // Lower case makes differently spelled calls share one counter: TabAuthor and ID give
    // "tabauthor.id".
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

}  // namespace

qint64 reserveNumber(Database& db, const QString& table, const QString& column) {
    const QString seq = sequenceOf(table, column);
    // An empty table counts as 0. With LastId 7 and a largest value of 12 the result is 13; with
    // 12 and 7 it is 13 too.
    const QString largest =
        QStringLiteral("(SELECT COALESCE(MAX(%1), 0) FROM %2)").arg(column, table);
    // The counter row is locked by the UPDATE, so concurrent callers queue on
    // it; the largest present value keeps ids ahead of rows written elsewhere.
    const QString raise = QStringLiteral(
        "UPDATE tabIdSeq SET LastId = 1 + CASE WHEN LastId >= %1 THEN LastId ELSE %1 END "
        "WHERE SeqName = :seq RETURNING LastId").arg(largest);
    return inTransaction(db, [&] {
        // The UPDATE needs a row to raise, so the first call creates it at 0; an existing counter
        // keeps its value.
        exec(db, QStringLiteral("INSERT INTO tabIdSeq (SeqName, LastId) VALUES (:seq, 0) "
                                "ON CONFLICT (SeqName) DO NOTHING"),
             {{":seq", seq}});
        const QVariant v = scalar(db, raise, {{":seq", seq}});
        if (!v.isValid()) throw DbError(DbError::Kind::Statement, QStringLiteral("编号分配失败"), raise);
        return v.toLongLong();
    });
}

qint64 reserveId(Database& db, const QString& table) {
    return reserveNumber(db, table, QStringLiteral("ID"));
}

void advanceId(Database& db, const QString& table, qint64 value) {
    const QString seq = sequenceOf(table, QStringLiteral("ID"));
    inTransaction(db, [&] {
        exec(db, QStringLiteral("INSERT INTO tabIdSeq (SeqName, LastId) VALUES (:seq, 0) "
                                "ON CONFLICT (SeqName) DO NOTHING"),
             {{":seq", seq}});
        // The LastId condition keeps the counter from moving back: at 20, a value of 15 changes
        // nothing, while 30 makes the next id at least 31.
        exec(db, QStringLiteral("UPDATE tabIdSeq SET LastId = :v WHERE SeqName = :seq AND LastId < :v2"),
             {{":v", value}, {":seq", seq}, {":v2", value}});
    });
}

void lockIds(Database& db, const QString& table) {
    const QString seq = sequenceOf(table, QStringLiteral("ID"));
    inTransaction(db, [&] {
        // Without this row the UPDATE would match nothing and so lock nothing.
        exec(db,
             QStringLiteral("INSERT INTO tabIdSeq (SeqName, LastId) VALUES (:seq, 0) "
                            "ON CONFLICT (SeqName) DO NOTHING"),
             {{":seq", seq}});
        // An UPDATE locks the row on both engines (SQLite's write
        // transaction holds the whole database anyway).
        exec(db, QStringLiteral("UPDATE tabIdSeq SET LastId = LastId WHERE SeqName = :seq"), {{":seq", seq}});
    });
}

qint64 nextAuthorNum(Database& db, int id) {
    return inTransaction(db, [&] {
        // Starting at 0 makes the first number returned for a new ID 1.
        exec(db, QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (:id, 0) "
                                "ON CONFLICT (ID) DO NOTHING"),
             {{":id", id}});
        return scalar(db, QStringLiteral("UPDATE TabAuthor SET AuthorNum = AuthorNum + 1 "
                                         "WHERE ID = :id RETURNING AuthorNum"),
                      {{":id", id}}).toLongLong();
    });
}

}  // namespace mes::db
