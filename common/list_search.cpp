// Type-ahead search over list items or their pinyin initials.
#include "list_search.h"

#include "pinyin.h"

namespace mes {
namespace {

// Upper-cases a..z and nothing else, so Chinese and other letters keep
// their case-less identity.
QString upperAscii(const QString& text) {
    QString t = text;
    for (QChar& c : t)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return t;
}

}  // namespace

int findListItem(const QStringList& items, const QString& typed, bool byInitials) {
    const QString text = upperAscii(typed);
    int partial = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString candidate = byInitials ? pinyinInitials(items[i]) : items[i];
        if (candidate == text) return static_cast<int>(i);
        if (partial < 0 && !text.isEmpty() && candidate.contains(text))
            partial = static_cast<int>(i);
    }
    return partial;
}

}  // namespace mes
