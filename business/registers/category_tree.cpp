/*
 * Shows the categories as a widget tree and offers a dialog that names a category and picks its
 * parent. Both lay out their items from buildCategoryTree and store the category key in each item
 * under kIdRole, which is how a selection, a click or a drop leads back to a category. The tree
 * writes no data itself: a drop only hands the target key to the handler. The dialog likewise only
 * collects input, which the caller reads through name() and parentId().
 */
#include "category_tree.h"

#include "dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace mes::registers {
namespace {
// The same role serves the tree's items and the dialog's model items; values from Qt::UserRole up
// are free for the application.
constexpr int kIdRole = Qt::UserRole + 1;
}

CategoryTree::CategoryTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setAcceptDrops(true);
    // Nodes take drops but cannot be dragged themselves.
    setDragDropMode(QAbstractItemView::DropOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt builds the context menu from the actions added to this widget.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CategoryTree::load(const QList<Category>& rows) {
    // Must be read before clear(), which removes the current item.
    const qint64 keep = selectedId();
    clear();
    const QList<CategoryNode> nodes = buildCategoryTree(rows);
    QList<QTreeWidgetItem*> items;
    for (const CategoryNode& n : nodes) {
        // items runs parallel to nodes, so n.parent indexes it directly. This works because
        // buildCategoryTree puts a parent before its children.
        QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(items[n.parent]);
        item->setText(0, n.category.name);
        item->setData(0, kIdRole, n.category.id);
        items << item;
    }
    expandAll();
    // The former selection returns only if its category still exists; otherwise nothing is
    // selected here. Selecting again emits currentItemChanged, so its listeners run.
    if (keep != 0 && itemOf(keep)) selectId(keep);
}

qint64 CategoryTree::selectedId() const {
    const QTreeWidgetItem* item = currentItem();
    // 0 stands for "no selection", so load() does not try to restore it.
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

QString CategoryTree::selectedName() const { return currentItem() ? currentItem()->text(0) : QString(); }

qint64 CategoryTree::rootId() const {
    return topLevelItemCount() > 0 ? topLevelItem(0)->data(0, kIdRole).toLongLong() : 0;
}

// The first test is needed for an empty tree, where currentItem() and topLevelItem(0) are both
// null and would compare equal.
bool CategoryTree::rootSelected() const { return currentItem() && currentItem() == topLevelItem(0); }

QTreeWidgetItem* CategoryTree::itemOf(qint64 id) const {
    // The iterator only accepts a non-const widget, hence the cast; the walk changes nothing.
    for (QTreeWidgetItemIterator it(const_cast<CategoryTree*>(this)); *it; ++it)
        if ((*it)->data(0, kIdRole).toLongLong() == id) return *it;
    return nullptr;
}

void CategoryTree::selectId(qint64 id) {
    // An unknown key leaves the current selection as it was.
    if (QTreeWidgetItem* item = itemOf(id)) {
        setCurrentItem(item);
        scrollToItem(item);
    }
}

void CategoryTree::dragEnterEvent(QDragEnterEvent* event) {
    // source() is null for a drag from another application, so only drags from another widget of
    // this program are taken, and only once a handler is set.
    if (event->source() && event->source() != this && onDrop_) event->acceptProposedAction();
    else event->ignore();
}

void CategoryTree::dragMoveEvent(QDragMoveEvent* event) {
    // Over blank space the drag is ignored, as there is no category to drop on.
    if (event->source() && event->source() != this && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else event->ignore();
}

void CategoryTree::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (!item || !onDrop_ || event->source() == this) {
        event->ignore();
        return;
    }
    // Reported as a copy because a Qt item view removes its dragged rows after a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The event's data is not read; the handler gets only the category and has to know itself
    // which rows are meant.
    onDrop_(item->data(0, kIdRole).toLongLong());
}

void CategoryTree::mousePressEvent(QMouseEvent* event) {
    // A right click first selects the node under the mouse.
    if (event->button() == Qt::RightButton)
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
    QTreeWidget::mousePressEvent(event);
}

CategoryDialog::CategoryDialog(const QList<Category>& rows, qint64 parent, const QString& name, bool change,
                               const QString& caption, const QString& emptyMessage, QWidget* owner)
    : QDialog(owner), name_(new QLineEdit(name, this)), parentBox_(new QComboBox(this)), emptyMessage_(emptyMessage) {
    setWindowTitle(caption);
    // The parent is chosen from a tree of the categories.
    auto* model = new QStandardItemModel(this);
    QList<QStandardItem*> items;
    QStandardItem* chosen = nullptr;
    for (const CategoryNode& n : buildCategoryTree(rows)) {
        auto* item = new QStandardItem(n.category.name);
        item->setData(n.category.id, kIdRole);
        item->setEditable(false);
        // As in CategoryTree::load, the parent's item already exists when a child is reached.
        if (n.parent < 0) model->appendRow(item);
        else items[n.parent]->appendRow(item);
        items << item;
        if (n.category.id == parent) chosen = item;
    }
    auto* view = new QTreeView(parentBox_);
    view->setHeaderHidden(true);
    parentBox_->setModel(model);
    parentBox_->setView(view);
    view->expandAll();
    view->setMinimumSize(200, 300);
    if (chosen) {
        // setCurrentIndex takes a row below the combo box's root index, so the root is moved to
        // the chosen item's parent for the call and then put back. For the third child of the top
        // category the row is 2, which would not exist at the top level, where there is a single
        // row.
        parentBox_->setRootModelIndex(chosen->index().parent());
        parentBox_->setCurrentIndex(chosen->row());
        parentBox_->setRootModelIndex(QModelIndex());
    }
    // For a change the box is locked and shows the parent without letting the user pick another.
    parentBox_->setEnabled(!change);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("类别名称："), name_);
    form->addRow(QStringLiteral("从 属 于："), parentBox_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CategoryDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Confirming without a click in the tree thus returns the parent passed in.
    chosenParent_ = parent;
    connect(view, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // The key is taken from the clicked item because a row number is unique only among
        // siblings.
        chosenParent_ = index.data(kIdRole).toLongLong();
    });
}

QString CategoryDialog::name() const { return name_->text().trimmed(); }

qint64 CategoryDialog::parentId() const { return chosenParent_; }

void CategoryDialog::confirm() {
    // name() is trimmed, so a name of blanks counts as empty; the dialog then stays open with the
    // focus in the name box.
    if (name().isEmpty()) {
        Dialogs::information(this, kSystemCaption, emptyMessage_);
        name_->setFocus();
        return;
    }
    accept();
}

}  // namespace mes::registers
