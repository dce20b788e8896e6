// The exported C calls on real ports: a file and a pseudo-terminal get the
// exact bytes, a missing device fails with its message, a second Init closes
// the first port, and bad arguments are refused before any byte is written.
#include "tagpress.h"

#include "tagpress_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using tagpress_test::ReportCapture;
using tagpress_test::ScratchDir;
using tagpress_test::glyphPattern;
using tagpress_test::readFile;

namespace {

// Glyph numbers count 94 characters per row from 0xB0 and columns from 0xA1. 0xB0 0xA1 gives 0,
// and 0xB1 0xC9 gives 1 * 94 + 40 = 134, which is inside the 200 glyphs the fixture writes.
const char kHz[] = "\xB0\xA1\xB1\xC9";  // glyphs 0 (starts with LF) and 134

// One label of each kind of command, as the printer expects it.
void writeLabel(const std::string& font) {
    // A failed ASSERT leaves this helper but not the test that called it, so the test still goes
    // on to compare the bytes.
    ASSERT_EQ(Tec452Char(100, 50, 1, 1, "A", 0, "B", "ABC"), 1);
    ASSERT_EQ(Tec452Hz(100, 200, 1, kHz, 24, font.c_str()), 1);
    ASSERT_EQ(Tec452Bar(100, 300, "5", 3, 3, 0, 100, "690123456789"), 1);
    ASSERT_EQ(Tec452Setup(1, 0, 0, "C", 6, 2, 0, 1), 1);
}

// The first two commands come from Init, the rest from writeLabel in call order. The number 003 is
// the length of "ABC". Each Chinese character is a complete {SG;...|} command of its own, the
// second one 50 further right at size 24, and its 72 glyph bytes stand raw between header and end.
std::string expectedLabel() {
    return std::string("{D0380,0780,0350|}{C|}") +
           "{PC003;0100,0050,1,1,A,00,B|}{RC003;ABC|}" +
           "{SG;0100,0200,0024,0024,1," + glyphPattern(0, 72) + "|}" +
           "{SG;0150,0200,0024,0024,1," + glyphPattern(134, 72) + "|}" +
           "{XB01;0100,0300,5,3,03,0,0100,+0000000000,000,1,00|}{RB01;690123456789|}" +
           "{XS;I,0001,0000C6201|}";
}

// The C calls take no handle, so the open port is shared by the whole process and has to be closed
// between tests. Members are destroyed in reverse order: the reporter is uninstalled first and the
// scratch folder removed last, after TearDown has closed any port that writes into it.
class Tagpress : public ::testing::Test {
protected:
    void SetUp() override {
        // 72 bytes is one glyph of 24 x 24 dots at eight dots a byte. Tests that pass size 24 rely
        // on this layout.
        font = dir.path + "/hzk24.bin";
        tagpress_test::writeFont(font, 200, 72);
    }
    void TearDown() override { Tec452Close(); }
    ScratchDir dir;
    std::string font;
    ReportCapture reports;
};

TEST_F(Tagpress, WritesTheExactBytesToAFile) {
    const std::string out = dir.file("label.prn");
    ASSERT_EQ(Tec452Init(380, 780, 350, out.c_str()), 1);
    writeLabel(font);
    // The port is closed before the file is read back, so the comparison sees everything the calls
    // wrote.
    Tec452Close();
    EXPECT_EQ(readFile(out), expectedLabel());
    EXPECT_TRUE(reports.messages.empty());
}

// Reads what arrives at the master side until `size` bytes came or nothing
// more arrives within a generous bound (a failure, not a wait).
std::string readMaster(int fd, std::size_t size) {
    std::string got;
    char buf[4096];
    while (got.size() < size) {
        pollfd p{fd, POLLIN, 0};
        // Zero means ten seconds passed with no data and a negative value means an error. Both end
        // the loop, and the caller's comparison then fails on the short string.
        if (::poll(&p, 1, 10000) <= 0) break;
        // The read asks for a full buffer and not just for the bytes still due, so surplus bytes
        // that arrive with the last piece end up in the result and break the comparison.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

TEST_F(Tagpress, WritesRawBytesToATerminalAtItsSpeed) {
    int master = -1, slave = -1;
    char name[128];
    // Init gets the slave side by its name. The test keeps its own slave descriptor to set the
    // terminal up beforehand and to look at its settings afterwards.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // A cooked terminal at 9600 baud, as a serial port comes up: ONLCR would
    // turn the LF that opens glyph 0 into CR LF.
    termios tio{};
    ASSERT_EQ(::tcgetattr(slave, &tio), 0);
    tio.c_oflag |= OPOST | ONLCR;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    // The settings must be in place before Init, since the test is about Init switching output
    // processing off on a terminal that had it on.
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &tio), 0);

    ASSERT_EQ(Tec452Init(380, 780, 350, name), 1) << reports.messages.size();
    writeLabel(font);
    const std::string expected = expectedLabel();
    // Checks the test itself: the first LF of the expected bytes must be the first byte of glyph
    // 0. Without an LF in the data, the comparison below would pass even if the terminal still
    // turned LF into CR LF.
    ASSERT_EQ(expected.find('\n'), std::string("{D0380,0780,0350|}{C|}{PC003;0100,0050,1,1,A,00,B|}{RC003;ABC|}{SG;0100,0200,0024,0024,1,").size());
    // Nothing is read until the whole label has been written, so its 357 bytes have to fit into
    // the terminal's buffer. A much longer label would need a reader running alongside.
    EXPECT_EQ(readMaster(master, expected.size()), expected);

    // Read while the port is still open, so these are the settings in force during printing. With
    // OPOST cleared, ONLCR has no effect whatever its own bit says.
    ASSERT_EQ(::tcgetattr(slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    Tec452Close();
    ::close(slave);
    ::close(master);
}

TEST_F(Tagpress, MissingDeviceFailsWithItsMessage) {
    const std::string missing = dir.path + "/ttyUSB9";
    EXPECT_EQ(Tec452Init(380, 780, 350, missing.c_str()), 0);
    ASSERT_EQ(reports.messages.size(), 1u);
    const auto& m = reports.messages[0];
    EXPECT_EQ(m.code, TAGPRESS_E_PORT_OPEN);
    EXPECT_EQ(m.caption, "TEC Co.");
    EXPECT_EQ(m.message, "端口打开失败！");
    EXPECT_NE(m.detail.find(missing), std::string::npos) << m.detail;
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a port is never created";
    // After a failed Init there is no port, so the next call is refused for that reason and not
    // for its arguments, which are valid.
    EXPECT_EQ(Tec452Char(0, 0, 1, 1, "A", 0, "B", "x"), 0);
    EXPECT_EQ(reports.lastCode(), TAGPRESS_E_NOT_OPEN);
}

TEST_F(Tagpress, DeviceThatRefusesBytes) {
    // /dev/full opens like a port and fails every write (ENOSPC).
    EXPECT_EQ(Tec452Init(380, 780, 350, "/dev/full"), 0);
    // One message, although Init has two commands to send: it stops when the first, the label
    // size, fails.
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0].code, TAGPRESS_E_WRITE);
    EXPECT_EQ(reports.messages[0].message, "初始化标签尺寸失败！");
    EXPECT_NE(reports.messages[0].detail.find("/dev/full"), std::string::npos);
    // The port stays open, as the caller decides whether to go on.
    EXPECT_EQ(Tec452Setup(1, 0, 0, "C", 6, 2, 0, 1), 0);
    EXPECT_EQ(reports.lastCode(), TAGPRESS_E_WRITE);
    // The Chinese call names the step that failed. Its first write is the glyph header, hence this
    // code and not the general write code. Getting this far also shows that the font was found.
    EXPECT_EQ(Tec452Hz(0, 0, 1, kHz, 24, font.c_str()), 0);
    EXPECT_EQ(reports.lastCode(), TAGPRESS_E_GLYPH_HEADER);
}

// The files this process holds open, by path.
bool processHoldsOpen(const std::string& path) {
    // Linux lists each open descriptor here as a link to its file.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // A descriptor may vanish during the walk. The error_code overload then returns an empty
        // path, which matches nothing, instead of throwing. The links hold absolute, resolved
        // paths, so the argument must have that form too.
        if (std::filesystem::read_symlink(e.path(), ec) == path) return true;
    }
    return false;
}

