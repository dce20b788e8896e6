// RawPrinter for real: a job on a queue of a private CUPS server arrives byte
// for byte at a TCP listener standing in for the printer; "file:" names write
// files; unknown queues and misuse report their errors.
#include "raw_printer.h"

#include "cups_test_server.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using mes::platform::RawPrinter;
using mes_test::CupsTestServer;
using mes_test::PrinterListener;

namespace {

// Every byte value, and the printer commands' own CR LF and braces, across
// several writes as a label job sends them.
const std::string kCommands[] = {
    "{D0380,0780,0350|}\r\n",
    "{C|}\r\n",
    std::string("{SG;0100,0200,0024,0024,3,") + std::string("\0\n\r\x1b\xff", 5) + "|}\r\n",
    "{XS;I,0001,0000C6201|}\r\n",
};

// The counter is an int because a char could not reach 256. The result starts with a zero byte, so
// its length must travel with it; a C string would look empty.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// Must list the bytes in the order printJob writes them: the commands, then all 256 byte values.
// Change the two together.
std::string jobBytes() {
    std::string s;
    for (const auto& c : kCommands) s += c;
    return s + allBytes();
}

// Sends one complete job and stops at the first step that fails, leaving the printer object's
// error for the caller to report.
bool printJob(RawPrinter& printer, const std::string& destination) {
    if (!printer.open(destination, "TEC B-452")) return false;
    for (const auto& c : kCommands)
        if (!printer.write(c)) return false;
    return printer.write(allBytes()) && printer.finish();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// googletest builds a new fixture for each test, so every test has its own server and queues.
class RawPrinterCups : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can
        // count on a started server.
        if (!CupsTestServer::available())
            GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs package cups)";
        std::string why;
        ASSERT_TRUE(server.start(why)) << why;
    }
    CupsTestServer server;
};

TEST_F(RawPrinterCups, JobArrivesAtThePrinterByteForByte) {
    PrinterListener printer;
    ASSERT_TRUE(printer.ok());
    // The listener has to exist first, since its port is part of the queue's address.
    ASSERT_TRUE(server.addQueue("TEC_B-452", "socket://127.0.0.1:" + std::to_string(printer.port())));
    RawPrinter job;
    ASSERT_TRUE(printJob(job, "TEC_B-452")) << job.errorText();
    EXPECT_EQ(job.error(), RawPrinter::Error::None);
    EXPECT_FALSE(job.isOpen());
    EXPECT_EQ(printer.receiveJob(), jobBytes()) << "see " << server.folder() << "/log/error_log";
}

TEST_F(RawPrinterCups, CancelledJobIsWithdrawn) {
    PrinterListener printer;
    ASSERT_TRUE(printer.ok());
    ASSERT_TRUE(server.addQueue("Held", "socket://127.0.0.1:" + std::to_string(printer.port())));
    // A disabled queue accepts jobs but does not print them, so this one is still waiting when it
    // is withdrawn. The socket path directs the command to the private server.
    ASSERT_EQ(std::system(("cupsdisable -h '" + server.folder() + "/cups.sock' Held").c_str()), 0);
    {
        RawPrinter job;
        ASSERT_TRUE(job.open("Held", "TEC B-452")) << job.errorText();
        ASSERT_TRUE(job.write(kCommands[0]));
    }  // destroyed unfinished
    cups_job_t* jobs = nullptr;
    // A cancelled job is no longer active, so the query asks for jobs in every state. The call
    // allocates the array, which cupsFreeJobs releases.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Held", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
    cupsFreeJobs(n, jobs);
}

TEST_F(RawPrinterCups, ServerGoneBeforeTheJobEnds) {
    PrinterListener printer;
    ASSERT_TRUE(printer.ok());
    ASSERT_TRUE(server.addQueue("TEC_B-452", "socket://127.0.0.1:" + std::to_string(printer.port())));
    RawPrinter job;
    ASSERT_TRUE(job.open("TEC_B-452", "TEC B-452")) << job.errorText();
    ASSERT_TRUE(job.write(kCommands[0]));
    // Stopped while the job is open and one command has already been accepted.
    server.stop();
    // Small writes are buffered by the client: the loss shows at the latest
    // when the job ends.
    EXPECT_FALSE(job.write(kCommands[1]) && job.finish());
    // The error depends on where the loss shows. If the write fails, && skips finish and
    // WriteFailed stays; if the write is merely buffered, finish runs and reports FinishFailed.
    EXPECT_TRUE(job.error() == RawPrinter::Error::WriteFailed ||
                job.error() == RawPrinter::Error::FinishFailed)
        << mes::platform::rawPrinterErrorName(job.error());
    EXPECT_FALSE(job.isOpen());
}

