// The bill window base: the behaviour every bill window shares (store
// in- and out-bills, purchase receipts, the repair bills). A tool bar of
// bill actions with their shortcuts, the new-bill flag, the snapshot and
// changed test, the save question before leaving a bill, moving to the
// previous or next bill, the print lock, and a rights check in every action
// that writes. The window's own class fills in the hooks: what its header
// and grid show, how it starts, saves, loads, moves and deletes.
//
// The actions are tied to their buttons: a disabled button's shortcut does
// nothing, and the commands check the lock and the right again, so a bill
// the window locked cannot be saved over by any way in. The keys work
// wherever the focus is inside the window.
#pragma once

#include "bill_snapshot.h"

#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolBar;
class QVBoxLayout;

namespace mes::bills {

class BillWindow : public QWidget {
    Q_OBJECT
public:
    // The actions of the tool bar; captions and shortcuts are the store
    // bills' and a window may change captions or hide actions.
    enum Action {
        NewBill,     // "新建单据" Ctrl+N: the save question, then a new bill
        SaveBill,    // "保存单据" Ctrl+S
        RefreshBill, // "刷新单据" Ctrl+Z
        DeleteBill,  // "删除单据"
        PriorBill,   // "向前(F3)" F3
        NextBill,    // "向后(F4)" F4
        NewLine,     // Alt+A
        EditLine,    // Alt+E
        DeleteLine,  // Alt+D
        PrintBill,   // "打印单据" Ctrl+P
        ActionCount
    };

    explicit BillWindow(QWidget* parent = nullptr);

    QAction* action(Action a) const { return actions_[a]; }
    QToolBar* toolBar() const { return toolBar_; }

    bool isNewBill() const { return newBill_; }
    bool isLocked() const { return locked_; }
    // True when the bill differs from its snapshot (billChanged()).
    bool isChanged() const;

    // Asks the window's changed question when the bill changed: Yes saves
    // (and goes on only when the save went through), No goes on, Cancel
    // stops. True to go on.
    bool askSave();

    // The commands, as the actions run them. Each runs through the one
    // error path; a refusal (mes::Refusal) is shown as its own warning.
    void newBillCommand();
    bool saveCommand();  // true when the bill was saved
    void refreshCommand();
    void deleteCommand();
    void moveCommand(bool next);

    // The rights check of the writing actions: RIGHT is asked for NUMBER,
    // a whole function number. Without a check every action is allowed.
    void setRightCheck(std::function<bool(const QString&)> hasRight, const QString& number);
    // True when the current account holds function NUMBER; else shows
    // "您无此权限！" and returns false.
    bool allowed(const QString& number);

protected:
    // The header values and grid cells the changed test compares.
    virtual BillSnapshot currentSnapshot() const = 0;
    // "入库单发生变化，是否保存？" and the like.
    virtual QString changedQuestion() const = 0;
    // Clears the window to a new bill (the base then marks it new and takes
    // the snapshot).
    virtual void startNewBill() = 0;
    // Checks and saves the bill, then reads it back. True when saved.
    // Throws mes::Refusal for a check, anything else for a failure.
    virtual bool saveBill() = 0;
    // Loads the nearest bill before (NEXT false) or after the shown one;
    // false when there is none.
    virtual bool moveBill(bool next) = 0;
    // Reads the shown bill again (a new bill starts anew).
    virtual void refreshBill() = 0;
    // Deletes the shown bill after asking; a new bill is just replaced.
    virtual void deleteBill() = 0;
    virtual void newLine() {}
    virtual void editLine() {}
    virtual void deleteLine() {}
    virtual void printBill() {}
    // What a failed save says before the database's text.
    virtual QString saveFailedText() const { return QStringLiteral("数据保存失败!"); }

    // For the window's own class.
    void setNewBill(bool on) { newBill_ = on; }
    // Starts a new bill without asking (after a delete, an import that
    // failed): startNewBill(), new-bill flag, unlocked, snapshot.
    void resetToNewBill();
    void takeSnapshot() {
        snapshot_ = currentSnapshot();
        hasSnapshot_ = true;
    }
    // refreshBill of the store bills and receipts: a new bill starts anew
    // after the save question and keeps the number typed in NUMBER_BOX; a
    // loaded one is read again by RELOAD, and starts a new bill when RELOAD
    // finds it gone (false).
    void refreshTypedOrLoaded(QLineEdit* numberBox, const std::function<bool()>& reload);
    // The end of loading a bill in the repair windows: not new, locked when
    // LOCKED, both move buttons on again, the hint HINT, the snapshot taken.
    void showLoadedBill(bool locked, const QString& hint);
    // Locks the bill (a printed bill): save, delete, the line actions and
    // the lock actions added below are disabled, and their commands refuse.
    void setLocked(bool on);
    void addLockedAction(QAction* a);
    // Takes action A's button off the bar; its key still works in the window.
    void hideButton(Action a);
    // The status text ("状态: 新建单据").
    void setHint(const QString& text);
    QLabel* hintLabel() const { return hint_; }
    // Where the window puts its header and grid (below the tool bar).
    QVBoxLayout* body() const { return body_; }
    // The header's pieces every bill window lays out alike: the big bold
    // title, a date box with its calendar ("yyyy-MM-dd"), and LABEL with W
    // in cell (ROW, COL) of a grid of label-and-box pairs.
    QLabel* newTitle(const QString& text, QWidget* parent);
    QDateEdit* newDateBox(QWidget* parent);
    void putLabelled(QGridLayout* grid, int row, int col, const QString& label, QWidget* w);
    // Runs FN through the error path; a mes::Refusal shows as a warning.
    bool run(const QString& failure, const std::function<void()>& fn);

    void closeEvent(QCloseEvent* event) override;

private:
    bool writeAllowed();

    QAction* actions_[ActionCount] = {};
    QList<QAction*> lockedActions_;
    QToolBar* toolBar_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QLabel* hint_ = nullptr;
    BillSnapshot snapshot_;
    bool hasSnapshot_ = false;  // nothing to lose before the first bill
    bool newBill_ = true;
    bool locked_ = false;
    std::function<bool(const QString&)> hasRight_;
    QString rightNo_;
};

}  // namespace mes::bills
