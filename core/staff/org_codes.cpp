/*
 * Builds and tests the fixed-width codes by string work alone: a caller forms a code from the
 * parent's counter, then checks it against the codes in use.
 */
#include "org_codes.h"

namespace mes::org {

std::optional<QString> childCode(const QString& parent, qint64 counter, int digits) {
    qint64 limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    if (counter < 0 || counter >= limit) return std::nullopt;
    return parent + QStringLiteral("%1").arg(counter, digits, 10, QLatin1Char('0'));
}

bool collides(const QString& candidate, const QString& parent, const QStringList& codes) {
    for (const QString& c : codes) {
        if (c.isEmpty()) continue;
        if (c.startsWith(candidate)) return true;  // equal, or the candidate begins it
        // Under parent 0102 the codes 01 and 0102 may begin the candidate 0102007, but an
        // unrelated 01020 may not.
        if (candidate.startsWith(c) && !parent.startsWith(c)) return true;
    }
    return false;
}

bool isStaffCodeOf(const QString& code, const QString& dept) {
    if (code.size() != dept.size() + kStaffDigits || !code.startsWith(dept)) return false;
    for (int i = dept.size(); i < code.size(); ++i)
        if (!code.at(i).isDigit() || code.at(i).unicode() > 0x7f) return false;
    return true;
}

}  // namespace mes::org