TEST_F(Tagpress, SecondInitClosesTheFirstPort) {
    const std::string first = dir.file("first.prn");
    const std::string second = dir.file("second.prn");
    ASSERT_EQ(Tec452Init(380, 780, 350, first.c_str()), 1);
    // Shows that the helper does find an open port. Without this, the EXPECT_FALSE after the
    // second Init would prove nothing.
    ASSERT_TRUE(processHoldsOpen(first));
    ASSERT_EQ(Tec452Init(100, 200, 300, second.c_str()), 1);
    EXPECT_FALSE(processHoldsOpen(first));
    ASSERT_EQ(Tec452Setup(1, 0, 0, "C", 6, 2, 0, 1), 1);
    Tec452Close();
    EXPECT_FALSE(processHoldsOpen(second));
    // The first file keeps just what its own Init wrote. The issue command sent after the second
    // Init appears in the second file alone.
    EXPECT_EQ(readFile(first), "{D0380,0780,0350|}{C|}");
    EXPECT_EQ(readFile(second), "{D0100,0200,0300|}{C|}{XS;I,0001,0000C6201|}");
}

TEST_F(Tagpress, CallsWithoutAnOpenPortAreRefused) {
    Tec452Close();  // harmless without a port
    EXPECT_EQ(Tec452Char(0, 0, 1, 1, "A", 0, "B", "x"), 0);
    EXPECT_EQ(Tec452Hz(0, 0, 1, kHz, 24, font.c_str()), 0);
    EXPECT_EQ(Tec452Bar(0, 0, "5", 3, 3, 0, 100, "1"), 0);
    EXPECT_EQ(Tec452Setup(1, 0, 0, "C", 6, 2, 0, 1), 0);
    // Four messages for four calls, so the Close at the top reported nothing. The arguments are
    // all valid, which leaves the missing port as the reason for each refusal.
    ASSERT_EQ(reports.messages.size(), 4u);
    for (const auto& m : reports.messages) {
        EXPECT_EQ(m.code, TAGPRESS_E_NOT_OPEN);
        EXPECT_EQ(m.message, "端口未打开！");
    }
}

