// Industrial 2 of 5: the digits in bars only, each bar followed by a narrow
// space; start wide, wide, narrow bars; stop wide, narrow, wide; no check digit.
#include "symbologies.h"

namespace zvtec {
namespace {

void addBars(BarPattern& p, std::string_view bars)
{
    for (char b : bars) {
        p.add(b == 'w' ? 2 : 1);
        p.add(1);
    }
}

std::optional<BarPattern> encode(std::string_view data)
{
    BarPattern p;
    addBars(p, "wwn");
    for (char c : data)
        addBars(p, kTwoOfFiveDigits[c - '0']);
    addBars(p, "wnw");
    return p;
}

} // namespace

const Symbology kCode25 = {12, "CODE 25", true, 0, allDigits, nullptr, encode};

} // namespace zvtec
