// Printing, feeding and previewing through the shared library's C interface,
// in a program without a QApplication: a "file:" printer receives the exact
// stream, scanned field values cannot order labels of their own, failures
// reach TEC_GetLastError, and the preview returns at once.
#include "zvteclib.h"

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
