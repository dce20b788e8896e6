/*
 * Flattens a category tree into a combo box and finds its items again. The shown text of an item
 * starts with its indent, so the plain name is kept beside it in a data role of its own.
 * categoryName and findCategory work on that role and therefore suit only boxes filled by
 * fillCategoryBox, while selectTyped compares the shown texts and works on other boxes too.
 */
#include "type_box.h"

#include "list_search.h"

#include <QComboBox>
#include <QLineEdit>

namespace mes::repair {

namespace {
constexpr int kNameRole = Qt::UserRole + 1;

void addNode(QComboBox* box, const QList<registers::CategoryNode>& nodes, int n, int depth) {
    const registers::Category& c = nodes[n].category;
    // The root comes in with depth -1 and gets no indent; depth 0 gives 2 blanks, depth 2 gives 6.
    const QString indent = depth < 0 ? QString() : QString(2 * depth + 2, QLatin1Char(' '));
    box->addItem(indent + c.name, c.id);
    box->setItemData(box->count() - 1, c.name, kNameRole);
    for (int child : nodes[n].children) addNode(box, nodes, child, depth + 1);
}
}  // namespace

void fillCategoryBox(QComboBox* box, const QList<registers::Category>& rows) {
    // Clearing and refilling moves the current index, which listeners would otherwise take for a
    // user's choice.
    const QSignalBlocker quiet(box);
    box->clear();
    const QList<registers::CategoryNode> nodes = registers::buildCategoryTree(rows);
    if (!nodes.isEmpty()) addNode(box, nodes, 0, -1);
}

QString categoryName(const QComboBox* box) {
    return box->currentIndex() < 0 ? QString() : box->currentData(kNameRole).toString();
}

int findCategory(const QComboBox* box, const QString& name) {
    // An empty name is turned away first, so it cannot match an item whose name is empty.
    return name.isEmpty() ? -1 : box->findData(name, kNameRole);
}

bool selectTyped(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    const QString typed = box->currentText().trimmed();
    int i = findListItem(items, typed, false);
    if (i < 0) i = findListItem(items, typed, true);
    if (i < 0) return false;
    box->setCurrentIndex(i);
    if (box->isEditable()) box->setEditText(box->itemText(i));
    return true;
}

}  // namespace mes::repair
