// PDF417 layout and drawing: rows and columns, padding, row indicators
// (ISO/IEC 15438 5.8.2) and the start and stop patterns.
#include "pdf417.h"

#include <cstdlib>

namespace zvtec {
namespace pdf417 {
namespace {

// Turns data bytes into a PDF417 bitmap. pdf417Symbol checks the arguments, encode builds the
// codeword matrix, draw paints it, and the result is then turned if an angle was asked for. The
// order inside encode matters: the total codeword count decides the layout, the layout decides the
// padding, and error correction is computed last because it covers the padding. A refusal at any
// step comes back as an empty optional. encode and draw do not repeat the argument checks, so a
// direct caller must keep to the same ranges.
constexpr int kMinRows = 3, kMaxRows = 90;
constexpr int kMinColumns = 1, kMaxColumns = 30;
constexpr int kMaxDataCodewords = 926;     // with the length descriptor, "fewer than 927"
constexpr uint32_t kStart = widthsToModules(81111113);   // 17 modules
constexpr uint32_t kStop = widthsToModules(711311121);   // 18 modules
constexpr int kCodewordModules = 17;
// Larger pictures are refused as memory that cannot be had.
constexpr long long kMaxPixels = 1LL << 26;

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// Tries column counts upwards until the picture is at least twice as wide as it is high. q is the
// width to height ratio in thousandths, less 2000, so it is negative while the picture is still
// too narrow.
Layout automaticLayout(int n, int moduleWidth, int rowHeight)
{
    long long previous = 0;
    for (int c = 1; c <= 29; ++c) {
        const int rows = ceilDiv(n, c);
        const long long q = (long long)moduleWidth * (17LL * c + 69) * 1000 / ((long long)rowHeight * rows) - 2000;
        if (q >= 0) {
            int columns = c;
            // The column count before may lie closer to 2:1 and is taken if its ratio was above
            // 1.5. With n = 98, module width 1 and row height 3, 4 columns give q = -174 and 5
            // give 566, so the result is 25 rows by 4 columns.
            if (c > 1 && std::llabs(previous) < q && std::llabs(previous) < 500)
                columns = c - 1;
            return {ceilDiv(n, columns), columns};
        }
        previous = q;
    }
    return {ceilDiv(n, 29), 30};
}

// Writes MODULES modules of BITS (the first in the highest bit) to ROW from
// pixel X on.
void drawModules(uint8_t* row, int& x, int moduleWidth, uint32_t bits, int modules)
{
    uint8_t* out = row + x;
    // x moves past the pattern here, so successive calls in draw join without a gap.
    x += modules * moduleWidth;
    if (moduleWidth == 1) {  // the common case, one store per module
        for (int k = modules - 1; k >= 0; --k)
            *out++ = uint8_t((bits >> k) & 1u);
        return;
    }
    for (int k = modules - 1; k >= 0; --k) {
        const uint8_t black = uint8_t((bits >> k) & 1u);
        for (int px = 0; px < moduleWidth; ++px)
            *out++ = black;
    }
}

} // namespace

// A single given dimension fixes the other by rounding up. If both are given but hold fewer than n
// codewords, the request is dropped and the automatic layout is used.
std::optional<Layout> chooseLayout(int n, int rows, int columns, int moduleWidth, int rowHeight)
{
    Layout l;
    if (rows > 0 && columns == 0) {
        l = {rows, ceilDiv(n, rows)};
    } else if (columns > 0 && rows == 0) {
        l = {std::max(ceilDiv(n, columns), kMinRows), columns};
    } else if (rows > 0 && columns > 0 && rows * columns >= n) {
        l = {rows, columns};
    } else {
        l = automaticLayout(n, moduleWidth, rowHeight);
    }
    // Rounding up or a large request can pass the codeword limit. 58 x 16 is exactly 928, so it
    // holds any n that encode lets through, but it replaces the caller's rows and columns.
    if ((long long)l.rows * l.columns > kMaxCodewords)
        l = {58, 16};
    // Sizes the symbol cannot have are refused rather than drawn.
    if (l.rows < kMinRows || l.rows > kMaxRows || l.columns < kMinColumns || l.columns > kMaxColumns)
        return std::nullopt;
    return l;
}

// Spreads row count, column count and level over three successive rows, with left and right
// carrying different parts. Each part stays below 30, so base can be added without overlap. Row 4
// of a 25 x 4 symbol at level 2 has base 30, rowsPart 8 and levelPart 6, giving 36 and 38.
std::pair<int, int> rowIndicators(int row, const Layout& layout, int level)
{
    const int base = 30 * (row / 3);
    const int rowsPart = (layout.rows - 1) / 3;
    const int levelPart = level * 3 + (layout.rows - 1) % 3;
    const int columnsPart = layout.columns - 1;
    switch (row % 3) {
    case 0: return {base + rowsPart, base + columnsPart};
    case 1: return {base + levelPart, base + rowsPart};
    default: return {base + columnsPart, base + levelPart};
    }
}

std::optional<Codewords> encode(std::string_view data, int rows, int columns, int level,
                                int moduleWidth, int rowHeight)
{
    std::vector<int> body = compact(data);
    const int dataCount = int(body.size()) + 1;
    if (dataCount > kMaxDataCodewords)
        return std::nullopt;
    if (level == -1)
        level = autoLevel(dataCount);
    const int ecCount = 1 << (level + 1);
    // The level is not lowered to make the data fit: 865 data codewords get automatic level 5,
    // hence 64 for correction, and the sum of 929 is refused.
    if (dataCount + ecCount > kMaxCodewords)
        return std::nullopt;
    const auto layout = chooseLayout(dataCount + ecCount, rows, columns, moduleWidth, rowHeight);
    if (!layout)
        return std::nullopt;
    // The descriptor counts itself, the data and the padding, but not the error correction. With
    // 90 data codewords at level 2 in a 25 x 4 layout it is 100 - 8 = 92, which leaves two pads.
    const int descriptor = layout->rows * layout->columns - ecCount;
    Codewords out;
    out.layout = *layout;
    out.level = level;
    out.codewords.reserve(size_t(layout->rows * layout->columns));
    out.codewords.push_back(descriptor);
    out.codewords.insert(out.codewords.end(), body.begin(), body.end());
    out.codewords.resize(size_t(descriptor), kPad);
    const std::vector<int> ec = errorCorrection(out.codewords, level);
    out.codewords.insert(out.codewords.end(), ec.begin(), ec.end());
    return out;
}

} // namespace pdf417

std::optional<BitMatrix> pdf417Symbol(std::string_view data, int rows, int columns, int level,
                                      int angle, int moduleWidth, int rowHeight)
{
    using namespace pdf417;
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return std::nullopt;
    if (moduleWidth <= 0 || rowHeight <= 0)
        return std::nullopt;
    if (!(rows == 0 || (rows >= kMinRows && rows <= kMaxRows)))
        return std::nullopt;
    if (!(columns == 0 || (columns >= kMinColumns && columns <= kMaxColumns)))
        return std::nullopt;
    if (level < -1 || level > 8 || data.empty())
        return std::nullopt;
    const auto cw = encode(data, rows, columns, level, moduleWidth, rowHeight);
    if (!cw)
        return std::nullopt;
    // The 69 modules are start, two row indicators and stop: 17 + 17 + 17 + 18.
    const long long width = (long long)moduleWidth * (kCodewordModules * cw->layout.columns + 69);
    const long long height = (long long)rowHeight * cw->layout.rows;
    if (width * height > kMaxPixels)
        return std::nullopt;
    BitMatrix m = draw(*cw, moduleWidth, rowHeight);
    if (angle == 0)
        return m;
    return m.rotated(angle);
}

namespace pdf417 {

BitMatrix draw(const Codewords& cw, int moduleWidth, int rowHeight)
{
    const Layout& l = cw.layout;
    BitMatrix m{moduleWidth * (kCodewordModules * l.columns + 69), rowHeight * l.rows};
    for (int r = 0; r < l.rows; ++r) {
        // The cluster repeats every three rows, in step with the cases of rowIndicators.
        const int cluster = r % 3;
        const auto [left, right] = rowIndicators(r, l, cw.level);
        const int y0 = r * rowHeight;
        uint8_t* row = m.row(y0);
        int x = 0;
        drawModules(row, x, moduleWidth, kStart, 17);
        drawModules(row, x, moduleWidth, patternModules(cluster, left), kCodewordModules);
        for (int c = 0; c < l.columns; ++c)
            drawModules(row, x, moduleWidth, patternModules(cluster, cw.codewords[size_t(r * l.columns + c)]),
                        kCodewordModules);
        drawModules(row, x, moduleWidth, patternModules(cluster, right), kCodewordModules);
        drawModules(row, x, moduleWidth, kStop, 18);
        // Only the first pixel line of a row is drawn; the others are copies of it.
        for (int y = y0 + 1; y < y0 + rowHeight; ++y)
            m.copyRow(y0, y);
    }
    return m;
}

} // namespace pdf417
} // namespace zvtec
