#include "port_line.h"

#include "app_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mes::station {
namespace {
QString portFile() { return homePath(QStringLiteral("DB/IniCom.ini")); }
}  // namespace

QString ReadPortLine() {
    QFile f(portFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readLine()).trimmed();
}

bool WritePortLine(const QString& line) {
    QDir().mkpath(QFileInfo(portFile()).absolutePath());
    QSaveFile f(portFile());
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(line.toLatin1() + "\r\n");
    return f.commit();
}

}  // namespace mes::station
