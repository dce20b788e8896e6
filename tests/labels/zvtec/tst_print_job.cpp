// Whole print and feed jobs, byte for byte, from label files, with a glyph
// renderer that needs no fonts; the counters' rules; data that would end a
// command; copies and cut flags.
#include "encoder/pdf417.h"
#include "graphic_compression.h"
#include "picture_loader.h"
#include "print_fixtures.h"
#include "print_job.h"
#include "tec_commands.h"
#include "topix_decoder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>

using printtest::FakeGlyphRenderer;
using printtest::labelFromText;
using zvtec::CutFlags;
using zvtec::Job;

namespace {

const char kInfo[] = "[LabelInfo]\nPrinterName=TEC B-572\nLabelSize=780,350,30\n";

const std::vector<std::string> kHead = {
    "{D0380,0780,0350|}\r\n", "{AX;+000,+000,+00|}\r\n", "{AY;+05,0|}\r\n", "{C|}\r\n"};
const std::vector<std::string> kTail = {
    "{XS;I,0001,0000C6201|}\r\n", "TEC BARCODE PRINTER PAGE END\r\n", "TEC BARCODE PRINTER JOB END\r\n"};

std::vector<std::string> framed(std::vector<std::string> body)
{
    std::vector<std::string> all = kHead;
    all.insert(all.end(), body.begin(), body.end());
    all.insert(all.end(), kTail.begin(), kTail.end());
    return all;
}

Job printed(const zvtec::LabelState& state, int copies = 1)
{
    FakeGlyphRenderer glyphs;
    const zvtec::PictureLoader pictures(state.document.fileName());
    CutFlags flags;
    return zvtec::buildPrintJob(state, copies, glyphs, pictures, flags);
}

std::vector<std::string> commandsOf(const std::string& objects, const std::vector<std::string>& fields = {})
{
    return printed(labelFromText(kInfo + objects, fields)).commands;
}

struct StreamCase {
    const char* name;
    std::string objects;               // object sections of the label file
    std::vector<std::string> fields;   // fields 1, 2, ...
    std::vector<std::string> body;     // commands between clear and issue
};

TEST(PrintJob, StreamsByteForByte)
{
    const StreamCase cases[] = {
        {"no objects", "", {}, {}},
        {"EAN 13 turned a quarter", "[Barcode]\nBarcode1=100,50,3,3,0,100,0,1,690123456789\n", {},
         {"{XB00;0100,0050,5,1,03,3,0100=690123456789|}\r\n"}},
        {"CODE 39 long form, field reference",
         "[Barcode]\nBarcode1 = 10 , 20 , 1 , 2 , 5 , 80 , 0 , 0 , %2\n", {"x", "ABC123"},
         {"{XB00;0010,0020,3,1,02,02,05,05,02,0,0080=ABC123|}\r\n"}},
        {"unknown symbology prints as CODE 39", "[Barcode]\nBarcode1=1,2,99,2,4,50,0,2,XYZ\n", {},
         {"{XB00;0001,0002,3,1,02,02,04,04,02,2,0050=XYZ|}\r\n"}},
        {"EAN 128 rewritten", "[Barcode]\nBarcode1=0,0,15,2,0,60,0,0,0123456789\n", {},
         {"{XB00;0000,0000,A,1,02,0,0060=>5>80123456789|}\r\n"}},
        {"Code 128 and symbology 16 both type 9",
         "[Barcode]\nBarcode1=0,0,2,2,0,60,0,0,AB12\nBarcode2=0,100,16,2,0,60,0,3,AB12\n", {},
         {"{XB00;0000,0000,9,1,02,0,0060=AB12|}\r\n", "{XB01;0000,0100,9,1,02,1,0060=AB12|}\r\n"}},
        {"QR Code, rotation as given", "[Barcode2D]\nBarcode2D1=100,50,11,5,0,0,0,0,1,0,1,HELLO\n", {},
         {"{XB00;0100,0050,T,M,05,A,1,M2=HELLO|}\r\n"}},
        {"printer font text", "[Text]\nText1=100,50,A,2,1,0,0,ABC\nText2=100,90,A,12,0,0,1,DEF\n", {},
         {"{PC000;0100,0050,1,2,A,00,B=ABC|}\r\n", "{PC001;0100,0090,1,1,A,33,B=DEF|}\r\n"}},
        {"lines with radius", "[Line]\nLine1=10,20,300,40,1,2,15\nLine2=10,20,300,20,0,0,15\n", {},
         {"{LC;0010,0020,0300,0040,1,2,015|}\r\n", "{LC;0010,0020,0300,0020,0,1|}\r\n"}},
        {"objects in section order, numbers with gaps",
         "[Text]\nText5=1,1,B,1,1,0,0,T\n[Line]\nLine9=1,1,2,2,0,1,0\n[Barcode]\nBarcode3=1,1,7,2,0,50,0,0,1234567\n",
         {},
         {"{XB00;0001,0001,0,1,02,0,0050=1234567|}\r\n", "{LC;0001,0001,0002,0002,0,1|}\r\n",
          "{PC000;0001,0001,1,1,B,00,B=T|}\r\n"}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandsOf(c.objects, c.fields), framed(c.body));
    }
}

TEST(PrintJob, FrameGridAndOffsets)
{
    auto state = labelFromText(std::string(kInfo) + "LabelBox=1\nLabelGrid=1\n");
    std::vector<std::string> body = {"{LC;0000,0000,0780,0350,1,1|}\r\n"};
    for (int y : {100, 200, 300})
        body.push_back(zvtec::tec::line(0, y, 780, y, 0, 1, 0));
    for (int x = 100; x <= 700; x += 100)
        body.push_back(zvtec::tec::line(x, 0, x, 350, 0, 1, 0));
    EXPECT_EQ(printed(state).commands, framed(body));

    // Offsets move the frame, the grid and every object.
    auto moved = labelFromText(std::string(kInfo) + "Offset=5,7\nLabelBox=1\n[Line]\nLine1=1,2,3,4,0,1,0\n"
                               "[Barcode]\nBarcode1=10,20,3,3,0,100,0,0,690123456789\n"
                               "[Text]\nText1=10,20,A,1,1,0,0,X\n");
    EXPECT_EQ(printed(moved).commands,
              framed({"{LC;0005,0007,0785,0357,1,1|}\r\n",
                      "{XB00;0015,0027,5,1,03,0,0100=690123456789|}\r\n",
                      "{LC;0006,0009,0008,0011,0,1|}\r\n", "{PC000;0015,0027,1,1,A,00,B=X|}\r\n"}));
}

TEST(PrintJob, SettingsReachTheirCommands)
{
    auto state = labelFromText("[LabelInfo]\nLabelSize=1000,600,20\nPosition=600,-20\nDensity=-3\n"
                               "Mode=1\nSpeed=10\nCutMode=1\nSensorType=1\nDirection=1\n");
    const Job job = printed(state, 3);
    ASSERT_EQ(job.commands.size(), 7u);
    EXPECT_EQ(job.commands[0], "{D0620,1000,0600|}\r\n");
    EXPECT_EQ(job.commands[1], "{AX;+500,-020,+00|}\r\n");
    EXPECT_EQ(job.commands[2], "{AY;-03,1|}\r\n");
    EXPECT_EQ(job.commands[4], "{XS;I,0003,0011D0011|}\r\n");
}

TEST(PrintJob, CopiesStayWithinTheField)
{
    const auto state = labelFromText(kInfo);
    struct Row {
        int copies;
        const char* issue;
    } rows[] = {{1, "{XS;I,0001,"}, {0, "{XS;I,0001,"}, {-1, "{XS;I,0001,"}, {9999, "{XS;I,9999,"}, {10000, "{XS;I,9999,"}};
    for (const Row& r : rows)
        EXPECT_TRUE(printed(state, r.copies).commands[4].starts_with(r.issue)) << r.copies;
}

// The 33rd barcode takes number 00 again; QR Codes share the numbers; other
// 2D kinds take one without sending; PDF417 and empty data take none.
TEST(PrintJob, BarcodeNumbersWrapAndSkip)
{
    std::string objects = "[Barcode]\n";
    for (int i = 1; i <= 33; ++i)
        objects += "Barcode" + std::to_string(i) + "=0,0,7,2,0,50,0,0,1234567\n";
    objects += "Barcode40=0,0,7,2,0,50,0,0,%5\n";  // empty field: skipped, no number
    objects += "[Barcode2D]\nBarcode2D1=0,0,11,4,0,0,0,0,0,0,0,Q1\n"
               "Barcode2D2=0,0,12,4,0,0,0,0,0,0,0,unknown kind\n"
               "Barcode2D3=0,0,10,2,0,3,0,0,-1,0,0,PDF\n"
               "Barcode2D4=0,0,11,4,0,0,0,0,0,0,0,Q2\n"
               "Barcode2D5=0,0,11,4,0,0,0,0,0,0,0,%6\n";
    const auto commands = commandsOf(objects);
    std::vector<std::string> numbers;
    for (const auto& c : commands)
        if (c.starts_with("{XB"))
            numbers.push_back(c.substr(3, 2));
    ASSERT_EQ(numbers.size(), 35u);
    EXPECT_EQ(numbers[31], "31");
    EXPECT_EQ(numbers[32], "00");  // the 33rd barcode
    EXPECT_EQ(numbers[33], "01");  // first QR Code
    EXPECT_EQ(numbers[34], "03");  // kind 12 took 02, PDF417 none
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const std::string& c) { return c.starts_with("{SG;"); }),
              1);
}

