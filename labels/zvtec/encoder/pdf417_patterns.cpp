// PDF417 codeword patterns (ISO/IEC 15438 annex A), clusters 0, 3 and 6:
// element widths bar first, 17 modules each. Every entry is decoded back by
// an independent reader in the tests.
#include "pdf417.h"

namespace zvtec::pdf417 {
namespace {

constexpr uint32_t kPatterns[3][929] = {
#include "pdf417_patterns.inc"
};

} // namespace

uint32_t patternWidths(int cluster, int codeword)
{
    return kPatterns[cluster][codeword];
}

} // namespace zvtec::pdf417
