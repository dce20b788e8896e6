// Type-ahead search in pick lists: the item a typed text points to.
#pragma once

#include <QString>
#include <QStringList>

namespace mes {

// Index of the item of ITEMS that TYPED names, or -1. TYPED is upper-cased
// (a..z only). Each item is compared as it stands, or by its pinyin
// initials when BY_INITIALS is set: an item equal to the text wins at once;
// otherwise the first item containing it. An empty text is contained in
// no item, so it finds only an empty item.
int findListItem(const QStringList& items, const QString& typed, bool byInitials);

}  // namespace mes
