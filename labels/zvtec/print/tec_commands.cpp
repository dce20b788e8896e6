// Single TEC commands and their number fields.
#include "tec_commands.h"

#include "encoder/code128.h"
#include "tec_protocol.h"

#include <algorithm>
#include <cstdlib>

namespace zvtec::tec {
namespace {

// Puts together the text of single printer commands from fixed-width number fields, separators and
// data. Numbers go through fieldOf, either with their sign (field) or stripped of it (magnitude),
// and withEnd closes a command with its end mark and line end. The builders keep no state, so the
// order of commands in a job is up to the caller. They insert data as it stands, so text data has
// to pass safeCommandData beforehand.
int powerOfTen(int width)
{
    int p = 1;
    for (int i = 0; i < width; ++i)
        p *= 10;
    return p;
}

// |v| without overflow for the most negative value (its digits still show).
long long magnitude(int v) { return std::llabs(static_cast<long long>(v)); }

std::string fieldOf(long long value, int width)
{
    const long long limit = powerOfTen(width);
    // Subtracted once, not taken modulo: 12345 in four digits becomes 2345, but 25000 becomes
    // 15000 and stays five characters wide.
    if (value >= limit)
        value -= limit;
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    // The padding above leaves at least one character, so this can only cut: 25 becomes 15 and
    // then "1".
    if (width == 1)
        text.resize(1);
    return text;
}

std::string withEnd(std::string command)
{
    command += kCommandEnd;
    command += kLineEnd;
    return command;
}

}  // namespace

std::string field(int value, int width) { return fieldOf(value, width); }

char signOf(int value) { return value < 0 ? '-' : '+'; }

bool safeCommandData(std::string_view data)
{
    // Scanned by GBK character: 118 ideographs (藍 is CB 7B) have "{" as
    // their second byte, and "|" and "}" may stand there too; only a byte
    // that starts a character can end a command.
    const auto lead = [](unsigned char c) { return c >= 0x81 && c <= 0xFE; };
    const auto trail = [](unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; };
    for (size_t i = 0; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        // A lead byte without a valid trail byte is not skipped as a pair: after 81 0D the loop
        // goes on to the 0D and finds the CR.
        if (lead(c) && i + 1 < data.size() && trail(static_cast<unsigned char>(data[i + 1]))) {
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n' || c == '{')
            return false;
        if (data.substr(i, 2) == std::string_view(kCommandEnd))
            return false;
    }
    return true;
}

// The pitch, height plus gap, comes first: width 800, height 500 and gap 30 give
// "{D0530,0800,0500|}".
std::string labelSize(int width, int height, int gap)
{
    return withEnd(std::string(kLabelSize) + fieldOf(magnitude(height + gap), 4) + ","
                   + fieldOf(magnitude(width), 4) + "," + fieldOf(magnitude(height), 4));
}

std::string positionAdjust(int feed, int cutPosition)
{
    // Clamping before formatting keeps each number within its digits, as the sign is written
    // apart: feed -620 and cut position 15 give "{AX;-500,+015,+00|}". The backfeed is fixed at
    // zero.
    const int a = std::clamp(feed, -kPositionLimit, kPositionLimit);
    const int b = std::clamp(cutPosition, -kPositionLimit, kPositionLimit);
    const int c = std::clamp(0, -kBackfeedLimit, kBackfeedLimit);
    std::string s(kPositionAdjust);
    s += signOf(a);
    s += fieldOf(magnitude(a), 3) + ",";
    s += signOf(b);
    s += fieldOf(magnitude(b), 3) + ",";
    s += signOf(c);
    s += fieldOf(magnitude(c), 2);
    return withEnd(s);
}

std::string densityAdjust(int density, int mode)
{
    const int d = std::clamp(density, -kDensityLimit, kDensityLimit);
    std::string s(kDensityAdjust);
    s += signOf(d);
    s += fieldOf(magnitude(d), 2) + "," + fieldOf(magnitude(mode), 1);
    return withEnd(s);
}

// kClear already contains its end mark, so withEnd would write that twice.
std::string clear() { return std::string(kClear) + kLineEnd; }

// Signs are dropped from all numbers. A width of 0 is sent as 1, and the radius field is present
// only for a rectangle with a radius other than 0.
std::string line(int x1, int y1, int x2, int y2, int kind, int width, int radius)
{
    std::string s(kLine);
    s += fieldOf(magnitude(x1), 4) + "," + fieldOf(magnitude(y1), 4) + ","
         + fieldOf(magnitude(x2), 4) + "," + fieldOf(magnitude(y2), 4) + ","
         + fieldOf(magnitude(kind), 1) + "," + fieldOf(width == 0 ? 1 : magnitude(width), 1);
    if (kind == 1 && radius != 0)
        s += "," + fieldOf(magnitude(radius), 3);
    return withEnd(s);
}

std::string barcode(const BarcodeFields& f, std::string_view code, BarcodeFormat format,
                    std::string_view data)
{
    std::string s(kBarcode);
    s += field(f.number, 2) + ";" + field(f.x, 4) + "," + field(f.y, 4) + ",";
    s += code;
    s += ",1," + field(f.narrow, 2) + ",";
    // The long form lists narrow, narrow, wide, wide, narrow, the first of them written above for
    // both forms: narrow 3 and wide 8 give "03,03,08,08,03,". The short form has the single narrow
    // field.
    if (format == BarcodeFormat::Long)
        s += field(f.narrow, 2) + "," + field(f.wide, 2) + "," + field(f.wide, 2) + ","
             + field(f.narrow, 2) + ",";
    s += field(f.rotation, 1) + "," + field(f.height, 4) + "=";
    s += data;
    return withEnd(s);
}

std::string qrCode(int number, int x, int y, int level, int moduleSize, int rotation,
                   std::string_view data)
{
    static constexpr char kLevels[] = {'L', 'M', 'Q', 'H'};
    const char levelLetter = level >= 0 && level <= 3 ? kLevels[level] : 'L';
    std::string s(kBarcode);
    s += field(number, 2) + ";" + field(x, 4) + "," + field(y, 4) + "," + kQrType + ",";
    s += levelLetter;
    s += "," + field(moduleSize, 2) + "," + kQrInputMode + "," + field(rotation, 1) + ","
         + kQrModel;
    // kQrModel ends in the "=" that comes before the data, so nothing goes between them.
    s += data.substr(0, kQrDataMax);
    return withEnd(s);
}

std::string printerFontText(int number, int x, int y, int horizontal, int vertical,
                            std::string_view letter, int rotation, std::string_view data)
{
    std::string s(kPrinterFontText);
    s += field(number, 3) + ";" + field(x, 4) + "," + field(y, 4) + "," + field(horizontal, 1)
         + "," + field(vertical, 1) + ",";
    s += letter;
    s += "," + field(rotation, 1) + field(rotation, 1) + "," + kPrinterFontData;
    s += data;
    return withEnd(s);
}

std::string graphic(int x, int y, int widthDots, std::string_view compressed)
{
    std::string s(kGraphic);
    s += fieldOf(magnitude(x), 4) + "," + fieldOf(magnitude(y), 4) + "," + field(widthDots, 4)
         + "," + kGraphicResolutionField + ",";
    s += kGraphicMode;
    s += ",";
    // Appended by length, so zero bytes in the compressed rows are kept.
    s += compressed;
    return withEnd(s);
}

std::string issue(const IssueFields& f)
{
    const int copies = std::clamp(f.copies, kCopiesMin, kCopiesMax);
    // The file's sensor numbers differ from the printer's: 1 stays 1, 2 becomes 0, and any other
    // value becomes 2.
    const int sensor = f.sensorType == 1 ? 1 : f.sensorType == 2 ? 0 : 2;
    std::string s(kIssue);
    s += field(copies, 4) + "," + field(std::clamp(f.cutInterval, 0, kCutIntervalMax), 3)
         + field(sensor, 1);
    s += f.cut ? 'D' : 'C';
    // With 3 copies, cut interval 1, sensor type 2, cut set, speed 6, ribbon 2 and direction 0 the
    // command is "{XS;I,0003,0010D6201|}".
    s += field(f.speed, 1) + field(f.ribbon, 1) + field(f.direction, 1) + "1";
    return withEnd(s);
}

std::string pageEnd() { return std::string(kPageEnd) + kLineEnd; }
std::string jobEnd() { return std::string(kJobEnd) + kLineEnd; }

// Swapping 1 and 3 is its own inverse, so a second call would undo the first; barcode() expects
// the value already converted.
int printerRotation(int rotation)
{
    switch (rotation) {
    case 1: return 3;
    case 3: return 1;
    default: return rotation;
    }
}

std::optional<std::string> ean128PrinterData(std::string_view data)
{
    const std::optional<std::string> coded = code128Select(kCode128Ean128, data);
    // The second character names the start set and is read without a further check, hence the
    // length test.
    if (!coded || coded->size() < 2)
        return std::nullopt;
    // The printer's control codes: >5 >6 >7 select sets C, B, A; >8 FNC1,
    // >3 FNC2, >2 FNC3, >4 shift.
    auto control = [](char c) -> const char* {
        switch (c) {
        case '1': return ">8";
        case '2': return ">3";
        case '3': return ">2";
        case 'A': return ">7";
        case 'B': return ">6";
        case 'C': return ">5";
        case 'S': return ">4";
        case '^': return "^";
        default: return nullptr;
        }
    };
    std::string out;
    switch ((*coded)[1]) {
    case 'A': out = ">7"; break;
    case 'B': out = ">6"; break;
    case 'C': out = ">5"; break;
    default: break;
    }
    // Starts after the two characters of the start set. Coded text "^C^10112" becomes ">5>80112":
    // start set C, FNC1, then the digits.
    for (size_t i = 2; i < coded->size(); ++i) {
        const char c = (*coded)[i];
        if (c != '^') {
            out += c;
            continue;
        }
        // "^^" stands for one "^" in the data; an unknown letter after "^", or a "^" at the very
        // end, adds nothing.
        if (i + 1 < coded->size()) {
            if (const char* code = control((*coded)[i + 1]))
                out += code;
        }
        // Steps over the letter after "^", which would otherwise be copied as data.
        ++i;
    }
    return out;
}

}  // namespace zvtec::tec
