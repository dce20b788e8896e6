// GBK (code page 936) conversion at the edges of the system: label files,
// printer commands, LED texts, instruments, Config.ini and the trace file.
// Inside, every text is a QString.
#pragma once

#include <QByteArray>
#include <QString>

namespace mes {

// Converts GBK bytes to text. Bytes that are no valid GBK become U+FFFD;
// the conversion never fails as a whole.
QString fromGbk(const QByteArray& bytes);

// Converts text to GBK bytes. A character that GBK cannot hold becomes '?'.
QByteArray toGbk(const QString& text);

// Number of bytes TEXT takes in GBK: the width that fixed-width columns and
// printer fields count in.
int gbkWidth(const QString& text);

}  // namespace mes
