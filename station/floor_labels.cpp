#include "floor_labels.h"

#include "label_printer.h"
#include "tec_print_barcode.h"

namespace mes::station {

bool PrintMaterialLabel(const QString& code, const QString& text, int copies) {
    LabelPrinter& p = labelPrinter();
    return p.loadFormatFile(labelFilePath(QString::fromLatin1(kMaterialLabelFile))) && p.setFieldValue(1, code) &&
           p.setFieldValue(2, code) && p.setFieldValue(3, text) && p.printLabel(copies);
}

}  // namespace mes::station
