// Two lines making one product on one route: a first station and the
// packing station (station function 3) at the end; a task per line.
#pragma once

#include "station_fixture.h"

namespace mes::test {

struct PackingLines {
    Factory f;
    int line2 = 0;
    qint64 task1 = 0, task2 = 0;

    static PackingLines build(db::Database& db, int planned);
    int packingStation() const { return f.stations[1]; }
    int firstStation() const { return f.stations[0]; }
};

}  // namespace mes::test
