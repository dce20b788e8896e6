// User management: the account list "用户管理" and its dialogs for an
// account (TFrmUserSetup_Edt), its rights (TFrmUserSetup_Detail) and its
// stores (TfrmsetPlace). The rules live in UserStore; these forms collect
// input and show results. Every change is written at once.
#pragma once

#include "user_store.h"

#include <QCheckBox>
#include <QDialog>
#include <QList>

#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace mes {

// The account dialog: new or change. In change mode the password box holds
// a placeholder; only an edited box changes the password. SAVE runs on OK
// and the dialog closes only when it returns true.
class TFrmUserSetup_Edt : public QDialog {
public:
    enum class Mode { New, Change };
    TFrmUserSetup_Edt(Mode mode, QWidget* parent = nullptr);

    void setSave(std::function<bool()> save) { save_ = std::move(save); }
    void fill(const Account& a);
    QString account() const;
    QString password() const;
    QString remark() const;
    // Change mode: whether the password box was edited.
    bool passwordEdited() const { return passwordEdited_; }

    QLineEdit* edtAcct;
    QLineEdit* passwordBox;
    QLineEdit* edtRemark;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    Mode mode_;
    bool passwordEdited_ = false;
    std::function<bool()> save_;
};

// The rights dialog: one page of boxes per page of rightBoxes().
class TFrmUserSetup_Detail : public QDialog {
public:
    TFrmUserSetup_Detail(const QString& rightsText, QWidget* parent = nullptr);

    QStringList checkedNumbers() const;
    QCheckBox* box(const QString& number) const;
    void selectAllOnPage();   // 全选
    void clearAllOnPage();    // 全清

    QTabWidget* pages;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* selectAllButton;  // 全选
    QPushButton* clearAllButton;   // 全清

private:
    void setPage(bool checked);
    QList<QCheckBox*> boxes_;
};

// The store rights dialog: one box per store.
class TfrmsetPlace : public QDialog {
public:
    TfrmsetPlace(const QList<Place>& places, const QString& placeIdText, QWidget* parent = nullptr);
    QString placeIdText() const;
    QList<QCheckBox*> boxes() const { return boxes_; }

private:
    QList<Place> places_;
    QList<QCheckBox*> boxes_;
};

class TfrmUserSetup : public QDialog {
public:
    // CURRENT_ID: the logged-in account (tabPower.ID).
    TfrmUserSetup(db::Database& db, qint64 currentId, QWidget* parent = nullptr);

    // Reads the accounts again; false when that failed (shown).
    bool reload();
    // The selected account; nullptr when none.
    const Account* selected() const;
    bool selectAccount(const QString& acct);

    void btnAppendClick();
    void btnModifyClick();
    void btnDelClick();
    void btnLedInClick();
    void btnGrantClick();
    void grantStoresClick();  // 仓库授权

    QTreeWidget* TreeUser;
    QPushButton* btnAppend;
    QPushButton* btnDel;
    QPushButton* btnModify;
    QPushButton* btnLedIn;
    QPushButton* btnGrant;
    QPushButton* btnStores;
    QPushButton* btnCancel;

private:
    void showBold();

    UserStore store_;
    QList<Account> accounts_;
};

}  // namespace mes
