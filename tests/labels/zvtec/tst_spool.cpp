// Print and feed jobs of the shared label state reach a printer byte for
// byte: a raw queue of a private CUPS server with a TCP listener as the
// printer, "file:" names, the printer-name setting; open and write failures
// end in the last error code.
#include "cups_test_server.h"
#include "label_jobs.h"
#include "picture_loader.h"
#include "print_fixtures.h"
#include "print_job.h"
#include "qt_glyph_renderer.h"
#include "shared_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string_view>

using mes_test::CupsTestServer;
using mes_test::PrinterListener;

namespace {

// A label with every kind of object but texts in computer fonts (their
// bitmaps depend on the fonts installed), Chinese data in its QR Code.
const char kLabel[] =
    "[LabelInfo]\r\nPrinterName=%PRINTER%\r\nLabelSize=780,350,30\r\nCutMode=1\r\nLabelBox=1\r\n\r\n"
    "[Barcode]\r\nBarcode1=50,40,2,3,0,100,0,0,%1\r\nBarcode2=400,40,3,3,0,100,0,1,690123456789\r\n"
    "[Barcode2D]\r\nBarcode2D1=50,180,11,4,0,0,0,0,1,0,0,%2\r\nBarcode2D2=300,180,10,2,0,3,0,0,-1,0,0,PDF\r\n"
    "[Picture]\r\nPicture1=600,250,100,80,0,logo.png\r\n"
    "[Line]\r\nLine1=10,10,700,10,0,2,0\r\n"
    "[Text]\r\nText1=50,300,B,1,1,0,0,%1\r\n";

std::string fromHex(std::string_view hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// The graphics of kLabel: their width, height and mode fields and the
// compressed rows. "PDF" as PDF417 with modules 2 wide and rows 3 high, and
// the 40 x 30 logo with its one black pixel stretched over 120 x 96 dots.
const std::string kPdfGraphic = fromHex(
    "303137322C303330302C332C009580E0FFFFFF33303FF333FFFF0FFCCC3FF3F333F07CFFFCC0CC30000000000080C001"
    "3F7FC330F0300FFFC0000000000080C00E033FCC77F3C33F3003CC000000000080E007030F3FFBC0FCC0CF3030C380F0"
    "000000000080C00333FFFFC0CC3C30F03030FC000000000080E00E033CFCFFC0F33FFCC003FC3380FC000000000080E0"
    "07C3C3FF7FCCCCCCC0CFCF0C800C0000000000");
const std::string kPictureGraphic = fromHex(
    "303132302C303330302C332C00680000000000000000000000000000000080806001C000000080806001C00000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000000000000000");

// What the printer must receive for two copies of kLabel, fixed here: the
// commands as the printer's manual writes them, the graphics as hex.
std::string expectedCupsJob()
{
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) on a
    // chain of + over a literal-built string.
    std::string job = "{D0380,0780,0350|}\r\n{AX;+000,+000,+00|}\r\n{AY;+05,0|}\r\n{C|}\r\n"
                      "{LC;0000,0000,0780,0350,1,1|}\r\n"
                      "{XB00;0050,0040,9,1,03,0,0100=A-0001|}\r\n"
                      "{XB01;0400,0040,5,1,03,3,0100=690123456789|}\r\n"
                      "{XB02;0050,0180,T,M,04,A,0,M2=QR \xCB\x7B\xC9\xAB|}\r\n";
    job.append("{SG;0300,0180,").append(kPdfGraphic).append("|}\r\n");
    job.append("{SG;0600,0250,").append(kPictureGraphic).append("|}\r\n");
    return job.append("{LC;0010,0010,0700,0010,0,2|}\r\n"
                      "{PC000;0050,0300,1,1,B,00,B=A-0001|}\r\n"
                      "{XS;I,0002,0010D6201|}\r\n"
                      "TEC BARCODE PRINTER PAGE END\r\nTEC BARCODE PRINTER JOB END\r\n");
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Spool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(Qt::white);
        logo.setPixel(5, 5, qRgb(0, 0, 0));
        ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        zvtec::processCutFlags() = {};
        zvtec::setPrintSinkMaker({});
    }

