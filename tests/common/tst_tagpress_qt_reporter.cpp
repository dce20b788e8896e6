// In a Qt program, Tagpress messages become information boxes through the
// Dialogs seam on the GUI thread, and go to standard error elsewhere.
#include "tagpress_qt_reporter.h"

#include "dialog_capture.h"
#include "dialogs.h"
#include "tagpress.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <thread>
#include <vector>

namespace {

class TagpressQtReporter : public ::testing::Test {
protected:
    void SetUp() override {
        // The offscreen platform lets QApplication start without a display. It must be set before
        // the application is built, and a platform already chosen in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Installed before any QApplication exists, so the reporter has to choose between box and
        // standard error when a message arrives, not here.
        tagpress::installQtReporter();
    }
    void TearDown() override {
        // Removes the reporter again, so that it does not outlast the test.
        TagpressSetReporter(nullptr, nullptr);
    }
    mes::test::DialogCapture dialogs;
    QList<mes::Dialogs::Message>& shown = dialogs.messages;
};

TEST_F(TagpressQtReporter, GuiThreadShowsAMessageBox) {
    int argc = 1;
    // QApplication keeps using argc and argv, so they are locals that outlive it, and the text is
    // a writable array.
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    // The device does not exist, so opening fails: the call returns 0 and reports one message.
    EXPECT_EQ(Tec452Init(380, 780, 350, "/nonexistent/ttyS0"), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, mes::Dialogs::Kind::Information);
    EXPECT_EQ(shown[0].caption, QStringLiteral("TEC Co."));
    EXPECT_EQ(shown[0].text, QStringLiteral("端口打开失败！"));
}

TEST_F(TagpressQtReporter, WorkerThreadWritesToStandardError) {
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    ::testing::internal::CaptureStderr();
    int result = -1;
    std::thread worker([&] { result = Tec452Char(0, 0, 1, 1, "A", 0, "B", "x"); });
    // The join comes before the captured text is fetched, so the worker has finished writing by
    // then.
    worker.join();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(err.find("端口未打开！"), std::string::npos) << err;
}

TEST_F(TagpressQtReporter, NoApplicationWritesToStandardError) {
    ::testing::internal::CaptureStderr();
    // This runs on the main thread like the first test, but no QApplication exists, so a box is
    // not possible.
    EXPECT_EQ(Tec452Bar(0, 0, "5", 3, 3, 0, 100, "1"), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(err.find("TEC Co."), std::string::npos) << err;
}

}  // namespace
