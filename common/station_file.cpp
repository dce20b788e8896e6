/*
 * Reads station settings from the first four lines of a GBK text file and replaces the first two
 * on request. Both paths use splitLines, which works on raw bytes and keeps each line's own
 * ending, so the text of other lines passes through a rewrite undecoded. rewriteStationFile loads
 * the whole file, edits it in memory through replaceStationLines and saves the result as a
 * replacement file.
 */
#include "station_file.h"

#include "gbk.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>

namespace mes {
namespace {

struct Line {
    QByteArray text;
    QByteArray end;  // "\r\n", "\n" or "" (the last line without newline)
};

// Joining text and end of the lines gives the input back; a final newline opens no further line,
// so "3\r\n" is one line.
QList<Line> splitLines(const QByteArray& bytes) {
    QList<Line> out;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        if (nl < 0) {
            out << Line{bytes.mid(pos), {}};
            break;
        }
        const bool cr = nl > pos && bytes[nl - 1] == '\r';
        out << Line{bytes.mid(pos, nl - pos - (cr ? 1 : 0)), cr ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")};
        pos = nl + 1;
    }
    return out;
}

}  // namespace

QString stationFilePath(const QString& home) { return QDir(home).filePath(QStringLiteral("DB/inifile.txt")); }

StationFile readStationFile(const QString& path) {
    StationFile f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return f;
    const QList<Line> lines = splitLines(file.readAll());
    auto line = [&](int i) { return i < lines.size() ? fromGbk(lines.at(i).text).trimmed() : QString(); };
    f.lineText = line(0);
    f.stationId = line(1);
    f.statusText = line(2);
    f.caption = line(3);
    bool valid = false;
    // A missing first line reads as empty, which toInt rejects, so an empty file ends as BadLine.
    const int id = f.lineText.toInt(&valid);
    f.status = valid ? StationFile::Status::Ok : StationFile::Status::BadLine;
    if (valid) f.lineId = id;
    return f;
}

QByteArray replaceStationLines(const QByteArray& bytes, const QString& line, const QString& station) {
    QList<Line> lines = splitLines(bytes);
    const QByteArray eol = lines.isEmpty() || lines[0].end.isEmpty() ? QByteArrayLiteral("\r\n") : lines[0].end;
    // With the bytes "7", a null line and station "S2", the result is "7\r\nS2".
    while (lines.size() < 2) {
        if (!lines.isEmpty() && lines.last().end.isEmpty()) lines.last().end = eol;
        lines << Line{{}, {}};
    }
    // The second line keeps its end; when the file stopped there without
    // newline it still does.
    if (!line.isNull()) lines[0].text = toGbk(line);
    // Only a null argument keeps the old text; an empty, non-null one blanks the line.
    if (!station.isNull()) lines[1].text = toGbk(station);
    if (lines[0].end.isEmpty()) lines[0].end = eol;
    QByteArray out;
    for (const Line& l : lines) out += l.text + l.end;
    return out;
}

StationFileResult rewriteStationFile(const QString& path, const QString& line, const QString& station) {
    QFile in(path);
    if (!in.exists()) return StationFileResult::Missing;
    if (!in.open(QIODevice::ReadOnly)) return StationFileResult::Failed;
    const QByteArray bytes = in.readAll();
    in.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return StationFileResult::Failed;
    out.write(replaceStationLines(bytes, line, station));
    // commit() fails if an earlier write failed, and the old file then stays.
    return out.commit() ? StationFileResult::Written : StationFileResult::Failed;
}

}  // namespace mes
