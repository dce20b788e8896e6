// The TEC labels through the real label library: the demo label files print
// to a file printer, the window's jobs are the library's own jobs of those
// files and fields, and a field a routine leaves alone keeps its old value.
#include "crt_code_window.h"
#include "dialog_capture.h"
#include "crtcode_fixture.h"
#include "pickers/product_box.h"
#include "demo_data.h"
#include "dialogs.h"
#include "gbk.h"
#include "tec_print_barcode.h"
#include "zvteclib.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

using mes::Dialogs;
using mes::production::TfrmCrtCode;

// A home folder holding the demo label files, as scripts/run.sh makes it.
class DemoHome {
public:
    DemoHome() {
        QDir(home_.path()).mkpath(u"DB"_qs);
        const QDir demo(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB"));
        for (const QString& name : demo.entryList({u"*.ini"_qs})) {
            QFile in(demo.filePath(name));
            EXPECT_TRUE(in.open(QIODevice::ReadOnly));
            QByteArray text = in.readAll();
            text.replace("@HOME@", QFile::encodeName(home_.path()));
            QFile out(QDir(home_.path()).filePath(u"DB/"_qs + name));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        qputenv("TOVIC_HOME", QFile::encodeName(home_.path()));
    }
    ~DemoHome() { qunsetenv("TOVIC_HOME"); }
    QString path(const QString& relative) const { return QDir(home_.path()).filePath(relative); }
    // The last job the label files' printer took.
    QByteArray printed() const { return read(path(u"tec-label.prn"_qs)); }
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir home_;
};

// The library's job for label file FILE with FIELDS, made by calling it
// directly, to a file of its own.
QByteArray directJob(const DemoHome& home, const char* file, const QList<QPair<int, QString>>& fields, int copies) {
    const QString out = home.path(u"direct.prn"_qs);
    EXPECT_EQ(ZV_LoadFormatFile(QFile::encodeName(home.path(u"DB/"_qs + QString::fromLatin1(file))).constData()), 1);
    for (const auto& f : fields) ZV_SetFieldValue(f.first, mes::toGbk(f.second).constData());
    ZV_SetPrinterName(QByteArray("file:" + QFile::encodeName(out)).constData());
    ZV_PrintLabel(copies);
    EXPECT_EQ(ZV_GetLastError(), 0);
    return DemoHome::read(out);
}

class TecPrintJob : public mes::test::CrtCodeTest {
protected:
    mes::test::DialogCapture dialogs;
    QStringList& messages = dialogs.shown;
};

TEST_P(TecPrintJob, TheWindowPrintsEachKindAsItsLabelFileSays) {
    struct Row { int kind; const char* product; const char* file; bool withText; bool picture; const char* note; };
    const Row rows[] = {
        {0, "AB123", mes::kMaterialLabelFile, true, true, "material: code, text, product name, picture field"},
        {3, "P001", mes::kFinishedLabelFile, false, false, "product: code and text only"},
        {4, "P001", mes::kPackingLabelFile, true, false, "packing: code, text, product name"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        DemoHome home;
        TfrmCrtCode w(t_.db(), QDate(2024, 5, 6));
        w.chooseKind(r.kind);
        w.productBox()->setText(QString::fromUtf8(r.product));
        w.productBox()->setModified(true);
        emit w.productBox()->textEdited(w.productBox()->text());
        w.productBox()->leave();
        w.countBox()->setValue(5);
        w.makeCodes();
        const QStringList codes = w.codes();
        ASSERT_EQ(codes.size(), 5);
        const QString name = w.product().productName;
        w.printTec();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(w.codes().isEmpty());

        // Each label is a job of its own; the file printer keeps the last.
        const QByteArray job = home.printed();
        ASSERT_FALSE(job.isEmpty());
        EXPECT_TRUE(job.contains("=" + codes.last().toLatin1() + "|}")) << job.toStdString();
        EXPECT_TRUE(job.endsWith("TEC BARCODE PRINTER JOB END\r\n"));
        // The product name is drawn as a graphic where the label shows it.
        EXPECT_EQ(job.contains("{SG;"), r.withText);
        QList<QPair<int, QString>> fields{{1, codes.last()}, {2, codes.last()}};
        if (r.withText) fields.append({3, name});
        if (r.picture) fields.append({4, u"test.bmp"_qs});
        EXPECT_EQ(job, directJob(home, r.file, fields, 1));
    }
}

TEST(TecPrintBarCodeState, AFieldNotSetKeepsTheValueOfAnEarlierLabel) {
    DemoHome home;
    // A finished label that shows field 3, which its routine never sets.
    QFile f(home.path(u"DB/ZvTecFinDuct.ini"_qs));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\r\n[Text]\r\nText2 = 30, 250, B, 1, 1, 0, 0, %3\r\n");
    f.close();
    ASSERT_TRUE(mes::PrintPackingLabel(u"PK1"_qs, u"FIELD3-KEPT"_qs, 1));
    ASSERT_TRUE(mes::PrintFinishedLabel(u"FN1"_qs, u"NOT-USED"_qs, 1));
    const QByteArray job = home.printed();
    EXPECT_TRUE(job.contains("B=FIELD3-KEPT|}")) << job.toStdString();
    EXPECT_FALSE(job.contains("NOT-USED"));
}

TEST(TecPrintBarCodeState, AnUnreachablePrinterIsReported) {
    DemoHome home;
    QFile f(home.path(u"DB/ZvTecPutUp.ini"_qs));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    text.replace("file:" + QFile::encodeName(home.path({})), "file:/nonexistent-dir");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    EXPECT_FALSE(mes::PrintPackingLabel(u"PK1"_qs, u"T"_qs, 1));
    EXPECT_TRUE(mes::lastLabelError().contains(u"错误 4"_qs)) << mes::lastLabelError().toStdString();
}

// Issue 50: a label that cannot be made whole went to the printer blank or
// without the object, and the print was reported as done. Now nothing is
// sent and the reason names the object and its line in the label file. The
// material label's file (Barcode1 on line 20, String1 on line 23) is the
// demo's, with one line changed where a row says so.
TEST(TecPrintBarCodeState, ALabelThatCannotBeMadeWholeIsNotPrinted) {
    struct Row {
        const char* from;  // a line of ZvTecMaterial.ini ...
        QString to;        // ... changed to this ("" keeps the file)
        QString code;      // field 1
        const char* why;   // in the message after 标签不完整，没有打印
        const char* note;
    };
    const Row rows[] = {
        {"", u""_qs, u"M1{X"_qs, "Barcode1（第 20 行）：数据含有", "a scanned code that would end a command"},
        {"%1", u"%66"_qs, u"M1"_qs, "Barcode1（第 20 行）：引用的字段 66 没有赋值", "a field the program never fills"},
        {"40, 80, 16, 2, 4, 140, 0, 0, %1", u"40, 80, 16, 2"_qs, u"M1"_qs, "Barcode1（第 20 行）：只有 4 项，应有 9 项",
         "an object line that lacks columns"},
        {"40, 20, 黑体, 40, 0, 1, 0, %3", u"40, 20, 黑体, 99999, 0, 1, 0, %3"_qs, u"M1"_qs,
         "String1（第 23 行）：文字无法生成点阵", "a font size of 99999"},
        {"40, 20, 黑体, 40, 0, 1, 0, %3", u"40, 20, 黑体, 40, 0, 1, 0, "_qs + QString(100000, u'W'), u"M1"_qs,
         "String1（第 23 行）：", "a text of 100,000 characters"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        DemoHome home;
        const QString file = home.path(u"DB/ZvTecMaterial.ini"_qs);
        QByteArray text = DemoHome::read(file);
        if (*r.from) {
            const QByteArray from = mes::toGbk(QString::fromUtf8(r.from));
            ASSERT_TRUE(text.contains(from));
            text.replace(from, mes::toGbk(r.to));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        EXPECT_FALSE(mes::PrintMaterialLabel(r.code, u"外壳"_qs, 1));
        const QString error = mes::lastLabelError();
        EXPECT_TRUE(error.startsWith(u"标签不完整，没有打印："_qs)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.why))) << error.toStdString();
        EXPECT_TRUE(error.contains(u"错误 6"_qs)) << error.toStdString();
        EXPECT_TRUE(home.printed().isEmpty()) << "no blank label: " << home.printed().left(200).toStdString();
    }
}

// A newcomer's first labels: the demo factory's material and product, the
// demo label files, no printer but the file the label files name.
class DemoFactoryPrint : public ::testing::TestWithParam<std::string> {};

TEST_P(DemoFactoryPrint, FirstPrintsOfTheDemoFactoryWork) {
    mes::test::TestDatabase t(GetParam());
    mes::db::seedDemoFactory(t.db(), u"not-a-real-hash"_qs);
    mes::test::DialogCapture dialogs;
    QStringList& messages = dialogs.texts;
    for (const auto& [kind, product] : {std::pair{0, "M001"}, std::pair{3, "P001"}}) {
        SCOPED_TRACE(product);
        DemoHome home;
        TfrmCrtCode w(t.db(), QDate::currentDate());
        w.chooseKind(kind);
        w.productBox()->setText(QString::fromLatin1(product));
        w.productBox()->setModified(true);
        emit w.productBox()->textEdited(w.productBox()->text());
        w.productBox()->leave();
        w.makeCodes();
        ASSERT_EQ(w.codes().size(), 1) << messages.join(u'\n').toStdString();
        const QString code = w.codes().first();
        w.printTec();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(home.printed().contains("=" + code.toLatin1() + "|}"));
    }
}

MES_INSTANTIATE_ENGINES(TecPrintJob);
MES_INSTANTIATE_ENGINES(DemoFactoryPrint);

}  // namespace
