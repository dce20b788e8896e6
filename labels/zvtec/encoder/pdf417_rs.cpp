// PDF417 error correction (ISO/IEC 15438 5.10): Reed-Solomon over GF(929)
// with the generator polynomial (x - 3)(x - 3^2)...(x - 3^k).
#include "pdf417.h"

#include <array>

namespace zvtec::pdf417 {
namespace {

constexpr int kPrime = 929;

// Coefficients of the generator for K codewords, constant term first,
// without the leading 1.
std::vector<int> generator(int k)
{
    std::vector<int> g{1};  // constant first
    int root = 1;
    for (int i = 1; i <= k; ++i) {
        root = root * 3 % kPrime;
        std::vector<int> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j + 1] = (next[j + 1] + g[j]) % kPrime;
            next[j] = (next[j] + kPrime - g[j] * root % kPrime) % kPrime;
        }
        g = std::move(next);
    }
    g.pop_back();
    return g;
}

} // namespace

int autoLevel(int count)
{
    const int k = count / 10;
    int t = 0;
    for (int bit = 1; bit <= k && bit > 0; bit <<= 1) {
        if (k & bit)
            t = bit;
    }
    if (t > 1 && (k & (t >> 1)))
        t <<= 1;
    if (t < 2)
        t = 2;
    int level = -1;
    for (int v = t; v > 1; v >>= 1)
        ++level;
    return level;
}

std::vector<int> errorCorrection(const std::vector<int>& data, int level)
{
    // The nine generators are built once, on first use, negated modulo the
    // prime so that each step below is one multiply-add and one remainder.
    static const std::array<std::vector<int>, 9> kNegatedGenerators = [] {
        std::array<std::vector<int>, 9> all;
        for (int l = 0; l < 9; ++l) {
            all[size_t(l)] = generator(1 << (l + 1));
            for (int& c : all[size_t(l)])
                c = (kPrime - c) % kPrime;
        }
        return all;
    }();
    const int k = 1 << (level + 1);
    const int* g = kNegatedGenerators[size_t(level)].data();
    std::vector<int> ec(size_t(k), 0);
    int* e = ec.data();
    for (int d : data) {
        const int t = (d + e[k - 1]) % kPrime;
        for (int j = k - 1; j > 0; --j)
            e[j] = (e[j - 1] + t * g[j]) % kPrime;
        e[0] = t * g[0] % kPrime;
    }
    // In symbol order (highest term first), negated.
    std::vector<int> out(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j)
        out[size_t(j)] = (kPrime - e[k - 1 - j]) % kPrime;
    return out;
}

} // namespace zvtec::pdf417
