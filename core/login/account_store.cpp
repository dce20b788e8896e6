/*
 * Reads and changes accounts and badges through SQL with bound values. The free functions run one
 * statement each and let database errors pass to the caller. DmAccountStore calls them on the data
 * module's connection through lookUp(), which turns the outcome into Found, Missing or Failed and
 * keeps the error text for lastError().
 */
#include "account_store.h"

#include "action.h"
#include "db_error.h"
#include "dm_public.h"
#include "sql.h"

namespace mes {
namespace {

// The row condition of KEY and its bound value. Ids are bound as numbers,
// so PostgreSQL compares them as numbers; an id that is no number names
// no row.
QString keyCondition(const AccountKey& key, db::Params* params) {
    if (key.by == AccountKey::By::Account) {
        // The condition and its parameter belong together: the caller has to run the returned text
        // with the same params, and must not use the name :key for anything else.
        params->add(QStringLiteral(":key"), key.value);
        return QStringLiteral("lower(Acct) = lower(:key)");
    }
    bool numeric = false;
    const qlonglong id = key.value.trimmed().toLongLong(&numeric);
    // " 42 " binds 42 and "4x" binds -1. The flag matters because a failed conversion returns 0,
    // which would ask for row 0.
    params->add(QStringLiteral(":key"), numeric ? QVariant(id) : QVariant(qlonglong(-1)));
    return QStringLiteral("ID = :key");
}

}  // namespace

std::optional<AccountRow> findAccountRow(db::Database& db, const QString& acct) {
    // Account names are unique without case (index on lower(Acct)), so at
    // most one row comes back.
    const db::ResultSet q = db::query(
        db, QStringLiteral("SELECT Pwd, Qx, Remark, ID, PwdOnce FROM tabPower WHERE lower(Acct) = lower(:acct)"),
        {{QStringLiteral(":acct"), acct}});
    // No row is kept apart from a row with an empty password, which is returned as found.
    if (q.isEmpty()) return std::nullopt;
    AccountRow row;
    row.pwd = q.text(0, QStringLiteral("Pwd"));
    row.qx = q.text(0, QStringLiteral("Qx"));
    row.remark = q.text(0, QStringLiteral("Remark"));
    row.id = q.text(0, QStringLiteral("ID"));
    row.once = q.integer(0, QStringLiteral("PwdOnce")) != 0;
    return row;
}

std::optional<QString> findBadgeName(db::Database& db, const QString& barcode) {
    // The badge of someone who left opens nothing.
    const db::ResultSet q = db::query(db, QStringLiteral("SELECT manName FROM tabMan WHERE Barcode = :code AND isGo = 0"),
                                      {{QStringLiteral(":code"), barcode}});
    if (q.isEmpty()) return std::nullopt;
    return q.text(0, QStringLiteral("manName"));
}

std::optional<QString> findStoredPassword(db::Database& db, const AccountKey& key) {
    db::Params params;
    const QString where = keyCondition(key, &params);
    // Only one of the two fixed conditions is joined to the statement; the key's value travels as
    // a parameter.
    const db::ResultSet q = db::query(db, QStringLiteral("SELECT Pwd FROM tabPower WHERE ") + where, params);
    if (q.isEmpty()) return std::nullopt;
    return q.text(0, QStringLiteral("Pwd"));
}

int storePassword(db::Database& db, const AccountKey& key, const QString& stored) {
    db::Params params;
    params.add(QStringLiteral(":pwd"), stored);
    const QString where = keyCondition(key, &params);
    // Password and one-time flag change in one statement, so neither can be stored without the
    // other. The result is 0 when the key names no row.
    return db::exec(db, QStringLiteral("UPDATE tabPower SET Pwd = :pwd, PwdOnce = 0 WHERE ") + where, params);
}

// FN gets the database and returns whether it found a row. Only DbError becomes Failed; other
// exceptions pass through.
template <class Fn>
Lookup DmAccountStore::lookUp(Fn&& fn) {
    try {
        // The connection is fetched inside the try, so a DbError raised there also counts as
        // Failed.
        return fn(dm_.database()) ? Lookup::Found : Lookup::Missing;
    } catch (const db::DbError& e) {
        lastError_ = e.text();
        // current_exception() has the error only while this handler runs, so the trace has to be
        // made here.
        traceActionError(QString(), std::current_exception());
        return Lookup::Failed;
    }
}

Lookup DmAccountStore::findAccount(const QString& acct, AccountRow* row) {
    return lookUp([&](db::Database& db) {
        const std::optional<AccountRow> found = findAccountRow(db, acct);
        // The caller's row is written only when one was found; after Missing or Failed it keeps
        // its former content.
        if (found) *row = *found;
        return found.has_value();
    });
}

Lookup DmAccountStore::findBadge(const QString& barcode, QString* name) {
    return lookUp([&](db::Database& db) {
        const std::optional<QString> found = findBadgeName(db, barcode);
        if (found) *name = *found;
        return found.has_value();
    });
}

Lookup DmAccountStore::findPassword(const AccountKey& key, QString* pwd) {
    return lookUp([&](db::Database& db) {
        const std::optional<QString> found = findStoredPassword(db, key);
        if (found) *pwd = *found;
        return found.has_value();
    });
}

bool DmAccountStore::setPassword(const AccountKey& key, const QString& stored, int* rows) {
    // FN returns true even when no row changed, so a true result says only that the statement ran.
    // Callers must look at ROWS to learn whether the key named a row; after a failure ROWS is not
    // written.
    return lookUp([&](db::Database& db) {
        *rows = storePassword(db, key, stored);
        return true;
    }) != Lookup::Failed;
}

// A later success does not clear the text, so it is meaningful only right after a call that
// failed.
QString DmAccountStore::lastError() const { return lastError_; }

}  // namespace mes
