// Floorpost's own variant of the material label: fields 1 and 2 the code,
// 3 the text, and no picture field. The other label routines are the
// shared ones (tec_print_barcode.h).
#pragma once

#include <QString>

namespace mes::station {

// Loads DB/ZvTecMaterial.ini and prints COPIES labels; false when a step
// failed, lastLabelError() then says what.
bool PrintMaterialLabel(const QString& code, const QString& text, int copies);

}  // namespace mes::station