// An unknown letter sends nothing and still takes a number; empty data
// takes none.
TEST(PrintJob, TextNumbersSkipRules)
{
    std::string objects = "[Text]\nText1=0,0,Z,1,1,0,0,lost\nText2=0,0,A,1,1,0,0,%9\nText3=0,0,A,1,1,0,0,kept\n";
    for (int i = 4; i <= 35; ++i)
        objects += "Text" + std::to_string(i) + "=0,0,A,1,1,0,0,t\n";
    const auto commands = commandsOf(objects);
    ASSERT_EQ(commands.size(), kHead.size() + 33 + kTail.size());
    EXPECT_EQ(commands[4], "{PC001;0000,0000,1,1,A,00,B=kept|}\r\n");
    EXPECT_TRUE(commands[4 + 30].starts_with("{PC031;"));
    EXPECT_TRUE(commands[4 + 31].starts_with("{PC000;"));
}

// Scanned or typed field values cannot end a command and start their own:
// such an object is left out and noted, and the label still prints once.
TEST(PrintJob, FieldDataCannotInjectCommands)
{
    const std::string evil = "A1|}{XS;I,9999,0000C6201|}{C";
    const std::vector<std::string> values = {evil, "B2\r\n{XS;I,9999,0000C6201|}", "C3{"};
    const std::string objects =
        "[Barcode]\nBarcode1=0,0,2,2,0,50,0,0,%1\nBarcode2=0,0,1,2,5,50,0,0,%2\n"
        "Barcode3=0,0,2,2,0,50,0,0,OK\n"
        "[Barcode2D]\nBarcode2D1=0,0,11,4,0,0,0,0,0,0,0,%1\n"
        "[Text]\nText1=0,0,A,1,1,0,0,%3\nText2=0,0,A,1,1,0,0,fine\n";
    const Job job = printed(labelFromText(kInfo + objects, values));
    std::string stream = printtest::joined(job.commands);
    EXPECT_EQ(stream.find("9999"), std::string::npos);
    EXPECT_EQ(std::count_if(job.commands.begin(), job.commands.end(),
                            [](const std::string& c) { return c.starts_with("{XS;"); }),
              1);
    for (const auto& c : job.commands) {
        if (c.starts_with("{")) {
            EXPECT_EQ(c.find("|}"), c.size() - 4) << c;  // one command end per write
        }
        EXPECT_EQ(c.find('{', 1), std::string::npos) << c;
    }
    EXPECT_EQ(job.notes.size(), 4u);
    // The refused barcodes took no number, the refused QR Code and text did.
    EXPECT_NE(stream.find("{XB00;0000,0000,9,1,02,0,0050=OK|}"), std::string::npos);
    EXPECT_NE(stream.find("{PC001;0000,0000,1,1,A,00,B=fine|}"), std::string::npos);
}

