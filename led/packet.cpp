// Packet headers, answers and command blocks.
#include "packet.h"

#include "bytes.h"

namespace lumacast {

// Lays out and reads packet bodies field by field at the protocol's fixed offsets; answers and
// command blocks both start with the header written here.
void writeHeader(uint8_t* out, const PacketHeader& h) {
    store16(out + kOffKind, h.kind);
    out[kOffSource] = h.source;
    out[kOffDest] = h.dest;
    store32(out + kOffValue, static_cast<uint32_t>(h.value));
}

bool readHeader(const uint8_t* body, size_t n, PacketHeader& h) {
    // The length is checked before any load, so a short body leaves `h` unchanged.
    if (n < kHeaderSize) return false;
    h.kind = load16(body + kOffKind);
    h.source = body[kOffSource];
    h.dest = body[kOffDest];
    h.value = static_cast<int32_t>(load32(body + kOffValue));
    return true;
}

void writeAnswer(uint8_t* out, uint8_t dest, int32_t field, uint16_t answeredKind, uint16_t result) {
    writeHeader(out, PacketHeader{kKindAnswer, kLibraryId, dest, field});
    // These two fields follow the 8-byte header, so `out` must have room for 12 bytes.
    store16(out + kOffAnsweredKind, answeredKind);
    store16(out + kOffResult, result);
}

std::vector<uint8_t> commandBlock(uint16_t code, uint8_t address, int32_t value, const LedSystemTime* time) {
    std::vector<uint8_t> b(kHeaderSize);
    writeHeader(b.data(), PacketHeader{code, kLibraryId, address, value});
    if (time) {
        // The day of the week sits between month and day. Eight 16-bit fields make a clock block
        // 24 bytes long.
        for (uint16_t v : {time->year, time->month, time->dayOfWeek, time->day, time->hour, time->minute,
                           time->second, time->milliseconds})
            append16(b, v);
    }
    return b;
}

}  // namespace lumacast
