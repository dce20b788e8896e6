// Rewriting this PC's line and station in the station file DB/inifile.txt
// (GBK text): lines 1 and 2 are replaced, every other byte (further lines,
// their line ends, the final newline or its absence) stays as it was.
// And the tick lists of the set-up dialog, as plain state.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace mes::production {

// BYTES with line 1 set to LINE and line 2 to STATION (each left as it is
// when null). A file of fewer than two lines gets the missing lines, ended
// the way the file's first line ends (CRLF when it has none).
QByteArray replaceStationLines(const QByteArray& bytes, const QString& line, const QString& station);

enum class StationFileResult { Written, Missing, Failed };
// Reads PATH, replaces lines 1-2 and writes it back. Never creates the file.
StationFileResult rewriteStationFile(const QString& path, const QString& line, const QString& station);

// Lines 1 and 2 of the file (GBK), trimmed; empty texts when missing.
struct StationIds {
    QString line;
    QString station;
};
StationIds readStationIds(const QString& path, bool* found = nullptr);

// One tick list: at most one row ticked. A click on an unticked row makes
// it the only ticked row; a click on the ticked row unticks it.
class TickList {
public:
    explicit TickList(int rows = 0) : ticked_(rows, false) {}
    void resize(int rows) { ticked_ = QList<bool>(rows, false); }
    void click(int row);
    void tick(int row);
    bool isTicked(int row) const { return row >= 0 && row < ticked_.size() && ticked_[row]; }
    // The first ticked row; -1 when none.
    int firstTicked() const { return ticked_.indexOf(true); }
    int size() const { return int(ticked_.size()); }

private:
    QList<bool> ticked_;
};

}  // namespace mes::production
