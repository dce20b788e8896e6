// The session state that every unit of TovicMES shares: who is logged in,
// this PC's line and station, the server clock.
#pragma once

#include "server_clock.h"

#include <QString>

namespace mes {

// The server clock (setServerTime, ServerTime) comes from ServerClock.
struct Session : ServerClock {
    QString CurUser;        // the account typed at login
    QString CurUserID;      // tabPower.ID of the account
    int CurLineID = 0;      // station file, line 1
    QString CurStationID;   // station file, line 2
    QString StationText;    // station file, line 3
    bool ShiftRecordOn = false;
    int LineCount = 0;
};

// The one session of this program.
Session& session();

}  // namespace mes
