/*
 * Finds the home folder and builds paths inside it.
 */
#include "app_home.h"

#include <QCoreApplication>
#include <QDir>

namespace mes {

QString appHome() {
    const QString env = qEnvironmentVariable("TOVIC_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    // The executable's folder needs an application object; before one exists the current directory
    // serves.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString homePath(const QString& relative) { return QDir(appHome()).filePath(relative); }

}  // namespace mes
