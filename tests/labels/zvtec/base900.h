// Decimal text of a base-900 number, the form PDF417's numeric compaction
// packs 15 codewords into: shared by the tests and the pattern capture tool.
#pragma once

#include <string>
#include <vector>

// Decimal text of the base-900 number DIGITS (most significant first).
inline std::string toDecimal(const std::vector<int>& digits)
{
    std::vector<int> dec{0};  // least significant first
    for (int d : digits) {
        int carry = d;
        for (int& x : dec) {
            const int v = x * 900 + carry;
            x = v % 10;
            carry = v / 10;
        }
        while (carry) {
            dec.push_back(carry % 10);
            carry /= 10;
        }
    }
    std::string s;
    for (auto it = dec.rbegin(); it != dec.rend(); ++it)
        s += char('0' + *it);
    return s;
}
