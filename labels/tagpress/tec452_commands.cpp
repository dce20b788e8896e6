// Command texts of the TEC B-452 writer. Every number is checked against its
// zero-padded field first, so a command never changes length or shape.
#include "tec452_commands.h"

#include "tec452_protocol.h"

namespace tagpress {
namespace {

using namespace proto;

// Indexed by field width: kPow10[w] is the smallest value too wide for w digits, so 10000 is the
// first one refused for width 4. A field wider than 4 needs another entry here first.
constexpr int kPow10[] = {1, 10, 100, 1000, 10000};

// Negative values are refused as well as wide ones, because appendNumber would turn a negative
// remainder into a character below '0'. Width must be 0..4.
bool fits(int value, int width) { return value >= 0 && value < kPow10[width]; }

// printf("%0*d") for a value that fits.
void appendNumber(std::string& out, int value, int width) {
    char digits[8];
    // Filled from the right, so unused leading places become '0': 50 in width 4 gives "0050".
    // Digits beyond the width would be dropped without notice, which is why the value must have
    // passed fits.
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

// Scanned by GBK character: 118 ideographs (藍 is CB 7B) have "{" as their
// second byte, and "|" and "}" may stand there too; only a byte that starts a
// character can end a command.
bool safeText(std::string_view s) {
    const auto lead = [](unsigned char c) { return c >= 0x81 && c <= 0xFE; };
    const auto trail = [](unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A lead byte without a valid trail byte is not a pair. It is tested alone and the scan
        // moves on by one byte, so a CR (0x0D, below 0x40) after a lead byte is still found on the
        // next turn.
        if (lead(c) && i + 1 < s.size() && trail(static_cast<unsigned char>(s[i + 1]))) {
            ++i;
            continue;
        }
        if (kForbiddenChars.find(static_cast<char>(c)) != std::string_view::npos) return false;
        // A single "|" is accepted; only "|}" is refused. Near the end substr returns a shorter
        // view, which simply compares unequal.
        if (s.substr(i, kForbiddenSequence.size()) == kForbiddenSequence) return false;
    }
    return true;
}

}  // namespace

// Built in a local string and moved to `out` last. For example 500, 400, 300 gives
// "{D0500,0400,0300|}".
int labelSizeCommand(int pitch, int width, int length, std::string& out) {
    if (!fits(pitch, 4) || !fits(width, 4) || !fits(length, 4)) return TAGPRESS_E_BAD_ARGUMENT;
    std::string s(kLabelSize);
    appendNumber(s, pitch, 4);
    s += kSeparator;
    appendNumber(s, width, 4);
    s += kSeparator;
    appendNumber(s, length, 4);
    s += kEnd;
    out = std::move(s);
    return TAGPRESS_OK;
}

// Numbers are checked first, then texts, then the finished lengths, and the first failing group
// decides the code. Neither output is set until both commands are complete, so the caller never
// gets one without the other.
int textCommands(const TextArgs& a, std::string& format, std::string& data) {
    // The limit on the data's size also keeps `number` within its three digits further down.
    if (!fits(a.x, 4) || !fits(a.y, 4) || !fits(a.hmag, 1) || !fits(a.vmag, 1) ||
        !fits(a.num2, 2) || a.data.size() > kMaxTextData)
        return TAGPRESS_E_BAD_ARGUMENT;
    if (!safeText(a.font) || !safeText(a.text) || !safeText(a.data))
        return TAGPRESS_E_FORBIDDEN_TEXT;
    // The data's length numbers the string, as the printer maker's library did.
    const int number = static_cast<int>(a.data.size());
    std::string f(kTextFormat);
    appendNumber(f, number, 3);
    f += kNumberEnd;
    appendNumber(f, a.x, 4);
    f += kSeparator;
    appendNumber(f, a.y, 4);
    f += kSeparator;
    appendNumber(f, a.hmag, 1);
    f += kSeparator;
    appendNumber(f, a.vmag, 1);
    f += kSeparator;
    f += a.font;
    f += kSeparator;
    appendNumber(f, a.num2, 2);
    f += kSeparator;
    f += a.text;
    f += kEnd;

    std::string d(kTextData);
    appendNumber(d, number, 3);
    d += kNumberEnd;
    d += a.data;
    d += kEnd;
    // The data command is at most 3 + 3 + 1 + 999 + 2 = 1008 bytes, so it is the format command
    // that can fail here: font and text have no length limit of their own.
    if (f.size() > kMaxCommand || d.size() > kMaxCommand) return TAGPRESS_E_BAD_ARGUMENT;
    format = std::move(f);
    data = std::move(d);
    return TAGPRESS_OK;
}

// The data length is tested before the numbers, so overlong data gets its own code even when a
// number is out of range too.
int barcodeCommands(const BarcodeArgs& a, std::string& format, std::string& data) {
    if (a.data.size() > kMaxBarcodeData) return TAGPRESS_E_BARCODE_TOO_LONG;
    if (!fits(a.x, 4) || !fits(a.y, 4) || !fits(a.digit, 1) || !fits(a.module, 2) ||
        !fits(a.rotation, 1) || !fits(a.height, 4))
        return TAGPRESS_E_BAD_ARGUMENT;
    if (!safeText(a.type) || !safeText(a.data)) return TAGPRESS_E_FORBIDDEN_TEXT;
    std::string f(kBarcodeFormat);
    appendNumber(f, a.x, 4);
    f += kSeparator;
    appendNumber(f, a.y, 4);
    f += kSeparator;
    f += a.type;
    f += kSeparator;
    appendNumber(f, a.digit, 1);
    f += kSeparator;
    appendNumber(f, a.module, 2);
    f += kSeparator;
    appendNumber(f, a.rotation, 1);
    f += kSeparator;
    appendNumber(f, a.height, 4);
    f += kBarcodeFormatTail;
    f += kEnd;
    // Only `type` can make this command too long. The data command needs no such test: 6 + 32 + 2
    // = 40 bytes at most.
    if (f.size() > kMaxCommand) return TAGPRESS_E_BAD_ARGUMENT;

    std::string d(kBarcodeData);
    d += a.data;
    d += kEnd;
    format = std::move(f);
    data = std::move(d);
    return TAGPRESS_OK;
}

// From `cut` on, the fields stand side by side without separators, so each number must fill its
// exact width. Labels 1, cut 0, sensor 0, issueMode "C", speed 3, ribbon 0, direction 0, status 1
// gives "{XS;I,0001,0000C3001|}".
int issueCommand(const IssueArgs& a, std::string& out) {
    if (!fits(a.labels, 4) || !fits(a.cut, 3) || !fits(a.sensor, 1) || !fits(a.speed, 1) ||
        !fits(a.ribbon, 1) || !fits(a.direction, 1) || !fits(a.status, 1))
        return TAGPRESS_E_BAD_ARGUMENT;
    if (!safeText(a.issueMode)) return TAGPRESS_E_FORBIDDEN_TEXT;
    std::string s(kIssue);
    appendNumber(s, a.labels, 4);
    s += kSeparator;
    appendNumber(s, a.cut, 3);
    appendNumber(s, a.sensor, 1);
    s += a.issueMode;
    appendNumber(s, a.speed, 1);
    appendNumber(s, a.ribbon, 1);
    appendNumber(s, a.direction, 1);
    appendNumber(s, a.status, 1);
    s += kEnd;
    if (s.size() > kMaxCommand) return TAGPRESS_E_BAD_ARGUMENT;
    out = std::move(s);
    return TAGPRESS_OK;
}

int checkGlyphText(int x, int y, int mode, int d, std::string_view gb2312, int& count) {
    const std::size_t chars = gb2312.size() / 2;  // a trailing odd byte is ignored
    // Limiting the count first keeps the cast to int and the multiplication by the advance small.
    if (chars > static_cast<std::size_t>(kMaxGlyphChars)) return TAGPRESS_E_TOO_MANY_CHARS;
    const int n = static_cast<int>(chars);
    // Characters advance by a fixed step, so checking the first and last x covers those between.
    // With ten characters the last stands 450 further on: x = 9549 still fits (9999), x = 9550
    // does not.
    const int lastX = n > 0 ? x + (n - 1) * kGlyphAdvance : x;
    if (!fits(x, 4) || !fits(lastX, 4) || !fits(y, 4) || !fits(mode, 1) || d < 1 ||
        d > kMaxGlyphSize)
        return TAGPRESS_E_BAD_ARGUMENT;
    for (int i = 0; i < n; ++i) {
        const auto hi = static_cast<unsigned char>(gb2312[2 * i]);
        const auto lo = static_cast<unsigned char>(gb2312[2 * i + 1]);
        if (hi < kFontFirstRow || hi > kFontLastRow || lo < kFontFirstColumn || lo > kFontLastColumn)
            return TAGPRESS_E_NOT_IN_FONT;
    }
    // Set only after every character has passed, so a refusal leaves the caller's count alone.
    count = n;
    return TAGPRESS_OK;
}

// Makes no checks of its own and relies on checkGlyphText having accepted the numbers. The command
// is left open without kEnd, because Writer::chinese sends the dots and the end after it.
std::string glyphHeader(int x, int y, int d, int mode) {
    std::string s(kGraphic);
    appendNumber(s, x, 4);
    s += kSeparator;
    appendNumber(s, y, 4);
    s += kSeparator;
    appendNumber(s, d, 4);
    s += kSeparator;
    appendNumber(s, d, 4);
    s += kSeparator;
    appendNumber(s, mode, 1);
    s += kSeparator;
    return s;
}

int glyphBytes(int d) { return d * d / 8; }

// The character must have passed checkGlyphText: the subtraction is unsigned, so a byte below the
// first row or column would wrap to a huge index. With 72 bytes per glyph (d = 24), B1 A3 has
// index 1 * 94 + 2 = 96 and offset 6912.
std::int64_t glyphOffset(unsigned char hi, unsigned char lo, int bytesPerGlyph) {
    const std::int64_t index =
        static_cast<std::int64_t>(hi - kFontFirstRow) * kFontRowLength + (lo - kFontFirstColumn);
    return index * bytesPerGlyph;
}

}  // namespace tagpress
