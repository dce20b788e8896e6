// Code 93 (AIM USS Code 93): full ASCII through the four shift characters,
// check characters C (weights 1..20) and K (weights 1..15), start and stop
// with the termination bar.
#include "symbologies.h"

namespace zvtec {
namespace {

// Values 0..42 are the native characters, 43..46 the shifts ($) (%) (/) (+).
// Elements: bar, space, bar, space, bar, space in modules (9 modules).
constexpr const char* kPatterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};
constexpr const char* kStartStop = "111141";
constexpr int kShiftDollar = 43, kShiftPercent = 44, kShiftSlash = 45, kShiftPlus = 46;

// Value of a native character, or -1.
int nativeValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case '-': return 36;
    case '.': return 37;
    case ' ': return 38;
    case '$': return 39;
    case '/': return 40;
    case '+': return 41;
    case '%': return 42;
    }
    return -1;
}

// The full ASCII table: a shift (its value) and a letter, or a native character.
void appendValues(unsigned char c, std::vector<int>& values)
{
    auto shifted = [&values](int shift, char letter) {
        values.push_back(shift);
        values.push_back(letter - 'A' + 10);
    };
    if (const int v = nativeValue(char(c)); v >= 0) {
        values.push_back(v);
    } else if (c == 0) {
        shifted(kShiftPercent, 'U');
    } else if (c <= 26) {
        shifted(kShiftDollar, char('A' + c - 1));
    } else if (c <= 31) {
        shifted(kShiftPercent, char('A' + c - 27));
    } else if (c <= 44) {  // ! " # & ' ( ) * ,  (the natives $ % + were taken above)
        shifted(kShiftSlash, char('A' + c - 33));
    } else if (c == ':') {
        shifted(kShiftSlash, 'Z');
    } else if (c <= 63) {  // ; < = > ?
        shifted(kShiftPercent, char('F' + c - 59));
    } else if (c == '@') {
        shifted(kShiftPercent, 'V');
    } else if (c <= 95) {  // [ \ ] ^ _
        shifted(kShiftPercent, char('K' + c - 91));
    } else if (c == '`') {
        shifted(kShiftPercent, 'W');
    } else if (c <= 122) {
        shifted(kShiftPlus, char('A' + c - 97));
    } else {  // { | } ~ DEL
        shifted(kShiftPercent, char('P' + c - 123));
    }
}

int checkValue(const std::vector<int>& values, int maxWeight)
{
    int sum = 0;
    int weight = 1;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        sum += *it * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum % 47;
}

std::optional<BarPattern> encode(std::string_view data)
{
    std::vector<int> values;
    for (char c : data)
        appendValues(static_cast<unsigned char>(c), values);
    values.push_back(checkValue(values, 20));
    values.push_back(checkValue(values, 15));
    BarPattern p;
    p.addWidths(kStartStop);
    for (int v : values)
        p.addWidths(kPatterns[v]);
    p.addWidths(kStartStop);
    p.add(1);  // termination bar
    return p;
}

} // namespace

const Symbology kCode93 = {5, "Code 93", false, 0, allBelow128, nullptr, encode};

} // namespace zvtec
