// The checks and the turn around a glyph renderer.
#include "glyph_renderer.h"

#include "tec_protocol.h"

#include <cstdlib>

namespace zvtec {

// Splits a style number into its four attributes and wraps a renderer's line drawing with checks
// before and after, then turns the result.
TextStyle TextStyle::fromNumber(int style)
{
    // The remainder is taken before abs, so even the lowest int has a valid absolute value; 10101
    // becomes 101, underlined and bold.
    const int s = std::abs(style % 10000);
    return {s / 1000 % 10 != 0, s / 100 % 10 != 0, s / 10 % 10 != 0, s % 10 != 0};
}

std::optional<BitMatrix> textBitmap(GlyphRenderer& renderer, std::string_view text,
                                    std::string_view face, int height, int width, int style,
                                    int rotation)
{
    if (rotation < 0 || rotation > 3 || text.empty() || height == 0)
        return std::nullopt;
    // No graphic command can carry a text larger than this.
    if (std::llabs(height) > tec::kGraphicSideMax || std::llabs(width) > tec::kGraphicSideMax)
        return std::nullopt;
    std::optional<BitMatrix> line = renderer.renderLine(text, face.substr(0, kFaceNameMax),
                                                        std::abs(height), std::abs(width),
                                                        TextStyle::fromNumber(style));
    // An empty bitmap counts as a failure, so callers get no zero-sized graphic.
    if (!line || line->width() <= 0 || line->height() <= 0)
        return std::nullopt;
    if (rotation == 0)
        return line;
    return line->rotated(rotation * 90);
}

}  // namespace zvtec
