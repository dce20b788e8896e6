// What the main window prepares after the login: the user's rights, the
// names of this PC's line and station, the server clock and the shift record. Plain functions over the data module
// and the session.
#pragma once

#include "station_file.h"

#include <QString>

namespace mes {

class TdmPublic;

// Names shown in the status bar for the session's line and station; empty
// when no row holds them.
struct StationNames {
    QString lineName;
    QString stationName;
};
StationNames lookUpStationNames(TdmPublic& dm);
// "Select count(*) from tabLine"; 0 when it fails.
int countLines(TdmPublic& dm);

// The rights list and account of the user with tabPower.ID ID; found false
// (empty texts) when no row holds it or the statement fails.
struct UserRights {
    bool found = false;
    QString qx;
    QString account;
};
UserRights readUserRights(TdmPublic& dm, const QString& id);

// Reads the server clock once into the session. False when it cannot be
// read: the session then has no server time.
bool SyncServerClock(TdmPublic& dm);

// Records the session's user as the man of today's (server date) shift row
// of this line and station: updates the row, or inserts one. Failures are
// silent, as for every helper statement.
void RecordShiftLogin(TdmPublic& dm);

}  // namespace mes
