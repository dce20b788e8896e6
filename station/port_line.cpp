/*
 * Reads and writes the one-line port settings file; the overloads without a folder pass appHome()
 * to those that do the work.
 */
#include "port_line.h"

#include "app_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mes::station {
namespace {
QString portFile(const QString& home) { return QDir(home).filePath(QStringLiteral("DB/IniCom.ini")); }
}  // namespace

QString ReadPortLine() { return ReadPortLine(appHome()); }
bool WritePortLine(const QString& line) { return WritePortLine(appHome(), line); }

QString ReadPortLine(const QString& home) {
    QFile f(portFile(home));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readLine()).trimmed();
}

bool WritePortLine(const QString& home, const QString& line) {
    QDir().mkpath(QFileInfo(portFile(home)).absolutePath());
    // QSaveFile replaces the old file only in commit(), which also reports an earlier failed
    // write, so a failure leaves the previous line in place.
    QSaveFile f(portFile(home));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(line.toLatin1() + "\r\n");
    return f.commit();
}

}  // namespace mes::station
