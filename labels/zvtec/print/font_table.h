// The printer's own fonts, letters "A" to "T", with the Windows face and cell
// the preview draws them in. Two variants: below 300 dots per inch and above.
#pragma once

#include <string_view>

namespace zvtec {

struct PrinterFont {
    char letter;
    const char* name;
    const char* face;   // Windows face name the preview asks for
    int height;         // cell height, dots
    int width;          // character width, dots
    int gap;            // gap between characters, dots
    int weight;         // 400 normal, 700 bold
};

inline constexpr int kPrinterFontMagnificationMax = 9;  // both directions, every font

// The font of LETTER (one character, exact match) for RESOLUTION dots per
// inch, or null for any other text.
const PrinterFont* findPrinterFont(std::string_view letter, int resolution);

}  // namespace zvtec