// Chinese data is scanned by character: 藍 and 調 have "{" as their second
// byte in GBK and are printed, not refused.
TEST(PrintJob, GbkDataWithBraceSecondBytesIsPrinted)
{
    const std::string blue = "\xCB\x7B\xC9\xAB\xAE\x61\xC6\xB7";  // 藍色產品
    const Job job = printed(labelFromText(kInfo + std::string("[Barcode2D]\nBarcode2D1=0,0,11,4,0,0,0,0,0,0,0,%1\n"
                                                              "[Text]\nText1=0,0,A,1,1,0,0,\xD5\x7B%1\n"),
                                          {blue}));
    EXPECT_TRUE(job.notes.empty());
    EXPECT_EQ(job.commands, framed({"{XB00;0000,0000,T,L,04,A,0,M2=" + blue + "|}\r\n",
                                    "{PC000;0000,0000,1,1,A,00,B=\xD5\x7B%1|}\r\n"}));
}

// Numbers of a label file near the 32-bit limits are kept within a million
// as they are read, so sums with offsets never overflow.
TEST(PrintJob, NumbersNearTheLimitsAreKeptInRange)
{
    const auto state = labelFromText(
        "[LabelInfo]\nLabelSize=2147483647,2147483647,2147483647\nOffset=2147483647,2147483647\n"
        "Position=-2147483648,2147483647\n"
        "[Barcode]\nBarcode1=2147483600,-2147483648,2,3,0,100,0,0,X\n"
        "[Line]\nLine1=2147483647,-2147483648,0,0,0,1,0\n"
        "[Picture]\nPicture1=2147483647,2147483647,2147483647,2147483647,1,none.png\n"
        "[Text]\nText1=2147483647,2147483647,A,1,1,0,0,T\n");
    const Job job = printed(state);
    // 1000000 each: label height + gap 2000000 written as 1990000, and so on.
    EXPECT_EQ(job.commands.at(0), "{D1990000,990000,990000|}\r\n");
    EXPECT_EQ(job.commands.at(1), "{AX;-500,+500,+00|}\r\n");
    const std::string stream = printtest::joined(job.commands);
    EXPECT_NE(stream.find("{XB00;1990000,0000,9,1,03,0,0100=X|}\r\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("{LC;1990000,0000,990000,990000,0,1|}\r\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("{PC000;1990000,1990000,1,1,A,00,B=T|}\r\n"), std::string::npos) << stream;
    EXPECT_EQ(job.notes.size(), 1u) << "the picture is too large for a graphic";
}

TEST(PrintJob, QrDataCutAt2000)
{
    const std::string data(2100, 'Q');
    const auto commands = commandsOf("[Barcode2D]\nBarcode2D1=0,0,11,4,0,0,0,0,2,0,0," + data + "\n");
    EXPECT_EQ(commands[4], "{XB00;0000,0000,T,Q,04,A,0,M2=" + std::string(2000, 'Q') + "|}\r\n");
}

// String objects: the renderer gets dots, the bitmap goes out as a graphic;
// a turned text moves by the placement rule so it turns about its corner.
TEST(PrintJob, StringsAsGraphics)
{
    struct Row {
        int rotation;
        int x, y;  // expected graphic position, 0.1 mm
    };
    // "AB" at 306 dpi: height 100 (0.1 mm) = 120 dots, width 50 = 60 dots per
    // character, so the text is 120 dots long (100 0.1 mm) and 120 high.
    const Row rows[] = {{0, 400, 200}, {1, 400, 100}, {2, 300, 100}, {3, 300, 200}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rotation);
        auto state = labelFromText(std::string(kInfo) + "[String]\nString1=400,200,宋体,100,50,1101," +
                                   std::to_string(r.rotation) + ",AB\n");
        FakeGlyphRenderer glyphs;
        const zvtec::PictureLoader pictures("");
        CutFlags flags;
        const Job job = zvtec::buildPrintJob(state, 1, glyphs, pictures, flags);
        ASSERT_EQ(glyphs.requests.size(), 1u);
        EXPECT_EQ(glyphs.requests[0].height, 120);
        EXPECT_EQ(glyphs.requests[0].width, 60);
        EXPECT_EQ(glyphs.requests[0].face, "宋体");
        EXPECT_EQ(glyphs.requests[0].style, (zvtec::TextStyle{true, true, false, true}));
        const zvtec::BitMatrix bitmap = FakeGlyphRenderer::glyphs("AB", 120, 60).rotated(r.rotation * 90);
        const auto compressed = zvtec::compressGraphic(bitmap);
        ASSERT_TRUE(compressed);
        EXPECT_EQ(job.commands, framed({zvtec::tec::graphic(r.x, r.y, bitmap.width(), *compressed)}));
    }
}

