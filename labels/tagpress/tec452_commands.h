// Builds TEC B-452 commands from checked arguments. No I/O: each builder
// returns TAGPRESS_OK and the command bytes, or the code of the first
// argument that does not fit, leaving the output untouched.
#pragma once

#include "tagpress.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tagpress {

struct TextArgs {
    int x, y, hmag, vmag;
    std::string_view font;
    int num2;
    std::string_view text;
    std::string_view data;
};

struct BarcodeArgs {
    int x, y;
    std::string_view type;
    int digit, module, rotation, height;
    std::string_view data;
};

struct IssueArgs {
    int labels, cut, sensor;
    std::string_view issueMode;
    int speed, ribbon, direction, status;
};

// "{Dpppp,wwww,llll|}"
int labelSizeCommand(int pitch, int width, int length, std::string& out);
// "{PCnnn;...|}" and "{RCnnn;data|}"
int textCommands(const TextArgs& a, std::string& format, std::string& data);
// "{XB01;...|}" and "{RB01;data|}"
int barcodeCommands(const BarcodeArgs& a, std::string& format, std::string& data);
// "{XS;I,...|}"
int issueCommand(const IssueArgs& a, std::string& out);

// The glyphs of one Tec452Hz call: checks the text (trailing odd byte
// ignored) and the place of the last character; `count` is set to the number
// of characters.
int checkGlyphText(int x, int y, int mode, int d, std::string_view gb2312, int& count);
// "{SG;xxxx,yyyy,dddd,dddd,m," for checked numbers; always 26 bytes.
std::string glyphHeader(int x, int y, int d, int mode);
// d x d dots at one bit each, integer division as the font file stores them.
int glyphBytes(int d);
// Byte offset in the font file of the glyph of a checked character.
std::int64_t glyphOffset(unsigned char hi, unsigned char lo, int bytesPerGlyph);

}  // namespace tagpress
