#include "station_file_edit.h"

#include "gbk.h"

#include <QFile>
#include <QSaveFile>

namespace mes::production {

namespace {
struct Line {
    QByteArray text;
    QByteArray end;  // "\r\n", "\n" or "" (the last line without newline)
};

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

QByteArray replaceStationLines(const QByteArray& bytes, const QString& line, const QString& station) {
    QList<Line> lines = splitLines(bytes);
    const QByteArray eol = lines.isEmpty() || lines[0].end.isEmpty() ? QByteArrayLiteral("\r\n") : lines[0].end;
    while (lines.size() < 2) {
        if (!lines.isEmpty() && lines.last().end.isEmpty()) lines.last().end = eol;
        lines << Line{{}, {}};
    }
    // The second line keeps its end; when the file stopped there without
    // newline it still does.
    if (!line.isNull()) lines[0].text = toGbk(line);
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
    return out.commit() ? StationFileResult::Written : StationFileResult::Failed;
}

StationIds readStationIds(const QString& path, bool* found) {
    QFile f(path);
    if (found) *found = false;
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (found) *found = true;
    const QList<Line> lines = splitLines(f.readAll());
    StationIds ids;
    if (lines.size() > 0) ids.line = fromGbk(lines[0].text).trimmed();
    if (lines.size() > 1) ids.station = fromGbk(lines[1].text).trimmed();
    return ids;
}

void TickList::click(int row) {
    if (row < 0 || row >= ticked_.size()) return;
    const bool was = ticked_[row];
    ticked_.fill(false);
    ticked_[row] = !was;
}

void TickList::tick(int row) {
    ticked_.fill(false);
    if (row >= 0 && row < ticked_.size()) ticked_[row] = true;
}

}  // namespace mes::production
