/*
 * Sets up Qt's translation and the office windows, then returns runTovicMES's result as exit code.
 */
#include "office_windows.h"
#include "qt_translation.h"
#include "mainwin/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::installQtTranslation(app);
    mes::registerOfficeWindows();
    return mes::runTovicMES(app);
}
