// The TEC label print routines: which label file each loads, which fields
// it sets, how many copies it prints; the demo label files in the label
// library itself.
#include "label_recorder.h"
#include "tec_print_barcode.h"
#include "zvteclib.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

using mes::test::LabelRecorder;

// The call is held as a closure, so the routine runs only when the loop invokes it, after that
// row's recorder has been set up. An empty expected list means that no library call at all may be
// recorded.
struct Row {
    const char* name;
    std::function<bool()> call;
    QStringList expected;
    const char* note;
};

// Each row states the full list of library calls for one routine, so a field set twice, left out
// or set in another order fails the row. The closures take c and t by reference and run before the
// test returns.
TEST(TecPrintBarCode, FilesFieldsAndCopiesOfEachRoutine) {
    const QString c = QStringLiteral("0145678C0320007");
    const QString t = QStringLiteral("智能电表");
    const Row rows[] = {
        {"material", [&] { return mes::PrintTecLabel(0, c, t, 3); },
         {"load ZvTecMaterial.ini", "field 1=" + c, "field 2=" + c, "field 3=" + t, "field 4=test.bmp", "print 3"},
         "kind 0 prints the material label with its picture field"},
        {"finished", [&] { return mes::PrintTecLabel(1, c, t, 2); },
         {"load ZvTecFinDuct.ini", "field 1=" + c, "field 2=" + c, "print 2"},
         "the finished label leaves field 3 as an earlier label set it"},
        {"packing", [&] { return mes::PrintTecLabel(2, c, t, 1); },
         {"load ZvTecPutUp.ini", "field 1=" + c, "field 2=" + c, "field 3=" + t, "print 1"},
         "kind 2 prints the packing label"},
        {"other kind", [&] { return mes::PrintTecLabel(3, c, t, 1); }, {}, "kinds 3 and 4 print nothing"},
        {"empty code", [&] { return mes::PrintTecLabel(0, QString(), t, 1); }, {}, "nothing without a code"},
        {"big", [&] { return mes::PrintBigLabel(1, c, t, 5); },
         {"load ZvTecBig.ini", "field 1=" + c, "field 2=" + c, "field 3=" + t, "print 1"},
         "the big label prints one copy whatever is asked"},
        {"flow", [&] { return mes::PrintFlowLabel(c, t); },
         {"load ZvTecFlow.ini", "field 1=" + c, "field 2=" + c, "field 3=" + t, "field 4=test.bmp", "print 1"},
         "staff badges and routing codes"},
        {"flow empty", [&] { return mes::PrintFlowLabel(QString(), t); }, {}, "nothing without a code"},
        {"preview", [&] { return mes::PreviewMaterialLabel(nullptr, 2, c, QString()); },
         {"load ZvTecMaterial.ini", "field 1=" + c, "field 2=" + c, "field 3=", "field 4=test.bmp", "preview"},
         "a packing code previews on the material label"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + ": " + r.note);
        LabelRecorder rec;
        // This holds for the rows that print nothing too: an empty code or a kind without a label
        // counts as success, not as a failure to report.
        EXPECT_TRUE(r.call());
        // Joining the calls compares their order and number in one step and shows both lists as
        // text when they differ.
        EXPECT_EQ(rec.calls.join(u'\n').toStdString(), r.expected.join(u'\n').toStdString());
    }
}

TEST(TecPrintBarCode, AFailingStepStopsTheLabelAndIsReported) {
    // Fails at the load, at a field and at the print: nothing after it runs.
    for (int failAt : {0, 2, 5}) {
        SCOPED_TRACE(failAt);
        LabelRecorder rec;
        rec.failAt = failAt;
        EXPECT_FALSE(mes::PrintMaterialLabel(u"C"_qs, u"T"_qs, 1));
        // The failing call is recorded as well, hence the one extra: with failAt 2 the list holds
        // the load, field 1 and the failed field 2. For this label call 5 is the print, after the
        // load and four fields.
        EXPECT_EQ(rec.calls.size(), failAt + 1);
        EXPECT_EQ(mes::lastLabelError(), u"recorded failure"_qs);
    }
}

TEST(TecPrintBarCode, LabelFilesLieInTheHomeFoldersDb) {
    QTemporaryDir home;
    qputenv("TOVIC_HOME", home.path().toUtf8());
    EXPECT_EQ(mes::labelFilePath(u"ZvTecPutUp.ini"_qs), QDir(home.path()).filePath(u"DB/ZvTecPutUp.ini"_qs));
    // The variable belongs to the whole process, so it is removed before the temporary folder goes
    // and later tests run.
    qunsetenv("TOVIC_HOME");
}

// The label files of the demo home, read by the label library itself.
TEST(TecPrintBarCode, DemoLabelFilesLoadInZvTecLib) {
    const QDir demo(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB"));
    for (const char* name : {mes::kMaterialLabelFile, mes::kFinishedLabelFile, mes::kPackingLabelFile,
                             mes::kBigLabelFile, mes::kFlowLabelFile}) {
        SCOPED_TRACE(name);
        const QString path = demo.filePath(QString::fromLatin1(name));
        // Checked before the load, so that an absent file is told apart from one the library
        // rejects.
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(ZV_LoadFormatFile(QFile::encodeName(path).constData()), 1);
        EXPECT_EQ(ZV_GetLastError(), 0);
    }
}

TEST(TecPrintBarCode, AMissingLabelFileIsReported) {
    QTemporaryDir home;
    qputenv("TOVIC_HOME", home.path().toUtf8());
    // The temporary home has no DB folder, so the load is the step that fails, and the message
    // must name the file.
    EXPECT_FALSE(mes::PrintPackingLabel(u"C1"_qs, u"T"_qs, 1));
    EXPECT_TRUE(mes::lastLabelError().contains(u"ZvTecPutUp.ini"_qs));
    qunsetenv("TOVIC_HOME");
}

}  // namespace
