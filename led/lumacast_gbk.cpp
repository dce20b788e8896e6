// GBK decoding over iconv.
#include "lumacast_gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace lumacast {

// Turns GBK bytes into code points through iconv, and code points into UTF-8 by hand. Undecodable
// input never fails the call: it shows up as U+FFFD in the result.
std::u32string gbkToUtf32(const std::string& gbk) {
    std::u32string out;
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter only ASCII survives, and a two-byte character becomes two
        // replacements.
        for (unsigned char c : gbk) out.push_back(c < 0x80 ? c : 0xFFFD);
        return out;
    }
    std::string in = gbk;
    char* src = in.data();
    size_t left = in.size();
    while (left > 0) {
        char buf[256];
        char* dst = buf;
        size_t room = sizeof buf;
        // Each call advances `src` and lowers `left`, so when `buf` fills after 64 code points
        // (E2BIG) the loop simply goes round again.
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        for (char* p = buf; p + 4 <= dst; p += 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            out.push_back(static_cast<char32_t>(v));
        }
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or cut sequence: one replacement, go on after the byte.
            out.push_back(0xFFFD);
            // Stepping over one byte guarantees progress; otherwise iconv would stop at the same
            // place forever.
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return out;
}

std::string utf32ToUtf8(const std::u32string& s) {
    std::string o;
    for (char32_t c : s) {
        if (c < 0x80) {
            o += static_cast<char>(c);
        } else if (c < 0x800) {
            o += static_cast<char>(0xC0 | c >> 6);
            o += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+5E74 gives E5 B9 B4: its top 4 bits, then two groups of 6.
            o += static_cast<char>(0xE0 | c >> 12);
            o += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            o += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            o += static_cast<char>(0xF0 | c >> 18);
            o += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            o += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            o += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return o;
}

}  // namespace lumacast
