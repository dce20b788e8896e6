// Picture files to one-bit bitmaps.
#include "picture_loader.h"

#include "file_io.h"
#include "pcx_reader.h"
#include "tec_protocol.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace zvtec {
namespace {

bool isAbsolute(std::string_view name)
{
    return name.starts_with('/') || (name.size() >= 2 && name[1] == ':');
}

BitMatrix blackPixels(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    BitMatrix m(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            m.set(x, y, qAlpha(row[x]) >= 128 && qGray(row[x]) < 128);
    }
    return m;
}

// Source span [first, last) of destination index I of N over a source of S.
std::pair<int, int> span(int i, int n, int s)
{
    const int first = static_cast<int>(int64_t(i) * s / n);
    const int last = std::max(first + 1, static_cast<int>(int64_t(i + 1) * s / n));
    return {first, std::min(last, s)};
}

}  // namespace

std::vector<std::string> PictureLoader::candidates(std::string_view name) const
{
    if (isAbsolute(name))
        return {std::string(name)};
    std::vector<std::string> out;
    const size_t slash = labelFile_.rfind('/');
    if (slash != std::string::npos)
        out.push_back(labelFile_.substr(0, slash + 1) + std::string(name));
    out.emplace_back(name);
    return out;
}

QImage PictureLoader::load(std::string_view name) const
{
    for (const std::string& candidate : candidates(name)) {
        if (std::optional<std::string> bytes = readWholeFile(candidate))
            return decodePicture(*bytes);
    }
    return {};
}

QImage decodePicture(std::string_view bytes)
{
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QImage image = QImage::fromData(data);
    if (!image.isNull())
        return image.copy();
    if (looksLikePcx(bytes))
        return readPcx(bytes);
    // TGA files carry no signature, so Qt does not find them by content, and
    // Qt reads only those with the version 2 footer: older files get one
    // (no extension or developer area) before they are read as TGA.
    QByteArray tga(data);
    tga.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.", 17).append('\0');
    return QImage::fromData(tga, "TGA");
}

BitMatrix pictureBitmap(const QImage& picture, int width, int height, int rotation)
{
    const bool across = rotation == 1 || rotation == 3;
    const int w = std::max(0, across ? height : width);
    const int h = std::max(0, across ? width : height);
    if (w > tec::kGraphicSideMax || h > tec::kGraphicSideMax)
        return {};
    BitMatrix out(w, h);
    if (picture.isNull() || w == 0 || h == 0)
        return out;
    static constexpr int kAngles[] = {0, 90, 180, 270};
    BitMatrix source = blackPixels(picture);
    if (rotation >= 1 && rotation <= 3)
        source = source.rotated(kAngles[rotation]);
    for (int y = 0; y < h; ++y) {
        const auto [y0, y1] = span(y, h, source.height());
        for (int x = 0; x < w; ++x) {
            const auto [x0, x1] = span(x, w, source.width());
            bool black = false;
            for (int sy = y0; sy < y1 && !black; ++sy)
                for (int sx = x0; sx < x1 && !black; ++sx)
                    black = source.get(sx, sy);
            out.set(x, y, black);
        }
    }
    return out;
}

}  // namespace zvtec
