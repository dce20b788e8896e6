// TEC B-452 command texts and limits, named once. Every number of these
// commands is zero-padded to its field width (printf "%0Nd"); the limits keep
// each number inside its field so that no command changes length.
#pragma once

#include <cstddef>
#include <string_view>

namespace tagpress::proto {

inline constexpr std::string_view kEnd = "|}";                // ends every command
inline constexpr std::string_view kLabelSize = "{D";          // {Dpppp,wwww,llll|}
inline constexpr std::string_view kClear = "{C|}";            // clears the image buffer
inline constexpr std::string_view kTextFormat = "{PC";        // {PCnnn;x,y,h,v,font,nn,text|}
inline constexpr std::string_view kTextData = "{RC";          // {RCnnn;data|}
inline constexpr std::string_view kGraphic = "{SG;";          // {SG;x,y,d,d,m,<bytes>|}
inline constexpr std::string_view kBarcodeFormat = "{XB01;";  // one barcode number only
inline constexpr std::string_view kBarcodeFormatTail = ",+0000000000,000,1,00";
inline constexpr std::string_view kBarcodeData = "{RB01;";
inline constexpr std::string_view kIssue = "{XS;I,";
inline constexpr char kSeparator = ',';
inline constexpr char kNumberEnd = ';';

// Text fields must not carry what ends one command and starts another.
inline constexpr std::string_view kForbiddenChars = "\r\n{";
inline constexpr std::string_view kForbiddenSequence = kEnd;

// The original command buffer held 1024 bytes with the terminating zero.
inline constexpr std::size_t kMaxCommand = 1023;
inline constexpr std::size_t kMaxTextData = 999;     // the 3-digit string number
inline constexpr std::size_t kMaxBarcodeData = 32;

// Graphic header: "{SG;" + 4 fields of 4 digits and 1 of 1 digit, 5 commas.
inline constexpr std::size_t kGlyphHeaderSize = 26;
inline constexpr int kGlyphAdvance = 50;             // 5 mm per character
inline constexpr int kMaxGlyphChars = 10;
inline constexpr int kMaxGlyphBytes = 1024;          // the glyph shared the command buffer
inline constexpr int kMaxGlyphSize = 90;             // 90 * 90 / 8 = 1012 <= 1024

// The font file holds GB2312 rows 0xB0.. (the hanzi), 94 characters a row.
inline constexpr unsigned kFontFirstRow = 0xB0;
inline constexpr unsigned kFontLastRow = 0xF7;
inline constexpr unsigned kFontFirstColumn = 0xA1;
inline constexpr unsigned kFontLastColumn = 0xFE;
inline constexpr unsigned kFontRowLength = 94;

inline constexpr const char* kCaption = "TEC Co.";

}  // namespace tagpress::proto
