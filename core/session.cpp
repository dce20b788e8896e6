#include "session.h"

namespace mes {

void Session::setServerTime(const QDateTime& serverNow) {
    offsetMs_ = QDateTime::currentDateTime().msecsTo(serverNow);
    serverTimeKnown_ = serverNow.isValid();
}

QDateTime Session::ServerTime() const {
    return QDateTime::currentDateTime().addMSecs(offsetMs_);
}

Session& session() {
    static Session s;
    return s;
}

}  // namespace mes