TEST(PrintJob, StringsWithoutBitmapAreLeftOut)
{
    for (const char* value : {"0,0,Arial,0,10,0,0,X", "0,0,Arial,10,10,0,4,X", "0,0,Arial,10,10,0,0,%3"}) {
        auto state = labelFromText(std::string(kInfo) + "[String]\nString1=" + value + "\n");
        EXPECT_EQ(printed(state).commands, framed({})) << value;
    }
}

// PDF417 goes out as the encoder's bitmap, which the decoder gives back.
TEST(PrintJob, Pdf417AsGraphic)
{
    auto state = labelFromText(std::string(kInfo) + "[Barcode2D]\nBarcode2D1=100,100,10,2,0,3,0,4,2,0,0,PDF417 DATA\n");
    const Job job = printed(state);
    ASSERT_EQ(job.commands.size(), 8u);
    const std::string& sg = job.commands[4];
    const auto symbol = zvtec::pdf417Symbol("PDF417 DATA", 0, 4, 2, 0, 2, 6);
    ASSERT_TRUE(symbol);
    const std::string head = "{SG;0100,0100," + zvtec::tec::field(symbol->width(), 4) + ",0300,3,";
    ASSERT_TRUE(sg.starts_with(head)) << sg.substr(0, 30);
    const auto decoded = topix::decode(sg.substr(head.size(), sg.size() - head.size() - 4),
                                       size_t(symbol->width() + 7) / 8);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->rows.size(), size_t(symbol->height()));
    for (int y = 0; y < symbol->height(); ++y)
        for (int x = 0; x < symbol->width(); ++x)
            ASSERT_EQ(bool(decoded->rows[y][x / 8] & (0x80 >> (x % 8))), symbol->get(x, y)) << x << "," << y;
}

