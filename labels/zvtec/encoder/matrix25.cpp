// Matrix 2 of 5: each digit as bar, space, bar, space, bar with the 2 of 5
// pattern and a narrow space after it; the start and stop characters share
// one pattern, wide bar then four narrow elements. (Variants differ here:
// some encoders draw that first bar wider than the wide element.)
#include "symbologies.h"

namespace zvtec {
namespace {

constexpr const char* kStartStop = "wnnnn";

std::optional<BarPattern> encode(std::string_view data)
{
    BarPattern p;
    p.addNarrowWide(kStartStop);
    p.add(1);
    for (char c : data) {
        p.addNarrowWide(kTwoOfFiveDigits[c - '0']);
        p.add(1);
    }
    p.addNarrowWide(kStartStop);
    return p;
}

} // namespace

const Symbology kMatrix25 = {13, "Matrix 25", true, 0, allDigits, nullptr, encode};

} // namespace zvtec
