// Floorpost: the program of one work station's PC.
#include "floor_startup.h"
#include "qt_translation.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::installQtTranslation(app);
    return mes::station::runFloorpost(app);
}
