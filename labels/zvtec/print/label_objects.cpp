// Object readers and placement shared by printing and preview.
#include "label_objects.h"

#include "label_state.h"
#include "object_values.h"
#include "tec_protocol.h"

namespace zvtec {
namespace {

// The value of object NUMBER of KIND, or nothing when it is missing or empty.
std::optional<std::string> objectValue(const LabelState& state, ObjectKind kind, int number)
{
    const std::string& value =
        state.document.value(sectionName(kind), LabelState::objectKey(kind, number));
    if (value.empty())
        return std::nullopt;
    return value;
}

}  // namespace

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
    if (o.data.empty())
        return std::nullopt;
    return o;
}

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
    o.fileName = resolveFieldRef(splitField(*v, 5), state.fields);
    if (o.fileName.empty())
        return std::nullopt;
    return o;
}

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
    return LineObject{n[0], n[1], n[2], n[3], n[4], n[5], n[6]};
}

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

bool pdf417ModulesFit(int moduleSize, int rowHeight)
{
    constexpr int kMinModules = 17 + 69;  // one column with start, stop and indicators
    constexpr int kMinRows = 3;
    return moduleSize <= tec::kGraphicSideMax / kMinModules
           && static_cast<long long>(moduleSize) * rowHeight <= tec::kGraphicSideMax / kMinRows;
}

bool linearSizesFit(int narrow, int wide, int barHeight)
{
    constexpr int kWidthFieldMax = 99;
    return narrow <= kWidthFieldMax && wide <= kWidthFieldMax && barHeight <= tec::kGraphicSideMax;
}

std::vector<int> gridPositions(int extent)
{
    std::vector<int> positions{tec::kGridStep};
    for (int p = 2 * tec::kGridStep; p < extent; p += tec::kGridStep)
        positions.push_back(p);
    return positions;
}

}  // namespace zvtec
