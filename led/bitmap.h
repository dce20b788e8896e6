// Pictures and their conversion to the controller's bitmap records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumacast {

// A 24-bit picture: blue, green, red bytes per pixel, rows 3 * width apart.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), bgr(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}
    uint8_t* pixel(int x, int y) { return bgr.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3; }
    const uint8_t* pixel(int x, int y) const {
        return bgr.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    }
};

// Largest side a record's 16-bit fields can state.
inline constexpr int kMaxPictureSide = 65535;
// Largest picture the library allocates (pixels), whatever the sides allow.
inline constexpr size_t kMaxPicturePixels = size_t{16} * 1024 * 1024;

// The brightness table: channel value to display level.
extern const uint8_t kBrightness[256];

// Colour modes with bitmap records: 1 (1 bit), 2 (2 bits), 3 (RGB565), 4 (red, green bytes).
bool hasBitmapRecords(int mode);

// Appends the bitmap record of `pic` in `mode`; `param2` is the parameter
// of mode 2 records. Appends nothing for a mode outside 1 to 4.
void appendBitmapRecord(std::vector<uint8_t>& out, const Picture& pic, int mode, uint16_t param2);

}  // namespace lumacast
