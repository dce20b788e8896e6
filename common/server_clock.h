// ServerClock: the database server's clock as both programs keep it, read
// once and held as an offset to this PC's clock, so it never drifts with
// timer ticks. The session of TovicMES and the run state of Floorpost each
// hold one.
#pragma once

#include <QDateTime>

namespace mes {

class ServerClock {
public:
    // SERVERNOW is the server's time read just now; an invalid time (the
    // statement failed) leaves the PC's clock in use and hasServerTime false.
    void setServerTime(const QDateTime& serverNow) {
        serverTimeKnown_ = serverNow.isValid();
        offsetMs_ = serverTimeKnown_ ? QDateTime::currentDateTime().msecsTo(serverNow) : 0;
    }
    bool hasServerTime() const { return serverTimeKnown_; }
    QDateTime ServerTime() const { return QDateTime::currentDateTime().addMSecs(offsetMs_); }

private:
    qint64 offsetMs_ = 0;
    bool serverTimeKnown_ = false;
};

}  // namespace mes
