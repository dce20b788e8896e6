/*
 * Reads and writes the account rows of tabPower and enforces the rules of user management inside
 * the transactions that write. A change locks its row and compares the row's stamp with the one
 * the caller read, then tests the rules and writes; a broken rule leaves the transaction as a
 * Refusal. Writes that could take right 100 away lock the whole table first and look for a
 * remaining holder after the write. Hashing is done before a transaction opens, to keep locks
 * short.
 */
#include "user_store.h"

#include "action.h"
#include "password.h"
#include "rights_catalogue.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

#include <QSet>

namespace mes {
namespace {

// accountOf() reads these columns by name and builds the stamp from those of kAccountRow, so a
// column added to the stamp must be selected here too. PwdOnce is in neither list.
const QString kSelectAccounts = QStringLiteral("SELECT ID, Acct, Pwd, Qx, Remark, PlaceId FROM tabPower");
const StampedRow kAccountRow{QStringLiteral("tabPower"),
                             QStringLiteral("ID"),
                             {QStringLiteral("Acct"), QStringLiteral("Pwd"), QStringLiteral("Qx"),
                              QStringLiteral("Remark"), QStringLiteral("PlaceId")}};

// Turns one row into an Account. The password column gets no field of its own; callers learn only
// whether it is empty.
Account accountOf(const db::ResultSet& rs, int row) {
    Account a;
    a.id = rs.integer(row, QStringLiteral("ID"));
    a.acct = rs.text(row, QStringLiteral("Acct"));
    a.remark = rs.text(row, QStringLiteral("Remark"));
    a.qx = rs.text(row, QStringLiteral("Qx"));
    a.placeId = rs.text(row, QStringLiteral("PlaceId"));
    a.hasPassword = !rs.text(row, QStringLiteral("Pwd")).isEmpty();
    a.stamp = rowStamp(rs, row, kAccountRow.columns);
    return a;
}

// A write that the unique index on lower(Acct) refused: another PC saved
// the same name a moment before.
template <class Fn>
auto nameGuarded(Fn&& fn) -> decltype(fn()) {
    // Wraps the whole transaction, and turns a constraint error into the same refusal that
    // checkUnique gives, so the user sees one message either way. Other database errors pass on
    // unchanged.
    try {
        return fn();
    } catch (const db::DbError& e) {
        if (e.kind() == db::DbError::Kind::Constraint) throw Refusal(user_text::accountExists);
        throw;
    }
}

}  // namespace

// Ignores outer blanks as well as case, so " ADMIN " counts too.
bool isAdminAccount(const QString& acct) {
    return acct.trimmed().compare(QStringLiteral("Admin"), Qt::CaseInsensitive) == 0;
}

// Clears the password and its one-login mark; rights, remark and stores stay, so a new password
// brings the account back as it was. For Admin it returns 0 without touching the database.
int lockAccount(db::Database& db, const QString& acct) {
    if (isAdminAccount(acct)) return 0;
    return db::exec(db, QStringLiteral("UPDATE tabPower SET Pwd = '', PwdOnce = 0 WHERE lower(Acct) = lower(:acct)"),
                    {{":acct", acct.trimmed()}});
}

QList<Place> storeList(db::Database& db, StoreOrder order) {
    const db::ResultSet rs = db::query(db, order == StoreOrder::ById
                                               ? QStringLiteral("SELECT ID, PlaceName FROM tabPlace ORDER BY ID")
                                               : QStringLiteral("SELECT ID, PlaceName FROM tabPlace ORDER BY PlaceNo"));
    QList<Place> out;
    for (int i = 0; i < rs.size(); ++i) out.push_back({rs.integer(i, 0), rs.text(i, 1)});
    return out;
}

// Filters the full store list by the IDs in the account's text. The text "7,3," gives store 3 and
// then 7, and an ID that tabPlace no longer has is dropped.
QList<Place> storesOfAccount(db::Database& db, const QString& acct) {
    const QList<qint64> mine = idListNumbers(
        db::scalar(db, QStringLiteral("SELECT PlaceId FROM tabPower WHERE lower(Acct) = lower(:a)"), {{":a", acct}})
            .toString());
    QList<Place> out;
    for (const Place& p : storeList(db, StoreOrder::ById))
        if (mine.contains(p.id)) out.push_back(p);
    return out;
}

QList<Account> UserStore::accounts() {
    const db::ResultSet rs = db::query(db_, kSelectAccounts + QStringLiteral(" ORDER BY ID"));
    QList<Account> out;
    for (int i = 0; i < rs.size(); ++i) out.push_back(accountOf(rs, i));
    return out;
}

std::optional<Account> UserStore::account(qint64 id) {
    const db::ResultSet rs = db::query(db_, kSelectAccounts + QStringLiteral(" WHERE ID = :id"), {{":id", id}});
    if (rs.isEmpty()) return std::nullopt;
    return accountOf(rs, 0);
}

// Refuses a name that another row already has in any letter case. The row exceptId does not count,
// so an account may keep its name or change only its case; create() passes 0, having no row to
// exempt.
void UserStore::checkUnique(const QString& acct, qint64 exceptId) {
    const QVariant n = db::scalar(
        db_, QStringLiteral("SELECT COUNT(*) FROM tabPower WHERE lower(Acct) = lower(:acct) AND ID <> :id"),
        {{":acct", acct}, {":id", exceptId}});
    if (n.toLongLong() > 0) throw Refusal(user_text::accountExists);
}

qint64 UserStore::create(const QString& acctText, const QString& password, const QString& remark) {
    const QString acct = acctText.trimmed();
    if (acct.isEmpty()) throw Refusal(user_text::emptyAccount);
    // Hashing takes a moment: done before the write transaction opens.
    // An empty text, never NULL: the column holds '' for "no password".
    const bool given = !trimPassword(password).isEmpty();
    // A password that trims to nothing counts as not given: the account is stored without one, and
    // without the one-login mark.
    const QString stored = given ? hashPassword(password) : QStringLiteral("");
    return nameGuarded([&] {
        return db::inTransaction(db_, [&] {
            // Catches the ordinary duplicate before the insert; nameGuarded covers a name saved by
            // another PC between this check and the insert.
            checkUnique(acct, 0);
            return db::scalar(db_,
                              QStringLiteral("INSERT INTO tabPower (Acct, Pwd, Qx, Remark, PlaceId, PwdOnce) "
                                             "VALUES (:acct, :pwd, '', :remark, '', :once) RETURNING ID"),
                              {{":acct", acct}, {":pwd", stored}, {":remark", remark.trimmed()}, {":once", given ? 1 : 0}})
                .toLongLong();
        });
    });
}

// Locks the row, then compares. If two PCs read the same stamp and the first one saves, the second
// finds a different stamp and is refused. Call it inside the transaction that writes, since the
// lock ends with that transaction.
void UserStore::lockAsRead(qint64 id, const QString& stamp) {
    const std::optional<QString> stored = lockedStamp(db_, kAccountRow, id);
    if (!stored) throw Refusal(user_text::noAccount);
    if (!stamp.isEmpty() && *stored != stamp) throw Refusal(user_text::changedElsewhere);
}

void UserStore::change(qint64 id, const QString& acctText, const std::optional<QString>& newPassword,
                       const QString& remark, const QString& stamp) {
    const QString acct = acctText.trimmed();
    if (acct.isEmpty()) throw Refusal(user_text::emptyAccount);
    QString stored;
    // nullopt means keep the password, while a given but blank one is refused. Hashing happens
    // here, before the row is locked.
    if (newPassword) {
        if (trimPassword(*newPassword).isEmpty()) throw Refusal(user_text::emptyPassword);
        stored = hashPassword(*newPassword);
    }
    nameGuarded([&] {
        db::inTransaction(db_, [&] {
            lockAsRead(id, stamp);
            // Read after the lock, so the Admin test below looks at the name as it stands now, not
            // as the caller saw it.
            const std::optional<Account> old = account(id);
            if (!old) throw Refusal(user_text::noAccount);
            // Compared without case, so "admin" may become "ADMIN" but no other name.
            if (isAdminAccount(old->acct) && !isAdminAccount(acct)) throw Refusal(user_text::adminNoRename);
            checkUnique(acct, id);
            if (newPassword)
                // Handed to someone else, it is good for one login only.
                db::exec(db_, QStringLiteral("UPDATE tabPower SET Acct = :acct, Pwd = :pwd, Remark = :remark, "
                                             "PwdOnce = :once WHERE ID = :id"),
                         {{":acct", acct}, {":pwd", stored}, {":remark", remark.trimmed()},
                          {":once", id == currentId_ ? 0 : 1}, {":id", id}});
            else
                db::exec(db_, QStringLiteral("UPDATE tabPower SET Acct = :acct, Remark = :remark WHERE ID = :id"),
                         {{":acct", acct}, {":remark", remark.trimmed()}, {":id", id}});
        });
    });
}

// Compares whole numbers, not pieces of text: "1001,2100," does not count as holding 100. Inside a
// transaction it sees that transaction's own writes, which keepUserRight depends on.
bool UserStore::anyHoldsUserRight() {
    const db::ResultSet rs = db::query(db_, QStringLiteral("SELECT Qx FROM tabPower"));
    for (int i = 0; i < rs.size(); ++i)
        if (rightNumbers(rs.text(i, 0)).contains(kUserRight)) return true;
    return false;
}

// Call it after the write, with the answer anyHoldsUserRight() gave before it. If nobody held the
// right beforehand it lets the write pass, so such a system can still be edited. The throw must
// leave the transaction for the write to be undone.
void UserStore::keepUserRight(bool heldBefore) {
    if (heldBefore && !anyHoldsUserRight()) throw Refusal(user_text::lastManager);
}

void UserStore::remove(qint64 id) {
    db::inTransaction(db_, [&] {
        // Every account row is locked, so two PCs that each take right 100
        // from a different account cannot both pass the check below.
        db::query(db_, QStringLiteral("SELECT ID FROM tabPower") + db_.dialect().forUpdate());
        const std::optional<Account> a = account(id);
        // An account that is already gone is no error, since the deletion has nothing left to do.
        if (!a) return;
        if (isAdminAccount(a->acct)) throw Refusal(user_text::adminNoDelete, QStringLiteral("提示"));
        if (id == currentId_) throw Refusal(user_text::selfNoDelete);
        // Must be asked before the DELETE. If the only holder of right 100 is removed, this is
        // true, the check afterwards finds none, and the deletion is refused.
        const bool held = anyHoldsUserRight();
        db::exec(db_, QStringLiteral("DELETE FROM tabPower WHERE ID = :id"), {{":id", id}});
        keepUserRight(held);
    });
}

void UserStore::setRights(qint64 id, const QString& qx, const QString& stamp) {
    db::inTransaction(db_, [&] {
        // Locks the whole table as remove() does, so a deletion and a change of rights wait for
        // each other and the count of holders cannot shift in between.
        db::query(db_, QStringLiteral("SELECT ID FROM tabPower") + db_.dialect().forUpdate());
        lockAsRead(id, stamp);
        const bool held = anyHoldsUserRight();
        if (db::exec(db_, QStringLiteral("UPDATE tabPower SET Qx = :qx WHERE ID = :id"), {{":qx", qx}, {":id", id}}) != 1)
            throw Refusal(user_text::noAccount);
        keepUserRight(held);
    });
}

// One row lock is enough here, because store rights have no part in the check for right 100.
void UserStore::setStores(qint64 id, const QString& placeId, const QString& stamp) {
    db::inTransaction(db_, [&] {
        lockAsRead(id, stamp);
        db::exec(db_, QStringLiteral("UPDATE tabPower SET PlaceId = :p WHERE ID = :id"),
                 {{":p", placeId}, {":id", id}});
    });
}

// Runs as one transaction, so a failure partway leaves no part of the import behind.
int UserStore::importStaff() {
    return db::inTransaction(db_, [&] {
        // Names already taken, without case; each name is added as it is
        // inserted, so two staff of one name make one account.
        QSet<QString> taken;
        const db::ResultSet acc = db::query(db_, QStringLiteral("SELECT Acct FROM tabPower") + db_.dialect().forUpdate());
        for (int i = 0; i < acc.size(); ++i) taken.insert(acc.text(i, 0).trimmed().toLower());
        // The order by ManID settles which person supplies the remark when two share a name: the
        // one with the lower number.
        const db::ResultSet staff = db::query(
            db_, QStringLiteral("SELECT ManName, Remark, ManID FROM TabMan WHERE isGo = 0 ORDER BY ManID"));
        int made = 0;
        for (int i = 0; i < staff.size(); ++i) {
            const QString name = staff.text(i, 0).trimmed();
            // Blank names are skipped. With "Li Na" and then "li na " in the register, the first
            // makes an account and the second is found in the set.
            if (name.isEmpty() || taken.contains(name.toLower())) continue;
            taken.insert(name.toLower());
            db::exec(db_, QStringLiteral("INSERT INTO tabPower (Acct, Pwd, Qx, Remark, PlaceId) VALUES (:a, '', '', :r, '')"),
                     {{":a", name}, {":r", staff.text(i, 1)}});
            ++made;
        }
        return made;
    });
}

}  // namespace mes
