// The SQL trace: one line per statement run by the data module's helpers,
// "T: " and the statement text on success, "F: " on failure; parameter
// values never reach it. Bak.Txt in the home folder unless a setting names
// another file. A trace that cannot be written is reported once and then
// skipped: it never fails or half-ends the operation it describes.
#pragma once

#include <QString>

#include <functional>
#include <mutex>

namespace mes {

class SqlTrace {
public:
    explicit SqlTrace(QString path);

    const QString& path() const { return path_; }
    // Appends the line for SQL; OK chooses "T: " or "F: ".
    void write(bool ok, const QString& sql);

    // Receives the one report of a trace that cannot be written.
    using Reporter = std::function<void(const QString& message)>;
    void setReporter(Reporter reporter);
    bool failed() const { return failed_; }

private:
    QString path_;
    Reporter reporter_;
    bool failed_ = false;
    bool reported_ = false;
    std::mutex mutex_;
};

}  // namespace mes
