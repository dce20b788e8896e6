// Builders of single TEC commands, each returned with its CR LF, and the
// fixed-width number fields they are made of. No I/O and no label state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zvtec::tec {

// VALUE in a field of WIDTH digits (1..4), the printer's way: a value of
// 10^WIDTH or more loses 10^WIDTH once; the decimal text (with its minus
// sign) is padded on the left with zeros to WIDTH; a one-digit field keeps
// only the first character. A text still wider keeps all its characters.
// So field(10000, 4) is "0000", field(-5, 4) "00-5", field(10, 1) "0".
std::string field(int value, int width);

// "+" or "-" by the sign of VALUE.
char signOf(int value);

// True when DATA may stand inside a command: no CR, no LF, no "{" and no
// "|}", any of which would end the command and let the rest act as
// commands of its own (a scanned "|}{XS;I,9999..." would print 9999 labels).
bool safeCommandData(std::string_view data);

std::string labelSize(int width, int height, int gap);
std::string positionAdjust(int feed, int cutPosition);
std::string densityAdjust(int density, int mode);
std::string clear();
// A line (kind 0) or rectangle (kind 1) at final positions (offsets added).
std::string line(int x1, int y1, int x2, int y2, int kind, int width, int radius);

// Barcode command fields, positions with offsets added, rotation already in
// the printer's sense.
struct BarcodeFields {
    int number = 0;
    int x = 0;
    int y = 0;
    int narrow = 0;
    int wide = 0;
    int rotation = 0;
    int height = 0;
};
enum class BarcodeFormat { Short, Long };
std::string barcode(const BarcodeFields& f, std::string_view code, BarcodeFormat format,
                    std::string_view data);

// QR Code: LEVEL 0..3 is L, M, Q, H (any other L); data cut to 2000 bytes.
std::string qrCode(int number, int x, int y, int level, int moduleSize, int rotation,
                   std::string_view data);

// Printer-font text; ROTATION is written twice.
std::string printerFontText(int number, int x, int y, int horizontal, int vertical,
                            std::string_view letter, int rotation, std::string_view data);

// Graphic: compressed row data (length bytes included) for a bitmap WIDTH dots wide.
std::string graphic(int x, int y, int widthDots, std::string_view compressed);

struct IssueFields {
    int copies = 1;
    int cutInterval = 0;
    int sensorType = 2;
    bool cut = false;       // "D" when set, else "C"
    int speed = 6;
    int ribbon = 2;
    int direction = 0;
};
std::string issue(const IssueFields& f);

std::string pageEnd();
std::string jobEnd();

// The printer's rotation code for a file rotation of quarter turns
// counter-clockwise: 0 → 0, 1 → 3, 2 → 2, 3 → 1, other values unchanged.
int printerRotation(int rotation);

// EAN 128 data for the printer's Code 128 with automatic selection off:
// the encoder's coded text ("^C^1...") rewritten with the printer's ">"
// control codes. Nothing when the encoder refuses the data.
std::optional<std::string> ean128PrinterData(std::string_view data);

}  // namespace zvtec::tec
