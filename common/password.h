// Passwords kept in tabPower: salted Argon2id strings (libsodium). This one
// pair serves every login, password change, user management and guarded
// delete. A typed password loses its surrounding blanks and control
// characters first, as users have always been able to rely on. An empty
// stored text is an account without a password (the staff import makes
// them): it is locked, no typed text opens it.
#pragma once

#include <QString>

namespace mes {

// TEXT without the characters up to U+0020 at either end.
QString trimPassword(const QString& text);

// The text to store for the typed password TYPED: its Argon2id hash string
// (ASCII, salt and parameters inside). Throws std::runtime_error when
// libsodium cannot start or runs out of memory.
QString hashPassword(const QString& typed);

// True when TYPED opens an account whose stored text is STORED. An empty
// stored text, or one that is no such hash, never matches.
bool checkPassword(const QString& typed, const QString& stored);

}  // namespace mes
