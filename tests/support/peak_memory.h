// The process's resident memory as Linux counts it (/proc/self/status), for
// tests that bound what one operation may take: reset the peak, run it, and
// compare the peak with the memory before.
#pragma once

#include <QFile>
#include <QRegularExpression>

namespace mes::test {

// The kibibytes of the line KEY ("VmRSS", "VmHWM") of /proc/self/status;
// -1 when it cannot be read.
inline qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The resident memory now, in bytes.
inline qint64 residentBytes() { return statusKb("VmRSS") * 1024; }

// Starts the peak again from the memory now; false when the system does not let it.
inline bool resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The highest resident memory since the last reset, in bytes.
inline qint64 peakResidentBytes() { return statusKb("VmHWM") * 1024; }

}  // namespace mes::test
