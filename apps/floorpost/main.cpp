// Floorpost: the program of one work station's PC.
#include "qt_translation.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::installQtTranslation(app);
    return mes::station::runFloorpost(app);
}
