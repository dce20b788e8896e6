// Text-file helpers on real files.
#include "gbk.h"
#include "text_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

TEST(TextFile, CreateEmptyFileEmptiesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.txt"_qs);
    // The file gets content first, so an empty result proves that the old text was removed.
    mes::appendTextLine(path, u"old"_qs);
    mes::createEmptyFile(path);
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST(TextFile, AppendCreatesTheFileAndWritesGbkLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Bak.Txt"_qs);
    mes::appendTextLine(path, u"T: select 1"_qs);
    mes::appendTextLine(path, u"F: 中文"_qs);
    mes::appendTextLine(path, QString());
    // Lines end in a bare LF, and a null text still writes its line end, hence the two newlines at
    // the close.
    EXPECT_EQ(readAll(path), QByteArray("T: select 1\nF: ") + mes::toGbk(u"中文"_qs) + "\n\n");
}

TEST(TextFile, ErrorsReachTheCaller) {
    QTemporaryDir dir;
    // The parent folders do not exist, and neither helper may create them.
    const QString missing = dir.filePath(u"no/such/folder/f.txt"_qs);
    EXPECT_THROW(mes::createEmptyFile(missing), mes::FileError);
    EXPECT_THROW(mes::appendTextLine(missing, u"x"_qs), mes::FileError);
    EXPECT_THROW(mes::appendTextLine(dir.path(), u"x"_qs), mes::FileError);  // a folder
}

}  // namespace
