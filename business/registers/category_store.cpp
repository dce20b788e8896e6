/*
 * Reads a category table into a flat list, arranges the rows as a tree of index-linked nodes, and
 * writes inserts, renames, deletes and moves back. The same functions serve both registers: a
 * CategoryTable supplies the table and column names put into the SQL text, while keys and names
 * travel as bound parameters. Writes run inside db::inTransaction. deleteCategory also reads the
 * rows and builds its tree inside the transaction, so its checks and its deletes belong together.
 */
#include "category_store.h"

#include "sql.h"
#include "transaction.h"

#include <QHash>
#include <QSet>

namespace mes::registers {

const CategoryTable& productCategories() {
    // Filled by position in the order of the struct's fields. The last value, true, makes
    // deleteCategory refuse a category that has sub-categories.
    static const CategoryTable t{QStringLiteral("tabPrdtType"), QStringLiteral("PrdtTypeId"),
                                 QStringLiteral("pPrdtType"),   QStringLiteral("prdtName"),
                                 QStringLiteral("tabProduct"),  QStringLiteral("TypeID"),
                                 QStringLiteral("商品"),        true};
    return t;
}

const CategoryTable& clientCategories() {
    // The false at the end lets deleteCategory take a category's sub-categories along with it.
    static const CategoryTable t{QStringLiteral("tabCltType"), QStringLiteral("Id"),
                                 QStringLiteral("pCltType"),   QStringLiteral("CltName"),
                                 QStringLiteral("tabClient"),  QStringLiteral("classID"),
                                 QStringLiteral("客户"),       false};
    return t;
}

QList<Category> readCategories(db::Database& db, const CategoryTable& t) {
    // The sort by key matters: buildCategoryTree takes the first row as the root, so the root must
    // have the smallest key.
    const db::ResultSet rs = db::query(
        db, QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1").arg(t.id, t.parent, t.name, t.table));
    QList<Category> out;
    for (int r = 0; r < rs.size(); ++r) out.append({rs.integer(r, 0), rs.integer(r, 1), rs.text(r, 2)});
    return out;
}

// Rows (key, parent) (1,0), (2,1), (3,1), (4,2) give nodes 0 to 3 with parents -1, 0, 0, 1; node 0
// has children 1 and 2, node 1 has child 3. A parent comes before its children in the result,
// which lets callers create items in one pass.
QList<CategoryNode> buildCategoryTree(const QList<Category>& rows) {
    QList<CategoryNode> nodes;
    if (rows.isEmpty()) return nodes;
    QHash<qint64, QList<int>> byParent;  // parent key -> row indexes, in row order
    // Starts at 1 because the root is placed by position; its own parent value is not looked at.
    for (int i = 1; i < rows.size(); ++i) byParent[rows[i].parent].append(i);
    QSet<qint64> seen{rows[0].id};
    nodes.append({rows[0], -1, {}});
    // Breadth first from the root; a key met twice (a cycle, a second row
    // with the same key) is not entered again.
    for (int n = 0; n < nodes.size(); ++n) {
        // Copied out, and nodes is addressed by index throughout, because the append below can
        // reallocate the list and would leave a reference dangling.
        const qint64 key = nodes[n].category.id;
        for (int i : byParent.value(key)) {
            if (seen.contains(rows[i].id)) continue;
            seen.insert(rows[i].id);
            // The size before the append is the index the new node is about to get.
            nodes[n].children.append(static_cast<int>(nodes.size()));
            nodes.append({rows[i], n, {}});
        }
    }
    return nodes;
}

qint64 addCategory(db::Database& db, const CategoryTable& t, qint64 parent, const QString& name) {
    return db::inTransaction(db, [&] {
        return db::scalar(db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:p, :n) RETURNING %4")
                                  .arg(t.table, t.parent, t.name, t.id),
                          {{":p", parent}, {":n", name}})
            .toLongLong();
    });
}

void renameCategory(db::Database& db, const CategoryTable& t, qint64 id, const QString& name) {
    db::inTransaction(db, [&] {
        db::exec(db, QStringLiteral("UPDATE %1 SET %2 = :n WHERE %3 = :id").arg(t.table, t.name, t.id),
                 {{":n", name}, {":id", id}});
    });
}

// The checks come before the first DELETE, so a refusal returns its text with nothing written.
QString deleteCategory(db::Database& db, const CategoryTable& t, qint64 id) {
    return db::inTransaction(db, [&]() -> QString {
        const QList<CategoryNode> tree = buildCategoryTree(readCategories(db, t));
        if (!tree.isEmpty() && tree[0].category.id == id) return QStringLiteral("总分类不能删除！");
        int at = -1;
        for (int n = 0; n < tree.size(); ++n)
            if (tree[n].category.id == id) at = n;
        // A key that is not in the tree stays alone in this list and is still checked for members
        // before it is deleted.
        QList<qint64> ids{id};
        if (at >= 0) {
            if (t.leafOnly && !tree[at].children.isEmpty()) return QStringLiteral("有子节点不能删除！");
            // A queue of node indexes: each node taken adds its key to ids and its children to the
            // end. With the rows 1 to 4 of the example above, deleting 2 collects 2 and 4.
            QList<int> todo = tree[at].children;
            while (!todo.isEmpty()) {
                const int n = todo.takeFirst();
                ids << tree[n].category.id;
                todo << tree[n].children;
            }
        }
        // All categories are counted before any is deleted; one that still holds rows stops the
        // whole delete.
        for (qint64 c : ids) {
            const qint64 held = db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c")
                                                   .arg(t.members, t.memberColumn),
                                           {{":c", c}})
                                    .toLongLong();
            if (held > 0)
                return QStringLiteral("该分类还有 %1 个%2，不能删除！请先把它们移到别的分类。").arg(held).arg(t.memberWhat);
        }
        for (qint64 c : ids)
            db::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :c").arg(t.table, t.id), {{":c", c}});
        return {};
    });
}

// The ids are keys of the register's rows, not of categories. They move in one transaction, and an
// empty list updates nothing.
void moveToCategory(db::Database& db, const CategoryTable& t, const QList<qint64>& ids, qint64 category) {
    db::inTransaction(db, [&] {
        for (qint64 id : ids)
            db::exec(db, QStringLiteral("UPDATE %1 SET %2 = :c WHERE ID = :id").arg(t.members, t.memberColumn),
                     {{":c", category}, {":id", id}});
    });
}

}  // namespace mes::registers
