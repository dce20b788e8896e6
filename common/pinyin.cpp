// Pinyin initials over GB2312 code ranges.
#include "pinyin.h"

#include "gbk.h"

#include <QByteArray>
#include <QList>

namespace mes {
namespace {

struct InitialRange {
    char letter;
    int first;  // GB2312 codes, both ends included
    int last;
};

// The first and last level-1 character of each initial, in code order.
constexpr InitialRange kInitials[] = {
    {'A', 45217, 45252}, {'B', 45253, 45760}, {'C', 45761, 46317}, {'D', 46318, 46825},
    {'E', 46826, 47009}, {'F', 47010, 47296}, {'G', 47297, 47613}, {'H', 47614, 48118},
    {'J', 48119, 49061}, {'K', 49062, 49323}, {'L', 49324, 49895}, {'M', 49896, 50370},
    {'N', 50371, 50613}, {'O', 50614, 50621}, {'P', 50622, 50905}, {'Q', 50906, 51386},
    {'R', 51387, 51445}, {'S', 51446, 52217}, {'T', 52218, 52697}, {'W', 52698, 52979},
    {'X', 52980, 53688}, {'Y', 53689, 54480}, {'Z', 54481, 55289},
};

constexpr unsigned char kFirstLead = 0x81;
constexpr unsigned char kLastLead = 0xFE;

bool isLeadByte(unsigned char b) { return b >= kFirstLead && b <= kLastLead; }

}  // namespace

char pinyinInitial(unsigned char lead, unsigned char trail) {
    const int code = lead * 256 + trail;
    for (const InitialRange& r : kInitials)
        if (code >= r.first && code <= r.last) return r.letter;
    return 0;
}

QString pinyinInitials(const QString& text) {
    const QByteArray bytes = toGbk(text);
    const QList<uint> chars = text.toUcs4();
    QString out;
    out.reserve(chars.size());
    // toGbk() writes each character as one byte, or as a lead byte and a
    // trail byte, so characters and bytes are walked side by side.
    qsizetype i = 0;
    for (const uint c : chars) {
        if (i >= bytes.size()) break;
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isLeadByte(b) && i + 1 < bytes.size()) {
            out += QChar(pinyinInitial(b, static_cast<unsigned char>(bytes[i + 1])));
            i += 2;
        } else {
            // One byte: ASCII, upper-cased; or a character GBK writes in
            // one byte or lacks, kept as it is.
            if (c >= 'a' && c <= 'z')
                out += QChar(static_cast<char16_t>(c - 'a' + 'A'));
            else
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            i += 1;
        }
    }
    return out;
}

}  // namespace mes
