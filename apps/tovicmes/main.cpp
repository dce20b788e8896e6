#include "barcode_windows.h"
#include "led_window.h"
#include "planning_windows.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::production::registerBarcodeWindows();
    mes::production::registerPlanningWindows();
    mes::production::registerLedWindow();
    return mes::runTovicMES(app);
}
