// The EAN/UPC family (ISO/IEC 15420): EAN-13, UPC-A, EAN-8 and UPC-E. The
// check digit is always recomputed (weights 3 and 1 from the right) and
// written over the last digit; UPC-E always gets number system 0 and the
// check digit of its expanded UPC-A number. Quiet zones are part of the
// symbol: EAN-13 and UPC-A 9 + 95 + 9, EAN-8 7 + 67 + 7, UPC-E 9 + 51 + 7.
#include "symbologies.h"

namespace zvtec {
namespace {

// Set A (odd parity) elements, space first; set C is set A starting with a
// bar; set B is set A reversed.
constexpr const char* kSetA[10] = {
    "3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112",
};
// EAN-13: parity of digits 2..7 chosen by the first digit (A or B).
constexpr const char* kEan13Parity[10] = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};
// UPC-E number system 0: parity of the six digits chosen by the check digit.
constexpr const char* kUpcEParity[10] = {
    "BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA", "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB",
};

constexpr const char* kNormalGuard = "111";
constexpr const char* kCentreGuard = "11111";
constexpr const char* kUpcEEndGuard = "111111";

// Check digit over DIGITS (the number without its check digit).
char checkDigit(std::string_view digits)
{
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return char('0' + (10 - sum % 10) % 10);
}

void correctCheck(std::string& data)
{
    data.back() = checkDigit(std::string_view(data).substr(0, data.size() - 1));
}

void addDigit(BarPattern& p, char digit, char set, bool guard = false)
{
    std::string elements = kSetA[digit - '0'];
    if (set == 'B')
        elements = std::string(elements.rbegin(), elements.rend());
    p.addWidths(elements, guard);
}

BarPattern withQuiet(int modules)
{
    BarPattern p;
    p.firstIsBar = false;
    p.add(modules);
    return p;
}

std::optional<BarPattern> encodeEan13(std::string_view d)
{
    BarPattern p = withQuiet(9);
    p.addWidths(kNormalGuard, true);
    const char* parity = kEan13Parity[d[0] - '0'];
    for (int i = 1; i <= 6; ++i)
        addDigit(p, d[size_t(i)], parity[i - 1]);
    p.addWidths(kCentreGuard, true);
    for (int i = 7; i <= 12; ++i)
        addDigit(p, d[size_t(i)], 'C');
    p.addWidths(kNormalGuard, true);
    p.add(9);
    return p;
}

std::optional<BarPattern> encodeUpcA(std::string_view d)
{
    // The first and last digit's bars stand as long as the guards.
    BarPattern p = withQuiet(9);
    p.addWidths(kNormalGuard, true);
    for (int i = 0; i <= 5; ++i)
        addDigit(p, d[size_t(i)], 'A', i == 0);
    p.addWidths(kCentreGuard, true);
    for (int i = 6; i <= 11; ++i)
        addDigit(p, d[size_t(i)], 'C', i == 11);
    p.addWidths(kNormalGuard, true);
    p.add(9);
    return p;
}

std::optional<BarPattern> encodeEan8(std::string_view d)
{
    BarPattern p = withQuiet(7);
    p.addWidths(kNormalGuard, true);
    for (int i = 0; i <= 3; ++i)
        addDigit(p, d[size_t(i)], 'A');
    p.addWidths(kCentreGuard, true);
    for (int i = 4; i <= 7; ++i)
        addDigit(p, d[size_t(i)], 'C');
    p.addWidths(kNormalGuard, true);
    p.add(7);
    return p;
}

std::optional<BarPattern> encodeUpcE(std::string_view d)
{
    BarPattern p = withQuiet(9);
    p.addWidths(kNormalGuard, true);
    const char* parity = kUpcEParity[d[7] - '0'];
    for (int i = 1; i <= 6; ++i)
        addDigit(p, d[size_t(i)], parity[i - 1]);
    p.addWidths(kUpcEEndGuard, true);
    p.add(7);
    return p;
}

} // namespace

std::string expandUpcE(std::string_view d)
{
    // D is number system, six digits, check digit.
    const std::string x(d.substr(1, 6));
    std::string body;
    switch (x[5]) {
    case '0': case '1': case '2':
        body = x.substr(0, 2) + x[5] + "0000" + x.substr(2, 3);
        break;
    case '3':
        body = x.substr(0, 3) + "00000" + x.substr(3, 2);
        break;
    case '4':
        body = x.substr(0, 4) + "00000" + x[4];
        break;
    default:
        body = x.substr(0, 5) + "0000" + x[5];
        break;
    }
    return std::string(1, d[0]) + body;
}

namespace {

void correctUpcE(std::string& data)
{
    data[0] = '0';
    data.back() = checkDigit(expandUpcE(data));
}

} // namespace

const Symbology kEan13 = {3, "EAN 13", false, 13, allDigits, correctCheck, encodeEan13};
const Symbology kUpcA = {6, "UPC A", false, 12, allDigits, correctCheck, encodeUpcA};
const Symbology kEan8 = {7, "EAN 8", false, 8, allDigits, correctCheck, encodeEan8};
const Symbology kUpcE = {8, "UPC E", false, 8, allDigits, correctUpcE, encodeUpcE};

} // namespace zvtec
