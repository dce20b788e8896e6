// The label's objects as the print job and the preview read them, and the
// one placement rule both use, so that a preview shows what prints.
//
// Each reader takes object NUMBER (1..1000) of its section, splits the value
// into fields, resolves a "%n" reference in the data (or file name) and
// returns nothing when the value is missing or the data is empty after
// resolution. Positions and sizes are as the file gives them (0.1 mm, offsets
// not added) unless a field says dots.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zvtec {

class LabelState;

struct BarcodeObject {
    int x = 0, y = 0, symbology = 0, narrow = 0, wide = 0, height = 0, rotation = 0;
    std::string data;
};
struct Barcode2DObject {
    int x = 0, y = 0, kind = 0, moduleSize = 0, rowHeight = 0, rows = 0, columns = 0,
        errorLevel = 0, rotation = 0;
    std::string data;
};
struct StringObject {
    int x = 0, y = 0, height = 0, width = 0, style = 0, rotation = 0;
    std::string face;
    std::string data;
};
struct PictureObject {
    int x = 0, y = 0, width = 0, height = 0, rotation = 0;
    std::string fileName;
};
struct TextObject {
    int x = 0, y = 0, vertical = 0, horizontal = 0, rotation = 0;
    std::string letter;
    std::string data;
};
struct LineObject {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, kind = 0, width = 0, radius = 0;
};

inline constexpr int kBarcode2DPdf417 = 10;
inline constexpr int kBarcode2DQrCode = 11;

std::optional<BarcodeObject> readBarcodeObject(const LabelState& state, int number);
std::optional<Barcode2DObject> readBarcode2DObject(const LabelState& state, int number);
std::optional<StringObject> readStringObject(const LabelState& state, int number);
std::optional<PictureObject> readPictureObject(const LabelState& state, int number);
std::optional<TextObject> readTextObject(const LabelState& state, int number);
// Lines take no field reference; a missing value gives nothing, numbers the
// value lacks are 0.
std::optional<LineObject> readLineObject(const LabelState& state, int number);

enum class ObjectKind;

// Why object NUMBER of KIND cannot be made as its value says, for the user
// (UTF-8): a value with fewer fields than its kind has (a Line with fewer
// than seven numbers), or data that refers to a field outside 1..1000 or to
// one its program never set. Nothing for a missing or empty value, or one
// that can be read (its data may still be empty: such an object is skipped).
std::optional<std::string> objectDefect(const LabelState& state, ObjectKind kind, int number);

// How a note names object NUMBER of KIND: its key, and the line of the
// label file that gave it when it came from the file ("Barcode1（第 12 行）").
std::string objectTitle(const LabelState& state, ObjectKind kind, int number);

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Where a graphic turned by ROTATION quarter turns counter-clockwise about its
// unturned top left corner (X, Y) has its top left corner, for an unturned
// extent W x H (0.1 mm): rotation 1 (X, Y - W), 2 (X - W, Y - H), 3 (X - H,
// Y); any other rotation leaves it. The label offsets are then added.
Point graphicOrigin(int x, int y, int rotation, int w, int h, int offsetX, int offsetY);

// Whether a PDF417 symbol of MODULESIZE dots and ROWHEIGHT modules per row
// can be carried by a graphic command at all (one column, three rows).
bool pdf417ModulesFit(int moduleSize, int rowHeight);

// Whether a linear symbol of these element widths (dots) and bar height
// (dots) stays within the printer's fields: two-digit widths, 9999 dots.
bool linearSizesFit(int narrow, int wide, int barHeight);

// The horizontal grid lines' y (or vertical lines' x) positions for a label
// EXTENT long, 0.1 mm from the label's edge: every 10 mm inside the label,
// and always the first.
std::vector<int> gridPositions(int extent);

}  // namespace zvtec
