// The printer check against CUPS.
#include "dialogs.h"
#include "printer_check.h"

#include <QTemporaryDir>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class PrinterCheck : public ::testing::Test {
protected:
    void SetUp() override {
        mes::Dialogs::setHandler([this](QWidget*, const mes::Dialogs::Message& m) {
            shown_.push_back(m);
            return mes::Dialogs::Answer::Ok;
        });
    }
    void TearDown() override { mes::Dialogs::setHandler({}); }
    std::vector<mes::Dialogs::Message> shown_;
};

TEST_F(PrinterCheck, UnreachableServerIsASettingsError) {
    QTemporaryDir dir;
    const QByteArray socket = dir.filePath(u"no-cupsd.sock"_qs).toUtf8();
    cupsSetServer(socket.constData());

    EXPECT_EQ(mes::queryPrinterList(), mes::PrinterList::Failed);
    EXPECT_FALSE(mes::checkPrinter());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].caption, u"错误"_qs);
    EXPECT_EQ(shown_[0].text, u"打印机设置错误!"_qs);
    cupsSetServer(nullptr);
}

}  // namespace
