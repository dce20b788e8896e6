// How GoogleTest prints Qt's strings in a failure message: as their text.
#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE
