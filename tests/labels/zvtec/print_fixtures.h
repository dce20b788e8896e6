// Shared pieces of the print and preview tests: a label state from file text,
// a glyph renderer that needs no fonts, and byte helpers.
#pragma once

#include "encoder/bit_matrix.h"
#include "glyph_renderer.h"
#include "label_state.h"

#include <string>
#include <vector>

namespace printtest {

// A label state holding TEXT as its format file (LabelInfo read as a load
// does), with FIELDS set as field 1, 2, ...
zvtec::LabelState labelFromText(const std::string& text, const std::vector<std::string>& fields = {});

// Glyphs of a fixed shape: each byte of the text is a cell WIDTH dots wide
// (HEIGHT / 2 when WIDTH is 0) and HEIGHT dots high holding a pattern of the
// byte's value, so that bitmaps are the same on every machine. Records the
// requests it gets.
class FakeGlyphRenderer : public zvtec::GlyphRenderer {
public:
    struct Request {
        std::string text, face;
        int height, width;
        zvtec::TextStyle style;
    };
    std::vector<Request> requests;

    std::optional<zvtec::BitMatrix> renderLine(std::string_view text, std::string_view face,
                                               int height, int width, zvtec::TextStyle style) override;
    static zvtec::BitMatrix glyphs(std::string_view text, int height, int width);
};

std::string joined(const std::vector<std::string>& commands);
// Bytes as hex pairs, for readable failures on binary data.
std::string hex(const std::string& bytes);

// A random bitmap with about DENSITY percent black dots and some repeated rows.
zvtec::BitMatrix randomBitmap(int width, int height, int density, unsigned seed);

}  // namespace printtest
