// GBK conversion over iconv. One converter per call keeps it thread-safe;
// the texts converted are short.
#include "gbk.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace mes {
namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() { if (ok()) iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts IN; on an invalid or unconvertible sequence writes REPLACEMENT
    // and skips SKIP input bytes.
    std::string run(const char* in, size_t len, const std::string& replacement, size_t skip) {
        std::string out;
        std::vector<char> buf(len * 4 + 16);
        char* src = const_cast<char*>(in);
        size_t left = len;
        while (left > 0) {
            char* dst = buf.data();
            size_t room = buf.size();
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf.data(), dst - buf.data());
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end)
            out += replacement;
            size_t n = std::min(skip, left);
            src += n;
            left -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

QString fromGbk(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    Iconv cv("UTF-8", "GBK");
    if (!cv.ok()) return QString::fromLatin1(bytes);
    std::string s = cv.run(bytes.constData(), bytes.size(), "\xEF\xBF\xBD", 1);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray toGbk(const QString& text) {
    if (text.isEmpty()) return {};
    // UTF-32 input lets us skip exactly one character on a failure.
    QList<uint> ucs = text.toUcs4();
    Iconv cv("GBK", "UTF-32LE");
    if (!cv.ok()) return text.toLatin1();
    std::string s = cv.run(reinterpret_cast<const char*>(ucs.constData()),
                           ucs.size() * sizeof(uint), "?", sizeof(uint));
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

int gbkWidth(const QString& text) {
    return static_cast<int>(toGbk(text).size());
}

}  // namespace mes
