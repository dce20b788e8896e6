// The category tree of a register window and its category dialog, shared by
// the product and client registers. Rows of the register's grid dropped on
// a node go to that category through the drop handler.
#pragma once

#include "category_store.h"

#include <QDialog>
#include <QTreeWidget>

#include <functional>

class QComboBox;
class QLineEdit;

namespace mes::registers {

class CategoryTree : public QTreeWidget {
public:
    explicit CategoryTree(QWidget* parent = nullptr);

    // Rebuilds the nodes from ROWS (see buildCategoryTree), every node open.
    void load(const QList<Category>& rows);
    // The selected category's key; 0 when none is selected.
    qint64 selectedId() const;
    QString selectedName() const;
    bool rootSelected() const;
    qint64 rootId() const;
    void selectId(qint64 id);
    QTreeWidgetItem* itemOf(qint64 id) const;

    // Called with the target category when rows of another view are dropped
    // on a node.
    void setDropHandler(std::function<void(qint64 category)> handler) { onDrop_ = std::move(handler); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(qint64)> onDrop_;
};

// "类别名称" and "从 属 于": the name, and the parent chosen from a tree of
// the categories (fixed when a category is changed).
class CategoryDialog : public QDialog {
public:
    // CAPTION as the register names it; EMPTYMESSAGE when the name is empty.
    CategoryDialog(const QList<Category>& rows, qint64 parent, const QString& name, bool change,
                   const QString& caption, const QString& emptyMessage, QWidget* owner = nullptr);

    QString name() const;
    qint64 parentId() const;
    // Chooses the parent as a click in the drop-down tree would.
    void chooseParent(qint64 id) { chosenParent_ = id; }
    QLineEdit* nameBox() const { return name_; }
    QComboBox* parentBox() const { return parentBox_; }
    // "确定": accepts unless the name is empty.
    void confirm();

private:
    QLineEdit* name_;
    QComboBox* parentBox_;
    QString emptyMessage_;
    qint64 chosenParent_ = 0;
};

}  // namespace mes::registers
