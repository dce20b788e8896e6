// Single commands and number fields, by table; the vectors are the ones the
// printer's users rely on, then rows derived from the field rule.
#include "font_table.h"
#include "job_counters.h"
#include "tec_commands.h"

#include <gtest/gtest.h>

namespace tec = zvtec::tec;

namespace {

// The rows pin down how one integer becomes text. A value of 10^width or more loses 10^width once,
// the result is padded with zeros on the left, and anything still too wide is kept whole. So 25000
// at width 4 becomes 15000 and goes out as five digits. Width 1 differs: only the first character
// is kept, so 25 becomes 15 and then "1".
TEST(NumberField, FixedWidthRule)
{
    struct Row {
        int value, width;
        const char* expected;
        // Only shown when a row fails.
        const char* why;
    } rows[] = {
        {0, 4, "0000", "zero padded"},
        {380, 4, "0380", "plain"},
        {9999, 4, "9999", "largest that fits"},
        {10000, 4, "0000", "10^4 taken off once"},
        {12345, 4, "2345", "10^4 taken off once"},
        {25000, 4, "15000", "still wider after one subtraction: all digits kept"},
        {-5, 4, "00-5", "zeros go left of the sign"},
        {-5, 2, "-5", "sign fills the width"},
        {-123, 2, "-123", "wider text kept whole"},
        {10, 1, "0", "one digit: first character of 10-10"},
        {25, 1, "1", "one digit: first character of 15"},
        {-3, 1, "-", "one digit: only the sign is left"},
        {7, 1, "7", "one digit"},
        {31, 2, "31", "counter"},
        {100, 2, "00", "10^2 taken off"},
        {5, 3, "005", "three digits"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tec::field(r.value, r.width), r.expected) << r.value << "/" << r.width << ": " << r.why;
}

TEST(Commands, Table)
{
    tec::IssueFields base;  // one copy, cut 0, sensor 2, speed 6, ribbon 2, direction 0
    // Works on a copy of base, so a change made for one row never reaches the next. The rows
    // therefore also depend on the default values of IssueFields.
    auto issueWith = [&](auto change) {
        tec::IssueFields f = base;
        change(f);
        return tec::issue(f);
    };
    // Expected texts are whole commands with their line end. Signs are dropped after the sum:
    // height 350 and gap -400 give -50, written 0050. Position is held within 500 either way,
    // density within 10, the cut interval at 100. A line thickness of 0 becomes 1, and a radius is
    // written only for kind 1. Speed 10 goes out as "0" by the one-digit field rule, and sensor
    // types 2, 1 and 0 are written as 0, 1 and 2.
    struct Row {
        std::string command;
        const char* expected;
    } rows[] = {
        {tec::labelSize(780, 350, 30), "{D0380,0780,0350|}\r\n"},
        {tec::labelSize(-780, 350, -400), "{D0050,0780,0350|}\r\n"},
        {tec::positionAdjust(600, -20), "{AX;+500,-020,+00|}\r\n"},
        {tec::positionAdjust(0, -600), "{AX;+000,-500,+00|}\r\n"},
        {tec::densityAdjust(5, 0), "{AY;+05,0|}\r\n"},
        {tec::densityAdjust(-12, 1), "{AY;-10,1|}\r\n"},
        {tec::clear(), "{C|}\r\n"},
        {tec::line(0, 0, 780, 350, 1, 1, 0), "{LC;0000,0000,0780,0350,1,1|}\r\n"},
        {tec::line(0, 100, 780, 100, 0, 1, 0), "{LC;0000,0100,0780,0100,0,1|}\r\n"},
        {tec::line(10, 20, 30, 40, 1, 0, 15), "{LC;0010,0020,0030,0040,1,1,015|}\r\n"},
        {tec::line(10, 20, 30, 40, 0, 3, 15), "{LC;0010,0020,0030,0040,0,3|}\r\n"},
        {tec::line(-10, 20, 30, 40, -1, -2, 0), "{LC;0010,0020,0030,0040,1,2|}\r\n"},
        {tec::barcode({0, 100, 50, 3, 0, 3, 100}, "5", tec::BarcodeFormat::Short, "690123456789"),
         "{XB00;0100,0050,5,1,03,3,0100=690123456789|}\r\n"},
        {tec::barcode({31, 10, 20, 2, 5, 0, 80}, "3", tec::BarcodeFormat::Long, "ABC"),
         "{XB31;0010,0020,3,1,02,02,05,05,02,0,0080=ABC|}\r\n"},
        {tec::qrCode(0, 100, 50, 1, 5, 1, "HELLO"), "{XB00;0100,0050,T,M,05,A,1,M2=HELLO|}\r\n"},
        {tec::qrCode(3, 1, 2, 3, 4, 0, "X"), "{XB03;0001,0002,T,H,04,A,0,M2=X|}\r\n"},
        {tec::qrCode(3, 1, 2, 7, 4, 0, "X"), "{XB03;0001,0002,T,L,04,A,0,M2=X|}\r\n"},
        {tec::printerFontText(0, 100, 50, 1, 2, "A", 0, "ABC"), "{PC000;0100,0050,1,2,A,00,B=ABC|}\r\n"},
        {tec::printerFontText(5, 100, 50, 1, 2, "A", 3, "ABC"), "{PC005;0100,0050,1,2,A,33,B=ABC|}\r\n"},
        {tec::issue(base), "{XS;I,0001,0000C6201|}\r\n"},
        {issueWith([](auto& f) { f.speed = 10; }), "{XS;I,0001,0000C0201|}\r\n"},
        {issueWith([](auto& f) { f.cutInterval = 1; f.cut = true; }), "{XS;I,0001,0010D6201|}\r\n"},
        {issueWith([](auto& f) { f.cut = true; }), "{XS;I,0001,0000D6201|}\r\n"},
        {issueWith([](auto& f) { f.sensorType = 1; }), "{XS;I,0001,0001C6201|}\r\n"},
        {issueWith([](auto& f) { f.sensorType = 0; }), "{XS;I,0001,0002C6201|}\r\n"},
        {issueWith([](auto& f) { f.ribbon = 0; f.direction = 1; }), "{XS;I,0001,0000C6011|}\r\n"},
        // Copies are kept within what the four-digit field can say.
        {issueWith([](auto& f) { f.copies = 0; }), "{XS;I,0001,0000C6201|}\r\n"},
        {issueWith([](auto& f) { f.copies = -5; }), "{XS;I,0001,0000C6201|}\r\n"},
        {issueWith([](auto& f) { f.copies = 12000; }), "{XS;I,9999,0000C6201|}\r\n"},
        {issueWith([](auto& f) { f.cutInterval = 500; }), "{XS;I,0001,1000C6201|}\r\n"},
        {tec::pageEnd(), "TEC BARCODE PRINTER PAGE END\r\n"},
        {tec::jobEnd(), "TEC BARCODE PRINTER JOB END\r\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.command, std::string(r.expected));
}

// The graphic row above holds zero bytes, which the table's C strings cannot;
// checked whole here.
TEST(Commands, GraphicKeepsBinaryData)
{
    // The length is given because the constructor without it would stop at the leading zero byte
    // and leave the string empty.
    const std::string data("\0\x02\0\0", 4);
    EXPECT_EQ(tec::graphic(1, 2, 9, data), std::string("{SG;0001,0002,0009,0300,3,") + data + "|}\r\n");
}

// Quarter turns 1 and 3 change places, 0 and 2 stay, and values outside 0 to 3 pass through
// unchanged.
TEST(Commands, PrinterRotation)
{
    // Paired by index, so both arrays must keep the same length.
    const int from[] = {0, 1, 2, 3, 4, -1};
    const int to[] = {0, 3, 2, 1, 4, -1};
    for (size_t i = 0; i < std::size(from); ++i)
        EXPECT_EQ(tec::printerRotation(from[i]), to[i]) << from[i];
}

// Data made of digits alone starts with ">5>8", the other rows with ">6>8". In those, "^1" turns
// into ">8" and the closing run of four digits gets ">5" in front, while the two digits in "(01)"
// and "12" stay as they are.
TEST(Commands, Ean128ForThePrinter)
{
    struct Row {
        const char* data;
        const char* expected;
    } rows[] = {
        {"0123456789", ">5>80123456789"},
        {"ABC", ">6>8ABC"},
        {"12^1AB", ">6>812>8AB"},
        {"(01)1234", ">6>8(01)>51234"},
    };
    for (const Row& r : rows) {
        const auto out = tec::ean128PrinterData(r.data);
        // Stops the test here on an empty result, since the next line dereferences it.
        ASSERT_TRUE(out) << r.data;
        EXPECT_EQ(*out, r.expected) << r.data;
    }
    // Empty data and bytes outside ASCII give no result rather than an empty string.
    EXPECT_FALSE(tec::ean128PrinterData(""));
    EXPECT_FALSE(tec::ean128PrinterData("\xB0\xA1"));
}

// A "{", a CR, an LF or the pair "|}" makes data unfit, while "|" and "}" apart or in reverse
// order do not. The scan steps over a two-byte character as one unit: in 81 7C followed by "}",
// the 7C belongs to the character, so no "|}" is seen. CR cannot be a second byte, so it still
// counts after CB, and a lead byte at the very end is accepted.
TEST(Commands, DataThatWouldEndACommand)
{
    struct Row {
        const char* data;
        bool safe;
    } rows[] = {
        {"690123456789", true},
        {"A|B}C", true},
        {"}|", true},
        {"AB|}{XS;I,9999,0000C6201|}", false},
        {"AB|}", false},
        {"{C|", false},
        {"ABC\r", false},
        {"ABC\n", false},
        {"\xBA\xCF\xB8\xF1", true},
        // GBK characters are units: "藍色產品" has "{" as a second byte,
        // "亅" has "|"; neither ends a command.
        {"\xCB\x7B\xC9\xAB\xAE\x61\xC6\xB7", true},
        {"\x81\x7C}", true},
        {"\xCB\x7B|}{XS", false},
        {"\xCB\r", false},
        {"{\xCB\x7B", false},
        {"AB\xCB", true},
        // 0x80 and 0xFF lead no GBK character: the brace and the command
        // end after them still count.
        {"\x80{XS", false},
        {"\x80|}XS", false},
        {"\xFF{XS", false},
        {"\xFF|}XS", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tec::safeCommandData(r.data), r.safe) << r.data;
}

// The font tables change at 300 dpi: "A" is 18 wide at 299 and 15 at 300. Names must match whole
// and in upper case, otherwise the lookup gives null.
TEST(PrinterFonts, TwoVariantsByResolution)
{
    const zvtec::PrinterFont* low = zvtec::findPrinterFont("A", 299);
    const zvtec::PrinterFont* high = zvtec::findPrinterFont("A", 300);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->width, 18);
    EXPECT_EQ(high->width, 15);
    EXPECT_EQ(zvtec::findPrinterFont("T", 306)->face, std::string("OCR-B-10 BT"));
    EXPECT_EQ(zvtec::findPrinterFont("M", 203)->height, 76);
    for (const char* unknown : {"Z", "", "AB", "a"})
        EXPECT_EQ(zvtec::findPrinterFont(unknown, 306), nullptr) << unknown;
    // Every letter from A to T must be found, so removing one from the high-resolution table fails
    // here.
    for (char c = 'A'; c <= 'T'; ++c)
        EXPECT_NE(zvtec::findPrinterFont(std::string(1, c), 306), nullptr) << c;
}

// The counter starts at 0 and runs through 32 values: 31 steps reach 31, and the next returns to
// 0. This is why the 33rd barcode of a job is numbered 00 again.
TEST(JobCounter, WrapsAfter31)
{
    zvtec::JobCounter c;
    for (int i = 0; i < 31; ++i)
        c.advance();
    EXPECT_EQ(c.value(), 31);
    c.advance();
    EXPECT_EQ(c.value(), 0);
}

}  // namespace
