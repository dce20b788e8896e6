// Turning a one-bit picture by quarter turns.
#include "bit_matrix.h"

#include <algorithm>

namespace zvtec {

// Both rows must lie inside the picture, as index() checks no range.
void BitMatrix::copyRow(int from, int to)
{
    const auto src = bits_.begin() + std::ptrdiff_t(index(0, from));
    std::copy(src, src + width_, bits_.begin() + std::ptrdiff_t(index(0, to)));
}

// Returns a new picture and leaves this one as it is; quarter turns swap width and height. An
// angle other than 90, 180 or 270 gives an unturned copy.
BitMatrix BitMatrix::rotated(int angle) const
{
    switch (angle) {
    case 90: {
        // Counter-clockwise: the right column becomes the top row.
        BitMatrix out(height_, width_);
        // In a 3 x 2 picture, pixel (2, 0) goes to (0, 0) and pixel (0, 0) to (0, 2).
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                out.set(y, width_ - 1 - x, get(x, y));
        return out;
    }
    case 180: {
        BitMatrix out(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                out.set(width_ - 1 - x, height_ - 1 - y, get(x, y));
        return out;
    }
    case 270: {
        BitMatrix out(height_, width_);
        // The left column becomes the top row, read from the bottom up: in a 3 x 2 picture (0, 1)
        // goes to (0, 0) and (0, 0) to (1, 0).
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                out.set(height_ - 1 - y, x, get(x, y));
        return out;
    }
    default:
        return *this;
    }
}

} // namespace zvtec
