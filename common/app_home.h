// The program's home folder: Config.ini, DB/, the trace file and the
// embedded database lie there. TOVIC_HOME names it; otherwise it is the
// folder of the executable.
#pragma once

#include <QString>

namespace mes {

QString appHome();
// A path inside the home folder.
QString homePath(const QString& relative);

}  // namespace mes
