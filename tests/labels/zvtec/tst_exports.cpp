// The C interface of the shared library: exactly the documented exports, the
// forwarders, argument checks at the boundary, and the lock.
#include "zvteclib.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Lists what the built library really exports by running nm on it, so the test does not depend on
// what the header declares. If the command cannot be started or prints nothing, the set is empty
// and the comparison with the expected names fails.
std::set<std::string> definedDynamicSymbols()
{
    const std::string cmd = std::string("nm -D --defined-only ") + ZVTEC_LIBRARY_PATH;
    std::set<std::string> names;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        // An nm line ends in the symbol name, after the address and type. Without a space rfind
        // gives npos, and npos + 1 wraps to 0, which keeps the whole line.
        names.insert(s.substr(s.rfind(' ') + 1));
    }
    pclose(p);
    return names;
}

// Names without their prefix. Each is expected under both TEC_ and ZV_, so 29 entries stand for 58
// exports; a new function in the interface needs an entry here.
const char* const kSuffixes[] = {
    "LoadFormatFile", "SaveFormatFile", "SetPrinterName", "SetLabelSize", "SetMode", "SetDensity",
    "SetSpeed", "SetResolution", "SetOffset", "SetLabelBox", "SetLabelGrid", "SetDirection",
    "SetCutMode", "SetPeelMode", "SetSensorType", "SetVersion", "SetColorTable", "SetFieldValue",
    "SetBarcodeFormat", "SetBarcode2DFormat", "SetStringFormat", "SetPictureFormat", "SetLineFormat",
    "SetTextFormat", "PrintLabel", "PreviewLabel", "FeedLabel", "GetLastError", "GetLastErrorText",
};

} // namespace

TEST(Exports, ExactlyTheDocumentedNamesLeaveTheLibrary)
{
    std::set<std::string> expected;
    for (const char* s : kSuffixes) {
        expected.insert(std::string("TEC_") + s);
        expected.insert(std::string("ZV_") + s);
    }
    // Comparing whole sets fails in both directions: for a missing name and for an internal symbol
    // that leaks out.
    EXPECT_EQ(definedDynamicSymbols(), expected);
}

// One call through the C interface with the two things a caller can observe, its return value and
// the error code left behind.
struct ExportCase {
    const char* name;
    // A callable, so that the call runs inside the test body after the error has been preset, not
    // while the table is being built.
    std::function<int()> call;
    // Does not tell success by itself: the print and feed cases return 1 and still leave error 4.
    int result;
    int error;
};

class ExportArguments : public ::testing::TestWithParam<ExportCase> {};

// The error is preset to 2 so that a stale code cannot pass for success. The error text cases are
// the exception: they expect the 2 to survive, because reading the text must not clear it.
TEST_P(ExportArguments, ResultAndError)
{
    const ExportCase& c = GetParam();
    TEC_SetFieldValue(0, "x");  // leaves error 2 behind: each call must reset it
    EXPECT_EQ(c.call(), c.result);
    // Read after the call in its own statement, since the call is what sets the code.
    EXPECT_EQ(TEC_GetLastError(), c.error);
}

