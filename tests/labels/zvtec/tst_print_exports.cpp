// Printing, feeding and previewing through the shared library's C interface,
// in a program without a QApplication: a "file:" printer receives the exact
// stream, scanned field values cannot order labels of their own, failures
// reach TEC_GetLastError, and the preview returns at once.
#include "zvteclib.h"

#include "cups_test_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PrintExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        const fs::path label = dir / "empty.lbl";
        std::ofstream(label) << "[LabelInfo]\r\nLabelSize=780,350,30\r\n";
        ASSERT_EQ(TEC_LoadFormatFile(label.c_str()), 1);
        ASSERT_EQ(TEC_SetPrinterName(("file:" + out.string()).c_str()), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    const fs::path dir = fs::temp_directory_path() / ("zvtec_print_exports_" + std::to_string(getpid()));
    const fs::path out = dir / "printer.prn";
};

TEST_F(PrintExports, StreamReachesAFilePrinter)
{
    ASSERT_EQ(TEC_SetBarcodeFormat(1, 100, 50, 3, 3, 0, 100, 0, 1, "690123456789"), 1);
    ASSERT_EQ(TEC_SetTextFormat(1, 10, 20, "A", 1, 2, 0, 0, "%7"), 1);
    ASSERT_EQ(TEC_SetFieldValue(7, "LOT 7"), 1);
    EXPECT_EQ(ZV_PrintLabel(3), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    EXPECT_EQ(readFile(out),
              "{D0380,0780,0350|}\r\n{AX;+000,+000,+00|}\r\n{AY;+05,0|}\r\n{C|}\r\n"
              "{XB00;0100,0050,5,1,03,3,0100=690123456789|}\r\n"
              "{PC000;0010,0020,2,1,A,00,B=LOT 7|}\r\n"
              "{XS;I,0003,0000C6201|}\r\n"
              "TEC BARCODE PRINTER PAGE END\r\nTEC BARCODE PRINTER JOB END\r\n");

    EXPECT_EQ(TEC_FeedLabel(), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    EXPECT_EQ(readFile(out),
              "{D0380,0780,0350|}\r\n{AX;+000,+000,+00|}\r\n{AY;+05,0|}\r\n{C|}\r\n"
              "{XS;I,0001,0000C6101|}\r\n"
              "TEC BARCODE PRINTER PAGE END\r\nTEC BARCODE PRINTER JOB END\r\n");
}

// A scanned code that ends the command and issues 9999 labels is left out.
TEST_F(PrintExports, ScannedTextCannotOrderLabels)
{
    ASSERT_EQ(TEC_SetBarcodeFormat(1, 0, 0, 2, 2, 0, 50, 0, 0, "%1"), 1);
    ASSERT_EQ(TEC_SetBarcode2DFormat(1, 0, 0, 11, 4, 0, 0, 0, 0, 0, 0, 0, "%1"), 1);
    ASSERT_EQ(TEC_SetTextFormat(1, 0, 0, "A", 1, 1, 0, 0, "%1"), 1);
    ASSERT_EQ(TEC_SetFieldValue(1, "SN01|}{XS;I,9999,0000C6201|}{C"), 1);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    const std::string stream = readFile(out);
    EXPECT_EQ(stream.find("9999"), std::string::npos) << stream;
    EXPECT_EQ(stream.find("{XB"), std::string::npos) << stream;
    EXPECT_EQ(stream.find("{PC"), std::string::npos) << stream;
    EXPECT_EQ(stream.find("{XS;I,0001,"), stream.rfind("{XS"));
}

TEST_F(PrintExports, FailuresReachTheLastError)
{
    ASSERT_EQ(TEC_SetPrinterName("file:/dev/full"), 1);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 5);
    EXPECT_EQ(ZV_FeedLabel(), 1);
    EXPECT_EQ(ZV_GetLastError(), 5);
    ASSERT_EQ(TEC_SetPrinterName("file:/nonexistent-folder/x"), 1);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 4);
}

// A label printed through the library reaches a raw queue of a private CUPS
// server byte for byte: the same bytes a file printer gets, graphics and all.
TEST_F(PrintExports, LabelArrivesAtTheCupsPrinterByteForByte)
{
    if (!mes_test::CupsTestServer::available())
        GTEST_SKIP() << "cupsd is not installed";
    mes_test::CupsTestServer server;
    std::string why;
    ASSERT_TRUE(server.start(why)) << why;
    mes_test::PrinterListener printer;
    ASSERT_TRUE(printer.ok());
    ASSERT_TRUE(server.addQueue("TEC_B-452", "socket://127.0.0.1:" + std::to_string(printer.port())));

    const fs::path label = dir / "full.lbl";
    std::ofstream(label, std::ios::binary)
        << "[LabelInfo]\r\nPrinterName=TEC B-452\r\nLabelSize=780,350,30\r\nLabelGrid=1\r\n\r\n"
           "[Barcode]\r\nBarcode1=50,40,16,3,0,100,0,0,%1\r\n"
           "[Barcode2D]\r\nBarcode2D1=50,180,11,4,0,0,0,0,1,0,0,%1\r\n"
           "Barcode2D2=300,180,10,2,0,3,0,0,-1,0,1,PDF417 \xBA\xCF\xB8\xF1\r\n"
           "[Line]\r\nLine1=10,10,700,10,1,2,30\r\n"
           "[Text]\r\nText1=50,300,B,1,1,0,0,%1\r\n";
    ASSERT_EQ(TEC_LoadFormatFile(label.c_str()), 1);
    ASSERT_EQ(TEC_SetFieldValue(1, "SN-000123"), 1);

    EXPECT_EQ(TEC_PrintLabel(2), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    const std::string received = printer.receiveJob();

    ASSERT_EQ(TEC_SetPrinterName(("file:" + out.string()).c_str()), 1);
    EXPECT_EQ(ZV_PrintLabel(2), 1);
    const std::string expected = readFile(out);
    EXPECT_EQ(received, expected) << "see " << server.folder() << "/log/error_log";
    EXPECT_TRUE(expected.starts_with("{D0380,0780,0350|}\r\n{AX;+000,+000,+00|}\r\n{AY;+05,0|}\r\n{C|}\r\n"
                                     "{LC;0000,0100,0780,0100,0,1|}\r\n"));
    for (const char* piece : {"{XB00;0050,0040,9,1,03,0,0100=SN-000123|}\r\n",
                              "{XB01;0050,0180,T,M,04,A,0,M2=SN-000123|}\r\n",
                              "{LC;0010,0010,0700,0010,1,2,030|}\r\n",
                              "{PC000;0050,0300,1,1,B,00,B=SN-000123|}\r\n",
                              "{XS;I,0002,0000C6201|}\r\nTEC BARCODE PRINTER PAGE END\r\nTEC BARCODE PRINTER JOB END\r\n"})
        EXPECT_NE(expected.find(piece), std::string::npos) << piece;
    EXPECT_NE(expected.find("{SG;"), std::string::npos) << "the PDF417 symbol";
}

// Without a display program there is nothing to show the dialog in; texts in
// computer fonts need one too, so they are left out of the job.
TEST_F(PrintExports, WithoutAQApplication)
{
    TEC_SetFieldValue(0, "x");  // leaves error 2 behind
    EXPECT_EQ(TEC_PreviewLabel(), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    ASSERT_EQ(TEC_SetStringFormat(1, 10, 10, "Arial", 30, 0, 0, 0, "TEXT"), 1);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    EXPECT_EQ(readFile(out).find("{SG;"), std::string::npos);
}

}  // namespace
