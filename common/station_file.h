// The station file DB/inifile.txt in the home folder: this PC's line and
// station, as both programs read it and the set-up dialog writes it. GBK
// text, CRLF or LF line ends: line 1 the line id, line 2 the station id,
// line 3 the status text, line 4 the window caption. One rule for reading:
// every line is trimmed, a missing line reads as an empty text.
#pragma once

#include <QByteArray>
#include <QString>

namespace mes {

// The station file's path under the home folder HOME.
QString stationFilePath(const QString& home);

struct StationFile {
    enum class Status {
        Ok,
        Missing,  // no file, or it cannot be read
        BadLine,  // line 1 is not a whole number; the other lines are read
    };
    Status status = Status::Missing;
    int lineId = 0;    // 0 unless Ok
    QString lineText;  // line 1 as written (trimmed)
    QString stationId;
    QString statusText;
    QString caption;
    bool found() const { return status != Status::Missing; }
    bool ok() const { return status == Status::Ok; }
};
StationFile readStationFile(const QString& path);

// BYTES with line 1 set to LINE and line 2 to STATION (each left as it is
// when null); every other byte (further lines, their ends, the final newline
// or its absence) stays. A file of fewer than two lines gets the missing
// lines, ended the way its first line ends (CRLF when it has none).
QByteArray replaceStationLines(const QByteArray& bytes, const QString& line, const QString& station);

enum class StationFileResult { Written, Missing, Failed };
// Reads PATH, replaces lines 1-2 and writes it back whole or not at all.
// Never creates the file.
StationFileResult rewriteStationFile(const QString& path, const QString& line, const QString& station);

}  // namespace mes