// Refused arguments give 0 with error 2, and a failed load gives 0 with error 1, while saving
// reports 1 and no error even for a path that cannot be written. Limits are probed just outside:
// field 0 and field 1001, offset 1000001. The cases with a real buffer add 100 to the result if
// its first byte was touched, so a stray write shows up as a wrong return value. No case restores
// the document or printer it changes, so cases run in one process see what earlier ones left.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportArguments,
    ::testing::Values(
        ExportCase{"load_null", [] { return TEC_LoadFormatFile(nullptr); }, 0, 1},
        ExportCase{"load_empty", [] { return ZV_LoadFormatFile(""); }, 0, 1},
        ExportCase{"load_directory", [] { return TEC_LoadFormatFile("/"); }, 0, 1},
        ExportCase{"save_null", [] { return TEC_SaveFormatFile(nullptr); }, 1, 0},
        ExportCase{"save_unwritable", [] { return ZV_SaveFormatFile("/nonexistent/x.lbl"); }, 1, 0},
        ExportCase{"printer_null", [] { return TEC_SetPrinterName(nullptr); }, 0, 2},
        ExportCase{"printer_empty", [] { return ZV_SetPrinterName(""); }, 0, 2},
        ExportCase{"printer_ok", [] { return ZV_SetPrinterName("TEC B-572"); }, 1, 0},
        ExportCase{"size_int_min", [] { return TEC_SetLabelSize(INT32_MIN, 0, 0); }, 0, 2},
        ExportCase{"size_int_max", [] { return TEC_SetLabelSize(0, INT32_MAX, 0); }, 0, 2},
        ExportCase{"mode_negative", [] { return ZV_SetMode(-1); }, 0, 2},
        ExportCase{"density_int_min", [] { return TEC_SetDensity(INT32_MIN); }, 0, 2},
        ExportCase{"speed_zero", [] { return ZV_SetSpeed(0); }, 0, 2},
        ExportCase{"resolution_zero", [] { return TEC_SetResolution(0); }, 0, 2},
        ExportCase{"offset_negative", [] { return ZV_SetOffset(0, -1); }, 0, 2},
        ExportCase{"offset_beyond_the_limit", [] { return ZV_SetOffset(1000001, 0); }, 0, 2},
        ExportCase{"box_int_max", [] { return TEC_SetLabelBox(INT32_MAX); }, 0, 2},
        ExportCase{"grid_ok", [] { return ZV_SetLabelGrid(0); }, 1, 0},
        ExportCase{"direction_two", [] { return TEC_SetDirection(2); }, 0, 2},
        ExportCase{"cut_negative", [] { return ZV_SetCutMode(-1); }, 0, 2},
        ExportCase{"peel_two", [] { return TEC_SetPeelMode(2); }, 0, 2},
        ExportCase{"sensor_ok", [] { return ZV_SetSensorType(2); }, 1, 0},
        ExportCase{"version_three", [] { return TEC_SetVersion(3); }, 0, 2},
        ExportCase{"color_index_zero_ok", [] { return ZV_SetColorTable(0, 1, 2, 3); }, 1, 0},
        ExportCase{"color_index_int_min", [] { return TEC_SetColorTable(INT32_MIN, 1, 2, 3); }, 0, 2},
        ExportCase{"field_null_text", [] { return TEC_SetFieldValue(3, nullptr); }, 1, 0},
        ExportCase{"field_zero", [] { return ZV_SetFieldValue(0, "x"); }, 0, 2},
        ExportCase{"field_1001", [] { return TEC_SetFieldValue(1001, "x"); }, 0, 2},
        ExportCase{"field_negative", [] { return ZV_SetFieldValue(-5, "x"); }, 0, 2},
        ExportCase{"barcode_null_data", [] { return TEC_SetBarcodeFormat(9, 0, 0, 3, 2, 4, 50, 0, 0, nullptr); }, 1, 0},
        ExportCase{"barcode_index_oversize",
                   [] { return ZV_SetBarcodeFormat(1001, 0, 0, 3, 2, 4, 50, 0, 0, "1"); }, 0, 2},
        ExportCase{"barcode2d_line_break",
                   [] { return TEC_SetBarcode2DFormat(1, 0, 0, 10, 2, 0, 3, 0, 0, -1, 0, 0, "a\nb"); }, 0, 2},
        ExportCase{"string_null_face", [] { return ZV_SetStringFormat(1, 0, 0, nullptr, 1, 1, 0, 0, "x"); }, 1, 0},
        ExportCase{"picture_negative_index",
                   [] { return TEC_SetPictureFormat(-3, 0, 0, 1, 1, 0, "a.bmp"); }, 0, 2},
        ExportCase{"line_ok", [] { return ZV_SetLineFormat(-1, 0, 0, 1, 1, 0, 0, 0); }, 1, 0},
        ExportCase{"text_null_letter", [] { return TEC_SetTextFormat(1, 0, 0, nullptr, 1, 1, 0, 0, "x"); }, 1, 0},
        // An empty document (a failed load empties it) on a printer that is
        // no queue here: the printer cannot be opened.
        ExportCase{"print", [] { TEC_LoadFormatFile("/nonexistent"); return ZV_PrintLabel(1); }, 1, 4},
        ExportCase{"feed", [] { return TEC_FeedLabel(); }, 1, 4},
        ExportCase{"preview", [] { return ZV_PreviewLabel(); }, 1, 0},
        // The text of error 2 is empty; asking for it leaves the code.
        ExportCase{"error_text_null_buffer", [] { return TEC_GetLastErrorText(nullptr, 100); }, 0, 2},
        ExportCase{"error_text_size_zero", [] { char b = 'x'; return ZV_GetLastErrorText(&b, 0) + (b == 'x' ? 0 : 100); }, 0, 2},
        ExportCase{"error_text_size_negative", [] { char b[4] = "xy"; return TEC_GetLastErrorText(b, -1) + (b[0] == 'x' ? 0 : 100); }, 0, 2},
        ExportCase{"error_text_size_int_min", [] { return ZV_GetLastErrorText(nullptr, INT32_MIN); }, 0, 2}),
    [](const auto& info) { return info.param.name; });

