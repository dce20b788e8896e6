// The element sequence of a linear symbol, before it becomes pixels, and the
// shape every symbology file shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

// Elements alternate bar and space, starting with a bar unless FIRSTISBAR is
// false (a leading quiet zone). Widths are modules for single-width
// symbologies and 1 (narrow) or 2 (wide) for two-width ones.
struct BarPattern {
    std::vector<uint8_t> widths;
    std::vector<uint8_t> guard;  // 1 for bars that reach down into the text line
    bool firstIsBar = true;

    void add(int width, bool isGuard = false);
    // Adds one element per digit of ELEMENTS ("2331112").
    void addWidths(std::string_view elements, bool isGuard = false);
    // Adds one element per letter: 'n' narrow (1), 'w' wide (2).
    void addNarrowWide(std::string_view elements);
    bool nextIsBar() const { return (widths.size() % 2 == 0) == firstIsBar; }
};

// One symbology of the linear entry. DATA reaches ENCODE checked by
// VALIDCHARS and already corrected by CORRECT (when there is one).
struct Symbology {
    int number;
    const char* name;
    bool twoWidth;          // narrow/wide elements, width ratio checked
    int fixedLength;        // exact length, or 0 for 1..60
    bool (*validChars)(std::string_view data);
    void (*correct)(std::string& data);  // may be null
    std::optional<BarPattern> (*encode)(std::string_view data);
};

} // namespace zvtec
