// Floorpost: the program of one work station's PC.
#include "floor_startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return mes::station::runFloorpost(app);
}
