// The type boxes of the repair windows: the client types (receipt and
// issue bill) and the product types (line dialog) shown in a drop-down list
// as a tree, read and built by the registers' category store; and the
// type-ahead look-up of the name boxes (the typed text, or its pinyin
// initials).
#pragma once

#include "category_store.h"

#include <QString>

class QComboBox;

namespace mes::repair {

// Fills BOX with ROWS as a tree: the root as it stands, then, depth first,
// every category under its parent, its name after 2 x depth + 2 blanks
// (depth 0 for the root's children). Item data: the category's key.
void fillCategoryBox(QComboBox* box, const QList<registers::Category>& rows);
// The selected category's name without its indent; empty when none.
QString categoryName(const QComboBox* box);
// The item of category NAME (its indent aside); -1 when none.
int findCategory(const QComboBox* box, const QString& name);

// Enter in a name box: selects the item that the box's text names, first by
// text, then by pinyin initials. False, selecting nothing, when none does.
bool selectTyped(QComboBox* box);

}  // namespace mes::repair
