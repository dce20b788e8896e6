/*
 * Builds repeatable inputs for tests of print output and turns that output into comparable text.
 * Label states come from parsed text plus field values, and bitmaps come from arithmetic or a
 * seeded generator, so equal arguments give equal dots. The fake renderer logs a request before
 * drawing it, which lets a test check both what was asked for and what came back.
 */
#include "print_fixtures.h"

#include <cstdio>
#include <random>

namespace printtest {

zvtec::LabelState labelFromText(const std::string& text, const std::vector<std::string>& fields)
{
    zvtec::LabelState state;
    state.document.parse(text);
    // The settings are read out of the document, so it has to be parsed first.
    state.settings.loadFrom(state.document);
    for (size_t i = 0; i < fields.size(); ++i)
        state.fields.set(static_cast<int>(i) + 1, fields[i]);
    return state;
}

zvtec::BitMatrix FakeGlyphRenderer::glyphs(std::string_view text, int height, int width)
{
    // The lower bound keeps a cell one dot wide at heights 0 and 1; height 25 gives 12.
    const int cell = width > 0 ? width : std::max(1, height / 2);
    zvtec::BitMatrix m(cell * static_cast<int>(text.size()), height);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned v = static_cast<unsigned char>(text[i]);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < cell; ++x)
                m.set(static_cast<int>(i) * cell + x, y, ((x * 7 + y * 3 + v) % 5) < 2);
    }
    return m;
}

std::optional<zvtec::BitMatrix> FakeGlyphRenderer::renderLine(std::string_view text,
                                                              std::string_view face, int height,
                                                              int width, zvtec::TextStyle style)
{
    requests.push_back({std::string(text), std::string(face), height, width, style});
    return glyphs(text, height, width);
}

std::string joined(const std::vector<std::string>& commands)
{
    std::string out;
    for (const auto& c : commands)
        out += c;
    return out;
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    // Unsigned, or byte 0x80 could be sign-extended and overflow the two digits, space and
    // terminator that fit the buffer.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        out += buf;
    }
    return out;
}

zvtec::BitMatrix randomBitmap(int width, int height, int density, unsigned seed)
{
    std::mt19937 rng(seed);
    zvtec::BitMatrix m(width, height);
    for (int y = 0; y < height; ++y) {
        // Row 0 has no row above to copy, and the test on y comes first so that it draws no number
        // for this choice.
        if (y > 0 && rng() % 4 == 0) {  // a repeated row
            for (int x = 0; x < width; ++x)
                m.set(x, y, m.get(x, y - 1));
            continue;
        }
        for (int x = 0; x < width; ++x)
            m.set(x, y, static_cast<int>(rng() % 100) < density);
    }
    return m;
}

}  // namespace printtest
