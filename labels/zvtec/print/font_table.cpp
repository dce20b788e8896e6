// The printer font table, as the printer maker's driver lists it.
#include "font_table.h"

#include <iterator>

namespace zvtec {
namespace {

// Holds two fixed tables of twenty fonts and finds a row by its letter. The resolution picks the
// table first, then the letter picks the row, so one letter can differ in size, gap and weight
// between the two: E is 59 dots high at weight 700 in the low table, 60 dots at 400 in the high
// one. The rows are constants of static lifetime, so a returned pointer stays valid and is not the
// caller's to free.
constexpr int kHighResolution = 300;

// Below 300 dots per inch.
constexpr PrinterFont kLowFonts[] = {
    {'A', "TEC Font A", "Times New Roman", 34, 18, 2, 400},
    {'B', "TEC Font B", "Times New Roman", 42, 25, 2, 400},
    {'C', "TEC Font C", "Times New Roman", 42, 25, 2, 700},
    {'D', "TEC Font D", "Times New Roman", 51, 27, 2, 700},
    {'E', "TEC Font E", "Times New Roman", 59, 32, 2, 700},
    {'F', "TEC Font F", "Times New Roman", 51, 27, 2, 400},
    {'G', "TEC Font G", "Arial", 25, 15, 2, 400},
    {'H', "TEC Font H", "Arial", 42, 23, 2, 400},
    {'I', "TEC Font I", "Arial", 51, 28, 2, 400},
    {'J', "TEC Font J", "Arial", 51, 29, 2, 700},
    {'K', "TEC Font K", "Arial", 59, 35, 2, 700},
    {'L', "TEC Font L", "Arial", 51, 28, 2, 400},
    {'M', "TEC Font M", "Arial", 76, 50, 2, 700},
    {'N', "TEC Font N", "Arial", 40, 18, 2, 400},
    {'O', "TEC Font O", "Courier New", 30, 16, 2, 400},
    {'P', "TEC Font P", "Courier New", 42, 23, 2, 700},
    {'Q', "TEC Font Q", "Courier New", 42, 23, 2, 400},
    {'R', "TEC Font R", "Courier New", 51, 29, 2, 700},
    {'S', "TEC OCR-A", "OCR-A BT", 34, 18, 2, 400},
    {'T', "TEC OCR-B", "OCR-B-10 BT", 34, 18, 2, 400},
};

// 300 dots per inch and above.
constexpr PrinterFont kHighFonts[] = {
    {'A', "TEC Font A", "Times New Roman", 34, 15, 3, 400},
    {'B', "TEC Font B", "Times New Roman", 43, 20, 3, 400},
    {'C', "TEC Font C", "Times New Roman", 42, 19, 3, 700},
    {'D', "TEC Font D", "Times New Roman", 51, 20, 3, 700},
    {'E', "TEC Font E", "Times New Roman", 60, 24, 3, 400},
    {'F', "TEC Font F", "Times New Roman", 51, 19, 3, 400},
    {'G', "TEC Font G", "Arial", 25, 11, 3, 400},
    {'H', "TEC Font H", "Arial", 42, 16, 3, 400},
    {'I', "TEC Font I", "Arial", 51, 19, 3, 700},
    {'J', "TEC Font J", "Arial", 51, 22, 3, 700},
    {'K', "TEC Font K", "Arial", 60, 25, 3, 400},
    {'L', "TEC Font L", "Arial", 51, 17, 3, 400},
    {'M', "TEC Font M", "Arial", 76, 44, 3, 400},
    {'N', "TEC Font N", "Arial", 40, 15, 3, 700},
    {'O', "TEC Font O", "Courier New", 30, 15, 3, 700},
    {'P', "TEC Font P", "Courier New", 42, 18, 3, 400},
    {'Q', "TEC Font Q", "Courier New", 42, 17, 3, 400},
    {'R', "TEC Font R", "Courier New", 51, 22, 3, 700},
    {'S', "TEC OCR-A", "OCR-A BT", 51, 27, 3, 400},
    {'T', "TEC OCR-B", "OCR-B-10 BT", 51, 27, 3, 400},
};

// Both tables must keep the same length: findPrinterFont binds one reference to either array,
// which works only while their types match.
static_assert(std::size(kLowFonts) == 20 && std::size(kHighFonts) == 20);

}  // namespace

const PrinterFont* findPrinterFont(std::string_view letter, int resolution)
{
    // Keeps letter[0] below from reading an empty view, and stops "AB" from passing as A.
    if (letter.size() != 1)
        return nullptr;
    // 299 still takes the low table and 300 the high one; 0 or a negative resolution also falls to
    // the low table.
    const auto& table = resolution < kHighResolution ? kLowFonts : kHighFonts;
    for (const PrinterFont& font : table) {
        // The comparison is case-sensitive, so "a" runs through the whole table and ends in null.
        if (font.letter == letter[0])
            return &font;
    }
    return nullptr;
}

}  // namespace zvtec
