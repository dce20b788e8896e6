// PCX decoding: a 128-byte header, run-length coded scan lines of all planes
// one after another, and for 8-bit pictures a palette after the marker 12.
#include "pcx_reader.h"

#include <QVector>

#include <algorithm>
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
constexpr size_t kMaxRun = 63;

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

// Run-length decoding, one scan line (all its planes) at a time.
class RunDecoder {
public:
    explicit RunDecoder(std::string_view body) : body_(body) {}

    // Fills LINE completely; false when the data ends first. A run that
    // passes the end of a line goes on into the next one, as writers do.
    bool line(std::vector<uint8_t>& line)
    {
        size_t filled = 0;
        while (filled < line.size()) {
            if (pending_ == 0) {
                if (i_ >= body_.size())
                    return false;
                uint8_t b = static_cast<uint8_t>(body_[i_++]);
                size_t count = 1;
                if ((b & 0xC0) == 0xC0) {
                    count = b & 0x3F;
                    if (i_ >= body_.size())
                        return false;
                    b = static_cast<uint8_t>(body_[i_++]);
                }
                value_ = b;
                pending_ = count;
                continue;
            }
            const size_t n = std::min(pending_, line.size() - filled);
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), n, value_);
            filled += n;
            pending_ -= n;
        }
        return true;
    }

private:
    std::string_view body_;
    size_t i_ = 0;
    size_t pending_ = 0;
    uint8_t value_ = 0;
};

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
    // One pair of bytes codes at most 63 bytes: a picture larger than the
    // file can hold is refused before anything is allocated for it.
    const std::string_view body = bytes.substr(kHeaderSize);
    if (lineBytes * static_cast<size_t>(height) > body.size() / 2 * kMaxRun + kMaxRun)
        return {};

    QVector<QRgb> palette(256);
    for (int i = 0; i < 16; ++i)
        palette[i] = paletteColour(bytes, kOffPalette16 + 3 * static_cast<size_t>(i));
    if (bits == 1 && planes == 1) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    } else if (bits == 8 && planes == 1) {
        const size_t at = bytes.size() - kPalette256Size;
        const bool hasPalette = bytes.size() >= kHeaderSize + kPalette256Size
                                && static_cast<uint8_t>(bytes[at]) == kPaletteMarker;
        for (int i = 0; i < 256; ++i)
            palette[i] = hasPalette ? paletteColour(bytes, at + 1 + 3 * static_cast<size_t>(i)) : qRgb(i, i, i);
    }

    // The picture in a format as compact as the file's: one bit per pixel,
    // a palette index, or three colour bytes.
    const bool mono = bits == 1 && planes == 1;
    const bool rgb = bits == 8 && planes == 3;
    QImage image(width, height, mono ? QImage::Format_Mono : rgb ? QImage::Format_RGB888 : QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    if (mono)
        image.setColorTable({palette[0], palette[1]});
    else if (!rgb)
        image.setColorTable(palette.mid(0, bits == 8 ? 256 : 16));

    RunDecoder runs(body);
    std::vector<uint8_t> line(lineBytes);
    for (int y = 0; y < height; ++y) {
        if (!runs.line(line))
            return {};
        uint8_t* out = image.scanLine(y);
        if (mono) {
            std::copy_n(line.begin(), (width + 7) / 8, out);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (rgb) {
                out[3 * x] = line[static_cast<size_t>(x)];
                out[3 * x + 1] = line[static_cast<size_t>(bytesPerLine + x)];
                out[3 * x + 2] = line[static_cast<size_t>(2 * bytesPerLine + x)];
            } else if (bits == 8) {
                out[x] = line[static_cast<size_t>(x)];
            } else if (bits == 4) {
                const uint8_t b = line[static_cast<size_t>(x / 2)];
                out[x] = (x % 2 == 0) ? (b >> 4) : (b & 0x0F);
            } else {
                uint8_t index = 0;
                for (int p = 0; p < planes; ++p) {
                    const uint8_t b = line[static_cast<size_t>(p) * bytesPerLine + static_cast<size_t>(x / 8)];
                    if (b & (0x80 >> (x % 8)))
                        index |= static_cast<uint8_t>(1 << p);
                }
                out[x] = index;
            }
        }
    }
    return image;
}

}  // namespace zvtec
