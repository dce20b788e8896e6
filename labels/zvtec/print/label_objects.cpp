// Object readers and placement shared by printing and preview.
#include "label_objects.h"

#include "label_state.h"
#include "object_values.h"
#include "tec_protocol.h"
#include "text_util.h"

#include <algorithm>

namespace zvtec {
namespace {

// The value of object NUMBER of KIND, or nothing when it is missing or empty.
std::optional<std::string> objectValue(const LabelState& state, ObjectKind kind, int number)
{
    const std::string& value =
        state.document.value(sectionName(kind), LabelState::objectKey(kind, number));
    // Missing and empty values end alike here, so the readers and objectDefect need a single test
    // for both.
    if (value.empty())
        return std::nullopt;
    return value;
}

}  // namespace

// Takes the fields by fixed position, leaving field 6 unread. The data index must agree with
// kObjectShapes, which puts it at 8 of nine fields.
std::optional<BarcodeObject> readBarcodeObject(const LabelState& state, int number)
{
    const auto v = objectValue(state, ObjectKind::Barcode, number);
    if (!v)
        return std::nullopt;
    BarcodeObject o;
    o.x = splitFieldInt(*v, 0);
    o.y = splitFieldInt(*v, 1);
    o.symbology = splitFieldInt(*v, 2);
    o.narrow = splitFieldInt(*v, 3);
    o.wide = splitFieldInt(*v, 4);
    o.height = splitFieldInt(*v, 5);
    o.rotation = splitFieldInt(*v, 7);
    o.data = resolveFieldRef(splitField(*v, 8), state.fields);
    // Tested after the reference is resolved, so a barcode whose data comes out empty is dropped
    // even when its other fields are present.
    if (o.data.empty())
        return std::nullopt;
    return o;
}

// Fields 4 and 9 stay unread, so the indexes jump from 3 to 5 and from 8 to 10; numbering them in
// sequence would shift the later values.
std::optional<Barcode2DObject> readBarcode2DObject(const LabelState& state, int number)
{
    const auto v = objectValue(state, ObjectKind::Barcode2D, number);
    if (!v)
        return std::nullopt;
    Barcode2DObject o;
    o.x = splitFieldInt(*v, 0);
    o.y = splitFieldInt(*v, 1);
    o.kind = splitFieldInt(*v, 2);
    o.moduleSize = splitFieldInt(*v, 3);
    o.rowHeight = splitFieldInt(*v, 5);
    o.rows = splitFieldInt(*v, 6);
    o.columns = splitFieldInt(*v, 7);
    o.errorLevel = splitFieldInt(*v, 8);
    o.rotation = splitFieldInt(*v, 10);
    o.data = resolveFieldRef(splitField(*v, 11), state.fields);
    if (o.data.empty())
        return std::nullopt;
    return o;
}

// The numbers are handed on as read; textBitmap is what turns down a rotation outside 0..3 or a
// height of 0.
std::optional<StringObject> readStringObject(const LabelState& state, int number)
{
    const auto v = objectValue(state, ObjectKind::String, number);
    if (!v)
        return std::nullopt;
    StringObject o;
    o.x = splitFieldInt(*v, 0);
    o.y = splitFieldInt(*v, 1);
    o.face = splitField(*v, 2);
    o.height = splitFieldInt(*v, 3);
    o.width = splitFieldInt(*v, 4);
    o.style = splitFieldInt(*v, 5);
    o.rotation = splitFieldInt(*v, 6);
    o.data = resolveFieldRef(splitField(*v, 7), state.fields);
    if (o.data.empty())
        return std::nullopt;
    return o;
}

std::optional<PictureObject> readPictureObject(const LabelState& state, int number)
{
    const auto v = objectValue(state, ObjectKind::Picture, number);
    if (!v)
        return std::nullopt;
    PictureObject o;
    o.x = splitFieldInt(*v, 0);
    o.y = splitFieldInt(*v, 1);
    o.width = splitFieldInt(*v, 2);
    o.height = splitFieldInt(*v, 3);
    o.rotation = splitFieldInt(*v, 4);
    // The file name goes through the same reference lookup as other data, so a label can take its
    // picture from a field.
    o.fileName = resolveFieldRef(splitField(*v, 5), state.fields);
    if (o.fileName.empty())
        return std::nullopt;
    return o;
}

// Field 5 is left unread. The letter is kept as text, since findPrinterFont itself rejects
// anything but one known letter.
std::optional<TextObject> readTextObject(const LabelState& state, int number)
{
    const auto v = objectValue(state, ObjectKind::Text, number);
    if (!v)
        return std::nullopt;
    TextObject o;
    o.x = splitFieldInt(*v, 0);
    o.y = splitFieldInt(*v, 1);
    o.letter = splitField(*v, 2);
    o.vertical = splitFieldInt(*v, 3);
    o.horizontal = splitFieldInt(*v, 4);
    o.rotation = splitFieldInt(*v, 6);
    o.data = resolveFieldRef(splitField(*v, 7), state.fields);
    if (o.data.empty())
        return std::nullopt;
    return o;
}

std::optional<LineObject> readLineObject(const LabelState& state, int number)
{
    const auto v = objectValue(state, ObjectKind::Line, number);
    if (!v)
        return std::nullopt;
    const std::array<int, 7> n = readLineValue(*v);
    // Filled by position, so the members of LineObject must stay in the order of the seven
    // numbers.
    return LineObject{n[0], n[1], n[2], n[3], n[4], n[5], n[6]};
}

namespace {

// Tells objectDefect how long a value must be and where a reference may stand. dataField counts
// from 0, as the readers' indexes do, and must change together with them.
struct ObjectShape {
    ObjectKind kind;
    int fields;     // fields of a whole value
    int dataField;  // the field that may refer to a field of the table; -1 none
};

// The fields of each object kind as the format file lists them.
constexpr ObjectShape kObjectShapes[] = {
    {ObjectKind::Barcode, 9, 8},   {ObjectKind::Barcode2D, 12, 11}, {ObjectKind::String, 8, 7},
    {ObjectKind::Picture, 6, 5},   {ObjectKind::Line, 7, -1},       {ObjectKind::Text, 8, 7},
};

// Counts commas plus one, so empty fields count too: "1,,3" has three.
int fieldCount(std::string_view value)
{
    return 1 + static_cast<int>(std::count(value.begin(), value.end(), ','));
}

}  // namespace

// Returns the first defect found as a message; nothing means that no defect was found or that the
// object is missing or empty. The length is checked before the reference, since a short value may
// not reach its data field.
std::optional<std::string> objectDefect(const LabelState& state, ObjectKind kind, int number)
{
    const auto v = objectValue(state, kind, number);
    if (!v)
        return std::nullopt;
    for (const ObjectShape& shape : kObjectShapes) {
        if (shape.kind != kind)
            continue;
        // Lines are read as numbers in one pass: a number that cannot be
        // read ends them as surely as a missing one.
        const int have = kind == ObjectKind::Line
                             ? static_cast<int>(scanIntsPrefix(*v, shape.fields).size())
                             : fieldCount(*v);
        // Only too few fields are a defect. A comma inside the data raises the count and still
        // passes, while a String value with six commas is reported as 7 of 8.
        if (have < shape.fields)
            return "只有 " + std::to_string(have) + " 项，应有 " + std::to_string(shape.fields) + " 项";
        if (shape.dataField < 0)
            return std::nullopt;
        const std::optional<int> field = fieldReference(splitField(*v, shape.dataField));
        if (!field)
            return std::nullopt;
        // The range is tested first, so isSet is asked only about numbers from 1 to kFieldCount.
        if (*field < 1 || *field > FieldTable::kFieldCount)
            return "引用的字段 " + std::to_string(*field) + " 不存在（字段为 1 到 1000）";
        if (!state.fields.isSet(*field))
            return "引用的字段 " + std::to_string(*field) + " 没有赋值";
        return std::nullopt;
    }
    return std::nullopt;
}

std::string objectTitle(const LabelState& state, ObjectKind kind, int number)
{
    const std::string key = LabelState::objectKey(kind, number);
    const int line = state.document.line(sectionName(kind), key);
    // A line number of 0 or less leaves the key alone as the title.
    return line > 0 ? key + "（第 " + std::to_string(line) + " 行）" : key;
}

// Moves the anchor to the top left corner of the turned graphic, with w and h as its size before
// turning. For x 100, y 200, w 80 and h 30, rotation 1 gives (100, 120), 2 gives (20, 170) and 3
// gives (70, 200), before the offsets are added. Other rotations leave the point where it is.
Point graphicOrigin(int x, int y, int rotation, int w, int h, int offsetX, int offsetY)
{
    switch (rotation) {
    case 1: y -= w; break;
    case 2: x -= w; y -= h; break;
    case 3: x -= h; break;
    default: break;
    }
    return {x + offsetX, y + offsetY};
}

// Checks that even the smallest symbol would stay within a graphic's side. With a limit of 9999
// dots, modules may be 116 dots wide (116 x 86 = 9976) and rows 3333 dots high, so a module size
// of 4 allows a rowHeight of up to 833. The product is formed in long long because two large ints
// could overflow.
bool pdf417ModulesFit(int moduleSize, int rowHeight)
{
    constexpr int kMinModules = 17 + 69;  // one column with start, stop and indicators
    constexpr int kMinRows = 3;
    return moduleSize <= tec::kGraphicSideMax / kMinModules
           && static_cast<long long>(moduleSize) * rowHeight <= tec::kGraphicSideMax / kMinRows;
}

// Sets upper limits only; zero and negative sizes pass.
bool linearSizesFit(int narrow, int wide, int barHeight)
{
    constexpr int kWidthFieldMax = 99;
    return narrow <= kWidthFieldMax && wide <= kWidthFieldMax && barHeight <= tec::kGraphicSideMax;
}

std::vector<int> gridPositions(int extent)
{
    // The first position is put in before EXTENT is looked at, so the list is never empty, even
    // for an extent below one step. Later positions must lie strictly inside: an extent of exactly
    // three steps gives one and two steps, not three.
    std::vector<int> positions{tec::kGridStep};
    for (int p = 2 * tec::kGridStep; p < extent; p += tec::kGridStep)
        positions.push_back(p);
    return positions;
}

}  // namespace zvtec
