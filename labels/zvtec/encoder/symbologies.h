// The symbologies of the linear entry, one file each; linear.cpp lists them
// in its dispatch table.
#pragma once

#include "bar_pattern.h"

namespace zvtec {

extern const Symbology kCode39;        // 1  code39.cpp
extern const Symbology kEan13;         // 3  ean_upc.cpp
extern const Symbology kItf25;         // 4  itf25.cpp
extern const Symbology kCode93;        // 5  code93.cpp
extern const Symbology kUpcA;          // 6  ean_upc.cpp
extern const Symbology kEan8;          // 7  ean_upc.cpp
extern const Symbology kUpcE;          // 8  ean_upc.cpp
extern const Symbology kCodabar;       // 9  codabar.cpp
extern const Symbology kCode25;        // 12 code25.cpp
extern const Symbology kMatrix25;      // 13 matrix25.cpp
extern const Symbology kFullAscii39;   // 14 code39.cpp
extern const Symbology kCode128Coded;  // 16 code128.cpp

// Shared character tests.
bool allDigits(std::string_view data);
bool allBelow128(std::string_view data);

// The UPC-A number (11 digits, no check digit) that UPC-E data (number
// system, six digits, check digit) stands for.
std::string expandUpcE(std::string_view upcE);

// The 2 of 5 digit patterns (bar or element widths, n narrow, w wide) that
// Industrial, Interleaved and Matrix 2 of 5 share.
extern const char* const kTwoOfFiveDigits[10];

} // namespace zvtec
