// The left side of a register window: the caption, the category tree and
// its actions (new, change, delete category, new member, rows dropped on a
// category). The product and client registers differ only in their texts
// and their category table.
#pragma once

#include "category_store.h"
#include "window_context.h"

#include <QWidget>

#include <functional>

namespace mes::registers {

class CategoryTree;

struct CategoryTexts {
    QString paneTitle;       // "   商品分类结构图："
    QString windowTitle;     // for the operation log
    QString newCaption;      // "商品类别--新增"
    QString changeCaption;   // "商品类型--修改"
    QString emptyName;       // message for an empty name
    QString deleteQuestion;  // asked before a delete
    QString newMember;       // the popup's "新增商品"
};

class CategoryPane : public QWidget {
public:
    // CONTEXT must outlive the pane (the window holds it).
    CategoryPane(const WindowContext& context, const CategoryTable& table, CategoryTexts texts,
                 QWidget* parent = nullptr);

    CategoryTree* tree() const { return tree_; }
    // Reads the categories again; false (shown) when they cannot be read.
    bool reload();

    // True when a category is selected; otherwise says why ACTION ("新增商品")
    // cannot act: no category chosen, or a table without its root.
    bool checkCategory(const QString& action);

    void newCategory();
    void changeCategory();
    void deleteCategory();
    // Puts the window's selected rows into CATEGORY (a drop on its node).
    void moveSelected(qint64 category);

    // What the window does for the pane: a new member from the popup, the
    // selected member rows (for a drop), and after members or categories
    // changed.
    std::function<void()> onNewMember;
    std::function<QList<qint64>()> selectedMembers;
    std::function<void()> onChanged;

private:
    const WindowContext& context_;
    const CategoryTable& table_;
    CategoryTexts texts_;
    CategoryTree* tree_;
};

}  // namespace mes::registers
