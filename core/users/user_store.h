// The accounts of tabPower as user management keeps them: add, change,
// delete, rights, store rights and the accounts of the staff register.
// Account names are unique without regard to case; "Admin" can be neither
// deleted nor renamed; the logged-in account cannot delete itself; and no
// change leaves the system without an account that holds right 100.
// A rule that refuses throws Refusal with the message to show; a database
// failure throws db::DbError.
#pragma once

#include "database.h"

#include <QList>
#include <QString>

#include <optional>

namespace mes {

struct Account {
    qint64 id = 0;
    QString acct;
    QString remark;
    QString qx;       // rights text
    QString placeId;  // store rights text
    bool hasPassword = false;
    QString stamp;  // the row as read (row stamp): a change refuses a row changed since
};

struct Place {
    qint64 id = 0;
    QString name;
};

namespace user_text {
inline const QString emptyAccount = QStringLiteral("帐号不能为空，请重新输入！");
inline const QString accountExists = QStringLiteral("帐号已存在，请重新输入！");
inline const QString adminNoDelete = QStringLiteral("＂admin＂是系统帐号，不能删除！");
inline const QString adminNoRename = QStringLiteral("＂admin＂是系统帐号，不能改名！");
inline const QString selfNoDelete = QStringLiteral("不能删除当前登录的帐号！");
inline const QString lastManager = QStringLiteral("至少要保留一个拥有用户管理[100]权限的帐号！");
inline const QString emptyPassword = QStringLiteral("密码不能为空，请重新输入！");
inline const QString noAccount = QStringLiteral("该帐号已不存在，请刷新列表！");
inline const QString changedElsewhere = QStringLiteral("该帐号已被其他电脑修改，请重新选择该帐号再操作！");
// After the staff import: what the new accounts can and cannot do (%1: how many).
inline const QString imported = QStringLiteral(
    "已导入 %1 个帐号。新帐号还没有密码，不能登录：请选中帐号按“修改”设置密码，"
    "该密码只能用于第一次登录，登录时须改为自己的密码。");
}  // namespace user_text

// The right that user management needs.
inline const QString kUserRight = QStringLiteral("100");

// True for the system account's name, any letter case.
bool isAdminAccount(const QString& acct);

// Takes the password of the account named ACCT (any letter case): it is
// locked until user management hands out another. Admin is never locked.
// Returns the rows changed. Throws db::DbError.
int lockAccount(db::Database& db, const QString& acct);

// The order a list of stores takes: tabPlace.ID, or the stores' own
// numbers (PlaceNo).
enum class StoreOrder { ById, ByPlaceNo };
// The stores of tabPlace in ORDER: the one store list every box of stores
// offers. Throws db::DbError.
QList<Place> storeList(db::Database& db, StoreOrder order);
// The stores the account named ACCT (any letter case) may use: those its
// store rights (tabPower.PlaceId) name, in the order of tabPlace.ID; none
// for an unknown account. Throws db::DbError.
QList<Place> storesOfAccount(db::Database& db, const QString& acct);

class UserStore {
public:
    // CURRENT_ID is the logged-in account (tabPower.ID), which cannot delete
    // itself; 0 when none.
    UserStore(db::Database& db, qint64 currentId) : db_(db), currentId_(currentId) {}

    // Every account in id order.
    QList<Account> accounts();
    // The account of ID; nullopt when it is gone.
    std::optional<Account> account(qint64 id);

    // A new account with no rights. An empty PASSWORD stores none: the
    // account is locked until one is given; a given one is good for one
    // login, which must replace it. Returns the new id.
    qint64 create(const QString& acct, const QString& password, const QString& remark);
    // The changes below take the STAMP of the account as read (Account::stamp)
    // and refuse (user_text::changedElsewhere) a row another PC changed since:
    // the change would put back what that PC saved. An empty STAMP only asks
    // the account to exist.

    // Changes name and remark; NEW_PASSWORD replaces the password when given
    // (it may not be empty). Given to another account than the logged-in
    // one, it is good for one login, which must replace it.
    void change(qint64 id, const QString& acct, const std::optional<QString>& newPassword, const QString& remark,
                const QString& stamp = {});
    // Deletes the account (the caller has asked first).
    void remove(qint64 id);
    // Stores the rights text QX.
    void setRights(qint64 id, const QString& qx, const QString& stamp = {});
    // Stores the store rights text.
    void setStores(qint64 id, const QString& placeId, const QString& stamp = {});
    // The stores, by id (storeList).
    QList<Place> places() { return storeList(db_, StoreOrder::ById); }

    // An account, without password or rights, for every working staff
    // member's name that is no account yet (names compared without case,
    // each name once); it is locked until a password is given it. Returns
    // how many were made.
    int importStaff();

private:
    // Throws Refusal when no account would hold right 100 any more while
    // one held it before. Runs inside the write's transaction.
    void keepUserRight(bool heldBefore);
    bool anyHoldsUserRight();
    void checkUnique(const QString& acct, qint64 exceptId);
    // Locks account ID; refuses when it is gone or not as STAMP read it.
    void lockAsRead(qint64 id, const QString& stamp);

    db::Database& db_;
    qint64 currentId_;
};

}  // namespace mes
