// Interleaved 2 of 5 (ISO/IEC 16390): digit pairs, bars from the first digit
// and spaces from the second; an odd length gets a leading "0"; no check digit.
#include "symbologies.h"

namespace zvtec {

// 2 of 5 digit patterns: the wide elements of each digit (weights 1 2 4 7 0).
const char* const kTwoOfFiveDigits[10] = {
    "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn",
};

namespace {

std::optional<BarPattern> encode(std::string_view data)
{
    std::string digits(data);
    if (digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');
    BarPattern p;
    p.addNarrowWide("nnnn");
    for (size_t i = 0; i < digits.size(); i += 2) {
        const char* bars = kTwoOfFiveDigits[digits[i] - '0'];
        const char* spaces = kTwoOfFiveDigits[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            p.add(bars[k] == 'w' ? 2 : 1);
            p.add(spaces[k] == 'w' ? 2 : 1);
        }
    }
    p.addNarrowWide("wnn");
    return p;
}

} // namespace

const Symbology kItf25 = {4, "ITF 25", true, 0, allDigits, nullptr, encode};

} // namespace zvtec
