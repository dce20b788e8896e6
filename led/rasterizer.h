// Text to picture: the builder asks a Rasterizer, so tests can supply a
// fake and the library uses FreeType (text_raster.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "bitmap.h"

namespace lumacast {

struct FontSpec {
    std::string family;      // UTF-8
    int pointSize = 12;      // at 96 dots per inch
    uint32_t colorref = 0;   // 0x00BBGGRR
    bool monochrome = false; // no anti-aliasing (1- and 2-bit colour modes)
};

class Rasterizer {
public:
    virtual ~Rasterizer() = default;
    // A picture exactly as large as the text, black, with the text drawn at
    // 0,0 in the font's colour. False when no font can be had, or when the
    // picture would pass kMaxPicturePixels or kMaxPictureSide: then OUT has
    // the width and height it would have had and no pixels.
    virtual bool render(const std::u32string& text, const FontSpec& font, Picture& out) = 0;
};

}  // namespace lumacast
