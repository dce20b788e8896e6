// Code 39 and Code 39 full ASCII (ISO/IEC 16388): no check character, one
// narrow space between characters, start and stop "*".
#include "symbologies.h"

#include <cstring>

namespace zvtec {
namespace {

// ISO/IEC 16388 table 1: bar, space, bar, ... (9 elements, 3 wide).
constexpr char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Entries stand in the order of kCode39Chars, because encodeChars uses a character's offset there
// as the index here: "A" is at offset 10 in both. Change the two together.
constexpr const char* kCode39Patterns[] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn",
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw",
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww",
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn",
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn",
    "nnnwnwnwn", "nwnnwnwnn",
};

// ISO/IEC 16388 annex: full ASCII as one or two Code 39 characters.
constexpr const char* kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Lower case passes because encodeCode39 folds it. "*" is refused as it is the start and stop
// character, and NUL needs its own test because strchr would match the string's terminator, one
// place past the last pattern.
bool validCode39(std::string_view data)
{
    for (char c : data) {
        const char u = upper(c);
        if (u == '*' || u == '\0' || !std::strchr(kCode39Chars, u))
            return false;
    }
    return true;
}

// CHARS must hold only characters of kCode39Chars, as the lookup result is not tested for null.
BarPattern encodeChars(std::string_view chars)
{
    BarPattern p;
    auto addChar = [&p](char c) {
        const char* at = std::strchr(kCode39Chars, c);
        p.addNarrowWide(kCode39Patterns[at - kCode39Chars]);
    };
    addChar('*');
    for (char c : chars) {
        // A pattern begins and ends with a bar, so this space keeps bars and spaces alternating;
        // the gap before the stop character is added after the loop.
        p.add(1);  // inter-character gap
        addChar(c);
    }
    p.add(1);
    addChar('*');
    return p;
}

// Only the bars use the folded text; the data that linearElements returns keeps its lower case.
std::optional<BarPattern> encodeCode39(std::string_view data)
{
    std::string chars;
    for (char c : data)
        chars += upper(c);
    return encodeChars(chars);
}

// Data must have passed allBelow128, or the index would leave the table. "a" becomes "+A", so a
// symbol can hold twice as many characters as the data, and "*" becomes "/J", never a stop
// character.
std::optional<BarPattern> encodeFullAscii(std::string_view data)
{
    std::string chars;
    for (char c : data)
        chars += kFullAscii[static_cast<unsigned char>(c)];
    return encodeChars(chars);
}

} // namespace

bool allBelow128(std::string_view data)
{
    for (char c : data) {
        // The cast matters where char is signed: a high byte would be negative and pass as below
        // 128.
        if (static_cast<unsigned char>(c) >= 128)
            return false;
    }
    return true;
}

// True for empty data too; linearElements checks the length beforehand. Encoders that index tables
// with c - '0' rely on this test.
bool allDigits(std::string_view data)
{
    for (char c : data) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

const Symbology kCode39 = {1, "CODE 39", true, 0, validCode39, nullptr, encodeCode39};
const Symbology kFullAscii39 = {14, "Full ASCII 39", true, 0, allBelow128, nullptr, encodeFullAscii};

} // namespace zvtec
