#include "barcode_windows.h"
#include "planning_windows.h"
#include "qt_translation.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::installQtTranslation(app);
    mes::production::registerBarcodeWindows();
    mes::production::registerPlanningWindows();
    return mes::runTovicMES(app);
}
