#include "schema.h"

#include "db_error.h"
#include "schema_defs.h"
#include "sql.h"
#include "transaction.h"

#include <QCryptographicHash>

namespace mes::db {
namespace {

// Tables of the database layer itself.
// tabIdSeq: the last id handed out per table (or per table and column).
// tabSchemaInfo: the digest of the schema statements last applied.
const schema::TableDef kInternalTables[] = {
    {"tabIdSeq", "CREATE TABLE tabIdSeq (SeqName VARCHAR(128) NOT NULL PRIMARY KEY, "
                 "LastId BIGINT NOT NULL DEFAULT 0)"},
    {"tabSchemaInfo", "CREATE TABLE tabSchemaInfo (Digest VARCHAR(64) NOT NULL PRIMARY KEY)"},
};

// Counter rows of TabAuthor: 0 running record number, 1 in-store bills,
// 2 out-store bills and purchase receipts, 31-33 repair bills.
const int kAuthorRows[] = {0, 1, 2, 31, 32, 33};

QString expand(const Dialect& d, QString ddl) {
    ddl.replace(QLatin1String("@ID@"), d.identityPrimaryKey());
    ddl.replace(QLatin1String("@BLOB@"), d.blobType());
    return ddl;
}

QString ifNotExists(QString ddl) {
    for (const char* head : {"CREATE TABLE ", "CREATE UNIQUE INDEX ", "CREATE INDEX "}) {
        const QLatin1String h(head);
        if (ddl.startsWith(h, Qt::CaseInsensitive)) {
            ddl.insert(h.size(), QLatin1String("IF NOT EXISTS "));
            break;
        }
    }
    return ddl;
}

}  // namespace

QStringList schemaStatements(const Dialect& d) {
    QStringList out;
    for (const auto& t : kInternalTables) out << ifNotExists(expand(d, QString::fromUtf8(t.ddl)));
    for (std::size_t i = 0; i < schema::kTableCount; ++i)
        out << ifNotExists(expand(d, QString::fromUtf8(schema::kTables[i].ddl)));
    for (std::size_t i = 0; i < schema::kIndexCount; ++i)
        out << ifNotExists(QString::fromUtf8(schema::kIndexes[i]));
    for (std::size_t i = 0; i < schema::kViewCount; ++i) {
        const QString name = QString::fromUtf8(schema::kViews[i].name);
        out << QStringLiteral("DROP VIEW IF EXISTS %1").arg(name);
        out << QStringLiteral("CREATE VIEW %1 AS %2").arg(name, QString::fromUtf8(schema::kViews[i].select));
    }
    for (int id : kAuthorRows)
        out << QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (%1, 0) "
                              "ON CONFLICT (ID) DO NOTHING").arg(id);
    return out;
}

// The digest stored by the last applySchema(); empty when there is none.
static QString storedDigest(Database& db) {
    try {
        return scalar(db, QStringLiteral("SELECT Digest FROM tabSchemaInfo")).toString();
    } catch (const DbError&) {
        return {};  // a new database: no such table yet
    }
}

void applySchema(Database& db) {
    const QStringList statements = schemaStatements(db.dialect());
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(statements.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
    // Every PC applies the schema when it connects; one that is already in
    // place is left alone, so no start takes the write lock or rebuilds the
    // views under other PCs' feet. (A failed probe inside a caller's
    // transaction would end it on PostgreSQL, so only probe outside one.)
    if (db.transactionDepth() == 0 && storedDigest(db) == digest) return;
    inTransaction(db, [&] {
        for (const QString& sql : statements) exec(db, sql);
        exec(db, QStringLiteral("DELETE FROM tabSchemaInfo"));
        exec(db, QStringLiteral("INSERT INTO tabSchemaInfo (Digest) VALUES (:d)"), {{":d", digest}});
    });
}

bool isSchemaTable(const QString& table) {
    for (const auto& t : kInternalTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return true;
    for (std::size_t i = 0; i < schema::kTableCount; ++i)
        if (table.compare(QLatin1String(schema::kTables[i].name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace mes::db
