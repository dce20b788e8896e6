// Floorpost's files and labels: the port line and the
// material label without its picture field.
#include "floor_labels.h"
#include "port_line.h"
#include "station_route.h"

#include "gbk.h"
#include "label_printer.h"
#include "tec_print_barcode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace mes;
using namespace mes::station;

namespace {

// Checks the port line and the material label against a temporary home folder and a printer that
// only records. The fixture points TOVIC_HOME at a new folder for each test. The label tests
// install the recorder with setLabelPrinter, print, take it out again and then compare what it
// captured or the error text left behind.
struct RecordingPrinter : LabelPrinter {
    QString file;
    std::map<int, QString> fields;
    int copies = 0;
    QString failure;  // printLabel fails with it when set
    bool loadFormatFile(const QString& path) override { file = path; return true; }
    bool setFieldValue(int field, const QString& text) override { fields[field] = text; return true; }
    bool printLabel(int n) override { copies = n; return failure.isEmpty(); }
    bool previewLabel() override { return true; }
    QString lastError() const override { return failure; }
};

class HomeFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { qputenv("TOVIC_HOME", dir.path().toLocal8Bit()); }
    // The variable belongs to the whole process; left set, it would name a folder that is deleted
    // with the fixture.
    void TearDown() override { qunsetenv("TOVIC_HOME"); }
    void write(const QString& name, const QByteArray& bytes) {
        QDir(dir.path()).mkpath(QFileInfo(QDir(dir.path()).filePath(name)).path());
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(HomeFolder, PortLineRoundTrip) {
    // Nothing has been written to the new folder yet, so a missing port line reads as empty text.
    EXPECT_EQ(ReadPortLine(), "");
    ASSERT_TRUE(WritePortLine("COM3,9600,N,8,1"));
    EXPECT_EQ(ReadPortLine(), "COM3,9600,N,8,1");
}

TEST_F(HomeFolder, MaterialLabelSetsNoPictureField) {
    RecordingPrinter p;
    setLabelPrinter(&p);
    EXPECT_TRUE(station::PrintMaterialLabel("M0001", "外壳", 2));
    // The recorder is a local object, so its pointer is withdrawn before it goes out of scope.
    setLabelPrinter(nullptr);
    EXPECT_TRUE(p.file.endsWith("DB/ZvTecMaterial.ini"));
    // Comparing the whole map makes an extra field fail too, not just a wrong one; the code goes
    // into both 1 and 2.
    EXPECT_EQ(p.fields, (std::map<int, QString>{{1, "M0001"}, {2, "M0001"}, {3, "外壳"}}));
    EXPECT_EQ(p.copies, 2);
}

// A failed print says why through the routines' one error text.
TEST_F(HomeFolder, MaterialLabelFailureIsReported) {
    RecordingPrinter p;
    p.failure = "标签不完整 (错误 6)";
    setLabelPrinter(&p);
    EXPECT_FALSE(station::PrintMaterialLabel("M0001", "外壳", 1));
    setLabelPrinter(nullptr);
    // Read after the printer was withdrawn, so the error text has to outlive it.
    EXPECT_EQ(lastLabelError(), "标签不完整 (错误 6)");
}

}  // namespace
