// A Config.ini that cannot say where the database is stops both programs'
// start with a message naming the file and the fault, and no database file
// is made in its place.
#include "dialog_capture.h"
#include "dialogs.h"
#include "dm_public.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace mes;

namespace {

// One faulty Config.ini. The content is a QByteArray because the UTF-16 cases contain zero bytes,
// which would end a plain C string early.
struct BadConfig {
    const char* name;
    QByteArray bytes;
    const char* fault;  // a word the message must hold
};

// Writes the low byte first, so S becomes 53 00; the mark FF FE announces that order. Without the
// mark the zero bytes are still there to be noticed.
QByteArray utf16(const QString& text, bool bom) {
    QByteArray out = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        out += char(c.unicode() & 0xff);
        out += char(c.unicode() >> 8);
    }
    return out;
}

TEST(ConfigStart, EachFaultIsNamedAndNoDatabaseIsMade) {
    const BadConfig cases[] = {
        {"UTF-16 with mark", utf16("SvrDriver=QSQLITE,SvrDB=mes.db\r\n", true), "UTF-16"},
        {"UTF-16 without mark", utf16("SvrDriver=QSQLITE,SvrDB=mes.db\r\n", false), "UTF-16"},
        {"blank first line", "\r\nSvrDriver=QSQLITE,SvrDB=mes.db\r\n", "第一行是空的"},
        {"blanks on the first line", "   \t\r\nSvrDriver=QSQLITE,SvrDB=mes.db\r\n", "第一行是空的"},
        {"unknown driver", "SvrDriver=QODBC,SvrName=srv,SvrDB=mes\r\n", "QODBC"},
        {"server driver without server", "SvrDriver=QPSQL,SvrDB=mes,SvrUser=u\r\n", "SvrName"},
        {"server driver without database", "SvrDriver=QPSQL,SvrName=db.local\r\n", "SvrDB"},
        {"server named without driver", "SvrName=db.local,SvrDB=mes,SvrUser=sa\r\n", "SvrDriver"},
        {"no database file", "BookNo=1,SvrDriver=QSQLITE\r\n", "SvrDB"},
        {"no GBK text", "SvrDriver=QSQLITE,SvrDB=\x80\xFF.db\r\n", "GBK"},
    };
    test::DialogCapture capture;
    QStringList& shown = capture.texts;
    for (const BadConfig& c : cases) {
        // A fresh folder per case, so the listing at the end shows what this start alone created.
        QTemporaryDir home;
        QFile f(QDir(home.path()).filePath("Config.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // The capture is shared by all cases; without clearing it, the count of one message would
        // fail from the second case on.
        shown.clear();
        TdmPublic dm(home.path());
        EXPECT_FALSE(dm.DataModuleCreate()) << c.name;
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_TRUE(shown[0].contains(f.fileName())) << c.name << ": " << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.fault))) << c.name << ": " << shown[0].toStdString();
        // Opening a missing SQLite file creates it, so a start that got as far as opening would
        // leave a second file here.
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"Config.ini"}) << c.name;
    }
}

}  // namespace