// Each export against null, negative and oversize arguments: refused with the
// documented code, and nothing reaches the port.
struct ArgRow {
    const char* name;
    // Takes the font path as an argument because the fixture creates the font when the test runs,
    // long after this table is built. A plain function pointer suffices as the lambdas capture
    // nothing.
    int (*call)(const char* font);
    int code;
};

// Each of these is one past a limit: 32 bytes of barcode data, 999 bytes of text and ten Chinese
// characters of two bytes each.
const std::string k33(33, '1');
const std::string k1000(1000, 'x');
const std::string k11Chars = [] {
    std::string s;
    for (int i = 0; i < 11; ++i) s += "\xB0\xA1";
    return s;
}();

// Each row spoils one argument of an otherwise valid call, so the expected code can be traced to
// that argument. The row "char_injection" carries a command end followed by an order for 9999
// labels.
const ArgRow kArgRows[] = {
    {"char_null_font", [](const char*) { return Tec452Char(0, 0, 1, 1, nullptr, 0, "B", "x"); }, TAGPRESS_E_BAD_ARGUMENT},
    {"char_null_text", [](const char*) { return Tec452Char(0, 0, 1, 1, "A", 0, nullptr, "x"); }, TAGPRESS_E_BAD_ARGUMENT},
    {"char_null_data", [](const char*) { return Tec452Char(0, 0, 1, 1, "A", 0, "B", nullptr); }, TAGPRESS_E_BAD_ARGUMENT},
    {"char_negative_x", [](const char*) { return Tec452Char(-1, 0, 1, 1, "A", 0, "B", "x"); }, TAGPRESS_E_BAD_ARGUMENT},
    {"char_data_1000", [](const char*) { return Tec452Char(0, 0, 1, 1, "A", 0, "B", k1000.c_str()); }, TAGPRESS_E_BAD_ARGUMENT},
    {"char_injection", [](const char*) { return Tec452Char(0, 0, 1, 1, "A", 0, "B", "1|}{XS;I,9999,0000C6201|}"); }, TAGPRESS_E_FORBIDDEN_TEXT},
    {"hz_null_text", [](const char* f) { return Tec452Hz(0, 0, 1, nullptr, 24, f); }, TAGPRESS_E_BAD_ARGUMENT},
    {"hz_null_font", [](const char*) { return Tec452Hz(0, 0, 1, kHz, 24, nullptr); }, TAGPRESS_E_BAD_ARGUMENT},
    {"hz_d_91", [](const char* f) { return Tec452Hz(0, 0, 1, kHz, 91, f); }, TAGPRESS_E_BAD_ARGUMENT},
    {"hz_d_negative", [](const char* f) { return Tec452Hz(0, 0, 1, kHz, -24, f); }, TAGPRESS_E_BAD_ARGUMENT},
    {"hz_eleven_chars", [](const char* f) { return Tec452Hz(0, 0, 1, k11Chars.c_str(), 24, f); }, TAGPRESS_E_TOO_MANY_CHARS},
    {"hz_ascii", [](const char* f) { return Tec452Hz(0, 0, 1, "AB", 24, f); }, TAGPRESS_E_NOT_IN_FONT},
    {"hz_missing_font", [](const char*) { return Tec452Hz(0, 0, 1, kHz, 24, "/nonexistent/hzk24"); }, TAGPRESS_E_FONT_OPEN},
    {"bar_null_type", [](const char*) { return Tec452Bar(0, 0, nullptr, 3, 3, 0, 100, "1"); }, TAGPRESS_E_BAD_ARGUMENT},
    {"bar_null_data", [](const char*) { return Tec452Bar(0, 0, "5", 3, 3, 0, 100, nullptr); }, TAGPRESS_E_BAD_ARGUMENT},
    {"bar_33_chars", [](const char*) { return Tec452Bar(0, 0, "5", 3, 3, 0, 100, k33.c_str()); }, TAGPRESS_E_BARCODE_TOO_LONG},
    {"bar_height_10000", [](const char*) { return Tec452Bar(0, 0, "5", 3, 3, 0, 10000, "1"); }, TAGPRESS_E_BAD_ARGUMENT},
    {"setup_null_mode", [](const char*) { return Tec452Setup(1, 0, 0, nullptr, 6, 2, 0, 1); }, TAGPRESS_E_BAD_ARGUMENT},
    {"setup_labels_negative", [](const char*) { return Tec452Setup(-1, 0, 0, "C", 6, 2, 0, 1); }, TAGPRESS_E_BAD_ARGUMENT},
    {"setup_speed_10", [](const char*) { return Tec452Setup(1, 0, 0, "C", 10, 2, 0, 1); }, TAGPRESS_E_BAD_ARGUMENT},
};

