// Code 128: the "^"-coded text that selects code sets, and the automatic
// code-set selection that produces it.
//
// Coded text: "^A", "^B", "^C" select set A, B or C (the first, at the very
// start, gives the start character), "^S" shifts one character to the other
// of sets A and B, "^1" is FNC1, "^2" FNC2, "^3" FNC3 and "^^" a caret.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

inline constexpr int kCode128Auto = 100;      // automatic code-set selection
inline constexpr int kCode128Ean128 = 110;    // automatic selection with FNC1 (EAN 128)

// The coded text for DATA, or nothing for empty data, an unknown mode or a
// byte above 127 (not encodable without FNC4).
std::optional<std::string> code128Select(int mode, std::string_view data);

// The symbol character values of coded text: start, data, check, stop (106).
// Nothing when a character is not in its code set or set C gets an odd digit.
std::optional<std::vector<int>> code128Values(std::string_view coded);

} // namespace zvtec
