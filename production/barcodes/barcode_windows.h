// Makes the barcode windows known to the main window: "打印条码" opens
// TfrmCrtCode on the data module's connection.
#pragma once

namespace mes::production {

void registerBarcodeWindows();

}  // namespace mes::production
