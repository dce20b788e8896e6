// Readers of object values shared by printing and preview: field splitting,
// numbers, "%n" field references and the 0.1 mm / dots conversion.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zvtec {

class FieldTable;

// Field K (from 0) of a comma-separated object value: the text between the
// K-th and (K+1)-th comma, the last running to the end, a missing one empty.
// Trimmed of white space; a field that then starts with a double quote loses
// all leading and all trailing double quotes.
std::string splitField(std::string_view value, int k);

// Numbers of a label file are kept within +-kFileNumberLimit as they are
// read (100 m in 0.1 mm, far beyond any label): sums of positions, offsets
// and sizes then never leave the 32-bit range.
inline constexpr int kFileNumberLimit = 1'000'000;
int limitFileNumber(int value);

// The same field read as a decimal integer with optional sign (0 if none),
// kept within +-kFileNumberLimit.
int splitFieldInt(std::string_view value, int k);

// A Line value read as seven integers in one pass ("%d,%d,..."); the numbers
// after the first that cannot be read are 0. Each within +-kFileNumberLimit.
std::array<int, 7> readLineValue(std::string_view value);

// The field number DATA refers to when it starts with "%": the digits that
// follow (none select field 1; a number past 1000 reads as 1001). Nothing
// for DATA that refers to no field.
std::optional<int> fieldReference(std::string_view data);

// When DATA starts with "%", the text of the field whose number follows (no
// number selects field 1; a number outside 1..1000 yields an empty text).
// Any other DATA is returned as it stands.
std::string resolveFieldRef(std::string_view data, const FieldTable& fields);

// 0.1 mm to printer dots and back, rounded to nearest (halves away from
// zero), computed in 64 bits. A resolution of 0 yields 0.
int tenthMmToDots(int value, int resolution);
int dotsToTenthMm(int value, int resolution);

} // namespace zvtec
