// Text helpers: trimming and number reading without fixed buffers.
#include "text_util.h"

#include <climits>
#include <cstdint>

namespace zvtec {
namespace {

// Reads numbers out of label text without exceptions or fixed buffers. readInt and the two scan
// functions skip leading blanks and leave sign, digits and range to readNumberAt, which moves the
// position they share past what it read.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads sign and digits from TEXT at POS; returns false when no digit follows.
bool readNumberAt(std::string_view text, size_t& pos, int& out)
{
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !isDigit(text[pos]))
        return false;
    int64_t value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        // Once the value exceeds INT_MAX + 1, further digits are passed over but not added, so no
        // length of input overflows the 64 bits; the clamps below then give the nearest int.
        if (value <= int64_t(INT_MAX) + 1)
            value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    out = static_cast<int>(value);
    return true;
}

} // namespace

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Text after the number is ignored, so "12abc" gives 12; text without a number gives 0.
int readInt(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    int value = 0;
    return readNumberAt(text, pos, value) ? value : 0;
}

std::vector<int> scanIntsPrefix(std::string_view text, int count)
{
    std::vector<int> values;
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // The comma must follow the number directly: "1, 2" gives both values, "1 ,2" only the
            // first.
            if (pos >= text.size() || text[pos] != ',')
                break;
            ++pos;
        }
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        int value = 0;
        if (!readNumberAt(text, pos, value))
            break;
        values.push_back(value);
    }
    return values;
}

std::optional<std::vector<int>> scanInts(std::string_view text, int count)
{
    std::vector<int> values = scanIntsPrefix(text, count);
    // Only too few numbers fail; with a count of 2, "1,2,3" gives 1 and 2.
    if (int(values.size()) != count)
        return std::nullopt;
    return values;
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace zvtec
