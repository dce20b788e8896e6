// Bitmap records: header, pixel layout per colour mode, padding.
#include "bitmap.h"

#include <array>

#include "bytes.h"

namespace lumacast {
namespace {

constexpr uint16_t kBitmapTag = 54;
constexpr uint16_t kParamMode1 = 1;
constexpr uint16_t kParamMode34 = 5;
constexpr uint8_t kLitThreshold = 96;  // a channel above this lights a 1- or 2-bit pixel
constexpr size_t kBitmapHeader = 12;

// Fixed points of the table; between them it rises linearly, so it never
// falls and follows the controller's curve (near a power of 2.4) closely.
struct Anchor {
    int x, y;
};
constexpr Anchor kAnchors[] = {{0, 0}, {4, 0}, {5, 1}, {64, 13}, {128, 52}, {192, 129}, {240, 216}, {250, 240}, {255, 255}};

constexpr std::array<uint8_t, 256> makeTable() {
    std::array<uint8_t, 256> t{};
    for (size_t a = 0; a + 1 < sizeof kAnchors / sizeof kAnchors[0]; ++a) {
        const Anchor lo = kAnchors[a], hi = kAnchors[a + 1];
        for (int x = lo.x; x <= hi.x; ++x) {
            const int num = (hi.y - lo.y) * (x - lo.x);
            const int den = hi.x - lo.x;
            // Integer rounding to the nearest level, which keeps this constexpr. For x = 34
            // between (5,1) and (64,13), num is 348 and den 59, giving 1 + 755 / 118 = 7. A shared
            // anchor is written twice with the same value.
            t[static_cast<size_t>(x)] = static_cast<uint8_t>(lo.y + (2 * num + den) / (2 * den));
        }
    }
    return t;
}
constexpr auto kTable = makeTable();

// For v >= 0 and m > 0: 20 with m = 16 gives 32, and an exact multiple stays as it is.
int roundUp(int v, int m) { return (v + m - 1) / m * m; }

}  // namespace

const uint8_t kBrightness[256] = {
#define ROW(i) kTable[i], kTable[i + 1], kTable[i + 2], kTable[i + 3], kTable[i + 4], kTable[i + 5], kTable[i + 6], kTable[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),  ROW(64),  ROW(72),  ROW(80),
    ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168),
    ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

bool hasBitmapRecords(int mode) { return mode >= 1 && mode <= 4; }

void appendBitmapRecord(std::vector<uint8_t>& out, const Picture& pic, int mode, uint16_t param2) {
    if (!hasBitmapRecords(mode)) return;
    // Kept as an index, not a pointer, because the appends below may move the vector's storage.
    // The record may also follow others already in out.
    const size_t start = out.size();
    int height = pic.height;
    uint16_t param = kParamMode34;
    // The header states the padded height: 20 rows become 32 in mode 1.
    if (mode == 1) height = roundUp(pic.height, 32), param = kParamMode1;
    if (mode == 2) height = roundUp(pic.height, 16), param = param2;
    // Reserves the header; its last four bytes, the record size, are filled in at the end.
    out.resize(start + kBitmapHeader);
    store16(&out[start], kBitmapTag);
    store16(&out[start + 2], static_cast<uint16_t>(pic.width));
    store16(&out[start + 4], static_cast<uint16_t>(height));
    store16(&out[start + 6], param);

    if (mode == 1 || mode == 2) {
        const int rowsPerWord = mode == 1 ? 32 : 16;
        const int words = height / rowsPerWord;
        // Modes 1 and 2 run column by column, each word covering 32 or 16 rows downwards.
        for (int x = 0; x < pic.width; ++x) {
            for (int w = 0; w < words; ++w) {
                uint32_t word = 0;
                for (int r = 0; r < rowsPerWord; ++r) {
                    const int y = w * rowsPerWord + r;
                    // Rows added by the rounding stay 0, that is unlit.
                    if (y >= pic.height) break;
                    const uint8_t* p = pic.pixel(x, y);
                    if (mode == 1) {
                        // The topmost row takes the highest bit, and only red is looked at in this
                        // mode.
                        if (p[2] > kLitThreshold) word |= 1u << (31 - r);
                    } else {
                        // Each row takes two bits, green above red: row 0 uses bits 31 and 30, row
                        // 15 bits 1 and 0.
                        if (p[1] > kLitThreshold) word |= 1u << (31 - 2 * r);
                        if (p[2] > kLitThreshold) word |= 1u << (30 - 2 * r);
                    }
                }
                append32(out, word);
            }
        }
    } else {
        for (int y = 0; y < pic.height; ++y) {
            for (int x = 0; x < pic.width; ++x) {
                const uint8_t* p = pic.pixel(x, y);
                const uint8_t r = kBrightness[p[2]], g = kBrightness[p[1]], b = kBrightness[p[0]];
                // Mode 3 packs 5, 6 and 5 bits, so full red alone is 0xF800. Mode 4 drops blue,
                // and the little-endian append puts the green byte first.
                const uint16_t v = mode == 3 ? static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))
                                             : static_cast<uint16_t>(r << 8 | g);
                append16(out, v);
            }
        }
    }
    while ((out.size() - start) % 4) out.push_back(0);
    // The size includes header and padding, so it is known only now: one row of 3 pixels in mode 3
    // is 12 + 6 = 18, padded to 20.
    store32(&out[start + 8], static_cast<uint32_t>(out.size() - start));
}

}  // namespace lumacast
