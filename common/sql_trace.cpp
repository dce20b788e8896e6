#include "sql_trace.h"

#include "gbk.h"

#include <QFile>

namespace mes {

SqlTrace::SqlTrace(QString path) : path_(std::move(path)) {}

void SqlTrace::setReporter(Reporter reporter) { reporter_ = std::move(reporter); }

void SqlTrace::write(bool ok, const QString& sql) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Both programs on one PC append to the same file: open in append mode
    // for each line, so their lines never overwrite one another.
    QFile f(path_);
    QByteArray line = toGbk((ok ? QStringLiteral("T: ") : QStringLiteral("F: ")) + sql);
    line += "\r\n";
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Append) &&
                         f.write(line) == line.size() && f.flush();
    if (written) {
        failed_ = false;
        return;
    }
    failed_ = true;
    if (reported_) return;
    reported_ = true;
    const QString message =
        QStringLiteral("SQL跟踪文件 %1 无法写入: %2").arg(path_, f.errorString());
    if (reporter_)
        reporter_(message);
    else
        qWarning("%s", qPrintable(message));
}

}  // namespace mes
