// Printing, feeding and previewing through the shared library's C interface,
// in a program without a QApplication: a "file:" printer receives the exact
// stream, scanned field values cannot order labels of their own, a label
// that cannot be made whole is not sent, failures reach TEC_GetLastError and
// TEC_GetLastErrorText, and the preview returns at once.
#include "zvteclib.h"

#include "cups_test_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iconv.h>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Bytes as hex pairs, for readable failures on binary data; and back.
std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string fromHex(std::string_view hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// The PDF417 symbol of the CUPS label ("PDF417 合格", module 2, rows 3 high,
// turned a quarter) as its graphic command's fields and compressed rows.
const std::string kPdf417Graphic = fromHex(
    "303330302C303033372C303037382C303330302C332C036980C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFFFF"
    "FFFFC0FFFC00000080C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFFFFFF"
    "FFC0FFFC0080C0FFFFFFFFFFFFFFFFFFC0FFFC000000000080C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFFFF"
    "FFFFC0FFFC0080C0FFFFFFFFFFFFFFFFFFC0FFFC0000000000000000000000000080C0FFFFFFFFFFFFFFFFFFC0FFFC00"
    "80801803F00080C0FC03F03F03F03FC03FFC0080C011FC0F80C00080C003FFF040FC0080C0FD03FFC0FC0FFF0F80C000"
    "80809BFC03F003F00080C0E503F03F3F0F80FF0080C0FC03F03FFC0FC040FC0080C0DFFFF003FFC0FFF0803F0080C0FB"
    "FFFFC003F0FC0FC0FFFC008080FBFFFFC0FFF003F00080C0FFFC0FFFFFFFC0FC0F80C00080C0F5FC0FFFFC3F0F80FF00"
    "80C0FFFC0FFFFC0FFFFFFFC0FFFC0080C06F0FFF0FFFFFF0C03FFC0080C00F0FFFFFF040FC0080C0FFFFFFFFFFFFFFFF"
    "FFC0FFFC008080FE03F03F03FFC0FC0080C0CF03F00FFF03FF80FF0080C0F803FFFF03F040FC0080C0053F0F80FF0080"
    "C09FFCFFFFFF03F0803F0080C0FCFC0FC0FFFFC0803F0080C0C303F0FC0FC0C0FC0080C03B3FFFF0FFF0C03FFC0080C0"
    "0303F040FC0080C02F3F0FFF03FF80C00080C07F0FC0FC0FC0FC0FC0C0FC0080C0FBFFFFC0FFF003FFC0C0FC0080C0F3"
    "FC0FC0FCFFF0C03FFC0080C0E7FFF03F3FFC0F80FF008080FCFFFFFFFFF03F008080EEFC0FFF0FFFFC0080C0FFFFFFFF"
    "FFFFFFFFFFC0FFFC0080803C3F03F03F0080C03C3F03FFC0803F008080A0FC3F008080073FFFF0008080E003FFC00080"
    "C01DFFFFC00FC0C0FC0080C0D7FFF0FC3F03FFC0FFFC0080C0CF03F00FC003FFC0C0FC0080C0FAFFF03FFFF0FCC03FFC"
    "0080C0FAFFFFFF03F0FC803F0080C0FFFFFFFF03FFC003FF80C0008080FEFFFFFFFFF03FFC0080C0FDFC0FC0FC0FFF0F"
    "80FF0080C07F0FC0FC0FFFFFFFC0FFFC0080C07F0FC0FC0FFFFFFFC0FFFC0080C003FFF040FC0080C0FFFFFFFFFFFFFF"
    "FFFFC0FFFC000000000080C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFF"
    "FFFFFFC0FFFC0080C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFFFFFFFFC0FFFC0080C0FFFFFFFFFFFFFFFFFF"
    "C0FFFC0080C0FFFFFFFFFFFFFFFFFFC0FFFC000000000000000000000000000000");

// The last error text as the library gives it (GBK), and GBK as UTF-8.
std::string lastErrorText()
{
    std::string text(static_cast<size_t>(TEC_GetLastErrorText(nullptr, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(TEC_GetLastErrorText(text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string utf8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    std::string in = gbk;
    std::string out(in.size() * 2 + 1, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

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

// A scanned code that ends the command and issues 9999 labels cannot be
// printed: the label is not sent at all, and the caller is told which
// objects (set by the setters: no file line) and why.
TEST_F(PrintExports, ScannedTextCannotOrderLabels)
{
    ASSERT_EQ(TEC_SetBarcodeFormat(1, 0, 0, 2, 2, 0, 50, 0, 0, "%1"), 1);
    ASSERT_EQ(TEC_SetBarcode2DFormat(1, 0, 0, 11, 4, 0, 0, 0, 0, 0, 0, 0, "%1"), 1);
    ASSERT_EQ(TEC_SetTextFormat(1, 0, 0, "A", 1, 1, 0, 0, "%1"), 1);
    ASSERT_EQ(TEC_SetFieldValue(1, "SN01|}{XS;I,9999,0000C6201|}{C"), 1);
    fs::remove(out);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 6);
    EXPECT_FALSE(fs::exists(out)) << readFile(out);
    const std::string why = utf8(lastErrorText());
    for (const char* object : {"Barcode1：", "Barcode2D1：", "Text1："})
        EXPECT_NE(why.find(object), std::string::npos) << why;
    EXPECT_EQ(TEC_GetLastError(), 6) << "reading the text leaves the code";
}

// Issue 50: a label that cannot be made whole went out blank (or without the
// object) and was reported as printed. It is not sent; the last error text
// names the object and its line in the label file.
TEST_F(PrintExports, ALabelThatCannotBeMadeWholeIsNotSent)
{
    struct Row {
        const char* objects;  // from line 3 of the label file
        const char* why;      // the object, its line and the reason (UTF-8)
        const char* note;
    };
    const Row rows[] = {
        {"[Barcode]\r\nBarcode1=30,30,16,2,4,140,0,0,%77\r\n", "Barcode1（第 4 行）：引用的字段 77 没有赋值",
         "a field the program never fills"},
        {"[Barcode]\r\n\r\n; the code\r\nBarcode2 = 30, 30, 16, 2\r\n", "Barcode2（第 6 行）：只有 4 项，应有 9 项",
         "a barcode line that lacks columns"},
        {"[Text]\r\nText1=30,190,B,1,1,0,0,%1001\r\n", "Text1（第 4 行）：引用的字段 1001 不存在",
         "a field past the table"},
        {"[Line]\r\nLine1=10,20,30\r\n", "Line1（第 4 行）：只有 3 项，应有 7 项", "a short line"},
        {"[Picture]\r\nPicture1=0,0,100,100,0,nothing.png\r\n", "Picture1（第 4 行）：图片文件无法读取",
         "a picture file that is not there"},
        {"[Text]\r\nText1=30,190,Z,1,1,0,0,T\r\n", "Text1（第 4 行）：打印机字体不存在", "an unknown printer font"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        const fs::path label = dir / "broken.lbl";
        std::ofstream(label, std::ios::binary) << "[LabelInfo]\r\nPrinterName=file:" << out.string() << "\r\n"
                                               << r.objects;
        ASSERT_EQ(TEC_LoadFormatFile(label.c_str()), 1);
        fs::remove(out);
        EXPECT_EQ(TEC_PrintLabel(1), 1);
        EXPECT_EQ(TEC_GetLastError(), 6);
        EXPECT_FALSE(fs::exists(out)) << "no blank label: " << readFile(out);
        const std::string why = utf8(lastErrorText());
        EXPECT_NE(why.find(r.why), std::string::npos) << why;
    }
    // A label that can be made prints, and its error has no text.
    TEC_SetFieldValue(77, "");
    const fs::path label = dir / "whole.lbl";
    std::ofstream(label, std::ios::binary) << "[LabelInfo]\r\nPrinterName=file:" << out.string()
                                           << "\r\n[Barcode]\r\nBarcode1=30,30,16,2,4,140,0,0,%77\r\n"
                                              "Barcode2=30,30,16,2,4,140,0,0,OK\r\n";
    ASSERT_EQ(TEC_LoadFormatFile(label.c_str()), 1);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 0) << "a field set empty is skipped, as always";
    EXPECT_NE(readFile(out).find("=OK|}"), std::string::npos);
    EXPECT_EQ(lastErrorText(), "");
}

// The text comes in GBK, cut only between whole characters.
TEST_F(PrintExports, TheErrorTextIsCutBetweenCharacters)
{
    ASSERT_EQ(TEC_SetBarcodeFormat(1, 0, 0, 2, 2, 0, 50, 0, 0, "%88"), 1);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    const std::string whole = lastErrorText();
    EXPECT_EQ(utf8(whole), "Barcode1：引用的字段 88 没有赋值");
    // "Barcode1" and then the two bytes of "："; room for one of them only.
    char buffer[10];
    EXPECT_EQ(ZV_GetLastErrorText(buffer, sizeof buffer), static_cast<int>(whole.size()));
    EXPECT_EQ(std::string(buffer), "Barcode1");
    char eleven[11];
    TEC_GetLastErrorText(eleven, sizeof eleven);
    EXPECT_EQ(std::string(eleven), whole.substr(0, 10));
}

// "藍色產品" has "{" as the second byte of 藍: a QR Code of it is printed.
TEST_F(PrintExports, ChineseDataIsPrintedWhole)
{
    ASSERT_EQ(TEC_SetBarcode2DFormat(1, 0, 0, 11, 4, 0, 0, 0, 0, 0, 0, 0, "%1"), 1);
    ASSERT_EQ(TEC_SetFieldValue(1, "\xCB\x7B\xC9\xAB\xAE\x61\xC6\xB7"), 1);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    EXPECT_NE(readFile(out).find("M2=\xCB\x7B\xC9\xAB\xAE\x61\xC6\xB7|}\r\n"), std::string::npos);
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

    // Fixed here: the commands as the printer's manual writes them, the
    // PDF417 graphic (turned a quarter) as hex.
    std::string expected = "{D0380,0780,0350|}\r\n{AX;+000,+000,+00|}\r\n{AY;+05,0|}\r\n{C|}\r\n";
    for (int y = 100; y <= 300; y += 100)
        expected += "{LC;0000,0" + std::to_string(y) + ",0780,0" + std::to_string(y) + ",0,1|}\r\n";
    for (int x = 100; x <= 700; x += 100)
        expected += "{LC;0" + std::to_string(x) + ",0000,0" + std::to_string(x) + ",0350,0,1|}\r\n";
    expected += "{XB00;0050,0040,9,1,03,0,0100=SN-000123|}\r\n"
                "{XB01;0050,0180,T,M,04,A,0,M2=SN-000123|}\r\n"
                "{SG;" + kPdf417Graphic + "|}\r\n"
                "{LC;0010,0010,0700,0010,1,2,030|}\r\n"
                "{PC000;0050,0300,1,1,B,00,B=SN-000123|}\r\n"
                "{XS;I,0002,0000C6201|}\r\nTEC BARCODE PRINTER PAGE END\r\nTEC BARCODE PRINTER JOB END\r\n";
    EXPECT_EQ(hexOf(received), hexOf(expected)) << "see " << server.folder() << "/log/error_log";

    // A file printer takes the same bytes.
    ASSERT_EQ(TEC_SetPrinterName(("file:" + out.string()).c_str()), 1);
    EXPECT_EQ(ZV_PrintLabel(2), 1);
    EXPECT_EQ(hexOf(readFile(out)), hexOf(expected));
}

// Without a display program there is nothing to show the dialog in; texts in
// computer fonts need one too, so they are left out of the job.
TEST_F(PrintExports, WithoutAQApplication)
{
    TEC_SetFieldValue(0, "x");  // leaves error 2 behind
    EXPECT_EQ(TEC_PreviewLabel(), 1);
    EXPECT_EQ(TEC_GetLastError(), 0);
    ASSERT_EQ(TEC_SetStringFormat(1, 10, 10, "Arial", 30, 0, 0, 0, "TEXT"), 1);
    fs::remove(out);
    EXPECT_EQ(TEC_PrintLabel(1), 1);
    EXPECT_EQ(TEC_GetLastError(), 6) << "the text cannot be made";
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
