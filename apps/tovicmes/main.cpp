#include "assembly_windows.h"
#include "barcode_windows.h"
#include "led_window.h"
#include "material_windows.h"
#include "packing_windows.h"
#include "dbtab_windows.h"
#include "planning_windows.h"
#include "qt_translation.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::installQtTranslation(app);
    mes::production::registerBarcodeWindows();
    mes::production::registerPlanningWindows();
    mes::production::registerLedWindow();
    mes::production::registerMaterialWindows();
    mes::assembly::registerAssemblyWindows();
    mes::production::registerPackingWindows();
    mes::dbtab::registerDbTabWindows();
    return mes::runTovicMES(app);
}
