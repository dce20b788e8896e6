/*
 * Puts the same code into fields 1 and 2 before the shared print routine.
 */
#include "floor_labels.h"

#include "tec_print_barcode.h"

namespace mes::station {

bool PrintMaterialLabel(const QString& code, const QString& text, int copies) {
    return PrintLabelFile(kMaterialLabelFile, {{1, code}, {2, code}, {3, text}}, copies);
}

}  // namespace mes::station
