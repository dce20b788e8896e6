// PDF417 (ISO/IEC 15438), not truncated, no macro: compaction, error
// correction, layout and the bitmap. The steps are exposed for the tests.
#pragma once

#include "bit_matrix.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zvtec {

// The symbol for DATA, or nothing when an argument is refused (angle not a
// quarter turn, module width or row height 0, rows not 0 or 3..90, columns
// not 0 or 1..30, level not -1 or 0..8, empty data), when the codewords do
// not fit, or when the layout leaves 3..90 rows and 1..30 columns.
// Rows and columns 0 and level -1 mean automatic. Width is
// moduleWidth * (17 * columns + 69) pixels, height rowHeight * rows.
std::optional<BitMatrix> pdf417Symbol(std::string_view data, int rows, int columns, int level,
                                      int angle, int moduleWidth, int rowHeight);

namespace pdf417 {

inline constexpr int kLatchText = 900;
inline constexpr int kLatchByte = 901;
inline constexpr int kLatchNumeric = 902;
inline constexpr int kShiftByte = 913;
inline constexpr int kLatchByte6 = 924;
inline constexpr int kPad = 900;
inline constexpr int kMaxCodewords = 928;  // data + error correction, ISO/IEC 15438 5.7

// The data codewords for DATA (without the length descriptor).
std::vector<int> compact(std::string_view data);

// The automatic error-correction level for COUNT data codewords.
int autoLevel(int count);

// The 2^(level+1) error-correction codewords for DATA (descriptor included),
// in symbol order.
std::vector<int> errorCorrection(const std::vector<int>& data, int level);

struct Layout {
    int rows = 0;
    int columns = 0;
};

// Rows and columns for N codewords; nothing when outside 3..90 x 1..30.
std::optional<Layout> chooseLayout(int n, int rows, int columns, int moduleWidth, int rowHeight);

// The complete codeword matrix, row by row, without row indicators.
struct Codewords {
    std::vector<int> codewords;  // descriptor, data, padding, error correction
    Layout layout;
    int level = 0;
};
std::optional<Codewords> encode(std::string_view data, int rows, int columns, int level,
                                int moduleWidth, int rowHeight);

// The unturned symbol of CW: start, left indicator, codewords, right
// indicator and stop in every row; no quiet zone.
BitMatrix draw(const Codewords& cw, int moduleWidth, int rowHeight);

// The row indicator values of row ROW (left, right).
std::pair<int, int> rowIndicators(int row, const Layout& layout, int level);

// The 17-module pattern of CODEWORD in CLUSTER 0, 1 or 2 (clusters 0, 3, 6 of
// the standard): element widths as eight decimal digits, bar first.
uint32_t patternWidths(int cluster, int codeword);

// The same pattern as 17 module bits, the first module in bit 16, 1 for bar.
uint32_t patternModules(int cluster, int codeword);

// Element widths (bar first, most significant digit first) as module bits,
// the first module in the highest used bit.
constexpr uint32_t widthsToModules(uint32_t widths)
{
    uint8_t digits[10] = {};
    int count = 0;
    for (uint32_t w = widths; w > 0; w /= 10)
        digits[count++] = uint8_t(w % 10);
    uint32_t bits = 0;
    bool bar = true;
    for (int i = count - 1; i >= 0; --i) {
        for (int k = 0; k < digits[i]; ++k)
            bits = (bits << 1) | (bar ? 1u : 0u);
        bar = !bar;
    }
    return bits;
}

} // namespace pdf417
} // namespace zvtec