// GoogleTest finds this by argument type and shows the row's name in its output in place of the
// struct's raw bytes.
void PrintTo(const ArgRow& row, std::ostream* os) { *os << row.name; }

// Tagpress already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class TagpressArguments : public Tagpress, public ::testing::WithParamInterface<ArgRow> {};

TEST_P(TagpressArguments, RefusedBeforeAnyByte) {
    const std::string out = dir.file("label.prn");
    ASSERT_EQ(Tec452Init(380, 780, 350, out.c_str()), 1);
    EXPECT_EQ(GetParam().call(font.c_str()), 0);
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_EQ(reports.messages[0].code, GetParam().code) << reports.messages[0].message;
    Tec452Close();
    // Exactly the two commands of Init: the refused call added nothing, not even the first part of
    // a command.
    EXPECT_EQ(readFile(out), "{D0380,0780,0350|}{C|}");
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, TagpressArguments, ::testing::ValuesIn(kArgRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tagpress, InitRefusesAPortlessCall) {
    EXPECT_EQ(Tec452Init(380, 780, 350, nullptr), 0);
    EXPECT_EQ(Tec452Init(380, 780, 350, ""), 0);
    const std::string out = dir.file("label.prn");
    // The size fields have four digits, so 10000 is the first width that does not fit. The port
    // name is valid here, which leaves the width as the cause.
    EXPECT_EQ(Tec452Init(10000, 780, 350, out.c_str()), 0);
    ASSERT_EQ(reports.messages.size(), 3u);
    for (const auto& m : reports.messages) EXPECT_EQ(m.code, TAGPRESS_E_BAD_ARGUMENT);
    EXPECT_EQ(readFile(out), "");
}

TEST_F(Tagpress, UnseekableFontFile) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string out = dir.file("label.prn");
    ASSERT_EQ(Tec452Init(380, 780, 350, out.c_str()), 1);
    // A terminal can be opened like a file but has no read position to move. Opening the font
    // therefore succeeds and the seek fails, which has a message of its own.
    EXPECT_EQ(Tec452Hz(0, 0, 1, kHz, 24, name), 0);
    EXPECT_EQ(reports.lastCode(), TAGPRESS_E_FONT_SEEK);
    EXPECT_EQ(reports.messages.back().message, "偏移字库文件读取位置失败！");
    ::close(slave);
    ::close(master);
}

// A plain TEST, because the Tagpress fixture would install its own reporter and nothing would
// reach standard error.
TEST(TagpressStderr, MessagesGoToStandardErrorWithoutAReporter) {
    TagpressSetReporter(nullptr, nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Tec452Init(380, 780, 350, "/nonexistent/lp0"), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TEC Co."), std::string::npos) << err;
    EXPECT_NE(err.find("端口打开失败！"), std::string::npos) << err;
    EXPECT_NE(err.find("/nonexistent/lp0"), std::string::npos) << err;
}

}  // namespace
