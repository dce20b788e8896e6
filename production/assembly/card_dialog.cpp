/*
 * Edits a scan list owned by the caller and passes a closing command back as text. Input from the
 * box goes through ScanList::scan() or rescan(), and handle() turns the outcome into a message, a
 * redraw or the end of the dialog. Removals skip handle() and change the list directly. The list,
 * the lookup and whatever the redraw callback uses must outlive the dialog, which keeps references
 * to them.
 */
#include "card_dialog.h"

#include "action.h"
#include "dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes::assembly {
// Blocks until the dialog closes. The result is set only just before accept(), so leaving by the
// close button or Escape returns an empty text.
QString TfrmCard::run() {
    Dialogs::run(*this);
    return result_;
}

TfrmCard::TfrmCard(ScanList& list, CodeLookup& lookup, std::function<void()> redraw, QWidget* parent)
    : QDialog(parent), list_(list), lookup_(lookup), redraw_(std::move(redraw)) {
    setWindowTitle(QStringLiteral("条码（批次）编辑窗口"));
    // Only at the assembly station does the dialog stay above other windows.
    if (list_.mode() == ScanMode::Station) setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* bar = new QToolBar(this);
    // This does the same as Enter in the box: it scans the text there. It does not save the list;
    // that takes the text "Save".
    confirmAction = bar->addAction(QStringLiteral("确定"), this, &TfrmCard::scanBox);
    deleteAction = bar->addAction(QStringLiteral("删除"), this, &TfrmCard::deleteSelected);
    closeAction = bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);

    ButtonEdit = new QLineEdit(this);
    btnRescan = ButtonEdit->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    btnRescan->setToolTip(QStringLiteral("移到最后"));
    btnRemove = ButtonEdit->addAction(style()->standardIcon(QStyle::SP_DialogDiscardButton), QLineEdit::TrailingPosition);
    btnRemove->setToolTip(QStringLiteral("移除"));
    connect(btnRescan, &QAction::triggered, this, &TfrmCard::rescanBox);
    connect(btnRemove, &QAction::triggered, this, &TfrmCard::removeBox);
    connect(ButtonEdit, &QLineEdit::returnPressed, this, &TfrmCard::scanBox);

    componentList = new QTreeWidget(this);
    componentList->setRootIsDecorated(false);
    componentList->setHeaderLabels(
        {QStringLiteral("元件条码批次"), QStringLiteral("元件型号"), QStringLiteral("元件名称")});
    componentList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click on a row copies its barcode into the box, so that the two buttons inside the box can
    // act on that row.
    connect(componentList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ButtonEdit->setText(item->text(0)); });

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(ButtonEdit);
    lay->addWidget(new QLabel(QStringLiteral("条码（批次）列表："), this));
    lay->addWidget(componentList, 1);
    resize(560, 420);
    // This also calls the redraw callback, so the callback must be ready to run before the
    // constructor returns.
    showList();
    ButtonEdit->setFocus();
}

// clear() deletes the old rows, so item pointers and the selection do not survive a call. The tree
// owns the new items.
void showCodeRows(QTreeWidget* tree, const QList<CodeRec>& items) {
    tree->clear();
    for (const CodeRec& r : items) tree->addTopLevelItem(new QTreeWidgetItem({r.barcode, r.productNo, r.productName}));
}

// Every change to the list ends here, to keep the dialog's rows and the opener's view the same. An
// empty callback is skipped.
void TfrmCard::showList() {
    showCodeRows(componentList, list_.items());
    if (redraw_) redraw_();
}

// The closing outcomes and Packed return early; the cases that break go on to the redraw and put
// the focus back for the next scan.
void TfrmCard::handle(const ScanList::Outcome& o) {
    using K = ScanList::Outcome::Kind;
    switch (o.kind) {
    case K::Nothing: return;
    case K::Exit: result_.clear(); reject(); return;
    case K::Save: result_ = QStringLiteral("Save"); accept(); return;
    case K::Clear: result_ = QStringLiteral("Clear"); accept(); return;
    // The box keeps its text here, unlike after a refusal.
    case K::Packed:
        Dialogs::critical(this, scan_text::errorCaption, o.message);
        return;
    case K::Refused:
        Dialogs::critical(this, scan_text::errorCaption, o.message);
        ButtonEdit->clear();
        break;
    case K::Dropped: ButtonEdit->clear(); break;
    case K::Added: ButtonEdit->clear(); break;
    }
    showList();
    ButtonEdit->setFocus();
}

// The outcome is handled only after a lookup that succeeded; on failure the box keeps its text, so
// the scan can be repeated.
void TfrmCard::scanBox() {
    result_.clear();
    const QString text = ButtonEdit->text();
    ScanList::Outcome o;
    // A lookup that fails takes nothing: an unchecked code never gets in.
    if (!runAction(this, ActionError{scan_text::lookupFailed, scan_text::errorCaption},
                   [&] { o = list_.scan(lookup_, text); }))
        return;
    handle(o);
}

void TfrmCard::scan(const QString& text) {
    ButtonEdit->setText(text);
    scanBox();
}

// Moves a listed code to the end with fresh product data: rescanning A in A, B, C gives B, C, A.
void TfrmCard::rescanBox() {
    if (ButtonEdit->text().trimmed().isEmpty()) return;
    ScanList::Outcome o;
    const bool ran = runAction(this, ActionError{scan_text::relookupFailed, scan_text::errorCaption},
                               [&] { o = list_.rescan(lookup_, ButtonEdit->text()); });
    if (!ran) {
        showList();  // the code left the list before the lookup failed
        return;
    }
    handle(o);
}

// A code that is not listed changes nothing in the list, but the box is still emptied.
void TfrmCard::removeBox() {
    const QString code = ButtonEdit->text().trimmed();
    if (code.isEmpty()) return;
    list_.remove(code);
    ButtonEdit->clear();
    showList();
}

void TfrmCard::deleteSelected() {
    QStringList codes;
    // Barcodes are collected as text first, because showList() deletes the items they come from.
    for (QTreeWidgetItem* item : componentList->selectedItems()) codes << item->text(0);
    if (codes.isEmpty()) return;
    list_.removeAll(codes);
    showList();
}

}  // namespace mes::assembly
