// The 1000 field values that object data refer to with "%n".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

class FieldTable {
public:
    static constexpr int kFieldCount = 1000;

    FieldTable() : values_(kFieldCount) {}

    // Sets field NUMBER (1..1000); returns false and changes nothing otherwise.
    bool set(int number, std::string_view text);
    // The text of field NUMBER, empty outside 1..1000.
    const std::string& value(int number) const;
    // Whether field NUMBER was set since the library was loaded (to any
    // text, the empty one too); false outside 1..1000. A label that refers
    // to a field never set was not filled by its program.
    bool isSet(int number) const;

private:
    std::vector<std::string> values_;
    std::vector<bool> set_ = std::vector<bool>(kFieldCount);
};

} // namespace zvtec
