/*
 * Gathers the window registrations of the separate modules into one function, which main calls
 * once before runTovicMES.
 */
#include "office_windows.h"

#include "assembly_windows.h"
#include "barcode_windows.h"
#include "dbtab_windows.h"
#include "erp_windows.h"
#include "led_window.h"
#include "material_windows.h"
#include "packing_windows.h"
#include "planning_windows.h"
#include "quality_windows.h"
#include "register_windows.h"
#include "repair_windows.h"
#include "store_windows.h"

namespace mes {

// A further module needs both its header included above and its call added here.
void registerOfficeWindows() {
    production::registerBarcodeWindows();
    production::registerPlanningWindows();
    production::registerLedWindow();
    production::registerMaterialWindows();
    assembly::registerAssemblyWindows();
    production::registerPackingWindows();
    dbtab::registerDbTabWindows();
    quality::registerQualityWindows();
    erp::registerErpWindows();
    // The namespace is plural because register is a reserved word in C++.
    registers::registerRegisterWindows();
    stores::registerStoreWindows();
    repair::registerRepairWindows();
}

}  // namespace mes
