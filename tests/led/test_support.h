// Helpers shared by the Lumacast tests: hex vectors and an independent
// bitwise CRC and frame encoder (the fake controller's own).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace ledtest {

using Bytes = std::vector<uint8_t>;

// Takes two digits at a time and skips spaces between pairs, so "55 0A" gives 0x55, 0x0A. A pair
// that is not hex becomes 0 instead of an error.
inline Bytes hex(const std::string& s) {
    Bytes out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') { ++i; continue; }
        out.push_back(static_cast<uint8_t>(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Starts at FFFF and shifts right with the reflected polynomial A001, without a final XOR; an
// empty body therefore gives FFFF.
inline uint16_t bitwiseCrc(const Bytes& b) {
    uint16_t crc = 0xFFFF;
    for (uint8_t v : b) {
        crc ^= v;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// The CRC is appended high byte first and before escaping, so its bytes are escaped too: a CRC of
// F8 55 goes out as F8 BB 56.
inline Bytes fakeEncode(const Bytes& body) {
    Bytes content = body;
    const uint16_t crc = bitwiseCrc(body);
    content.push_back(static_cast<uint8_t>(crc >> 8));
    content.push_back(static_cast<uint8_t>(crc & 0xFF));
    Bytes f{0x55};
    for (uint8_t v : content) {
        if (v == 0x55 || v == 0xAA || v == 0xBB) {
            f.push_back(0xBB);
            f.push_back(static_cast<uint8_t>(v + 1));
        } else {
            f.push_back(v);
        }
    }
    f.push_back(0xAA);
    return f;
}

// Decodes a frame the fake controller's way; false when it is not one
// (raw 55 or AA inside, bad escape, CRC mismatch).
inline bool fakeDecode(const Bytes& f, Bytes& body) {
    body.clear();
    // Five bytes are the least possible: start, one body byte, two CRC bytes, end.
    if (f.size() < 5 || f.front() != 0x55 || f.back() != 0xAA) return false;
    for (size_t i = 1; i + 1 < f.size(); ++i) {
        const uint8_t v = f[i];
        if (v == 0x55 || v == 0xAA) return false;
        if (v == 0xBB) {
            // The byte after BB would be the closing AA, which cannot complete an escape.
            if (i + 2 >= f.size()) return false;
            const uint8_t e = f[++i];
            if (e != 0x56 && e != 0xAB && e != 0xBC) return false;
            body.push_back(static_cast<uint8_t>(e - 1));
        } else {
            body.push_back(v);
        }
    }
    // Checked again because escapes shrink the content: 55 BB 56 01 AA has five bytes but only two
    // of content.
    if (body.size() < 3) return false;
    const uint16_t got = static_cast<uint16_t>(body[body.size() - 2] << 8 | body[body.size() - 1]);
    body.resize(body.size() - 2);
    return got == bitwiseCrc(body);
}

// Low byte first, as in the program and command records; the CRC of a frame is the other way
// round.
inline void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Neither reader checks bounds: the caller must know that the bytes from o on exist.
inline uint16_t get16(const Bytes& b, size_t o) { return static_cast<uint16_t>(b[o] | b[o + 1] << 8); }
inline uint32_t get32(const Bytes& b, size_t o) {
    // The top byte is widened before the shift, since moving a byte of 80 or more up by 24 would
    // reach the sign bit of an int.
    return static_cast<uint32_t>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<uint32_t>(b[o + 3]) << 24);
}

}  // namespace ledtest
