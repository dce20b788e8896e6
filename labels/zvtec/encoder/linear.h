// The linear entry of the encoder: checks, corrections, the bar row and the
// bitmap, for the symbologies of symbologies.h; and the Code 128 entry.
#pragma once

#include "bar_pattern.h"
#include "bit_matrix.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

inline constexpr size_t kLinearDataCut = 61;   // data is cut to this many characters
inline constexpr size_t kLinearMaxLength = 60;

// Human-readable digits of EAN and UPC symbols, placed in the unturned symbol:
// left edge X in modules, the font cell's height in modules (12, or 9 for the
// small first and last digits) and its top edge TOP modules above the bottom.
struct HumanReadableText {
    std::string text;
    int xModules = 0;
    int cellModules = 12;
    int topModules = 12;
};

struct LinearSymbol {
    BitMatrix bitmap;                     // already turned by the angle
    std::string data;                     // the data drawn, after corrections
    std::vector<HumanReadableText> texts; // empty unless asked for and room for them
};

// Looks up the symbology, checks DATA and the sizes in the fixed order, corrects
// check digits and returns the symbol; nothing on any failure.
std::optional<LinearSymbol> linearSymbol(int symbology, std::string_view data, int narrow, int wide,
                                         int barHeight, int angle, bool humanReadable);

// The checked and corrected data and its element sequence (the bar row before
// it becomes pixels), or nothing; the first half of linearSymbol.
struct LinearElements {
    const Symbology* symbology = nullptr;
    std::string data;
    BarPattern pattern;
};
std::optional<LinearElements> linearElements(int symbology, std::string_view data, int narrow,
                                             int wide, int barHeight, int angle);

// Code 128 from plain data: code-set selection (mode 100 or 110), then drawn
// as symbology 16 with MODULE as the narrow width.
std::optional<LinearSymbol> code128Symbol(int mode, std::string_view data, int module, int barHeight,
                                          int angle);

const Symbology* findSymbology(int number);

} // namespace zvtec
