// Label printer names to RawPrinter destinations, and the setting behind it.
#include "printer_queue_map.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

using namespace mes::platform;

namespace {

// Checks printerDestination row by row against one fixed map, then loads a map back from an INI
// file with loadPrinterQueueMap. Each Row pairs a printer name with the destination expected for
// it. The rows feed a parameterized test, where the row's name labels the test.
struct Row {
    const char* name;
    std::string printer;
    std::string destination;
};

const PrinterQueueMap kMap = {
    {"TEC B-572", "tec_b572"},
    {"条码打印机", "barcode"},
    {"Lab printer", "file:/dev/usb/lp0"},
};

// A name found in the map wins. Otherwise blanks, tabs and the listed punctuation each become an
// underscore, except in "file:" names, which keep their blank. "tec b-572" differs from its key
// only in case, so it misses the map and becomes "tec_b-572".
const Row kRows[] = {
    {"mapped", "TEC B-572", "tec_b572"},
    {"mapped_chinese", "条码打印机", "barcode"},
    {"mapped_to_file", "Lab printer", "file:/dev/usb/lp0"},
    {"mapping_is_exact", "tec b-572", "tec_b-572"},
    {"unmapped_blank", "TEC B-452", "TEC_B-452"},
    {"unmapped_plain", "TSC_TTP244", "TSC_TTP244"},
    {"unmapped_refused_chars", "A/B\\C?D'E\"F#G\tH", "A_B_C_D_E_F_G_H"},
    {"utf8_kept", "标签 1", "标签_1"},
    {"file_unchanged", "file:/tmp/label out.prn", "file:/tmp/label out.prn"},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class PrinterQueueMapRows : public ::testing::TestWithParam<Row> {};

TEST_P(PrinterQueueMapRows, Destination) {
    EXPECT_EQ(printerDestination(GetParam().printer, kMap), GetParam().destination);
}

// googletest accepts only unique names of letters, digits and underscores here, which limits what
// a new row may be called.
INSTANTIATE_TEST_SUITE_P(Rows, PrinterQueueMapRows, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterQueueSettings, ReadsTheGroup) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("PrinterQueues/TEC B-572"), QStringLiteral("tec_b572"));
        s.setValue(QStringLiteral("PrinterQueues/条码打印机"), QStringLiteral("file:/tmp/x.prn"));
        s.setValue(QStringLiteral("Other/TEC B-452"), QStringLiteral("elsewhere"));
    }
    QSettings s(file, QSettings::IniFormat);
    const PrinterQueueMap map = loadPrinterQueueMap(s);
    EXPECT_EQ(map, (PrinterQueueMap{{"TEC B-572", "tec_b572"}, {"条码打印机", "file:/tmp/x.prn"}}));
    EXPECT_EQ(s.group(), QString()) << "the caller's group is left as it was";
}

}  // namespace
