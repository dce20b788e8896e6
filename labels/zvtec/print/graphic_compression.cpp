// Row compression of graphics.
#include "graphic_compression.h"

#include "tec_protocol.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zvtec {
namespace {

// Packs each bitmap row into bytes, XORs it with the row above and writes the difference as a tree
// of flag bytes followed by the non-zero data bytes. Each size here is eight times the next,
// because one flag byte marks at most eight parts; changing one size alone would break that match.
// The rows must be coded top to bottom, since each needs its predecessor.
constexpr size_t kGroupBytes = 512;
constexpr size_t kSubgroupBytes = 64;
constexpr size_t kLeafBytes = 8;

// Rounds the width up to whole bytes: 10 dots give 2 bytes, and dot 9 sets 0x40 in the second.
std::vector<uint8_t> packRow(const BitMatrix& bitmap, int y)
{
    std::vector<uint8_t> row((static_cast<size_t>(bitmap.width()) + 7) / 8);
    for (int x = 0; x < bitmap.width(); ++x) {
        if (bitmap.get(x, y))
            row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
    return row;
}

bool anyNonZero(const std::vector<uint8_t>& data, size_t begin, size_t end)
{
    return std::any_of(data.begin() + static_cast<std::ptrdiff_t>(begin),
                       data.begin() + static_cast<std::ptrdiff_t>(end),
                       [](uint8_t b) { return b != 0; });
}

// The flag byte over up to eight parts of SIZE bytes from BEGIN to END.
uint8_t flags(const std::vector<uint8_t>& data, size_t begin, size_t end, size_t size)
{
    uint8_t f = 0;
    for (size_t i = 0; i < 8 && begin + i * size < end; ++i) {
        const size_t b = begin + i * size;
        // The last part may be short, so its end is cut at END before the bytes are tested.
        if (anyNonZero(data, b, std::min(b + size, end)))
            f |= static_cast<uint8_t>(0x80u >> i);
    }
    return f;
}

// For an 80-byte row where only byte 70 is set, to 0x01, this writes 0x40 (second subgroup), 0x80
// (its first leaf), 0x02 (seventh byte), then 0x01.
void codeRow(const std::vector<uint8_t>& data, std::string& out)
{
    // The g == 0 test lets even an empty row write its one level-1 byte.
    for (size_t g = 0; g < data.size() || g == 0; g += kGroupBytes) {
        const size_t gEnd = std::min(g + kGroupBytes, data.size());
        out += static_cast<char>(flags(data, g, gEnd, kSubgroupBytes));
        for (size_t s = g; s < gEnd; s += kSubgroupBytes) {
            const size_t sEnd = std::min(s + kSubgroupBytes, gEnd);
            if (!anyNonZero(data, s, sEnd))
                continue;
            out += static_cast<char>(flags(data, s, sEnd, kLeafBytes));
            for (size_t l = s; l < sEnd; l += kLeafBytes) {
                const size_t lEnd = std::min(l + kLeafBytes, sEnd);
                if (!anyNonZero(data, l, lEnd))
                    continue;
                out += static_cast<char>(flags(data, l, lEnd, 1));
                for (size_t i = l; i < lEnd; ++i) {
                    if (data[i] != 0)
                        out += static_cast<char>(data[i]);
                }
            }
        }
    }
}

}  // namespace

std::optional<std::string> compressGraphic(const BitMatrix& bitmap)
{
    std::string body;
    std::vector<uint8_t> above((static_cast<size_t>(bitmap.width()) + 7) / 8);
    for (int y = 0; y < bitmap.height(); ++y) {
        std::vector<uint8_t> row = packRow(bitmap, y);
        // An unchanged row codes as level-1 bytes of 0 only: the single byte
        // 0 for rows up to 4096 dots, one per 512-byte group beyond, so that
        // wide rows stay readable.
        std::vector<uint8_t> change(row.size());
        for (size_t i = 0; i < row.size(); ++i)
            change[i] = row[i] ^ above[i];
        codeRow(change, body);
        above = std::move(row);
        // Tested after each row, so an oversized graphic stops early instead of being coded to the
        // end.
        if (body.size() > static_cast<size_t>(tec::kGraphicLengthMax))
            return std::nullopt;
    }
    std::string out;
    // A body of 300 bytes gives 0x01, 0x2C.
    out += static_cast<char>((body.size() >> 8) & 0xFF);
    out += static_cast<char>(body.size() & 0xFF);
    return out + body;
}

}  // namespace zvtec
