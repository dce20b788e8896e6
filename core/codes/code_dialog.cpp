/*
 * Shows one code category as a tree of a root and its codes, changes it in memory and hands the
 * whole category to the store when the dialog closes. LoadCategory() has to run first, since it
 * makes the root that the edits need and sets category_. The menu, Enter and a double click lead
 * through TfrmModiCode to newCode() or modifyCode(), which touch only the tree and set changed_.
 * saveIfChanged(), called from done(), then reads the codes back from the tree in their order.
 */
#include "code_dialog.h"

#include "action.h"
#include "dialog_buttons.h"
#include "dialogs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mes {
namespace {

// A code item keeps its remark under the first role and the root its category number under the
// second; both are stored on column 0.
constexpr int kRemarkRole = Qt::UserRole;
constexpr int kRootIdRole = Qt::UserRole + 1;
const QString kTextFilter = QStringLiteral("文本文件(TXT) (*.txt *.Txt *.TXT)");

// Asks for a code in TfrmModiCode; true on OK.
bool runModiCode(QWidget* parent, QString* code, QString* remark) {
    TfrmModiCode dialog(parent);
    dialog.codeEdit->setText(*code);
    dialog.remarkEdit->setPlainText(*remark);
    // On cancel the caller's strings stay as they were, because they are written only after this
    // test.
    if (Dialogs::run(dialog) != QDialog::Accepted) return false;
    *code = dialog.codeEdit->text();
    *remark = dialog.remarkEdit->toPlainText();
    return true;
}

}  // namespace

// The caller fills the two public boxes before running the dialog and reads them after it; the
// dialog keeps no copy of its own.
TfrmModiCode::TfrmModiCode(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("代码编辑"));
    codeEdit = new QLineEdit(this);
    remarkEdit = new QPlainTextEdit(this);
    remarkEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    remarkEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("代码名称："), codeEdit);
    form->addRow(QStringLiteral("描述："), remarkEdit);
    form->addRow(buttons);
    keepEnterFromButtons(this);  // 确定 is no default button: Enter confirms nothing
}

TfrmCode::TfrmCode(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(QStringLiteral("代码维护(在代码树点击右键可进行其维护)"));
    tvCode = new QTreeWidget(this);
    tvCode->setHeaderHidden(true);
    tvCode->setToolTip(QStringLiteral("在代码树点击右键可进行其维护"));
    tvCode->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(245, 245, 196); }"));
    // Double click is left out of the in-place triggers because it opens the change dialog. The
    // edit key, or a click on a code that is already selected, edits the text in the tree.
    tvCode->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tvCode->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* status = new QStatusBar(this);
    statusText = new QLabel(status);
    status->addWidget(statusText, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tvCode);
    layout->addWidget(status);
    resize(360, 480);

    popup = new QMenu(this);
    actNew = popup->addAction(QStringLiteral("新建代码..."), this, [this] { runAction(this, QString(), [this] { menuNew(); }); });
    actModify = popup->addAction(QStringLiteral("修改代码..."), this, [this] { runAction(this, QString(), [this] { menuModify(); }); });
    // Deleting touches only the tree, no file or database, so it is called directly and not
    // through runAction().
    actDelete = popup->addAction(QStringLiteral("删除代码..."), this, [this] { deleteCode(); });
    popup->addSeparator();
    popup->addAction(QStringLiteral("导出代码..."), this, [this] { runAction(this, QString(), [this] { menuExport(); }); });
    popup->addAction(QStringLiteral("导入代码..."), this, [this] { runAction(this, QString(), [this] { menuImport(); }); });
    // The menu is brought up to date before it shows, so it fits the current node. The point is in
    // viewport coordinates and has to be mapped from there.
    connect(tvCode, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        updateMenu();
        popup->popup(tvCode->viewport()->mapToGlobal(p));
    });
    connect(tvCode, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        updateMenu();
        // While LoadCategory() clears and fills the tree the current item changes too; loaded_
        // keeps those steps from touching the status text.
        if (loaded_) showRemark(item);
    });
    connect(tvCode, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent()) runAction(this, QString(), [this] { menuModify(); });
    });
    tvCode->installEventFilter(this);
    // The signal is also sent when data is set on the root, which is no code; the parent test
    // leaves that out.
    connect(tvCode, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (loaded_ && item && item->parent()) changed_ = true;  // edited in place
    });
}

// loaded_ goes off before clear(), so the signals sent while the tree is rebuilt count as no edit,
// and comes on again only when the tree is complete.
void TfrmCode::LoadCategory(int index) {
    loaded_ = false;
    tvCode->clear();
    category_ = index;
    auto* r = new QTreeWidgetItem(tvCode, QStringList(codeCategoryName(index)));
    r->setData(0, kRootIdRole, QString::number(index));
    // A category that cannot be read says so and shows empty.
    const ActionError failed{QStringLiteral("代码无法读取："), kSystemCaption, Dialogs::Kind::Warning};
    // loadCodeCategory() returns the complete list before the first child is added, so a failed
    // read leaves the root without children rather than half filled.
    runAction(this, failed, [&] {
        for (const GramCode& c : loadCodeCategory(db_, index)) r->addChild(makeCodeItem(c.code, c.remark));
    });
    tvCode->expandAll();
    // With the root current, the next new code goes to the end of the list.
    tvCode->setCurrentItem(r);
    loaded_ = true;
    changed_ = false;
    updateMenu();
}

