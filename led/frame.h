// Frame encoder, decoder and stream assembler. Pure functions, no I/O.
//
// A frame is 0x55, the escaped body followed by its escaped CRC-16 (high byte
// first), and 0xAA. The CRC is CRC-16/MODBUS over the unescaped body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "protocol.h"

namespace lumacast {

// CRC-16/MODBUS (reflected 0xA001, init 0xFFFF, no final XOR).
uint16_t crc16(const uint8_t* data, size_t n, uint16_t crc = 0xFFFF);

// Bytes an encoded frame of an n-byte body may need at most.
constexpr size_t frameCapacity(size_t n) { return 2 * (n + kCrcSize) + 2; }

// Writes the frame of body[0..n) to out (frameCapacity(n) bytes); returns its length.
size_t encodeFrame(const uint8_t* body, size_t n, uint8_t* out);
// The same for a body made of header followed by data; one CRC over both.
size_t encodeFrame2(const uint8_t* header, size_t hn, const uint8_t* data, size_t dn, uint8_t* out);

// Decodes frame[0..n) into out (kMaxDecoded bytes). Returns the body length,
// or 0 when the frame is malformed or its CRC does not match. At most
// kMaxDecoded bytes are unescaped; an escape byte right before the end byte
// is malformed.
size_t decodeFrame(const uint8_t* frame, size_t n, uint8_t* out);

// Cuts a byte stream into frames: bytes outside a frame are dropped, 0x55
// starts a new frame (dropping a partial one), 0xAA ends it; a frame that
// reaches kMaxFrame bytes without its end is dropped.
class FrameAssembler {
public:
    using Sink = std::function<void(const uint8_t* frame, size_t n)>;
    void feed(const uint8_t* data, size_t n, const Sink& sink);
    void reset() { len_ = 0; inFrame_ = false; }

private:
    uint8_t buf_[kMaxFrame];
    size_t len_ = 0;
    bool inFrame_ = false;
};

}  // namespace lumacast
