// Operations on the label state.
#include "label_state.h"

#include "file_io.h"
#include "object_values.h"
#include "text_util.h"

#include <string>

namespace zvtec {
namespace {

// Keeps the label settings, the object entries and the format document in step, and records how
// each operation ended. Setters check their arguments first, then change the typed setting, if
// there is one, and its text in the document; objects exist only as comma-separated text in the
// document. Loading runs the other way, from the file through the document into the settings.
// Operations start by resetting lastError, and a failure goes through fail() or setFailure(). The
// lists of numbers are joined here, so 780, 350 and 30 become "780, 350, 30".
std::string joinInts(const int* values, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ", ";
        out += std::to_string(values[i]);
    }
    return out;
}

} // namespace

const char* sectionName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Barcode: return "Barcode";
    case ObjectKind::Barcode2D: return "Barcode2D";
    case ObjectKind::String: return "String";
    case ObjectKind::Picture: return "Picture";
    case ObjectKind::Line: return "Line";
    case ObjectKind::Text: return "Text";
    case ObjectKind::Color: return "Color";
    }
    // Reached only by a value outside the enumerators, since the switch covers each of them.
    return "";
}

std::string LabelState::objectKey(ObjectKind kind, int number)
{
    return std::string(sectionName(kind)) + std::to_string(number);
}

void LabelState::setFailure(ErrorCode code, std::string text)
{
    lastError = code;
    // Remembers which code the text belongs to, so that lastErrorText() can tell when lastError
    // has moved on to another code.
    failureCode_ = code;
    failureText_ = std::move(text);
}

const std::string& LabelState::lastErrorText() const
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string kNone;
    return lastError != ErrorCode::Ok && lastError == failureCode_ ? failureText_ : kNone;
}

// Always returns false, so a caller can set the code and leave in a single return statement.
bool LabelState::fail(ErrorCode code)
{
    lastError = code;
    return false;
}

bool LabelState::load(std::string_view fileName)
{
    lastError = ErrorCode::Ok;
    document.setFileName(std::string(fileName));
    // Done before reading, so a file that cannot be read leaves no entries of the former document
    // behind.
    document.clear();
    const auto text = readWholeFile(fileName);
    if (!text)
        return fail(ErrorCode::FileUnreadable);
    document.parse(*text);
    // Must follow parse(), as it reads the document just filled. Numeric settings the new file
    // does not give carry over from before the load.
    settings.loadFrom(document);
    return true;
}

bool LabelState::save(std::string_view fileName)
{
    lastError = ErrorCode::Ok;
    document.setFileName(std::string(fileName));
    return writeWholeFile(fileName, document.serialize());
}

// Shared by the setters of a single number. SETTING is a reference to the field itself, and LOW
// and HIGH are both allowed values. The range is tested before anything is written, so the field
// and its key change together or not at all.
bool LabelState::setInt(const char* key, int& setting, int value, int low, int high)
{
    lastError = ErrorCode::Ok;
    if (value < low || value > high)
        return fail(ErrorCode::BadArgument);
    setting = value;
    document.setValue(kLabelInfoSection, key, std::to_string(value));
    return true;
}

bool LabelState::setPrinterName(std::string_view name)
{
    lastError = ErrorCode::Ok;
    // A line break inside the name would split the entry in the saved file, and the rest would be
    // parsed as a line of its own.
    if (name.empty() || hasLineBreak(name))
        return fail(ErrorCode::BadArgument);
    settings.printerName.assign(name);
    document.setValue(kLabelInfoSection, "PrinterName", name);
    return true;
}

bool LabelState::setLabelSize(int width, int height, int gap)
{
    lastError = ErrorCode::Ok;
    // All three are tested before the first assignment, so a bad gap cannot leave a new width
    // behind.
    if (width < 0 || width > 2100 || height < 0 || height > 2100 || gap < 0 || gap > 210)
        return fail(ErrorCode::BadArgument);
    settings.labelWidth = width;
    settings.labelHeight = height;
    settings.gap = gap;
    const int values[] = {width, height, gap};
    document.setValue(kLabelInfoSection, "LabelSize", joinInts(values, 3));
    return true;
}

bool LabelState::setMode(int v) { return setInt("Mode", settings.mode, v, 0, 1); }
bool LabelState::setDensity(int v) { return setInt("Density", settings.density, v, -10, 10); }
bool LabelState::setSpeed(int v) { return setInt("Speed", settings.speed, v, 1, 10); }
bool LabelState::setResolution(int v) { return setInt("Resolution", settings.resolution, v, 75, 2400); }
bool LabelState::setLabelBox(int v) { return setInt("LabelBox", settings.labelBox, v, 0, 1); }
bool LabelState::setLabelGrid(int v) { return setInt("LabelGrid", settings.labelGrid, v, 0, 1); }
bool LabelState::setDirection(int v) { return setInt("Direction", settings.direction, v, 0, 1); }
bool LabelState::setCutMode(int v) { return setInt("CutMode", settings.cutMode, v, 0, 2); }
bool LabelState::setPeelMode(int v) { return setInt("PeelMode", settings.peelMode, v, 0, 1); }
bool LabelState::setSensorType(int v) { return setInt("SensorType", settings.sensorType, v, 0, 2); }
bool LabelState::setVersion(int v) { return setInt("Version", settings.version, v, 1, 2); }

