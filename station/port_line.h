// The serial port line of a measuring station: DB/IniCom.ini in the home
// folder, one line of ASCII text.
#pragma once

#include <QString>

namespace mes::station {

// The file's first line; empty when the file is missing. HOME: the
// program's home folder (the default is appHome()).
QString ReadPortLine();
QString ReadPortLine(const QString& home);
// Writes the file as that one line; false when it cannot be written.
bool WritePortLine(const QString& line);
bool WritePortLine(const QString& home, const QString& line);

}  // namespace mes::station