TEST_F(RawPrinterCups, UnknownQueueReportsAnError) {
    RawPrinter job;
    EXPECT_FALSE(job.open("NoSuchQueue", "TEC B-452"));
    EXPECT_EQ(job.error(), RawPrinter::Error::UnknownDestination);
    EXPECT_NE(job.errorText().find("NoSuchQueue"), std::string::npos) << job.errorText();
    EXPECT_FALSE(job.isOpen());
    // This write replaces the stored error with NotOpen, so the error from open has to be checked
    // before it.
    EXPECT_FALSE(job.write("x"));
    EXPECT_EQ(job.error(), RawPrinter::Error::NotOpen);
}

// Owns a new temporary folder and deletes it with its contents when the test ends.
class ScratchDir {
public:
    ScratchDir() {
        std::string t = (std::filesystem::temp_directory_path() / "rawprn.XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(RawPrinterFile, WritesTheBytesToTheFile) {
    ScratchDir dir;
    const std::string path = dir.path + "/label.prn";
    std::ofstream(path) << "an older, longer job that must not survive the new one " << allBytes();
    RawPrinter job;
    ASSERT_TRUE(printJob(job, "file:" + path)) << job.errorText();
    EXPECT_EQ(readFile(path), jobBytes());
}

struct ErrorRow {
    const char* name;
    std::string destination;
    RawPrinter::Error error;
};

// A destination that names nothing, whether empty or a bare "file:", counts as unknown. A path
// that is named but cannot be opened gives OpenFailed.
const ErrorRow kErrorRows[] = {
    {"empty_name", "", RawPrinter::Error::UnknownDestination},
    {"empty_file_name", "file:", RawPrinter::Error::UnknownDestination},
    {"missing_folder", "file:/nonexistent/folder/label.prn", RawPrinter::Error::OpenFailed},
};

// googletest finds this by argument lookup and prints the row's name in failure messages in place
// of the struct's raw bytes.
void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }

// Built on the plain parameterized base and not on RawPrinterCups, so these rows run without the
// private server.
class RawPrinterErrors : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(RawPrinterErrors, OpenFails) {
    RawPrinter job;
    EXPECT_FALSE(job.open(GetParam().destination, "TEC B-452"));
    EXPECT_EQ(job.error(), GetParam().error);
    EXPECT_FALSE(job.errorText().empty());
    EXPECT_FALSE(job.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Rows, RawPrinterErrors, ::testing::ValuesIn(kErrorRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RawPrinterFile, DeviceThatRefusesBytesWithdrawsTheJob) {
    RawPrinter job;
    // On Linux /dev/full opens normally but refuses every write with "no space left", so the
    // failure comes after a successful open. That write already ends the job, which is why the
    // later finish reports NotOpen.
    ASSERT_TRUE(job.open("file:/dev/full", "TEC B-452")) << job.errorText();
    EXPECT_FALSE(job.write("{C|}\r\n"));
    EXPECT_EQ(job.error(), RawPrinter::Error::WriteFailed);
    EXPECT_NE(job.errorText().find("/dev/full"), std::string::npos) << job.errorText();
    EXPECT_FALSE(job.isOpen());
    EXPECT_FALSE(job.finish());
    EXPECT_EQ(job.error(), RawPrinter::Error::NotOpen);
}

TEST(RawPrinterMisuse, NoJobNoWriteNoFinish) {
    RawPrinter job;
    EXPECT_FALSE(job.write("x"));
    EXPECT_EQ(job.error(), RawPrinter::Error::NotOpen);
    EXPECT_FALSE(job.finish());
    EXPECT_EQ(job.error(), RawPrinter::Error::NotOpen);
    // Cancelling with no job open returns nothing to check; the call just has to come back.
    job.cancel();
    EXPECT_STREQ(mes::platform::rawPrinterErrorName(RawPrinter::Error::UnknownDestination),
                 "unknown printer");
}

}  // namespace
