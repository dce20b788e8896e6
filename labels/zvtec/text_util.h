// Small text helpers shared by the format file, the settings and the object
// value readers: white-space trimming and the two ways numbers are read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

// True for the C locale's white space (blank, tab, CR, LF, VT, FF).
bool isBlank(char c);

std::string_view trimBlanks(std::string_view text);

// Reads a decimal integer the way atoi does: optional sign, then digits up to
// the first other character; no number reads as 0. Values beyond the 32-bit
// range are clamped to it.
int readInt(std::string_view text);

// Scans COUNT integers separated by commas the way "%d,%d,%d" does: blanks may
// precede each number, the comma must follow a number directly. Returns the
// numbers only when all COUNT were found.
std::optional<std::vector<int>> scanInts(std::string_view text, int count);

// The same scan, returning the numbers read before the first that fails.
std::vector<int> scanIntsPrefix(std::string_view text, int count);

// True when TEXT holds a CR or LF byte (such a text would break a saved line).
bool hasLineBreak(std::string_view text);

} // namespace zvtec
