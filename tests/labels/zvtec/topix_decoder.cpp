/*
 * Rebuilds bitmap rows from a compressed stream, refusing anything that does not fit the format
 * exactly. Each row starts as a copy of the one before it, the first from a blank row, and the
 * bits of each tree level say which bytes follow at the level below. Running out of data at any
 * depth yields nothing instead of the rows read so far.
 */
#include "topix_decoder.h"

namespace topix {

std::optional<Decoded> decode(const std::string& data, size_t bytesPerRow)
{
    if (data.size() < 2)
        return std::nullopt;
    Decoded out;
    // High byte first: 01 02 declares 258 bytes, the two length bytes not counted.
    out.declaredLength = (size_t(uint8_t(data[0])) << 8) | uint8_t(data[1]);
    if (out.declaredLength != data.size() - 2)
        return std::nullopt;
    size_t pos = 2;
    auto next = [&](uint8_t& b) {
        if (pos >= data.size())
            return false;
        b = uint8_t(data[pos++]);
        return true;
    };
    // One L1 byte reaches 8 x 512 dots; wider rows repeat it per 4096 dots.
    const size_t groups = bytesPerRow == 0 ? 1 : (bytesPerRow + 511) / 512;
    std::vector<uint8_t> previous(bytesPerRow, 0);
    while (pos < data.size()) {
        std::vector<uint8_t> row = previous;
        // Each group has its own top byte, so a repeated row is one zero byte per group.
        for (size_t g = 0; g < groups; ++g) {
            uint8_t l1;
            if (!next(l1))
                return std::nullopt;
            for (int i = 0; i < 8; ++i) {
                if (!(l1 & (0x80 >> i)))
                    continue;
                uint8_t l2;
                // A set bit promises something below it, so an empty branch is malformed.
                if (!next(l2) || l2 == 0)
                    return std::nullopt;
                for (int j = 0; j < 8; ++j) {
                    if (!(l2 & (0x80 >> j)))
                        continue;
                    uint8_t l3;
                    if (!next(l3) || l3 == 0)
                        return std::nullopt;
                    for (int k = 0; k < 8; ++k) {
                        if (!(l3 & (0x80 >> k)))
                            continue;
                        // Group 0 with i = 1, j = 2, k = 3 is byte 64 + 16 + 3 = 83.
                        const size_t at = g * 512 + size_t(i) * 64 + size_t(j) * 8 + size_t(k);
                        uint8_t b;
                        // A zero leaf would change nothing under XOR, so it is refused like one
                        // beyond the row's end.
                        if (!next(b) || at >= bytesPerRow || b == 0)
                            return std::nullopt;
                        row[at] ^= b;
                    }
                }
            }
        }
        out.rows.push_back(row);
        previous = row;
    }
    return out;
}

}  // namespace topix
