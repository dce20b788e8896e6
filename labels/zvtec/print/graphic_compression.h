// Row compression of one-bit graphics for the printer's graphic command
// (type 3): each row coded against the row above it in a three-level bit tree.
#pragma once

#include "encoder/bit_matrix.h"

#include <optional>
#include <string>

namespace zvtec {

// The compressed form of BITMAP (true = printed dot): two length bytes (high
// byte first) counting what follows, then one record per row, top row first.
// Rows are ceil(width / 8) bytes, the leftmost dot in the most significant
// bit, padding bits clear. Each row codes its XOR with the row above (the
// first row: with an all-white row) per group of 512 bytes (4096 dots, the
// reach of one level-1 byte; wider rows take one group per 4096 dots, which
// printers may not read): a level-1 byte (always) marking its
// non-zero 64-byte subgroups, for each a level-2 byte marking its non-zero
// 8-byte subgroups, for each a level-3 byte marking its non-zero bytes,
// then those bytes. So a row equal to the row above is the single byte 0
// (one per group). The buffer grows as needed; nothing when the result does
// not fit the two length bytes (the caller skips the graphic).
std::optional<std::string> compressGraphic(const BitMatrix& bitmap);

}  // namespace zvtec
