// The station file keeps every byte but lines 1-2; the tick lists of the
// set-up dialog.
#include "gbk.h"
#include "station_file_edit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::production;

namespace {

struct FileCase {
    const char* name;
    QByteArray in;
    QByteArray out;
};

TEST(StationFile, RewriteKeepsEveryOtherByte) {
    const QByteArray status = toGbk(QStringLiteral("一号线装配"));
    const QByteArray caption = toGbk(QStringLiteral("生产管理系统"));
    const FileCase cases[] = {
        {"crlf four lines", "1\r\n2\r\n" + status + "\r\n" + caption + "\r\n", "7\r\n9\r\n" + status + "\r\n" + caption + "\r\n"},
        {"lf no final newline", "1\n2\n" + status, "7\n9\n" + status},
        {"mixed ends, extra lines", "1\r\n2\n" + status + "\r\nx\n\r\n", "7\r\n9\n" + status + "\r\nx\n\r\n"},
        {"two lines without final newline", "1\r\n2", "7\r\n9"},
        {"one line padded", "1\r\n", "7\r\n9"},
        {"one line without newline", "1", "7\r\n9"},
        {"empty file", "", "7\r\n9"},
        {"blank lines kept", "1\r\n\r\n\r\n", "7\r\n9\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceStationLines(c.in, QStringLiteral("7"), QStringLiteral("9")), c.out) << c.name;
    // A null value leaves its line alone.
    EXPECT_EQ(replaceStationLines("1\r\n2\r\nz", QString(), QStringLiteral("9")), QByteArray("1\r\n9\r\nz"));
}

TEST(StationFile, FileRoundTripAndMissingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inifile.txt"));
    EXPECT_EQ(rewriteStationFile(path, QStringLiteral("1"), QStringLiteral("2")), StationFileResult::Missing);
    EXPECT_FALSE(QFile::exists(path));  // never created
    QByteArray bytes = "3\r\n4\r\n" + toGbk(QStringLiteral("状态：正常")) + "\r\n" + toGbk(QStringLiteral("标题")) + "\r\n\xff\xfe";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_EQ(rewriteStationFile(path, QStringLiteral("12"), QStringLiteral("5")), StationFileResult::Written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "12\r\n5" + bytes.mid(3 + 1));
    const StationIds ids = readStationIds(path);
    EXPECT_EQ(ids.line, QStringLiteral("12"));
    EXPECT_EQ(ids.station, QStringLiteral("5"));
}

TEST(StationFile, TickListIsExclusive) {
    TickList t(3);
    t.click(1);
    EXPECT_EQ(t.firstTicked(), 1);
    t.click(2);  // an unticked row becomes the only ticked row
    EXPECT_FALSE(t.isTicked(1));
    EXPECT_EQ(t.firstTicked(), 2);
    t.click(2);  // the ticked row unticks
    EXPECT_EQ(t.firstTicked(), -1);
    t.click(7);  // out of range changes nothing
    EXPECT_EQ(t.firstTicked(), -1);
}

}  // namespace
