#include "account_store.h"

#include "dm_public.h"

namespace mes {
namespace {

// The row condition of KEY and its bound value. Ids are bound as numbers,
// so PostgreSQL compares them as numbers; an id that is no number names
// no row.
QString keyCondition(const AccountKey& key, db::Params* params) {
    if (key.by == AccountKey::By::Account) {
        params->add(QStringLiteral(":key"), key.value);
        return QStringLiteral("lower(Acct) = lower(:key)");
    }
    bool numeric = false;
    const qlonglong id = key.value.trimmed().toLongLong(&numeric);
    params->add(QStringLiteral(":key"), numeric ? QVariant(id) : QVariant(qlonglong(-1)));
    return QStringLiteral("ID = :key");
}

}  // namespace

Lookup DmAccountStore::findAccount(const QString& acct, AccountRow* row) {
    // Account names are unique without case (index on lower(Acct)), so at
    // most one row comes back.
    db::ResultSet q;
    if (!dm_.ExecSql(QStringLiteral("Select Pwd, Qx, Remark, ID from tabPower where lower(Acct) = lower(:acct)"),
                     {{":acct", acct}}, &q))
        return Lookup::Failed;
    if (q.isEmpty()) return Lookup::Missing;
    row->pwd = q.text(0, QStringLiteral("Pwd"));
    row->qx = q.text(0, QStringLiteral("Qx"));
    row->remark = q.text(0, QStringLiteral("Remark"));
    row->id = q.text(0, QStringLiteral("ID"));
    return Lookup::Found;
}

Lookup DmAccountStore::findBadge(const QString& barcode, QString* name) {
    db::ResultSet q;
    // The badge of someone who left opens nothing.
    if (!dm_.ExecSql(QStringLiteral("Select manName from tabMan where Barcode = :code and isGo = 0"), {{":code", barcode}}, &q))
        return Lookup::Failed;
    if (q.isEmpty()) return Lookup::Missing;
    *name = q.text(0, QStringLiteral("manName"));
    return Lookup::Found;
}

Lookup DmAccountStore::findPassword(const AccountKey& key, QString* pwd) {
    db::Params params;
    const QString where = keyCondition(key, &params);
    db::ResultSet q;
    if (!dm_.ExecSql(QStringLiteral("Select Pwd from tabPower where ") + where, params, &q)) return Lookup::Failed;
    if (q.isEmpty()) return Lookup::Missing;
    *pwd = q.text(0, QStringLiteral("Pwd"));
    return Lookup::Found;
}

bool DmAccountStore::setPassword(const AccountKey& key, const QString& stored, int* rows) {
    db::Params params;
    params.add(QStringLiteral(":pwd"), stored);
    const QString where = keyCondition(key, &params);
    if (!dm_.ExecSql(QStringLiteral("Update tabPower set Pwd = :pwd where ") + where, params))
        return false;
    *rows = dm_.RowsAffected();
    return true;
}

QString DmAccountStore::lastError() const { return dm_.LastError(); }

}  // namespace mes
