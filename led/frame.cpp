// Frame encoding and decoding: the CRC table, escaping, the assembler.
#include "frame.h"

#include <array>

namespace lumacast {
namespace {

// CRC-16/MODBUS, reflected polynomial 0xA001; check value of "123456789" is
// 0x4B37 (tested).
constexpr std::array<uint16_t, 256> makeCrcTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        // Eight shifts, one per bit of the index, with the polynomial mixed in whenever a 1 falls
        // out at the low end.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

// These three values have a meaning on the line, so they may not appear raw between start and end.
inline bool needsEscape(uint8_t b) { return b == kFrameStart || b == kFrameEnd || b == kFrameEscape; }

inline size_t putEscaped(uint8_t b, uint8_t* out) {
    if (needsEscape(b)) {
        out[0] = kFrameEscape;
        // Sent one higher, so 0x55 travels as the escape byte and 0x56; decodeFrame subtracts the
        // one again.
        out[1] = static_cast<uint8_t>(b + 1);
        return 2;
    }
    out[0] = b;
    return 1;
}

}  // namespace

// The crc argument lets a checksum continue over several pieces. With n of zero it comes back
// unchanged and data is not read.
uint16_t crc16(const uint8_t* data, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

// Does no bounds check: out must have room for the case where every body and CRC byte doubles.
size_t encodeFrame2(const uint8_t* header, size_t hn, const uint8_t* data, size_t dn, uint8_t* out) {
    size_t o = 0;
    out[o++] = kFrameStart;
    for (size_t i = 0; i < hn; ++i) o += putEscaped(header[i], out + o);
    for (size_t i = 0; i < dn; ++i) o += putEscaped(data[i], out + o);
    uint16_t crc = crc16(header, hn);
    // Continues from the header's CRC, so the result equals one pass over both parts joined.
    crc = crc16(data, dn, crc);
    // CRC bytes can match a reserved value as well, hence the escaping.
    o += putEscaped(static_cast<uint8_t>(crc >> 8), out + o);
    o += putEscaped(static_cast<uint8_t>(crc & 0xFF), out + o);
    out[o++] = kFrameEnd;
    return o;
}

size_t encodeFrame(const uint8_t* body, size_t n, uint8_t* out) { return encodeFrame2(body, n, nullptr, 0, out); }

size_t decodeFrame(const uint8_t* frame, size_t n, uint8_t* out) {
    if (n < 2 || frame[0] != kFrameStart || frame[n - 1] != kFrameEnd) return 0;
    const size_t last = n - 1;
    size_t m = 0;
    size_t i = 1;
    while (i < last && m < kMaxDecoded) {
        if (frame[i] == kFrameEscape) {
            // The escaped byte would be the end byte itself: not a frame.
            if (i + 1 >= last) return 0;
            out[m++] = static_cast<uint8_t>(frame[i + 1] - 1);
            i += 2;
        } else {
            out[m++] = frame[i++];
        }
    }
    // At least one body byte plus two CRC bytes. This keeps m - 2 from wrapping and leaves a
    // return of 0 free to mean failure.
    if (m < 3) return 0;
    const uint16_t crc = crc16(out, m - 2);
    if (out[m - 2] != static_cast<uint8_t>(crc >> 8) || out[m - 1] != static_cast<uint8_t>(crc & 0xFF)) return 0;
    return m - 2;
}

void FrameAssembler::feed(const uint8_t* data, size_t n, const Sink& sink) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        // A well-formed body has its start bytes escaped, so a raw one marks a new frame even in
        // the middle of another. This is how the stream recovers after lost bytes.
        if (b == kFrameStart) {
            buf_[0] = b;
            len_ = 1;
            inFrame_ = true;
            continue;
        }
        if (!inFrame_) continue;
        buf_[len_++] = b;
        if (b == kFrameEnd) {
            inFrame_ = false;
            const size_t len = len_;
            // State is cleared before the sink runs, so the assembler is already idle if the sink
            // throws. The sink gets buf_ itself and must copy what it wants to keep, since later
            // bytes overwrite it.
            len_ = 0;
            sink(buf_, len);
        } else if (len_ >= kMaxFrame) {
            // Giving up at this length keeps the next write inside buf_.
            inFrame_ = false;
            len_ = 0;
        }
    }
}

}  // namespace lumacast
