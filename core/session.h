// The session state that every unit of TovicMES shares: who is logged in,
// this PC's line and station, the server clock.
#pragma once

#include <QDateTime>
#include <QString>

namespace mes {

struct Session {
    QString CurUser;        // the account typed at login
    QString CurUserID;      // tabPower.ID of the account
    int CurLineID = 0;      // station file, line 1
    QString CurStationID;   // station file, line 2
    QString StationText;    // station file, line 3
    bool ShiftRecordOn = false;
    int LineCount = 0;

    // The server clock is read once and kept as an offset to this PC's
    // clock, so it never drifts with timer ticks.
    void setServerTime(const QDateTime& serverNow);
    bool hasServerTime() const { return serverTimeKnown_; }
    QDateTime ServerTime() const;

private:
    qint64 offsetMs_ = 0;
    bool serverTimeKnown_ = false;
};

// The one session of this program.
Session& session();

}  // namespace mes
