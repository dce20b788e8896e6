/*
 * Writes the connection as one line of key=value pairs and the station's identity as four CRLF
 * lines, both into a temporary folder that is removed with the object.
 */
#include "floorpost_home.h"

#include "gbk.h"

#include <QDir>
#include <QFile>

namespace mes::test {

FloorpostHome::FloorpostHome(const db::ConnectionSettings& s, int lineId, int stationId, const QString& stationText) {
    QString line;
    // The last arg() fills three markers in one pass, so a "%1" inside the database name, user or
    // password stays as it is.
    if (s.driver == QLatin1String("QPSQL"))
        line = QStringLiteral("SvrDriver=QPSQL,SvrName=%1:%2,SvrDB=%3,SvrUser=%4,SvrPass=%5")
                   .arg(s.host).arg(s.port).arg(s.database, s.user, s.password);
    else
        line = QStringLiteral("SvrDriver=QSQLITE,SvrDB=%1").arg(s.database);
    QFile config(QDir(dir_.path()).filePath(QStringLiteral("Config.ini")));
    if (config.open(QIODevice::WriteOnly)) config.write(line.toUtf8() + "\r\n");
    if (lineId < 0) return;
    QDir(dir_.path()).mkpath(QStringLiteral("DB"));
    QFile station(QDir(dir_.path()).filePath(QStringLiteral("DB/inifile.txt")));
    if (station.open(QIODevice::WriteOnly))
        station.write(toGbk(QStringLiteral("%1\r\n%2\r\n%3\r\nFloorpost\r\n").arg(lineId).arg(stationId).arg(stationText)));
}

}  // namespace mes::test
