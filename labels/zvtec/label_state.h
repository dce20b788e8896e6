// The label state of the library: the format document, the label settings,
// the field table and the last error code, with the operations behind the
// C interface. A plain class: the process-wide instance and its lock live in
// shared_state.h.
#pragma once

#include "errors.h"
#include "field_table.h"
#include "format_document.h"
#include "label_settings.h"

#include <array>
#include <string_view>

namespace zvtec {

// The object sections of the format file.
enum class ObjectKind { Barcode, Barcode2D, String, Picture, Line, Text, Color };
const char* sectionName(ObjectKind kind);

inline constexpr int kMaxObjectNumber = 1000;

class LabelState {
public:
    FormatDocument document;
    LabelSettings settings;
    FieldTable fields;
    ErrorCode lastError = ErrorCode::Ok;

    // Leaves CODE in lastError with TEXT (UTF-8, for the user) saying what
    // the failure met: the printer's reason, the objects that could not be
    // made.
    void setFailure(ErrorCode code, std::string text);
    // The text of the last failure while lastError is still that failure's
    // code; empty after any later call changed the code, or when none was
    // given.
    const std::string& lastErrorText() const;

    // Each operation below first sets lastError to Ok, and returns false with
    // the code it leaves in lastError when it fails.

    // Empties the document, names it FILENAME, then reads the file and the
    // LabelInfo settings. FileUnreadable when the file cannot be read (the
    // document stays empty, the settings keep their values).
    bool load(std::string_view fileName);
    // Names the document FILENAME and writes it. Returns whether the file was
    // written; the error code stays Ok either way (callers are told success).
    bool save(std::string_view fileName);

    // Settings setters: BadArgument when out of range (nothing changes), else
    // the setting and its LabelInfo key are set.
    bool setPrinterName(std::string_view name);
    bool setLabelSize(int width, int height, int gap);
    bool setMode(int mode);
    bool setDensity(int density);
    bool setSpeed(int speed);
    bool setResolution(int dpi);
    bool setOffset(int x, int y);
    bool setLabelBox(int on);
    bool setLabelGrid(int on);
    bool setDirection(int direction);
    bool setCutMode(int cutMode);
    bool setPeelMode(int peelMode);
    bool setSensorType(int sensorType);
    bool setVersion(int version);

    // Field NUMBER (1..1000) := TEXT; BadArgument otherwise.
    bool setFieldValue(int number, std::string_view text);

    // Object setters: INDEX 1..1000 selects that number, 0 or -1 the first
    // free one (see firstFreeNumber); any other index, or a text holding a
    // line break, is BadArgument and changes nothing. Values are written
    // without range checks; colours outside 0..255 are stored as 0.
    bool setColor(int index, int red, int green, int blue);
    bool setBarcode(int index, const std::array<int, 8>& numbers, std::string_view data);
    bool setBarcode2D(int index, const std::array<int, 11>& numbers, std::string_view data);
    bool setString(int index, int x, int y, std::string_view face,
                   const std::array<int, 4>& numbers, std::string_view data);
    bool setPicture(int index, const std::array<int, 5>& numbers, std::string_view fileName);
    bool setLine(int index, const std::array<int, 7>& numbers);
    bool setText(int index, int x, int y, std::string_view letter,
                 const std::array<int, 4>& numbers, std::string_view data);

    // The object number INDEX selects in KIND's section, or 0 for an index
    // that selects none. 0 and -1 take the first number whose key is missing
    // or empty; when all 1000 are in use, 1000.
    int objectNumber(ObjectKind kind, int index) const;

    // The key of object NUMBER of KIND ("Barcode7").
    static std::string objectKey(ObjectKind kind, int number);

private:
    std::string failureText_;
    ErrorCode failureCode_ = ErrorCode::Ok;

    bool fail(ErrorCode code);
    bool setInt(const char* key, int& setting, int value, int low, int high);
    bool setObject(ObjectKind kind, int index, const std::string& value);
};

} // namespace zvtec
