// PCX decoding: a 128-byte header, run-length coded scan lines of all planes
// one after another, and for 8-bit pictures a palette after the marker 12.
#include "pcx_reader.h"

#include <cstdint>
#include <vector>

namespace zvtec {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint8_t kMaker = 10;
constexpr uint8_t kRunLengthCoding = 1;
constexpr uint8_t kPaletteMarker = 12;
constexpr size_t kPalette256Size = 769;  // marker and 256 RGB triples
constexpr int kMaxSide = 16384;

// Header offsets.
constexpr size_t kOffCoding = 2, kOffBits = 3, kOffXMin = 4, kOffYMin = 6, kOffXMax = 8,
                 kOffYMax = 10, kOffPalette16 = 16, kOffPlanes = 65, kOffBytesPerLine = 66;

int u16(std::string_view b, size_t at)
{
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8);
}

QRgb paletteColour(std::string_view b, size_t at)
{
    return qRgb(static_cast<uint8_t>(b[at]), static_cast<uint8_t>(b[at + 1]),
                static_cast<uint8_t>(b[at + 2]));
}

// The decoded scan lines: HEIGHT lines of PLANES x BYTESPERLINE bytes each.
bool decodeRuns(std::string_view body, size_t total, std::vector<uint8_t>& out)
{
    out.reserve(total);
    size_t i = 0;
    while (out.size() < total) {
        if (i >= body.size())
            return false;
        uint8_t b = static_cast<uint8_t>(body[i++]);
        size_t count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            if (i >= body.size())
                return false;
            b = static_cast<uint8_t>(body[i++]);
        }
        for (size_t k = 0; k < count && out.size() < total; ++k)
            out.push_back(b);
    }
    return true;
}

}  // namespace

bool looksLikePcx(std::string_view bytes)
{
    return bytes.size() >= kHeaderSize && static_cast<uint8_t>(bytes[0]) == kMaker
           && static_cast<uint8_t>(bytes[kOffCoding]) == kRunLengthCoding;
}

QImage readPcx(std::string_view bytes)
{
    if (!looksLikePcx(bytes))
        return {};
    const int bits = static_cast<uint8_t>(bytes[kOffBits]);
    const int planes = static_cast<uint8_t>(bytes[kOffPlanes]);
    const int width = u16(bytes, kOffXMax) - u16(bytes, kOffXMin) + 1;
    const int height = u16(bytes, kOffYMax) - u16(bytes, kOffYMin) + 1;
    const int bytesPerLine = u16(bytes, kOffBytesPerLine);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return {};
    const bool known = (bits == 1 && (planes == 1 || planes == 4)) || (bits == 4 && planes == 1)
                       || (bits == 8 && (planes == 1 || planes == 3));
    if (!known || bytesPerLine * 8 < width * bits)
        return {};

    const size_t lineBytes = static_cast<size_t>(planes) * static_cast<size_t>(bytesPerLine);
    std::vector<uint8_t> data;
    if (!decodeRuns(bytes.substr(kHeaderSize), lineBytes * static_cast<size_t>(height), data))
        return {};

    std::vector<QRgb> palette(256);
    for (int i = 0; i < 16; ++i)
        palette[static_cast<size_t>(i)] = paletteColour(bytes, kOffPalette16 + 3 * static_cast<size_t>(i));
    if (bits == 1 && planes == 1) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    } else if (bits == 8 && planes == 1) {
        const size_t at = bytes.size() - kPalette256Size;
        const bool hasPalette = bytes.size() >= kHeaderSize + kPalette256Size
                                && static_cast<uint8_t>(bytes[at]) == kPaletteMarker;
        for (int i = 0; i < 256; ++i)
            palette[static_cast<size_t>(i)] =
                hasPalette ? paletteColour(bytes, at + 1 + 3 * static_cast<size_t>(i)) : qRgb(i, i, i);
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = data.data() + static_cast<size_t>(y) * lineBytes;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bits == 8 && planes == 3) {
                out[x] = qRgb(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]);
            } else if (bits == 8) {
                out[x] = palette[line[x]];
            } else if (bits == 4) {
                const uint8_t b = line[x / 2];
                out[x] = palette[(x % 2 == 0) ? (b >> 4) : (b & 0x0F)];
            } else {
                int index = 0;
                for (int p = 0; p < planes; ++p) {
                    const uint8_t b = line[static_cast<size_t>(p) * bytesPerLine + x / 8];
                    if (b & (0x80 >> (x % 8)))
                        index |= 1 << p;
                }
                out[x] = palette[static_cast<size_t>(index)];
            }
        }
    }
    return image;
}

}  // namespace zvtec
