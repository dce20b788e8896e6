// Texts drawn in a computer font as one-bit bitmaps, for the print job's
// graphics and the preview. The drawing itself sits behind an interface so
// that tests can pin whole print jobs with a renderer of their own.
#pragma once

#include "encoder/bit_matrix.h"

#include <optional>
#include <string_view>

namespace zvtec {

inline constexpr size_t kFaceNameMax = 31;  // longer face names are cut

// The attributes of a String object's style number: thousands digit strikes
// out, hundreds underlines, tens italic, units bold; only the value modulo
// 10000 counts.
struct TextStyle {
    bool strikeOut = false;
    bool underline = false;
    bool italic = false;
    bool bold = false;
    static TextStyle fromNumber(int style);
    bool operator==(const TextStyle&) const = default;
};

class GlyphRenderer {
public:
    virtual ~GlyphRenderer() = default;
    // TEXT (GBK) on one line in face FACE (GBK, at most 31 bytes) with an em
    // height of HEIGHT dots and an average character width of WIDTH dots (0:
    // the face's own), black on white, unturned: a bitmap as wide as the
    // text's advance and as high as the font's line; nothing when no bitmap
    // can be made, or when it would be wider or higher than a graphic
    // command can carry (then it is not drawn at all).
    virtual std::optional<BitMatrix> renderLine(std::string_view text, std::string_view face,
                                                int height, int width, TextStyle style) = 0;
};

// The text bitmap of a String object: nothing for a rotation outside 0..3,
// an empty text, a height of 0, or a height or width beyond what a graphic
// command can carry (9999 dots); otherwise the renderer's line, turned by
// ROTATION quarter turns counter-clockwise (a turned bitmap is as high as the
// text is long).
std::optional<BitMatrix> textBitmap(GlyphRenderer& renderer, std::string_view text,
                                    std::string_view face, int height, int width, int style,
                                    int rotation);

}  // namespace zvtec
