// The codes of the organisation, without a database. A department's code is
// its parent's code and 2 digits, a staff member's code the department's
// code and 3 digits; both take the parent's counter, which sub-departments
// and staff share. A code never wraps: a counter past the width gives no
// code. And no code may stand in a prefix relation with another code of
// the organisation, apart from its own ancestors, so that no list or
// delete that goes by code beginnings ever reaches the wrong department.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace mes::org {

inline constexpr int kDeptDigits = 2;
inline constexpr int kStaffDigits = 3;

// PARENT followed by COUNTER in DIGITS digits; nullopt when the counter is
// negative or does not fit.
std::optional<QString> childCode(const QString& parent, qint64 counter, int digits);
inline std::optional<QString> deptCode(const QString& parent, qint64 counter) {
    return childCode(parent, counter, kDeptDigits);
}
inline std::optional<QString> staffCode(const QString& dept, qint64 counter) {
    return childCode(dept, counter, kStaffDigits);
}

// True when CANDIDATE, a new code under PARENT, equals one of CODES, is the
// beginning of one, or begins with one that is not PARENT or its ancestor.
bool collides(const QString& candidate, const QString& parent, const QStringList& codes);

// Whether CODE is a well-formed staff code of department DEPT: DEPT and
// three digits.
bool isStaffCodeOf(const QString& code, const QString& dept);

}  // namespace mes::org
