// Code 128 (ISO/IEC 15417) drawn from coded text: start character of the
// first selected set (B when none is given), the symbol characters, the
// modulo 103 check character and the stop pattern.
#include "code128.h"

#include "symbologies.h"

namespace zvtec {
namespace {

// ISO/IEC 15417 table 1: values 0..105 (bar, space, ... in modules), then stop.
constexpr const char* kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// Symbol values, used directly as indexes into kPatterns. Values 96 to 99 have these meanings only
// in sets A and B; in set C they are digit pairs, which is why code128Values refuses FNC2, FNC3
// and shift there.
constexpr int kFnc3 = 96, kFnc2 = 97, kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101, kFnc1 = 102;
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;

// Value of byte C in set A or B, or -1.
int valueIn(char set, unsigned char c)
{
    // Set A holds the control characters after the printable ones: bytes 32..95 become 0..63 and
    // bytes 0..31 become 64..95. So 'A' (65) gives 33 and a tab (9) gives 73.
    if (set == 'A') {
        if (c < 32)
            return c + 64;
        if (c < 96)
            return c - 32;
        return -1;
    }
    // Set B has no control characters below 32 but does have the lower case: 'a' (97) gives 65.
    // Bytes from 128 up are in neither set.
    if (c >= 32 && c < 128)
        return c - 32;
    return -1;
}

std::optional<BarPattern> encode(std::string_view data)
{
    const auto values = code128Values(data);
    if (!values)
        return std::nullopt;
    // Six elements per character, seven for the stop, none a guard bar.
    BarPattern p;
    // The loop below writes through a bare pointer, so this size must match the patterns exactly.
    // The text "A" gives start, 'A', check and stop: 4 * 6 + 1 = 25 elements.
    p.widths.resize(values->size() * 6 + 1);
    p.guard.assign(p.widths.size(), 0);
    uint8_t* out = p.widths.data();
    for (int v : *values)
        for (const char* e = kPatterns[v]; *e; ++e)
            *out++ = uint8_t(*e - '0');
    return p;
}

} // namespace

// One pass over the text, with `set` holding the code set in force. Escapes add control values or
// change the set, and other bytes become data values. A byte that the current set cannot hold
// refuses the whole text. Empty text still gives start, check and stop.
std::optional<std::vector<int>> code128Values(std::string_view coded)
{
    std::vector<int> values;
    values.reserve(coded.size() + 3);  // start, check and stop around at most one per byte
    char set = 'B';
    size_t pos = 0;
    // A set escape at the very front chooses the start character and is consumed here, so it adds
    // no separate switch value. Any other beginning, including another escape, starts in set B.
    if (coded.size() >= 2 && coded[0] == '^' && (coded[1] == 'A' || coded[1] == 'B' || coded[1] == 'C')) {
        set = coded[1];
        pos = 2;
    }
    values.push_back(set == 'A' ? kStartA : set == 'B' ? kStartB : kStartC);
    while (pos < coded.size()) {
        const unsigned char c = static_cast<unsigned char>(coded[pos]);
        if (c == '^') {
            if (pos + 1 >= coded.size())
                break;  // a lone caret at the end stands for nothing
            const char e = coded[pos + 1];
            pos += 2;
            switch (e) {
            case 'A':
                // Selecting the set already in force adds no value, so repeated escapes do not
                // lengthen the symbol.
                if (set != 'A')
                    values.push_back(kCodeA);
                set = 'A';
                continue;
            case 'B':
                if (set != 'B')
                    values.push_back(kCodeB);
                set = 'B';
                continue;
            case 'C':
                if (set != 'C')
                    values.push_back(kCodeC);
                set = 'C';
                continue;
            // FNC1 has the same value in all three sets, so it needs no test of the current one.
            case '1':
                values.push_back(kFnc1);
                continue;
            case '2':
            case '3':
                if (set == 'C')
                    return std::nullopt;
                values.push_back(e == '2' ? kFnc2 : kFnc3);
                continue;
            case 'S': {
                // Shift borrows one character from the other of sets A and B, so it has no use in
                // set C, and it needs a byte to follow.
                if (set == 'C' || pos >= coded.size())
                    return std::nullopt;
                // `set` itself stays unchanged, so the next character is read in the old set
                // again. The byte is taken as it stands: a caret after "^S" is data, not an
                // escape.
                const int v = valueIn(set == 'A' ? 'B' : 'A', static_cast<unsigned char>(coded[pos]));
                if (v < 0)
                    return std::nullopt;
                values.push_back(kShift);
                values.push_back(v);
                ++pos;
                continue;
            }
            case '^':
                // Leaves only the switch. `c` is still the caret and `pos` is past both bytes, so
                // it is encoded below as value 62 in set A or B and refused in set C.
                break;  // a caret as data
            default:
                continue;  // an unknown escape stands for nothing
            }
        } else {
            ++pos;
        }
        // Set C packs two digits into one value; `pos` already points at the second. "^C1234"
        // gives 105, 12, 34. An odd number of digits, or an escape between the two halves of a
        // pair, refuses the text.
        if (set == 'C') {
            if (pos >= coded.size() || c < '0' || c > '9' || coded[pos] < '0' || coded[pos] > '9')
                return std::nullopt;
            values.push_back((c - '0') * 10 + (coded[pos] - '0'));
            ++pos;
            continue;
        }
        const int v = valueIn(set, c);
        if (v < 0)
            return std::nullopt;
        values.push_back(v);
    }
    // The start character counts once and each later value is weighted by its position from 1. For
    // "^C1234" the sum is 105 + 1 * 12 + 2 * 34 = 185, and 185 % 103 = 82 is the check character.
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        sum += int(i) * values[i];
    values.push_back(sum % 103);
    // Added after the sum, because the stop takes no part in the check character.
    values.push_back(kStop);
    return values;
}

// There is no correction step, so the coded text reaches encode with its carets unchanged.
const Symbology kCode128Coded = {16, "CODE 128", false, 0, allBelow128, nullptr, encode};

} // namespace zvtec
