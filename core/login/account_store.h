// Where the login and the password change read and write accounts: small
// store functions over db:: (each throws db::DbError), and the interface the
// login logic reads them through, so that a test can serve it.
#pragma once

#include "database.h"

#include <QString>

#include <optional>

namespace mes {

class TdmPublic;

// What a read found.
enum class Lookup {
    Found,    // a row came back
    Missing,  // the statement ran and returned no row
    Failed,   // the statement failed; see AccountStore::lastError()
};

// The columns of a tabPower row that the login reads.
struct AccountRow {
    QString id;      // tabPower.ID as text
    QString pwd;     // stored password: a hash, or empty: locked until one is given
    bool once = false;  // a password handed out by user management: the login must replace it
    QString qx;      // rights list
    QString remark;
};

// Which row a password change works on: TovicMES names the row by its id,
// Floorpost by the account name.
struct AccountKey {
    enum class By { Id, Account };
    By by = By::Id;
    QString value;

    static AccountKey byId(const QString& id) { return {By::Id, id}; }
    static AccountKey byAccount(const QString& acct) { return {By::Account, acct}; }
};

// The account named ACCT, names compared without case; none when no row
// holds it.
std::optional<AccountRow> findAccountRow(db::Database& db, const QString& acct);
// The staff name of the badge BARCODE (tabMan.Barcode, exact text) of
// someone who has not left; none when no such badge.
std::optional<QString> findBadgeName(db::Database& db, const QString& barcode);
// The stored password of KEY's row; none when there is no such row.
std::optional<QString> findStoredPassword(db::Database& db, const AccountKey& key);
// Stores STORED as KEY's own password (no longer one-time); returns the
// number of rows changed.
int storePassword(db::Database& db, const AccountKey& key, const QString& stored);

class AccountStore {
public:
    virtual ~AccountStore() = default;

    // The account named ACCT, names compared without case; ROW is filled
    // when found.
    virtual Lookup findAccount(const QString& acct, AccountRow* row) = 0;
    // The staff name of the badge BARCODE (tabMan.Barcode, exact text);
    // NAME is filled when found.
    virtual Lookup findBadge(const QString& barcode, QString* name) = 0;
    // The stored password of KEY's row; PWD is filled when found.
    virtual Lookup findPassword(const AccountKey& key, QString* pwd) = 0;
    // Stores STORED as KEY's password. Returns false when the statement
    // fails; otherwise ROWS holds the number of rows changed.
    virtual bool setPassword(const AccountKey& key, const QString& stored, int* rows) = 0;
    // The database text of the last failure.
    virtual QString lastError() const = 0;
};

// The store both programs log in through: the functions above on the data
// module's connection; a failure is traced and its text kept for the
// login's message.
class DmAccountStore final : public AccountStore {
public:
    explicit DmAccountStore(TdmPublic& dm) : dm_(dm) {}

    Lookup findAccount(const QString& acct, AccountRow* row) override;
    Lookup findBadge(const QString& barcode, QString* name) override;
    Lookup findPassword(const AccountKey& key, QString* pwd) override;
    bool setPassword(const AccountKey& key, const QString& stored, int* rows) override;
    QString lastError() const override;

private:
    template <class Fn>
    Lookup lookUp(Fn&& fn);

    TdmPublic& dm_;
    QString lastError_;
};

}  // namespace mes
