// The field table.
#include "field_table.h"

namespace zvtec {
namespace {
// Stores numbered texts, number n at index n - 1, with a flag for each that tells a field set to
// empty text from one never set. value returns a reference, so kEmpty stands in for numbers out of
// range.
const std::string kEmpty;
}

bool FieldTable::set(int number, std::string_view text)
{
    if (number < 1 || number > kFieldCount)
        return false;
    values_[size_t(number - 1)].assign(text);
    set_[size_t(number - 1)] = true;
    return true;
}

bool FieldTable::isSet(int number) const
{
    return number >= 1 && number <= kFieldCount && set_[size_t(number - 1)];
}

const std::string& FieldTable::value(int number) const
{
    if (number < 1 || number > kFieldCount)
        return kEmpty;
    return values_[size_t(number - 1)];
}

} // namespace zvtec
