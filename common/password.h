// Password hashes kept in tabPower: salted Argon2id strings (libsodium), the
// one pair every login, password change and guarded delete goes through.
#pragma once

#include <QString>

namespace mes {

// Returns the Argon2id hash string of PASSWORD (ASCII, at most 127 bytes,
// salt and parameters inside). Throws std::runtime_error when libsodium
// cannot start or runs out of memory.
QString hashPassword(const QString& password);

// True when PASSWORD matches STORED, a string made by hashPassword().
// A stored text that is no such hash never matches.
bool checkPassword(const QString& password, const QString& stored);

}  // namespace mes
