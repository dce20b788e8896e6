// PDF417 codeword patterns (ISO/IEC 15438 annex A), clusters 0, 3 and 6:
// element widths bar first, 17 modules each. Every entry is decoded back by
// an independent reader in the tests.
#include "pdf417.h"

#include <array>

namespace zvtec::pdf417 {
namespace {

constexpr uint32_t kPatterns[3][929] = {
#include "pdf417_patterns.inc"
};

// The same patterns as module bits, first module in bit 16, made at compile time.
constexpr std::array<std::array<uint32_t, 929>, 3> kModules = [] {
    std::array<std::array<uint32_t, 929>, 3> out{};
    for (size_t c = 0; c < 3; ++c)
        for (size_t w = 0; w < 929; ++w)
            out[c][w] = widthsToModules(kPatterns[c][w]);
    return out;
}();

} // namespace

uint32_t patternWidths(int cluster, int codeword)
{
    return kPatterns[cluster][codeword];
}

uint32_t patternModules(int cluster, int codeword)
{
    return kModules[size_t(cluster)][size_t(codeword)];
}

} // namespace zvtec::pdf417
