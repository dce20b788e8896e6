// A home folder for one Floorpost PC of the tests: Config.ini pointing at
// the test database and the station file DB/inifile.txt.
#pragma once

#include "database.h"

#include <QString>
#include <QTemporaryDir>

namespace mes::test {

class FloorpostHome {
public:
    // STATIONTEXT is written in GBK, as the station set-up writes it. A
    // negative LINEID leaves the station file out.
    FloorpostHome(const db::ConnectionSettings& db, int lineId, int stationId,
                  const QString& stationText = QStringLiteral("一号线工位"));
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace mes::test
