// Reading the label settings from section LabelInfo.
#include "label_settings.h"

#include "format_document.h"
#include "object_values.h"
#include "text_util.h"

namespace zvtec {
namespace {

// Scans KEY as COUNT numbers into TARGETS; all or nothing.
template <size_t N>
void scanKey(const FormatDocument& doc, const char* key, int* const (&targets)[N])
{
    // Without this test a missing key would read as an empty text, the same as a key that is
    // present but has no value.
    if (!doc.hasKey(kLabelInfoSection, key))
        return;
    const auto values = scanInts(doc.value(kLabelInfoSection, key), int(N));
    if (!values)
        return;
    // Limiting here keeps later sums, such as a position plus an offset, inside the int range.
    for (size_t i = 0; i < N; ++i)
        *targets[i] = limitFileNumber((*values)[i]);
}

} // namespace

void LabelSettings::loadFrom(const FormatDocument& doc)
{
    // Read without a hasKey() test, unlike the numbers below, so a document without this key
    // clears the name.
    printerName = doc.value(kLabelInfoSection, "PrinterName");
    scanKey(doc, "LabelSize", {&labelWidth, &labelHeight, &gap});
    scanKey(doc, "Mode", {&mode});
    scanKey(doc, "Density", {&density});
    scanKey(doc, "Speed", {&speed});
    scanKey(doc, "Offset", {&offsetX, &offsetY});
    scanKey(doc, "LabelBox", {&labelBox});
    scanKey(doc, "LabelGrid", {&labelGrid});
    scanKey(doc, "Resolution", {&resolution});
    scanKey(doc, "Direction", {&direction});
    scanKey(doc, "CutMode", {&cutMode});
    scanKey(doc, "PeelMode", {&peelMode});
    scanKey(doc, "SensorType", {&sensorType});
    scanKey(doc, "Position", {&positionFirst, &positionSecond});
    scanKey(doc, "Version", {&version});
    // With a resolution of 0 each conversion between 0.1 mm and dots would yield 0, and the label
    // would have no size.
    if (resolution == 0)
        resolution = 300;
}

} // namespace zvtec
