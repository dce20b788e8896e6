/*
 * Shows a register's categories as a tree and carries out the user's changes to them. Each action
 * checks the selection, asks through a dialog, writes to the category table inside runAction,
 * which shows a failure to the user, and then brings the tree up to date. The pane knows nothing
 * of the member rows: it asks the window for them through selectedMembers and reports back through
 * onChanged. Both are optional and are tested before each call.
 */
#include "category_pane.h"

#include "action.h"
#include "category_tree.h"
#include "dialogs.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace mes::registers {
namespace {
const QString kCaption = kSystemCaption;
}

CategoryPane::CategoryPane(const WindowContext& context, const CategoryTable& table, CategoryTexts texts,
                           QWidget* parent)
    : QWidget(parent), context_(context), table_(table), texts_(std::move(texts)), tree_(new CategoryTree(this)) {
    // The category keys act where the tree has the focus, never on a
    // category the user cannot see.
    auto action = [this](const QString& text, const QString& key, auto fn) {
        auto* a = new QAction(text, tree_);
        // An action without a key can still be picked from the tree's action list.
        if (!key.isEmpty()) {
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        tree_->addAction(a);
    };
    action(QStringLiteral("新增分类"), QStringLiteral("Ctrl+N"), [this] { newCategory(); });
    action(QStringLiteral("修改分类"), QStringLiteral("Ctrl+E"), [this] { changeCategory(); });
    action(QStringLiteral("删除该分类"), QStringLiteral("Del"), [this] { deleteCategory(); });
    auto* separator = new QAction(tree_);
    separator->setSeparator(true);
    tree_->addAction(separator);
    action(texts_.newMember, QString(), [this] {
        // The callback is looked up when the action fires, so the window can set it after
        // constructing the pane.
        if (onNewMember) onNewMember();
    });
    tree_->setDropHandler([this](qint64 category) { moveSelected(category); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(texts_.paneTitle, this));
    layout->addWidget(tree_);
}

bool CategoryPane::reload() {
    const bool ok = runAction(this, QStringLiteral("读取分类失败！"),
                              [&] { tree_->load(readCategories(*context_.db, table_)); });
    // Gives the other actions a category to work on, the first top-level one, when nothing is
    // selected after the load. An empty tree stays without a selection, which checkCategory
    // reports.
    if (!tree_->currentItem() && tree_->topLevelItem(0)) tree_->setCurrentItem(tree_->topLevelItem(0));
    return ok;
}

bool CategoryPane::checkCategory(const QString& action) {
    if (tree_->currentItem()) return true;
    Dialogs::warning(this, kCaption,
                     tree_->topLevelItemCount() == 0
                         ? QStringLiteral("%1分类表中没有总分类，不能%2！").arg(table_.memberWhat, action)
                         : QStringLiteral("请先选择%1分类，再%2！").arg(table_.memberWhat, action));
    return false;
}

// The rows are read afresh for the dialog, with the selected category offered as parent.
// Cancelling leaves the lambda normally and so does not count as a failure. After the insert the
// tree is loaded again, and the new category is selected by the id that addCategory returned.
void CategoryPane::newCategory() {
    if (!checkCategory(QStringLiteral("新增分类"))) return;
    runAction(this, QStringLiteral("数据保存失败!"), [&] {
        CategoryDialog d(readCategories(*context_.db, table_), tree_->selectedId(), QString(), false,
                         texts_.newCaption, texts_.emptyName, this);
        if (Dialogs::run(d) != QDialog::Accepted) return;
        const qint64 id = addCategory(*context_.db, table_, d.parentId(), d.name());
        tree_->load(readCategories(*context_.db, table_));
        tree_->selectId(id);
    });
}

// Does nothing without a selection or on the root. The parent is looked up by id in the fresh rows
// to fill the dialog and stays 0 if the category is no longer there; the save passes on the name
// alone.
void CategoryPane::changeCategory() {
    if (!tree_->currentItem() || tree_->rootSelected()) return;
    runAction(this, QStringLiteral("数据保存失败!"), [&] {
        const QList<Category> rows = readCategories(*context_.db, table_);
        const qint64 id = tree_->selectedId();
        qint64 parent = 0;
        for (const Category& c : rows)
            if (c.id == id) parent = c.parent;
        CategoryDialog d(rows, parent, tree_->selectedName(), true, texts_.changeCaption, texts_.emptyName, this);
        if (Dialogs::run(d) != QDialog::Accepted) return;
        renameCategory(*context_.db, table_, id, d.name());
        // The name is the one thing that changed, so the node is relabelled in place, which keeps
        // the selection and the expanded branches.
        tree_->currentItem()->setText(0, d.name());
    });
}

// Checks what the tree can tell before asking the user, then lets the store decide. There are two
// ways to fail: runAction returns false for an error it has already shown, while a refusal comes
// back as text and is shown here. In both cases the log, the tree and onChanged are left alone.
void CategoryPane::deleteCategory() {
    if (!tree_->currentItem()) return;
    if (tree_->rootSelected()) {
        Dialogs::warning(this, kCaption, QStringLiteral("总分类不能删除！"));
        return;
    }
    if (table_.leafOnly && tree_->currentItem()->childCount() > 0) {
        Dialogs::warning(this, kCaption, QStringLiteral("有子节点不能删除！"));
        return;
    }
    if (!Dialogs::question(this, kCaption, texts_.deleteQuestion)) return;
    // Copied now because the log line needs it after the category has been deleted.
    const QString name = tree_->selectedName();
    QString refusal;
    if (!runAction(this, QStringLiteral("删除分类失败！"),
                   [&] { refusal = registers::deleteCategory(*context_.db, table_, tree_->selectedId()); }))
        return;
    if (!refusal.isEmpty()) {
        Dialogs::warning(this, kCaption, refusal);
        return;
    }
    if (context_.log) context_.log(QStringLiteral("删除"), texts_.windowTitle, QStringLiteral("删除分类") + name);
    reload();
    if (onChanged) onChanged();
}

// With no callback or no selected rows the drop has no effect. onChanged runs after a successful
// move, so the window does not refresh on a failed one.
void CategoryPane::moveSelected(qint64 category) {
    const QList<qint64> ids = selectedMembers ? selectedMembers() : QList<qint64>();
    if (ids.isEmpty()) return;
    if (runAction(this, QStringLiteral("数据保存失败!"), [&] { moveToCategory(*context_.db, table_, ids, category); }) &&
        onChanged)
        onChanged();
}

}  // namespace mes::registers
