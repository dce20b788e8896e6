// Packet bodies: the 8-byte header, answers and command blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lumacast.h"
#include "protocol.h"

namespace lumacast {

struct PacketHeader {
    uint16_t kind = 0;
    uint8_t source = 0;
    uint8_t dest = 0;
    int32_t value = 0;
};

void writeHeader(uint8_t* out, const PacketHeader& h);
// False when the body is shorter than a header.
bool readHeader(const uint8_t* body, size_t n, PacketHeader& h);

// Writes a 12-byte answer to `answered` (from `dest`) with its 32-bit field.
void writeAnswer(uint8_t* out, uint8_t dest, int32_t field, uint16_t answeredKind, uint16_t result);

// Command block: header with the controller address and value; the clock
// command carries the given local time (16 bytes) after it.
std::vector<uint8_t> commandBlock(uint16_t code, uint8_t address, int32_t value, const LedSystemTime* time);

}  // namespace lumacast
