// The printer check against CUPS.
#include "dialog_capture.h"
#include "dialogs.h"
#include "printer_check.h"

#include <QTemporaryDir>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class PrinterCheck : public ::testing::Test {
protected:
    mes::test::DialogCapture dialogs_;
    // A reference to the captured messages, declared after dialogs_ because members are
    // initialised in the order of their declaration.
    QList<mes::Dialogs::Message>& shown_ = dialogs_.messages;
};

TEST_F(PrinterCheck, UnreachableServerIsASettingsError) {
    QTemporaryDir dir;
    // The path lies in a new, empty folder, so no server listens there. CUPS takes a server name
    // that starts with a slash as a local socket.
    const QByteArray socket = dir.filePath(u"no-cupsd.sock"_qs).toUtf8();
    cupsSetServer(socket.constData());

    EXPECT_EQ(mes::queryPrinterList(), mes::PrinterList::Failed);
    EXPECT_FALSE(mes::checkPrinter());
    // Both calls above met the failure, yet one message is expected: the query only returns its
    // result, and the check is what tells the user.
    ASSERT_EQ(shown_.size(), 1);
    EXPECT_EQ(shown_[0].caption, u"错误"_qs);
    EXPECT_EQ(shown_[0].text, u"打印机设置错误!"_qs);
    // Null returns CUPS to its default server. The library keeps this setting, not the fixture, so
    // it would otherwise carry over into later tests.
    cupsSetServer(nullptr);
}

// A private cupsd from the project's script, stopped by its pid at the end.
class CupsServer {
public:
    CupsServer() : dir_(tmp_.filePath(u"cups"_qs).toStdString()) {
        // The script prints the socket path on success. The newline after it is stripped below,
        // since it would become part of the server name.
        socket_ = run("start " + dir_);
        while (!socket_.empty() && socket_.back() == '\n') socket_.pop_back();
    }
    // The destructor body runs before the members are destroyed, so tmp_ and its folder still
    // exist while the script stops the server.
    ~CupsServer() { run("stop " + dir_); }
    bool started() const { return !socket_.empty(); }
    const std::string& socket() const { return socket_; }
    bool addQueue(const std::string& name) {
        // Nothing is printed: the device only has to be a valid URI.
        run("queue " + dir_ + " " + name + " socket://127.0.0.1:9");
        return lastStatus_ == 0;
    }

private:
    // Gives the standard output of the command, or an empty text if it could not start or ended
    // with an error. started() relies on this, and addQueue() reads lastStatus_ instead.
    std::string run(const std::string& args) {
        const std::string cmd = "bash '" MES_TEST_DATA_DIR "/../../scripts/cups-test-server.sh' " + args;
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        // pclose waits for the script to end and returns its status, so it has to follow the loop
        // that reads the output to its end.
        lastStatus_ = pclose(p);
        return lastStatus_ == 0 ? out : std::string();
    }
    QTemporaryDir tmp_;
    std::string dir_;
    std::string socket_;
    int lastStatus_ = -1;
};

TEST_F(PrinterCheck, PrivateServerWithoutAndWithAQueue) {
    CupsServer server;
    ASSERT_TRUE(server.started());
    cupsSetServer(server.socket().c_str());

    // The server answers but has no queue, which must give None and not Failed; the user gets a
    // different text for each.
    EXPECT_EQ(mes::queryPrinterList(), mes::PrinterList::None);
    EXPECT_FALSE(mes::checkPrinter());
    ASSERT_EQ(shown_.size(), 1);
    EXPECT_EQ(shown_[0].caption, u"错误"_qs);
    EXPECT_EQ(shown_[0].text, u"没有设置缺省的打印机，请安装打印机驱动程序!"_qs);

    // One queue, not even the default: the check asks only for a printer.
    ASSERT_TRUE(server.addQueue("label"));
    EXPECT_EQ(mes::queryPrinterList(), mes::PrinterList::Some);
    EXPECT_TRUE(mes::checkPrinter());
    // Still the one message from before: a successful check shows nothing.
    EXPECT_EQ(shown_.size(), 1);
    cupsSetServer(nullptr);
}

}  // namespace
