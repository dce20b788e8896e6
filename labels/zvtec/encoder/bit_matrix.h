// A one-bit picture: true for a printed (black) pixel. The Windows bitmap of
// the old library (bit 0 black) is made from it only where one is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvtec {

class BitMatrix {
public:
    BitMatrix() = default;
    BitMatrix(int width, int height) : width_(width), height_(height), bits_(size_t(width) * size_t(height)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool get(int x, int y) const { return bits_[index(x, y)] != 0; }
    void set(int x, int y, bool black) { bits_[index(x, y)] = black ? 1 : 0; }
    // The pixels of row Y, one byte each (1 black), for drawing whole rows.
    uint8_t* row(int y) { return bits_.data() + index(0, y); }
    // Row FROM copied over row TO.
    void copyRow(int from, int to);

    // The picture turned counter-clockwise by ANGLE (0, 90, 180 or 270).
    BitMatrix rotated(int angle) const;

    bool operator==(const BitMatrix&) const = default;

private:
    size_t index(int x, int y) const { return size_t(y) * size_t(width_) + size_t(x); }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bits_;
};

} // namespace zvtec