// Speed 11 is refused and sets the error. Reading it twice, once under each prefix, shows that a
// read leaves the code in place and that both names share it.
TEST(Exports, GetLastErrorDoesNotReset)
{
    EXPECT_EQ(ZV_SetSpeed(11), 0);
    EXPECT_EQ(TEC_GetLastError(), 2);
    EXPECT_EQ(ZV_GetLastError(), 2);
}

// Takes a file through load, change and save to see which number an object gets when the caller
// passes 0.
TEST(Exports, FirstFreeBarcodeNumberThroughTheInterface)
{
    // The process id in the name keeps test programs running at the same time off each other's
    // file.
    const std::string path = (std::filesystem::temp_directory_path() / ("zvtec_exports_" + std::to_string(getpid()) + ".lbl")).string();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        // Numbers 1 and 3 are taken, which leaves a gap at 2; numbering on from the highest would
        // give 4 instead.
        std::fputs("[Barcode]\r\nBarcode1 = 1, 1, 3, 2, 4, 50, 0, 0, A\r\nBarcode3 = 3, 3, 3, 2, 4, 50, 0, 0, C\r\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(TEC_LoadFormatFile(path.c_str()), 1);
    ASSERT_EQ(ZV_SetBarcodeFormat(0, 2, 2, 3, 2, 4, 50, 0, 0, "B"), 1);
    ASSERT_EQ(TEC_SaveFormatFile(path.c_str()), 1);
    std::string saved(4096, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // Trims the buffer to the bytes actually read, so that the comparison sees no trailing zeros.
    saved.resize(std::fread(saved.data(), 1, saved.size(), f));
    std::fclose(f);
    std::filesystem::remove(path);
    // The new object takes number 2, but its line goes after Barcode3: lines keep their order in
    // the file and are not sorted by number. The comparison is byte for byte, including the CRLF
    // endings and the closing blank line.
    EXPECT_EQ(saved,
              "[Barcode]\r\nBarcode1 = 1, 1, 3, 2, 4, 50, 0, 0, A\r\nBarcode3 = 3, 3, 3, 2, 4, 50, 0, 0, C\r\n"
              "Barcode2 = 2, 2, 3, 2, 4, 50, 0, 0, B\r\n\r\n");
}

// Starts with a load that fails, because that empties the document; lines left by an earlier test
// would shift the numbers checked at the end.
TEST(Exports, ConcurrentSettersLeaveAConsistentDocument)
{
    // Several threads append objects at once; with the lock every append
    // lands at its own number and none is lost.
    TEC_LoadFormatFile("/nonexistent/start-empty.lbl");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Index 0 asks for a free number, so each call has to find one and fill it as a single
            // step. Two threads interleaving there could pick the same number.
            for (int i = 0; i < 100; ++i)
                ZV_SetLineFormat(0, i, 0, 0, 0, 0, 0, 0);
        });
    // All appends must be finished before the save, and destroying a thread that is still joinable
    // would end the program.
    for (auto& t : threads)
        t.join();
    const std::string path = (std::filesystem::temp_directory_path() / ("zvtec_threads_" + std::to_string(getpid()) + ".lbl")).string();
    TEC_SaveFormatFile(path.c_str());
    std::string saved(1 << 20, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    saved.resize(std::fread(saved.data(), 1, saved.size(), f));
    std::fclose(f);
    std::filesystem::remove(path);
    // Four threads with 100 appends each must reach exactly 400. A lost append or a number used
    // twice would leave the highest below that, and Line401 would mean a number was skipped.
    EXPECT_NE(saved.find("Line400 = "), std::string::npos);
    EXPECT_EQ(saved.find("Line401 = "), std::string::npos);
}
