// JPEG (and MJPEG frame) decoding with libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap.h"

namespace lumacast {

// Decodes to a BGR picture; false on any decoding error or a picture with
// more than maxPixels pixels.
bool decodeJpeg(const uint8_t* data, size_t n, Picture& out, size_t maxPixels);

}  // namespace lumacast
