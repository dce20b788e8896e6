#include "barcode_windows.h"
#include "dbtab_windows.h"
#include "planning_windows.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::production::registerBarcodeWindows();
    mes::production::registerPlanningWindows();
    mes::dbtab::registerDbTabWindows();
    return mes::runTovicMES(app);
}
