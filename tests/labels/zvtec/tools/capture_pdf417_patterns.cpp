// Writes the PDF417 codeword pattern table (ISO/IEC 15438 annex, clusters 0,
// 3 and 6) as C++ source, read off symbols drawn by libzint: each symbol
// carries numeric-compaction codewords chosen to cover the table, and every
// pattern read must agree with every other reading of the same codeword.
// The table is then verified independently by decoding with zxing-cpp
// (tst_pdf417_zxing.cpp). Run: capture_pdf417_patterns > pdf417_patterns.inc
#include "encoder/pdf417.h"
#include "../base900.h"

#include <zint.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Eight groups of 15 codewords plus the length and the latch make 122. Level 5 adds 64 for error
// correction, so 186 codewords need 19 rows of 10, leaving 4 pads.
constexpr int kColumns = 10;
constexpr int kLevel = 5;
constexpr int kGroups = 8;


bool moduleSet(const zint_symbol* s, int row, int col)
{
    return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1;
}

// Element widths (bar first) of the 17 modules at COL.
uint32_t readWidths(const zint_symbol* s, int row, int col)
{
    // Each width becomes one decimal digit, so a bar of 8, six elements of 1 and a space of 3 read
    // as 81111113. This works while each width is below 10.
    uint32_t widths = 0;
    int run = 0;
    bool current = true;
    for (int m = 0; m < 17; ++m) {
        const bool bit = moduleSet(s, row, col + m);
        if (bit == current) {
            ++run;
        } else {
            widths = widths * 10 + uint32_t(run);
            run = 1;
            current = bit;
        }
    }
    return widths * 10 + uint32_t(run);
}

} // namespace

int main()
{
    // Zero marks a pattern not yet seen; a real reading is never zero because its widths add up to
    // 17.
    std::vector<std::vector<uint32_t>> table(3, std::vector<uint32_t>(929, 0));
    std::mt19937 rng(929);
    int missing = 3 * 929;
    for (int round = 0; round < 2000 && missing > 0; ++round) {
        // Choose each group's codewords: first one keeps "1" + 44 digits in range.
        std::vector<int> numeric;
        std::string digits;
        for (int g = 0; g < kGroups; ++g) {
            std::vector<int> group;
            for (int i = 0; i < 15; ++i) {
                // The length and latch codewords take positions 0 and 1. Group 1, index 3 is
                // position 20, which is row 2 and therefore table index 2.
                const int k = 2 + g * 15 + i;           // position in the symbol
                const int cluster = (k / kColumns) % 3;
                int value = -1;
                if (i == 0) {
                    // The range 438 to 873 keeps the value between 1.002e44 and 1.9995e44 whatever
                    // the other 14 codewords are: 45 digits starting with 1. At 437 it could fall
                    // below 1e44.
                    value = 438 + int(rng() % 436);
                } else {
                    // Prefers a value whose pattern is still unknown in this row's cluster; once
                    // the tries run out, any value will do.
                    for (int tries = 0; tries < 900 && value < 0; ++tries) {
                        const int v = int((rng() + unsigned(tries)) % 900);
                        if (!table[size_t(cluster)][size_t(v)])
                            value = v;
                    }
                    if (value < 0)
                        value = int(rng() % 900);
                }
                group.push_back(value);
            }
            const std::string dec = toDecimal(group);
            if (dec.size() != 45 || dec[0] != '1') {
                std::fprintf(stderr, "group out of range\n");
                return 1;
            }
            // Numeric compaction puts a 1 before each 44 digits, so it is dropped here and zint's
            // own encoding restores it, arriving at the chosen codewords.
            digits += dec.substr(1);
            numeric.insert(numeric.end(), group.begin(), group.end());
        }
        zint_symbol* s = ZBarcode_Create();
        s->symbology = BARCODE_PDF417;
        s->option_1 = kLevel;
        s->option_2 = kColumns;
        if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(digits.data()), int(digits.size())) >= 5) {
            std::fprintf(stderr, "zint: %s\n", s->errtxt);
            return 1;
        }
        const int rows = s->rows;
        const int ecCount = 1 << (kLevel + 1);
        // Rebuilds the codewords zint should have drawn. The length counts itself and the pads but
        // not error correction: 190 - 64 = 126 for 19 rows. Groups stay below 900, so the patterns
        // from 900 to 928 can only come from the latch, pads and error correction.
        std::vector<int> cw{rows * kColumns - ecCount, zvtec::pdf417::kLatchNumeric};
        cw.insert(cw.end(), numeric.begin(), numeric.end());
        cw.resize(size_t(rows * kColumns - ecCount), zvtec::pdf417::kPad);
        const auto ec = zvtec::pdf417::errorCorrection(cw, kLevel);
        cw.insert(cw.end(), ec.begin(), ec.end());
        for (int r = 0; r < rows; ++r) {
            if (readWidths(s, r, 0) != 81111113) {
                std::fprintf(stderr, "start pattern not found in row %d\n", r);
                return 1;
            }
            for (int c = 0; c < kColumns; ++c) {
                const int value = cw[size_t(r * kColumns + c)];
                // The first 34 modules are the start pattern and the left row indicator, 17 each;
                // data column 2 starts at module 68.
                const uint32_t w = readWidths(s, r, 34 + 17 * c);
                uint32_t& slot = table[size_t(r % 3)][size_t(value)];
                if (slot == 0) {
                    slot = w;
                    --missing;
                } else if (slot != w) {
                    std::fprintf(stderr, "conflict: cluster %d value %d\n", r % 3, value);
                    return 1;
                }
            }
        }
        ZBarcode_Delete(s);
    }
    if (missing > 0) {
        std::fprintf(stderr, "%d patterns not covered\n", missing);
        return 1;
    }
    // Printing waits until the table is full, so a failed run leaves no partial table on standard
    // output.
    for (int cluster = 0; cluster < 3; ++cluster) {
        std::printf("    {  // cluster %d\n", cluster * 3);
        for (int v = 0; v < 929; ++v)
            std::printf("%s%u,%s", v % 8 == 0 ? "        " : " ", table[size_t(cluster)][size_t(v)],
                        (v % 8 == 7 || v == 928) ? "\n" : "");
        std::printf("    },\n");
    }
    return 0;
}