// The item belongs to no tree yet, so setting its data sends no itemChanged. Only items made here
// are editable in place; the root is built without that flag.
QTreeWidgetItem* TfrmCode::makeCodeItem(const QString& code, const QString& remark) {
    auto* item = new QTreeWidgetItem(QStringList(code));
    item->setData(0, kRemarkRole, remark);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// Null until LoadCategory() has run, which is why the callers test it.
QTreeWidgetItem* TfrmCode::root() const { return tvCode->topLevelItem(0); }

// Null on the root as well as on no selection: only a code has a parent.
QTreeWidgetItem* TfrmCode::selectedCode() const {
    QTreeWidgetItem* item = tvCode->currentItem();
    return item && item->parent() ? item : nullptr;
}

void TfrmCode::showRemark(QTreeWidgetItem* item) {
    statusText->setText(item && item->parent() ? item->data(0, kRemarkRole).toString() : QString());
}

void TfrmCode::updateMenu() {
    const bool onCode = selectedCode() != nullptr;
    actModify->setVisible(onCode);
    actDelete->setVisible(onCode);
}

bool TfrmCode::newCode(const QString& code, const QString& remark) {
    QTreeWidgetItem* r = root();
    if (!r) return false;
    QTreeWidgetItem* item = makeCodeItem(code, remark);
    // With A, B, C and B selected, indexOfChild() gives 1 and the result is A, new, B, C. The
    // position matters, as it becomes the stored order.
    if (QTreeWidgetItem* at = selectedCode())
        r->insertChild(r->indexOfChild(at), item);
    else
        r->addChild(item);
    changed_ = true;
    return true;
}

bool TfrmCode::modifyCode(const QString& code, const QString& remark) {
    QTreeWidgetItem* item = selectedCode();
    if (!item) return false;
    item->setText(0, code);
    item->setData(0, kRemarkRole, remark);
    showRemark(item);
    changed_ = true;
    return true;
}

bool TfrmCode::deleteCode() {
    QTreeWidgetItem* item = selectedCode();
    if (!item) return false;
    // The item's destructor takes it out of its parent, so no separate removal is needed.
    delete item;
    changed_ = true;
    return true;
}

QVector<GramCode> TfrmCode::codes() const {
    QVector<GramCode> out;
    if (QTreeWidgetItem* r = root())
        for (int i = 0; i < r->childCount(); ++i)
            out.push_back({r->child(i)->text(0), r->child(i)->data(0, kRemarkRole).toString()});
    return out;
}

// Only the code texts are written; remarks stay behind, and codes that come back through
// importCodes() have empty ones.
QString TfrmCode::exportCodes(const QString& path) const {
    QStringList texts;
    for (const GramCode& c : codes()) texts << c.code;
    return exportCodeTexts(path, texts);
}

void TfrmCode::importCodes(const QString& path) {
    // The file is read before the tree is touched, so a file that cannot be opened leaves the
    // present codes in place.
    const QStringList lines = importCodeTexts(path);
    QTreeWidgetItem* r = root();
    if (!r) return;
    // takeChildren() passes ownership to the caller, so the removed items have to be deleted here.
    qDeleteAll(r->takeChildren());
    for (const QString& line : lines) r->addChild(makeCodeItem(line, QString()));
    tvCode->setCurrentItem(r);
    changed_ = true;
}

void TfrmCode::menuNew() {
    QString code, remark;
    if (runModiCode(this, &code, &remark)) newCode(code, remark);
}

bool TfrmCode::eventFilter(QObject* watched, QEvent* event) {
    // While a code is edited in place, its keys go to the editor, not here.
    if (watched == tvCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedCode()) {
            runAction(this, QString(), [this] { menuModify(); });
            // The key is used up here, so neither the tree nor the dialog reacts to it again. On
            // the root it passes on as usual.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCode::menuModify() {
    QTreeWidgetItem* item = selectedCode();
    if (!item) return;
    QString code = item->text(0), remark = item->data(0, kRemarkRole).toString();
    if (runModiCode(this, &code, &remark)) modifyCode(code, remark);
}

void TfrmCode::menuExport() {
    FileRequest r;
    r.save = true;
    r.filter = kTextFilter;
    const QString file = Dialogs::chooseFile(this, r);
    if (!file.isEmpty()) exportCodes(file);
}

void TfrmCode::menuImport() {
    FileRequest r;
    r.filter = kTextFilter;
    const QString file = Dialogs::chooseFile(this, r);
    if (!file.isEmpty()) importCodes(file);
}

bool TfrmCode::saveIfChanged() {
    // category_ is -1 until a category is loaded, so a dialog that never loaded one writes
    // nothing.
    if (!changed_ || category_ < 0) return true;
    const ActionError failed{QStringLiteral("代码没有保存："), kSystemCaption, Dialogs::Kind::Warning};
    return runAction(this, failed, [&] {
        replaceCodeCategory(db_, category_, codes());
        // Reached only when the replacement did not throw; after a failure the edits still count
        // as unsaved.
        changed_ = false;
    });
}

// OK, Cancel, Escape and the window's close button all end in done(), so the save is tried
// whichever way the dialog is left.
void TfrmCode::done(int result) {
    saveIfChanged();
    QDialog::done(result);
}

}  // namespace mes
