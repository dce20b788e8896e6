/*
 * Turns typed passwords into libsodium hash strings and checks later entries against them. Hashing
 * and checking put the text through the same trimming and UTF-8 conversion, so a change to either
 * step would leave stored hashes unmatched. Both start libsodium before their first call into it.
 */
#include "password.h"

#include <sodium.h>

#include <stdexcept>

namespace mes {
namespace {

void ensureSodium() {
    // The static runs sodium_init once, and a failed result is kept, so later calls throw too.
    static const int rc = sodium_init();
    if (rc < 0) throw std::runtime_error("libsodium could not start");
}

}  // namespace

QString trimPassword(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    return text.mid(begin, end - begin);
}

QString hashPassword(const QString& typed) {
    ensureSodium();
    const QByteArray pw = trimPassword(typed).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool checkPassword(const QString& typed, const QString& stored) {
    const QByteArray pw = trimPassword(typed).toUtf8();
    if (stored.isEmpty()) return false;
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    // A hash string fits crypto_pwhash_STRBYTES with its terminating zero, so a text this long
    // cannot be one.
    if (s.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(s.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace mes
