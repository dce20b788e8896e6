// An independent decoder of the printer's compressed graphics (type 3), from
// the printer maker's description: a two-byte length, then per row a 0 byte
// for "same as the row above" or a bit tree over 512/64/8-byte groups whose
// leaves are XORed onto the row above.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace topix {

struct Decoded {
    std::vector<std::vector<uint8_t>> rows;  // row bytes, leftmost dot in the top bit
    size_t declaredLength = 0;
};

// Decodes DATA (length bytes included) for rows of BYTESPERROW bytes; nothing
// when the data is malformed or its length bytes disagree with its size.
std::optional<Decoded> decode(const std::string& data, size_t bytesPerRow);

}  // namespace topix
