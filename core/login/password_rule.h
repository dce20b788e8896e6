// How a typed password meets the stored one. The typed text loses its
// surrounding blanks and control characters first (the old transform
// trimmed, and users rely on it); the stored text is a salted hash from
// hashPassword(). An empty stored text is an account without a password,
// as the staff import makes them: it takes a password that trims to empty.
#pragma once

#include <QString>

namespace mes {

// TEXT without the characters up to U+0020 at either end.
QString trimPassword(const QString& text);

// True when TYPED opens an account whose stored password is STORED.
bool passwordMatches(const QString& typed, const QString& stored);

// The text to store for the password TYPED. Throws std::runtime_error
// when no hash can be made (see hashPassword()).
QString storedPassword(const QString& typed);

}  // namespace mes