bool LabelState::setOffset(int x, int y)
{
    lastError = ErrorCode::Ok;
    // Negative offsets are refused here, although loadFrom() accepts them from a file. The upper
    // limit is the one used for numbers read from a file.
    if (x < 0 || y < 0 || x > kFileNumberLimit || y > kFileNumberLimit)
        return fail(ErrorCode::BadArgument);
    settings.offsetX = x;
    settings.offsetY = y;
    const int values[] = {x, y};
    document.setValue(kLabelInfoSection, "Offset", joinInts(values, 2));
    return true;
}

bool LabelState::setFieldValue(int number, std::string_view text)
{
    lastError = ErrorCode::Ok;
    if (!fields.set(number, text))
        return fail(ErrorCode::BadArgument);
    return true;
}

int LabelState::objectNumber(ObjectKind kind, int index) const
{
    // An explicit number is taken whether or not it is in use, so setting it again replaces that
    // object.
    if (index >= 1 && index <= kMaxObjectNumber)
        return index;
    if (index != 0 && index != -1)
        return 0;
    const char* section = sectionName(kind);
    for (int n = 1; n <= kMaxObjectNumber; ++n) {
        // A key with an empty value counts as free. With String1 and String3 filled, the search
        // returns 2.
        if (document.value(section, objectKey(kind, n)).empty())
            return n;
    }
    // With no free number left, the last one is returned, and setObject() then overwrites object
    // 1000.
    return kMaxObjectNumber;
}

bool LabelState::setObject(ObjectKind kind, int index, const std::string& value)
{
    lastError = ErrorCode::Ok;
    const int number = objectNumber(kind, index);
    // Number 0 stands for an index that selects nothing. A line break in the value would cut the
    // entry in two when the saved file is parsed.
    if (number == 0 || hasLineBreak(value))
        return fail(ErrorCode::BadArgument);
    document.setValue(sectionName(kind), objectKey(kind, number), value);
    return true;
}

bool LabelState::setColor(int index, int red, int green, int blue)
{
    // Out-of-range channels become 0 instead of being clamped to the nearer end: 300, 128, -5 is
    // stored as "0, 128, 0".
    auto channel = [](int v) { return v < 0 || v > 255 ? 0 : v; };
    const int values[] = {channel(red), channel(green), channel(blue)};
    return setObject(ObjectKind::Color, index, joinInts(values, 3));
}

bool LabelState::setBarcode(int index, const std::array<int, 8>& numbers, std::string_view data)
{
    // The data goes last and is written as given, without quotes or escapes, so commas in it look
    // like further separators.
    return setObject(ObjectKind::Barcode, index,
                     joinInts(numbers.data(), numbers.size()) + ", " + std::string(data));
}

bool LabelState::setBarcode2D(int index, const std::array<int, 11>& numbers, std::string_view data)
{
    return setObject(ObjectKind::Barcode2D, index,
                     joinInts(numbers.data(), numbers.size()) + ", " + std::string(data));
}

bool LabelState::setString(int index, int x, int y, std::string_view face,
                           const std::array<int, 4>& numbers, std::string_view data)
{
    // The position is joined apart from the other numbers because the face stands between them: x,
    // y, face, four numbers, data.
    const int position[] = {x, y};
    return setObject(ObjectKind::String, index,
                     joinInts(position, 2) + ", " + std::string(face) + ", "
                         + joinInts(numbers.data(), numbers.size()) + ", " + std::string(data));
}

bool LabelState::setPicture(int index, const std::array<int, 5>& numbers, std::string_view fileName)
{
    return setObject(ObjectKind::Picture, index,
                     joinInts(numbers.data(), numbers.size()) + ", " + std::string(fileName));
}

bool LabelState::setLine(int index, const std::array<int, 7>& numbers)
{
    return setObject(ObjectKind::Line, index, joinInts(numbers.data(), numbers.size()));
}

bool LabelState::setText(int index, int x, int y, std::string_view letter,
                         const std::array<int, 4>& numbers, std::string_view data)
{
    const int position[] = {x, y};
    return setObject(ObjectKind::Text, index,
                     joinInts(position, 2) + ", " + std::string(letter) + ", "
                         + joinInts(numbers.data(), numbers.size()) + ", " + std::string(data));
}

} // namespace zvtec
