// The station file DB/inifile.txt as both programs' start-ups read it, and as
// the set-up dialog rewrites lines 1-2 keeping every other byte.
#include "gbk.h"
#include "station_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mes;

namespace {

using Status = StationFile::Status;

// Opening with WriteOnly empties an existing file, so each row replaces the one before. The
// destructor of QFile closes the file, so the bytes are written out before the caller reads them.
// The assert returns from this helper only, not from the test that calls it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One rule for every line: trimmed (spaces, tabs, CR of a CRLF end); a
// missing line reads empty; line 1 must be a whole number.
TEST(StationFile, EveryLineIsReadTrimmed) {
    struct Row {
        const char* name;
        QByteArray bytes;
        Status status;
        int line;
        QString station, text, caption;
    };
    // GBK bytes, as in the real file. The blank in the middle must survive, since trimming is for
    // the ends only.
    const QByteArray status = toGbk(QStringLiteral("一号线 工位2"));
    const Row rows[] = {
        {"gbk, crlf", "3\r\n12\r\n" + status + "\r\nFloorpost\r\n", Status::Ok, 3, "12", "一号线 工位2", "Floorpost"},
        {"lf, no final newline", "1\n2", Status::Ok, 1, "2", "", ""},
        {"spaces around every line", " 4 \r\n 7\t\r\n  " + status + " \r\n " + toGbk(QStringLiteral("标题")) + " \r\n",
         Status::Ok, 4, "7", "一号线 工位2", "标题"},
        {"line not a number", "line\n2\n", Status::BadLine, 0, "2", "", ""},
        {"empty file", "", Status::BadLine, 0, "", "", ""},
    };
    QTemporaryDir dir;
    const QString path = stationFilePath(dir.path());
    // QFile creates no folders, so the DB folder has to exist before the first write.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        writeBytes(path, r.bytes);
        const StationFile f = readStationFile(path);
        EXPECT_EQ(f.status, r.status);
        // found() tells whether the file was there, not whether it was valid, so it also holds for
        // the BadLine rows.
        EXPECT_TRUE(f.found());
        EXPECT_EQ(f.lineId, r.line);
        EXPECT_EQ(f.stationId, r.station);
        EXPECT_EQ(f.statusText, r.text);
        EXPECT_EQ(f.caption, r.caption);
    }
    EXPECT_EQ(readStationFile(QDir(dir.path()).filePath("DB/none.txt")).status, Status::Missing);
    EXPECT_TRUE(path.endsWith("DB/inifile.txt"));
}

TEST(StationFile, RewriteKeepsEveryOtherByte) {
    const QByteArray status = toGbk(QStringLiteral("一号线装配"));
    const QByteArray caption = toGbk(QStringLiteral("生产管理系统"));
    struct Row {
        const char* name;
        QByteArray in;
        QByteArray out;
    };
    const Row rows[] = {
        {"crlf four lines", "1\r\n2\r\n" + status + "\r\n" + caption + "\r\n",
         "7\r\n9\r\n" + status + "\r\n" + caption + "\r\n"},
        {"lf no final newline", "1\n2\n" + status, "7\n9\n" + status},
        {"mixed ends, extra lines", "1\r\n2\n" + status + "\r\nx\n\r\n", "7\r\n9\n" + status + "\r\nx\n\r\n"},
        {"two lines without final newline", "1\r\n2", "7\r\n9"},
        {"one line padded", "1\r\n", "7\r\n9"},
        {"one line without newline", "1", "7\r\n9"},
        {"empty file", "", "7\r\n9"},
        {"blank lines kept", "1\r\n\r\n\r\n", "7\r\n9\r\n\r\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(replaceStationLines(r.in, QStringLiteral("7"), QStringLiteral("9")), r.out) << r.name;
    // A null value leaves its line alone.
    EXPECT_EQ(replaceStationLines("1\r\n2\r\nz", QString(), QStringLiteral("9")), QByteArray("1\r\n9\r\nz"));
}

TEST(StationFile, RewriteRoundTripAndMissingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inifile.txt"));
    EXPECT_EQ(rewriteStationFile(path, QStringLiteral("1"), QStringLiteral("2")), StationFileResult::Missing);
    EXPECT_FALSE(QFile::exists(path));  // never created
    // The last two bytes are not valid GBK. A rewrite that decoded the whole file and encoded it
    // again would change them, so they show that the tail is copied as bytes.
    const QByteArray bytes =
        "3\r\n4\r\n" + toGbk(QStringLiteral("状态：正常")) + "\r\n" + toGbk(QStringLiteral("标题")) + "\r\n\xff\xfe";
    writeBytes(path, bytes);
    ASSERT_EQ(rewriteStationFile(path, QStringLiteral("12"), QStringLiteral("5")), StationFileResult::Written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The tail begins after "3\r\n", three bytes, and "4", one byte. It therefore starts with the
    // line end of the station line, which has to be kept too.
    EXPECT_EQ(f.readAll(), "12\r\n5" + bytes.mid(3 + 1));
    // Reading back shows that the new values parse and that the status text still decodes, even
    // with the invalid bytes further down.
    const StationFile read = readStationFile(path);
    EXPECT_EQ(read.lineId, 12);
    EXPECT_EQ(read.stationId, QStringLiteral("5"));
    EXPECT_EQ(read.statusText, QStringLiteral("状态：正常"));
}

}  // namespace
