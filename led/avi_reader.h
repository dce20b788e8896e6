// A small AVI reader: the first video stream of a RIFF AVI file, frames
// uncompressed (24-bit DIB) or MJPEG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap.h"

namespace lumacast {

class AviReader {
public:
    // Null when the file cannot be read, is not AVI, has no video stream,
    // or its frames are in a format this reader does not decode.
    static std::unique_ptr<AviReader> open(const std::string& path, size_t maxFileBytes);

    int width() const { return width_; }
    int height() const { return height_; }
    // The next frame in file order; false when none can be read.
    bool next(Picture& frame);

private:
    AviReader() = default;
    bool parse();
    bool decode(const uint8_t* data, size_t n, Picture& frame) const;

    std::vector<uint8_t> file_;
    std::vector<std::pair<size_t, size_t>> frames_;  // offset, size
    size_t cursor_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool bottomUp_ = true;
    bool mjpeg_ = false;
    int videoStream_ = -1;
};

}  // namespace lumacast
