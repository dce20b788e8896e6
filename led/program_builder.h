// The display program: one stream of a root record, pages and items, every
// record a multiple of 4 bytes, little-endian. Pure: texts come rendered
// through a Rasterizer, movie frames through a callback, times as arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bitmap.h"
#include "lumacast_errors.h"
#include "lumacast.h"
#include "rasterizer.h"

namespace lumacast {

// Days from 1 January of the year 1 (that day being 1), proleptic Gregorian.
int32_t dayNumber(int year, int month, int day);

class ProgramBuilder {
public:
    // Each call returns false and leaves the stream as it was on failure;
    // error() says why.
    bool makeRoot(int32_t type, int32_t mode);
    bool addLeaf(int32_t pageParam);
    // Picture item (tag 49): `p2` at +2, `p16`, `p18` at +16, +18.
    bool addPicture(const Picture& pic, const LedRect& rect, int32_t p2, int32_t p16, int32_t p18);
    // String item (tag 51): the text bytes as given, a zero byte, padding.
    bool addString(const std::string& text, const LedRect& rect, int32_t p2, int32_t p16, int32_t p18, int32_t p28,
                   int32_t p32);
    // Clock item (tag 50) in format 1 to 10; `year` gives formats 1 and 4 their century digits.
    bool addClock(const LedRect& rect, int32_t p2, const FontSpec& font, int32_t format, int year, Rasterizer& r);
    // Count-up (tag 58) or count-down (tag 57) from `reference`.
    bool addCount(const LedRect& rect, int32_t p2, const FontSpec& font, int32_t p6, const LedSystemTime& reference,
                  bool down, Rasterizer& r);
    // Movie item (tag 56): frames pulled from `next` until it returns false.
    bool addMovie(const LedRect& rect, const std::function<bool(Picture&)>& next);

    // True when a root and a page take items; else error() says which is missing.
    bool ready();
    bool hasProgram() const { return hasRoot_; }
    int32_t mode() const { return mode_; }
    const std::vector<uint8_t>& stream() const { return stream_; }
    LedError error() const { return error_; }

private:
    size_t beginItem(uint16_t tag, int32_t p2, const LedRect& rect, size_t headerSize);
    void endItem(size_t start);
    bool appendGlyphBlock(const std::vector<std::u32string>& texts, const FontSpec& font, Rasterizer& r);

    std::vector<uint8_t> stream_;
    bool hasRoot_ = false;
    bool hasPage_ = false;
    size_t page_ = 0;
    int32_t mode_ = 0;
    LedError error_ = LedError::Ok;
};

}  // namespace lumacast
