// FreeType rasteriser. Not thread-safe: the program builder's lock covers it.
#include "text_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <string>

namespace lumacast {
namespace {

// Draws a text into a colour picture, with fontconfig choosing the font file and FreeType
// rendering the glyphs. render gets a face from Impl, sets its pixel size, measures the text in
// one pass and draws it in a second. Opened faces are kept and shared between calls, so the size
// has to be set on each call. Loading a character overwrites the face's glyph slot, so its pixels
// are copied out before the next load.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

}  // namespace

struct FreeTypeRasterizer::Impl {
    FT_Library library = nullptr;
    // Keyed by file and face index, because one font file can hold several faces.
    std::map<std::pair<std::string, int>, FT_Face> faces;

    ~Impl() {
        // Faces go first: closing the library frees those still open, and they must not be
        // released twice.
        for (auto& [k, f] : faces) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }

    // The returned face belongs to the map, so callers must not free it. Null means no match or a
    // file that would not open.
    FT_Face face(const std::u32string& text, const std::string& family) {
        FcPattern* pat = FcPatternCreate();
        if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // A Chinese family name ("宋体") asks for a Chinese font even where
        // that family is not installed, so digits and ideographs match.
        const bool chineseName = std::any_of(family.begin(), family.end(), [](char c) { return c & 0x80; });
        if (chineseName) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcCharSet* cs = FcCharSetCreate();
        for (char32_t c : text) FcCharSetAddChar(cs, static_cast<FcChar32>(c));
        FcPatternAddCharSet(pat, FC_CHARSET, cs);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // Fontconfig needs both substitutions done before matching. The match is the nearest font,
        // not necessarily the family asked for.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        FcCharSetDestroy(cs);
        FcPatternDestroy(pat);
        if (!match) return nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        FT_Face f = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The key copies the path, since `file` points into `match`, which is destroyed below.
            const auto key = std::make_pair(std::string(reinterpret_cast<char*>(file)), index);
            auto it = faces.find(key);
            if (it != faces.end()) {
                f = it->second;
            } else if (FT_New_Face(library, key.first.c_str(), index, &f) == 0) {
                faces[key] = f;
            } else {
                f = nullptr;
            }
        }
        FcPatternDestroy(match);
        return f;
    }
};

FreeTypeRasterizer::FreeTypeRasterizer() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}

FreeTypeRasterizer::~FreeTypeRasterizer() = default;

bool FreeTypeRasterizer::render(const std::u32string& text, const FontSpec& font, Picture& out) {
    if (!impl_->library || font.pointSize <= 0 || font.pointSize > 1000) return false;
    FT_Face f = impl_->face(text, font.family);
    if (!f) return false;
    // Points to pixels, rounded to nearest: 11 points give (1056 + 36) / 72 = 15.
    const int px = (font.pointSize * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch;
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px)) != 0) return false;
    const FT_Int32 loadFlags = FT_LOAD_RENDER | (font.monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // Metrics are in 1/64 pixel; adding 63 rounds up so that no part row is lost. The descender is
    // normally negative, hence the sign change below.
    const int ascent = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-f->size->metrics.descender + 63) >> 6);
    const int height = std::max(1, ascent + descent);

    // First pass: the advance width.
    long width = 0;
    for (char32_t c : text) {
        // A character that cannot be loaded takes no width here and is skipped again when drawing.
        if (FT_Load_Char(f, c, FT_LOAD_DEFAULT) != 0) continue;
        width += (f->glyph->advance.x + 32) >> 6;
    }
    if (width > kMaxPictureSide || static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxPicturePixels) {
        // Sized but without pixels: the caller tells "too large" from "no font".
        out = Picture();
        // One past the limit is enough to show the excess, and keeps a huge width within int.
        out.width = static_cast<int>(std::min<long>(width, kMaxPictureSide + 1L));
        out.height = height;
        return false;
    }
    out = Picture(static_cast<int>(width), height);
    const uint8_t red = static_cast<uint8_t>(font.colorref & 0xFF);
    const uint8_t green = static_cast<uint8_t>(font.colorref >> 8 & 0xFF);
    const uint8_t blue = static_cast<uint8_t>(font.colorref >> 16 & 0xFF);

    long pen = 0;
    for (char32_t c : text) {
        if (FT_Load_Char(f, c, loadFlags) != 0) continue;
        const FT_GlyphSlot g = f->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            // `ascent` is the baseline's row and bitmap_top the glyph's height above it: with 13
            // and 10, drawing starts at row 3.
            const int y = ascent - g->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= height) continue;
            // Rows are `pitch` bytes apart, which can differ from the width because of padding.
            const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const long x = pen + g->bitmap_left + static_cast<long>(col);
                if (x < 0 || x >= width) continue;
                unsigned cover;
                // Monochrome bitmaps pack eight pixels to a byte, leftmost in the high bit: column
                // 10 is bit 5 of byte 1.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) cover = (src[col >> 3] >> (7 - (col & 7)) & 1) ? 255 : 0;
                else cover = src[col];
                if (!cover) continue;
                uint8_t* p = out.pixel(static_cast<int>(x), y);
                // Pixels are stored blue, green, red. Taking the maximum keeps a neighbour's
                // pixels where glyphs overlap.
                p[0] = static_cast<uint8_t>(std::max<unsigned>(p[0], blue * cover / 255));
                p[1] = static_cast<uint8_t>(std::max<unsigned>(p[1], green * cover / 255));
                p[2] = static_cast<uint8_t>(std::max<unsigned>(p[2], red * cover / 255));
            }
        }
        pen += (g->advance.x + 32) >> 6;
    }
    return true;
}

}  // namespace lumacast