    // Loads the label naming PRINTER into the shared state, with its fields.
    std::string load(const std::string& printer)
    {
        std::string text = kLabel;
        text.replace(text.find("%PRINTER%"), 9, printer);
        const std::string file = dir.filePath("label.lbl").toStdString();
        std::ofstream(file, std::ios::binary) << text;
        auto state = zvtec::lockLabelState();
        EXPECT_TRUE(state->load(file));
        state->setFieldValue(1, "A-0001");
        state->setFieldValue(2, "QR \xCB\x7B\xC9\xAB");  // 藍色: "{" is the second byte of 藍
        return file;
    }

    // The bytes a print of the shared state should send, built here.
    static std::string expectedPrint(int copies)
    {
        auto state = zvtec::lockLabelState();
        zvtec::QtGlyphRenderer glyphs;
        zvtec::CutFlags flags;
        const zvtec::Job job = zvtec::buildPrintJob(*state, copies, glyphs,
                                                    zvtec::PictureLoader(state->document.fileName()), flags);
        EXPECT_TRUE(job.notes.empty()) << job.notes.front();
        return printtest::joined(job.commands);
    }

    static int lastError() { return static_cast<int>(zvtec::lockLabelState()->lastError); }

    QTemporaryDir dir;
};

TEST_F(Spool, PrintArrivesAtTheCupsPrinterByteForByte)
{
    if (!CupsTestServer::available())
        GTEST_SKIP() << "cupsd is not installed";
    CupsTestServer server;
    std::string why;
    ASSERT_TRUE(server.start(why)) << why;
    PrinterListener printer;
    ASSERT_TRUE(printer.ok());
    // The label names "TEC B-452"; CUPS queue names hold no blanks.
    ASSERT_TRUE(server.addQueue("TEC_B-452", "socket://127.0.0.1:" + std::to_string(printer.port())));
    load("TEC B-452");

    EXPECT_EQ(zvtec::printLoadedLabel(2), 1);
    EXPECT_EQ(lastError(), 0);
    EXPECT_EQ(printtest::hex(printer.receiveJob()), printtest::hex(expectedCupsJob()))
        << "see " << server.folder() << "/log/error_log";
    EXPECT_EQ(zvtec::processCutFlags(), (zvtec::CutFlags{1, true}));

    // The feed job after it uses the flags the print left.
    PrinterListener feeder;
    ASSERT_TRUE(server.addQueue("feeder", "socket://127.0.0.1:" + std::to_string(feeder.port())));
    load("feeder");
    EXPECT_EQ(zvtec::feedLoadedLabel(), 1);
    EXPECT_EQ(lastError(), 0);
    const std::string fed = feeder.receiveJob();
    EXPECT_NE(fed.find("{XS;I,0001,0010D6101|}\r\n"), std::string::npos) << fed;
}

TEST_F(Spool, PrinterNameMappedBySetting)
{
    const std::string out = dir.filePath("mapped.prn").toStdString();
    {
        QSettings settings(QStringLiteral("T.O.V"), QStringLiteral("ZvTecLib"));
        settings.setValue(QStringLiteral("PrinterQueues/TEC B-572"), QString::fromStdString("file:" + out));
    }
    load("TEC B-572");
    EXPECT_EQ(zvtec::printLoadedLabel(1), 1);
    EXPECT_EQ(lastError(), 0);
    EXPECT_EQ(readFile(out), expectedPrint(1));
}

TEST_F(Spool, FailuresEndInTheLastError)
{
    struct Row {
        std::string printer;
        int error;
        const char* why;
    } rows[] = {
        {"no such printer", 4, "no CUPS queue of that name"},
        {"", 4, "no printer name"},
        {"file:/nonexistent-folder/x.prn", 4, "file cannot be created"},
        {"file:/dev/full", 5, "the printer takes no bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        load(r.printer);
        zvtec::processCutFlags() = {};
        EXPECT_EQ(zvtec::printLoadedLabel(1), 1);
        EXPECT_EQ(lastError(), r.error);
        EXPECT_EQ(zvtec::feedLoadedLabel(), 1);
        EXPECT_EQ(lastError(), r.error);
        // A printer that could not be opened leaves the cut flags alone.
        if (r.error == 4) {
            EXPECT_EQ(zvtec::processCutFlags(), zvtec::CutFlags{});
        }
    }
}

}  // namespace
