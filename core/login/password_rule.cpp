/*
 * Trims a typed password the same way before hashing and before comparing.
 */
#include "password_rule.h"

#include "password.h"

namespace mes {

QString trimPassword(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    // For " ab " begin is 1 and end is 3, giving "ab"; a text of blanks only gives an empty one.
    return text.mid(begin, end - begin);
}

bool passwordMatches(const QString& typed, const QString& stored) {
    const QString password = trimPassword(typed);
    if (stored.isEmpty()) return password.isEmpty();
    return checkPassword(password, stored);
}

QString storedPassword(const QString& typed) { return hashPassword(trimPassword(typed)); }

}  // namespace mes
