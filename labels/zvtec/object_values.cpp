// Object value readers.
#include "object_values.h"

#include "field_table.h"
#include "text_util.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace zvtec {
namespace {

// Reads pieces of an object's comma-separated text and converts between label units and printer
// dots. splitField() isolates one item, and the number readers limit what they find before it
// enters any arithmetic. A reference to the field table is first reduced to a number by
// fieldReference(), then looked up by resolveFieldRef(). Both unit conversions multiply in 64 bits
// and share one rounding division, whose result is brought back into int range here.
int clampToInt(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Rounds a / b to nearest, halves away from zero, as MulDiv does.
int roundedDiv(int64_t a, int64_t b)
{
    if (b == 0)
        return 0;
    // A file can give a negative resolution, so the divisor may be negative. Moving the sign to A
    // lets the rounding below assume a positive divisor.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const int64_t half = b / 2;
    // Adding half the divisor before the truncating division rounds to nearest: 127 / 254 becomes
    // 254 / 254 = 1. Negative values are mirrored, so -127 gives -1.
    const int64_t q = a >= 0 ? (a + half) / b : -((-a + half) / b);
    // The limit can be reached: 1,000,000 times a resolution of 1,000,000, divided by 254, is
    // about 3.9 billion.
    return clampToInt(q);
}

} // namespace

std::string splitField(std::string_view value, int k)
{
    if (k < 0)
        return {};
    size_t start = 0;
    // Skips K commas. For K = 2 in "10, 20, "A"" the field starts after the second comma and ends
    // up as A. Quotes do not protect a comma, which still separates.
    for (int i = 0; i < k; ++i) {
        const size_t comma = value.find(',', start);
        if (comma == std::string_view::npos)
            return {};
        start = comma + 1;
    }
    size_t end = value.find(',', start);
    if (end == std::string_view::npos)
        end = value.size();
    std::string_view field = trimBlanks(value.substr(start, end - start));
    if (!field.empty() && field.front() == '"') {
        while (!field.empty() && field.front() == '"')
            field.remove_prefix(1);
        while (!field.empty() && field.back() == '"')
            field.remove_suffix(1);
    }
    return std::string(field);
}

int limitFileNumber(int value)
{
    return std::clamp(value, -kFileNumberLimit, kFileNumberLimit);
}

int splitFieldInt(std::string_view value, int k)
{
    return limitFileNumber(readInt(splitField(value, k)));
}

std::array<int, 7> readLineValue(std::string_view value)
{
    std::array<int, 7> numbers{};
    const std::vector<int> read = scanIntsPrefix(value, 7);
    // Indexing relies on scanIntsPrefix() returning no more than the seven numbers asked for;
    // places it does not fill keep their initial 0.
    for (size_t i = 0; i < read.size(); ++i)
        numbers[i] = limitFileNumber(read[i]);
    return numbers;
}

std::optional<int> fieldReference(std::string_view data)
{
    if (data.empty() || data.front() != '%')
        return std::nullopt;
    // Digits only: "%-3" and "%x" both select field 1.
    size_t pos = 1;
    int64_t number = 0;
    bool any = false;
    while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9') {
        // Stops growing once past the field count, so a long run of digits cannot overflow, while
        // the loop still consumes the digits. "%10005" reaches 10005 and is returned as 1001.
        if (number <= FieldTable::kFieldCount)
            number = number * 10 + (data[pos] - '0');
        any = true;
        ++pos;
    }
    if (!any)
        return 1;
    return static_cast<int>(std::min<int64_t>(number, FieldTable::kFieldCount + 1));
}

std::string resolveFieldRef(std::string_view data, const FieldTable& fields)
{
    const std::optional<int> number = fieldReference(data);
    if (!number)
        return std::string(data);
    // Catches "%0" and the 1001 that stands for numbers too large, before the table is asked. For
    // a valid number the field's text replaces the whole of DATA, including anything after the
    // digits.
    if (*number < 1 || *number > FieldTable::kFieldCount)
        return {};
    return fields.value(*number);
}

int tenthMmToDots(int value, int resolution)
{
    return roundedDiv(int64_t(value) * resolution, 254);
}

int dotsToTenthMm(int value, int resolution)
{
    return roundedDiv(int64_t(value) * 254, resolution);
}

} // namespace zvtec
