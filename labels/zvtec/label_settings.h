// The label settings kept beside the format document, with their defaults at
// library load and the keys of section LabelInfo that carry them.
#pragma once

#include <string>

namespace zvtec {

class FormatDocument;

inline constexpr const char* kLabelInfoSection = "LabelInfo";

struct LabelSettings {
    std::string printerName = "TEC B-572";
    int labelWidth = 780;   // 0.1 mm
    int labelHeight = 350;  // 0.1 mm
    int gap = 30;           // 0.1 mm; label pitch = height + gap
    int mode = 0;
    int density = 5;
    int speed = 6;
    int offsetX = 0;        // 0.1 mm, added to every object position
    int offsetY = 0;
    int labelBox = 0;
    int labelGrid = 0;
    int resolution = 306;   // dots per inch
    int direction = 0;
    int cutMode = 0;
    int peelMode = 0;       // kept and written back only
    int sensorType = 2;
    int positionFirst = 0;
    int positionSecond = 0;
    int version = 1;        // kept and written back only

    // Takes the values that section LabelInfo of DOC gives. The printer name
    // is taken as it stands (missing means empty); a numeric key that is
    // missing, unreadable or short leaves its settings as they were. Values
    // are not range-checked; a resolution of 0 becomes 300.
    void loadFrom(const FormatDocument& doc);
};

} // namespace zvtec
