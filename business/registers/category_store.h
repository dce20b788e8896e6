// The category trees of the product and client registers: one table each
// (tabPrdtType, tabCltType) whose first row is the root "总分类". Read,
// built into a tree, added, renamed, deleted and assigned here, without
// widgets.
#pragma once

#include "database.h"

#include <QList>
#include <QString>

namespace mes::registers {

// Where a register keeps its categories and which rows they hold.
struct CategoryTable {
    QString table, id, parent, name;  // the category table and its columns
    QString members, memberColumn;    // the register and its category column
    QString memberWhat;               // "商品" or "客户", for messages
    bool leafOnly;                    // true: a category with sub-categories is never deleted
};
const CategoryTable& productCategories();
const CategoryTable& clientCategories();

struct Category {
    qint64 id = 0;
    qint64 parent = 0;
    QString name;
};

// Every category in table order (by key), the root first.
QList<Category> readCategories(db::Database& db, const CategoryTable& t);

// The tree of ROWS: node 0 is the first row (the root); every other row
// hangs under the row whose key is its parent, in row order. A row whose
// parent chain never reaches the root (a missing parent, a cycle) is left
// out, so the tree always ends.
struct CategoryNode {
    Category category;
    int parent = -1;        // node index; -1 for the root
    QList<int> children;    // node indexes
};
QList<CategoryNode> buildCategoryTree(const QList<Category>& rows);

// Inserts a category NAME under PARENT; returns its key. Throws DbError.
qint64 addCategory(db::Database& db, const CategoryTable& t, qint64 parent, const QString& name);
void renameCategory(db::Database& db, const CategoryTable& t, qint64 id, const QString& name);

// Deletes category ID (and, where allowed, its sub-categories) in one
// transaction. Refused, with the reason returned, for the root, for a
// category with sub-categories where only leaves may go, and while it or a
// sub-category still holds rows of its register. Empty when deleted.
QString deleteCategory(db::Database& db, const CategoryTable& t, qint64 id);

// Puts the register rows IDS into category CATEGORY.
void moveToCategory(db::Database& db, const CategoryTable& t, const QList<qint64>& ids, qint64 category);

}  // namespace mes::registers
