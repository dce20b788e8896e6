/*
 * Splits an account's rights text into numbers, marks commands whose right number is missing as
 * revoked by their table index, and resolves a typed number by checking the rights before the
 * table.
 */
#include "rights.h"

namespace mes {

QStringList parseRights(const QString& rightsText) {
    QStringList out = rightsText.split(QLatin1Char(','));
    // split() gives at least one piece even for an empty text, so there is something to remove;
    // "401," gives "401" and "", and leaves "401".
    out.removeLast();  // what follows the last comma is no right
    return out;
}

void Rights::apply(const QString& rightsText, const CommandTable& table) {
    list_ = parseRights(rightsText);
    for (int i = 0; i < table.size(); ++i) {
        const QString& no = table.at(i).rightNo;
        // A command without a right number is open to everybody and is not revoked.
        if (!no.isEmpty() && !list_.contains(no)) revoked_.insert(i);
    }
}

NumberBoxResult resolveNumberBox(const QString& text, const Rights& rights, const CommandTable& table) {
    if (text.isEmpty()) return {NumberBoxResult::Empty, -1};
    const QString number = text.trimmed();
    if (!rights.contains(number)) return {NumberBoxResult::NoRight, -1};
    const int index = table.findByNumber(number);
    if (index < 0) return {NumberBoxResult::NotHeld, -1};
    return {NumberBoxResult::Trigger, index};
}

}  // namespace mes
