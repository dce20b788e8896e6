// Picture files to one-bit bitmaps.
#include "picture_loader.h"

#include "file_io.h"
#include "pcx_reader.h"
#include "tec_protocol.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zvtec {
namespace {

bool isAbsolute(std::string_view name)
{
    return name.starts_with('/') || (name.size() >= 2 && name[1] == ':');
}

// Source span [first, last) of destination index I of N over a source of S.
std::pair<int, int> span(int i, int n, int s)
{
    const int first = static_cast<int>(int64_t(i) * s / n);
    const int last = std::max(first + 1, static_cast<int>(int64_t(i + 1) * s / n));
    return {first, std::min(last, s)};
}

// Black pixels of row Y of PICTURE into FLAGS (1 black): opaque and of luma
// below 128. Row by row, so a large picture is never copied whole.
void blackRow(const QImage& picture, int y, std::vector<uint8_t>& flags)
{
    const int w = picture.width();
    QImage converted;
    const QRgb* row = nullptr;
    if (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32) {
        row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    } else {
        converted = picture.copy(0, y, w, 1).convertToFormat(QImage::Format_ARGB32);
        if (converted.isNull()) {
            std::fill(flags.begin(), flags.end(), 0);
            return;
        }
        row = reinterpret_cast<const QRgb*>(converted.constScanLine(0));
    }
    for (int x = 0; x < w; ++x)
        flags[static_cast<size_t>(x)] = qAlpha(row[x]) >= 128 && qGray(row[x]) < 128;
}

// For each source index along an axis of S pixels stretched over N: the
// destination indexes [first, last) whose source span holds it.
struct AxisMap {
    std::vector<int> first, last;
    AxisMap(int n, int s) : first(static_cast<size_t>(s), n), last(static_cast<size_t>(s), 0)
    {
        for (int i = 0; i < n; ++i) {
            const auto [a, b] = span(i, n, s);
            for (int k = a; k < b; ++k) {
                first[static_cast<size_t>(k)] = std::min(first[static_cast<size_t>(k)], i);
                last[static_cast<size_t>(k)] = std::max(last[static_cast<size_t>(k)], i + 1);
            }
        }
    }
};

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
        if (std::optional<std::string> bytes = readWholeFile(candidate, kPictureFileMax))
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
    // The picture is turned, then stretched; a dot is black when any pixel
    // of the turned picture in its span is. Each source pixel is mapped to
    // the dots it reaches, one source row at a time: time grows with the
    // picture and the bitmap, memory with the bitmap alone.
    const int sw = picture.width(), sh = picture.height();
    const AxisMap mapX(w, across ? sh : sw);
    const AxisMap mapY(h, across ? sw : sh);
    std::vector<uint8_t> flags(static_cast<size_t>(sw));
    for (int sy = 0; sy < sh; ++sy) {
        blackRow(picture, sy, flags);
        for (int sx = 0; sx < sw; ++sx) {
            if (!flags[static_cast<size_t>(sx)])
                continue;
            // Where the pixel lies in the turned picture (as BitMatrix::rotated turns).
            int rx = sx, ry = sy;
            switch (rotation) {
            case 1: rx = sy; ry = sw - 1 - sx; break;
            case 2: rx = sw - 1 - sx; ry = sh - 1 - sy; break;
            case 3: rx = sh - 1 - sy; ry = sx; break;
            default: break;
            }
            const size_t ix = static_cast<size_t>(rx), iy = static_cast<size_t>(ry);
            for (int y = mapY.first[iy]; y < mapY.last[iy]; ++y)
                for (int x = mapX.first[ix]; x < mapX.last[ix]; ++x)
                    out.set(x, y, true);
        }
    }
    return out;
}

}  // namespace zvtec
