// The seam to the label library: the four calls the label print routines
// make. The program's printer is ZvTecLib (zvteclib.h); tests install a
// recorder. Calls come from the GUI thread.
#pragma once

#include <QString>

namespace mes {

class LabelPrinter {
public:
    virtual ~LabelPrinter() = default;
    // Loads the label format file PATH; false when it cannot be read.
    virtual bool loadFormatFile(const QString& path) = 0;
    // Sets field FIELD (1..1000) to TEXT. The library keeps field values
    // across loads, so a field not set keeps the value of an earlier label.
    virtual bool setFieldValue(int field, const QString& text) = 0;
    // Prints COPIES copies of the loaded label; false when the printer could
    // not be opened, the job not sent, or an object of the label could not
    // be made (then nothing is sent; lastError() names the object and its
    // line in the label file).
    virtual bool printLabel(int copies) = 0;
    // Shows the loaded label in the preview.
    virtual bool previewLabel() = 0;
    // What the last failing call met, for the user.
    virtual QString lastError() const = 0;
};

// The printer the routines use: the one installed, else ZvTecLib.
LabelPrinter& labelPrinter();
// Installs PRINTER (not owned) in place of ZvTecLib; nullptr restores it.
void setLabelPrinter(LabelPrinter* printer);

}  // namespace mes
