// Setting values over QSettings in a private folder.
#include "settings_values.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        useFolder(dir_.path());
    }
    static void useFolder(const QString& path) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    }
    QTemporaryDir dir_;
};

TEST_F(SettingsValues, MissingValueIsEmpty) {
    EXPECT_EQ(mes::regReadString(u"SetCol_1_3"_qs), QString());
}

TEST_F(SettingsValues, WrittenValueReadsBackUnderItsKey) {
    const QString columns = u"名称,数量,价格"_qs;  // commas must not make a list
    mes::regWriteString(u"SetCol_1_3"_qs, columns);
    mes::writeSettingText(QString::fromLatin1(mes::kLoginKey), u"LastUser"_qs, u"张三"_qs);

    EXPECT_EQ(mes::regReadString(u"SetCol_1_3"_qs), columns);
    EXPECT_EQ(mes::readSettingText(QString::fromLatin1(mes::kLoginKey), u"LastUser"_qs), u"张三"_qs);
    // Keys are apart, as the registry keys were.
    EXPECT_EQ(mes::regReadString(u"LastUser"_qs), QString());
    EXPECT_TRUE(QFile::exists(dir_.filePath(u"T.O.V/Ombri.conf"_qs)));
    EXPECT_TRUE(QFile::exists(dir_.filePath(u"T.O.V/Vardel.conf"_qs)));

    mes::regWriteString(u"SetCol_1_3"_qs, QString());
    EXPECT_EQ(mes::regReadString(u"SetCol_1_3"_qs), QString());
}

TEST_F(SettingsValues, UnwritableSettingsDropTheWriteQuietly) {
    // A file where the folder should be: no folder can be made (root too).
    QFile blocker(dir_.filePath(u"blocked"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    useFolder(dir_.filePath(u"blocked/sub"_qs));

    mes::regWriteString(u"SetCol_1_3"_qs, u"a,b"_qs);
    EXPECT_EQ(mes::regReadString(u"SetCol_1_3"_qs), QString());
}

}  // namespace