// A graphic the length field cannot hold is left out and noted; the job goes on.
TEST(PrintJob, OversizeGraphicIsLeftOutAndNoted)
{
    struct NoisyRenderer : zvtec::GlyphRenderer {
        std::optional<zvtec::BitMatrix> renderLine(std::string_view, std::string_view, int, int,
                                                   zvtec::TextStyle) override
        {
            return printtest::randomBitmap(2000, 500, 50, 3);
        }
    } glyphs;
    auto state = labelFromText(std::string(kInfo) + "[String]\nString1=0,0,Arial,10,0,0,0,X\n[Line]\nLine1=1,1,2,2,0,1,0\n");
    CutFlags flags;
    const Job job = zvtec::buildPrintJob(state, 1, glyphs, zvtec::PictureLoader(""), flags);
    EXPECT_EQ(job.commands, framed({"{LC;0001,0001,0002,0002,0,1|}\r\n"}));
    ASSERT_EQ(job.notes.size(), 1u);
    EXPECT_NE(job.notes[0].find("String1"), std::string::npos);
}

TEST(FeedJob, UsesTheCutFlagsOfTheLastPrint)
{
    auto state = labelFromText(std::string(kInfo) + "CutMode=1\n[Line]\nLine1=1,1,2,2,0,1,0\n");
    // Before any print: "000" and "C" whatever the cut mode; ribbon digit 1.
    const Job first = zvtec::buildFeedJob(state, CutFlags{});
    std::vector<std::string> expected = kHead;
    expected.push_back("{XS;I,0001,0000C6101|}\r\n");
    expected.insert(expected.end(), kTail.begin() + 1, kTail.end());
    EXPECT_EQ(first.commands, expected);

    FakeGlyphRenderer glyphs;
    CutFlags flags;
    zvtec::buildPrintJob(state, 2, glyphs, zvtec::PictureLoader(""), flags);
    EXPECT_EQ(flags, (CutFlags{1, true}));
    EXPECT_EQ(zvtec::buildFeedJob(state, flags).commands[4], "{XS;I,0001,0010D6101|}\r\n");

    auto mode1 = labelFromText(std::string(kInfo) + "Mode=1\nCutMode=2\n");
    zvtec::buildPrintJob(mode1, 1, glyphs, zvtec::PictureLoader(""), flags);
    EXPECT_EQ(flags, (CutFlags{0, true}));
    EXPECT_EQ(zvtec::buildFeedJob(mode1, flags).commands[4], "{XS;I,0001,0000D6001|}\r\n");
}

}  // namespace

namespace {

// Label files may ask for graphics no command can carry; they are left out
// and noted, without trying to make them.
TEST(PrintJob, GraphicsBeyondTheCommandsAreLeftOut)
{
    const char* objects[] = {
        "[Picture]\nPicture1=0,0,90000,100,0,p.png\n",
        "[Barcode2D]\nBarcode2D1=0,0,10,500,0,3,0,0,-1,0,0,PDF\n",
        "[Barcode2D]\nBarcode2D1=0,0,10,2,0,5000,0,0,-1,0,0,PDF\n",
    };
    for (const char* object : objects) {
        const Job job = printed(labelFromText(kInfo + std::string(object)));
        EXPECT_EQ(job.commands, framed({})) << object;
        EXPECT_EQ(job.notes.size(), 1u) << object;
    }
    // A text so large that no graphic could carry it gives no bitmap at all.
    FakeGlyphRenderer glyphs;
    EXPECT_FALSE(zvtec::textBitmap(glyphs, "X", "Arial", 10000, 0, 0, 0));
    EXPECT_FALSE(zvtec::textBitmap(glyphs, "X", "Arial", INT32_MIN, 0, 0, 0));
    EXPECT_TRUE(glyphs.requests.empty());
}

}  // namespace
