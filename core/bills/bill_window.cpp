/*
 * Gives the bill windows their tool bar, their shortcuts and a guarded path from an action to the
 * window's own hook. A triggered action reaches a command or a small lambda, which makes the
 * checks that apply to it (unsaved changes, lock, write right) and then calls the hook through
 * run(). The commands share the snapshot, newBill_ and locked_; starting or loading a bill sets
 * the two flags first and takes the snapshot last. Until a first snapshot exists, the changed test
 * answers false.
 */
#include "bill_window.h"

#include "action.h"
#include "dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes::bills {

namespace {

// One row of the tool bar; an empty key sequence, as for 删除单据, leaves the action without a
// shortcut.
struct ActionSpec {
    const char16_t* text;
    QKeySequence key;
};

}  // namespace

BillWindow::BillWindow(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolBar_);
    body_ = new QVBoxLayout;
    layout->addLayout(body_, 1);
    hint_ = new QLabel(this);
    layout->addWidget(hint_);

    // The rows follow the order of the Action enum, because the loop below uses the row number as
    // the action: row 4 is 向前(F3) since PriorBill is 4. A row moved without its enum value would
    // put its caption and key on another command.
    const ActionSpec specs[ActionCount] = {
        {u"新建单据", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {u"保存单据", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {u"刷新单据", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {u"删除单据", QKeySequence()},
        {u"向前(F3)", QKeySequence(Qt::Key_F3)},
        {u"向后(F4)", QKeySequence(Qt::Key_F4)},
        {u"新建明细记录(Alt+A)", QKeySequence(Qt::ALT | Qt::Key_A)},
        {u"修改明细记录(Alt+E)", QKeySequence(Qt::ALT | Qt::Key_E)},
        {u"删除明细记录(Alt+D)", QKeySequence(Qt::ALT | Qt::Key_D)},
        {u"打印单据", QKeySequence(Qt::CTRL | Qt::Key_P)},
    };
    for (int i = 0; i < ActionCount; ++i) {
        auto* a = new QAction(QString::fromUtf16(specs[i].text), this);
        a->setShortcut(specs[i].key);
        // This context ties a key to the bill window that holds the focus, so several bill windows
        // inside one main window can all own Ctrl+S without the shortcut becoming ambiguous.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setToolTip(a->text());
        // On the window as well as its bar: the keys work wherever the focus
        // is inside the bill window, not only on the bar.
        addAction(a);
        toolBar_->addAction(a);
        actions_[i] = a;
    }
    connect(actions_[NewBill], &QAction::triggered, this, [this] { newBillCommand(); });
    connect(actions_[SaveBill], &QAction::triggered, this, [this] { saveCommand(); });
    connect(actions_[RefreshBill], &QAction::triggered, this, [this] { refreshCommand(); });
    connect(actions_[DeleteBill], &QAction::triggered, this, [this] { deleteCommand(); });
    connect(actions_[PriorBill], &QAction::triggered, this, [this] { moveCommand(false); });
    connect(actions_[NextBill], &QAction::triggered, this, [this] { moveCommand(true); });
    // locked_ is tested first, so a locked bill ignores the action silently, while writeAllowed()
    // shows its own warning when it refuses. The edit and delete line actions work the same way.
    connect(actions_[NewLine], &QAction::triggered, this, [this] {
        if (!locked_ && writeAllowed()) run(QString(), [this] { newLine(); });
    });
    connect(actions_[EditLine], &QAction::triggered, this, [this] {
        if (!locked_ && writeAllowed()) run(QString(), [this] { editLine(); });
    });
    connect(actions_[DeleteLine], &QAction::triggered, this, [this] {
        if (!locked_ && writeAllowed()) run(QString(), [this] { deleteLine(); });
    });
    connect(actions_[PrintBill], &QAction::triggered, this, [this] { run(QString(), [this] { printBill(); }); });
    // A locked bill's lines cannot change either: their buttons go off too.
    lockedActions_ = {actions_[SaveBill], actions_[DeleteBill], actions_[NewLine], actions_[EditLine],
                      actions_[DeleteLine]};
}

void BillWindow::hideButton(Action a) { toolBar_->removeAction(actions_[a]); }

bool BillWindow::isChanged() const { return hasSnapshot_ && billChanged(snapshot_, currentSnapshot(), newBill_); }

bool BillWindow::run(const QString& failure, const std::function<void()>& fn) {
    return runChecked(this, failure, Dialogs::Kind::Warning, fn);
}

// A locked bill passes without a question, since saveCommand() would refuse it. On Yes the save
// decides: a missing right, a failure or a saveBill() that returns false keeps the user on the
// bill.
bool BillWindow::askSave() {
    if (locked_ || !isChanged()) return true;
    switch (Dialogs::questionWithCancel(this, kSystemCaption, changedQuestion())) {
    case Dialogs::Answer::Yes: return saveCommand();
    case Dialogs::Answer::No: return true;
    default: return false;
    }
}

void BillWindow::newBillCommand() {
    if (!askSave()) return;
    run(QString(), [this] { resetToNewBill(); });
}

// The snapshot comes last, so that it holds the cleared window; taken before startNewBill() it
// would make the fresh bill count as changed at once.
void BillWindow::resetToNewBill() {
    startNewBill();
    newBill_ = true;
    setLocked(false);
    takeSnapshot();
}

void BillWindow::refreshTypedOrLoaded(QLineEdit* numberBox, const std::function<bool()>& reload) {
    if (isNewBill()) {
        if (!askSave()) return;
        const QString typed = numberBox->text();
        resetToNewBill();
        numberBox->setText(typed);
        // resetToNewBill() took its snapshot before the typed number was put back. Taking it again
        // makes that number part of the unchanged state, so it alone raises no save question.
        takeSnapshot();
        return;
    }
    if (!reload()) resetToNewBill();  // gone meanwhile
}

void BillWindow::showLoadedBill(bool locked, const QString& hint) {
    newBill_ = false;
    setLocked(locked);
    // moveCommand() may have switched one of these off at an end of the bills; a newly loaded bill
    // can have neighbours on both sides again.
    actions_[PriorBill]->setEnabled(true);
    actions_[NextBill]->setEnabled(true);
    setHint(hint);
    takeSnapshot();
}

bool BillWindow::saveCommand() {
    // The lock and the right hold whatever way the save is reached.
    if (locked_ || !writeAllowed()) return false;
    // Stays false when saveBill() throws, so a failed save and a refused one look the same to
    // askSave().
    bool saved = false;
    run(saveFailedText(), [this, &saved] { saved = saveBill(); });
    return saved;
}

void BillWindow::refreshCommand() { run(QString(), [this] { refreshBill(); }); }

void BillWindow::deleteCommand() {
    if (locked_ || !writeAllowed()) return;
    run(QString(), [this] { deleteBill(); });
}

// With next true and no later bill, 向后 goes off and 向前 on; with next false it is the other way
// round. Only moveBill() returning false does this, as an exception skips both lines.
void BillWindow::moveCommand(bool next) {
    if (!askSave()) return;
    run(QString(), [this, next] {
        if (moveBill(next)) return;
        // Nothing further that way: that button goes off, the other on.
        actions_[PriorBill]->setEnabled(next);
        actions_[NextBill]->setEnabled(!next);
    });
}

void BillWindow::setRightCheck(std::function<bool(const QString&)> hasRight, const QString& number) {
    hasRight_ = std::move(hasRight);
    rightNo_ = number;
}

bool BillWindow::allowed(const QString& number) {
    if (!hasRight_ || hasRight_(number)) return true;
    Dialogs::warning(this, kSystemCaption, QStringLiteral("您无此权限！"));
    return false;
}

// An empty right number lets every write through without calling hasRight_; otherwise allowed()
// decides and shows the refusal.
bool BillWindow::writeAllowed() { return rightNo_.isEmpty() || allowed(rightNo_); }

void BillWindow::setLocked(bool on) {
    locked_ = on;
    for (QAction* a : lockedActions_) a->setEnabled(!on);
}

// An action may be added at any time: it takes the current lock state at once, and a second call
// with the same action adds no duplicate.
void BillWindow::addLockedAction(QAction* a) {
    if (!lockedActions_.contains(a)) lockedActions_.append(a);
    a->setEnabled(!locked_);
}

void BillWindow::setHint(const QString& text) { hint_->setText(text); }

void BillWindow::closeEvent(QCloseEvent* event) {
    if (askSave())
        event->accept();
    else
        event->ignore();
}

QLabel* BillWindow::newTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

QDateEdit* BillWindow::newDateBox(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Each pair takes two grid columns: col 0 fills columns 0 and 1, col 1 fills columns 2 and 3.
void BillWindow::putLabelled(QGridLayout* grid, int row, int col, const QString& label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), row, col * 2);
    grid->addWidget(w, row, col * 2 + 1);
}

}  // namespace mes::bills
