// The preview: the label's place in the area, objects drawn where they print
// (the same placement code), barcodes that decode back to their data with
// zxing-cpp, the dialog itself, and the picture saved for people to look at.
#include "label_painter.h"
#include "label_objects.h"
#include "object_values.h"
#include "picture_loader.h"
#include "preview_dialog.h"
#include "print_fixtures.h"
#include "print_job.h"
#include "qt_glyph_renderer.h"

#include <gtest/gtest.h>

#include <ZXing/ReadBarcode.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>

using printtest::FakeGlyphRenderer;
using printtest::labelFromText;

namespace {

// The label drawn into an image of AREA pixels (white background, so only
// the label's own black shows).
QImage render(const zvtec::LabelState& state, QSize area, zvtec::GlyphRenderer& glyphs)
{
    QImage image(area, QImage::Format_RGB32);
    QPainter painter(&image);
    zvtec::paintLabel(painter, QRect(QPoint(0, 0), area), state, glyphs,
                      zvtec::PictureLoader(state.document.fileName()), Qt::white);
    return image;
}

// One pixel per printer dot.
QImage renderAtDots(const zvtec::LabelState& state, zvtec::GlyphRenderer& glyphs)
{
    const int res = state.settings.resolution;
    return render(state, QSize(zvtec::tenthMmToDots(state.settings.labelWidth, res),
                               zvtec::tenthMmToDots(state.settings.labelHeight, res)),
                  glyphs);
}

// The black pixels' bounds inside the label's own outline.
QRect blackBox(const QImage& image)
{
    QRect box;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The one barcode zxing-cpp finds in IMAGE, or an empty text.
std::string decodeOne(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result r = ZXing::ReadBarcode({grey.constBits(), grey.width(), grey.height(),
                                                ZXing::ImageFormat::Lum,
                                                static_cast<int>(grey.bytesPerLine())},
                                               hints);
    if (!r.isValid())
        return {};
    const auto& bytes = r.bytes();
    return std::string(bytes.begin(), bytes.end());
}

TEST(PreviewViewport, FitsAndCentres)
{
    struct Row {
        int labelW, labelH;  // 0.1 mm at 306 dpi
        QRect area, expected;
    } rows[] = {
        // 940 x 422 dots: full width, centred vertically.
        {780, 350, QRect(0, 0, 300, 300), QRect(0, 82, 300, 135)},
        // 361 x 723 dots: full height, centred horizontally.
        {300, 600, QRect(0, 0, 300, 300), QRect(75, 0, 150, 300)},
        // A wide area, not square.
        {780, 350, QRect(10, 20, 600, 100), QRect(198, 20, 223, 100)},
        {0, 350, QRect(0, 0, 300, 300), QRect()},
    };
    for (const Row& r : rows) {
        const QRect got = zvtec::labelViewport(r.area, zvtec::tenthMmToDots(r.labelW, 306),
                                               zvtec::tenthMmToDots(r.labelH, 306));
        EXPECT_EQ(got, r.expected) << r.labelW << "x" << r.labelH;
    }
}

// Turned texts, PDF417 symbols and pictures land where the print job sends
// them: the preview's bounding box is the print job's graphic.
TEST(PreviewPlacement, SameAsPrint)
{
    const QDir dir(QDir::temp().filePath("zvprint-place"));
    QDir().mkpath(dir.path());
    QImage solid(30, 20, QImage::Format_RGB32);
    solid.fill(Qt::black);
    solid.save(dir.filePath("solid.png"));
    const std::string label = dir.filePath("l.lbl").toStdString();
    const char* objects[] = {
        "[String]\nString1=300,250,Arial,80,40,0,1,AB\n",
        "[String]\nString1=300,250,Arial,80,40,0,2,AB\n",
        "[String]\nString1=300,150,Arial,80,40,0,3,AB\n",
        "[Barcode2D]\nBarcode2D1=100,300,10,2,0,3,0,3,1,0,1,PLACE\n",
        "[Barcode2D]\nBarcode2D1=300,300,10,2,0,3,0,3,1,0,2,PLACE\n",
        "[Picture]\nPicture1=100,250,120,80,1,solid.png\n",
        "[Picture]\nPicture1=300,250,120,80,3,solid.png\n",
    };
    for (const char* object : objects) {
        SCOPED_TRACE(object);
        auto state = labelFromText(std::string("[LabelInfo]\nLabelSize=780,350,30\nOffset=12,8\n") + object);
        state.document.setFileName(label);
        FakeGlyphRenderer glyphs;
        zvtec::CutFlags flags;
        const zvtec::Job job = zvtec::buildPrintJob(state, 1, glyphs, zvtec::PictureLoader(label), flags);
        ASSERT_EQ(job.commands.size(), 8u);
        const std::string& sg = job.commands[4];
        ASSERT_TRUE(sg.starts_with("{SG;"));
        const int x = std::stoi(sg.substr(4, 4)), y = std::stoi(sg.substr(9, 4));
        const int width = std::stoi(sg.substr(14, 4));
        const QRect box = blackBox(renderAtDots(state, glyphs));
        EXPECT_EQ(box.left(), zvtec::tenthMmToDots(x, 306));
        EXPECT_EQ(box.top(), zvtec::tenthMmToDots(y, 306));
        EXPECT_LE(box.width(), width);
        EXPECT_GE(box.width(), width - 8);  // padding of the glyph cells
    }
}

// Barcodes in the preview decode to their data: symbology 16 as Code 128
// (as it prints), EAN 13 with its corrected check digit, CODE 39 for an
// unknown number, PDF417, a turned Code 128. The picture is kept.
TEST(PreviewRendering, BarcodesDecodeBack)
{
    auto state = labelFromText(
        "[LabelInfo]\nLabelSize=1000,800,30\nLabelBox=1\n"
        "[Barcode]\n"
        "Barcode1=50,40,16,3,0,120,0,0,%1\n"
        "Barcode2=520,40,3,3,0,150,0,0,690123456789\n"
        "Barcode3=50,260,99,2,5,120,0,0,CODE39\n"
        "Barcode4=900,760,2,3,0,100,0,2,TURNED\n"
        "[Barcode2D]\nBarcode2D1=520,300,10,3,0,3,0,4,2,0,0,PDF417 PREVIEW\n"
        "Barcode2D2=50,450,11,4,0,0,0,0,0,0,0,QR NOT SHOWN\n"
        "[Line]\nLine1=40,420,480,520,1,3,40\n"
        "[Text]\nText1=60,440,H,1,1,0,0,PRINTER FONT\nText2=60,480,Z,1,1,0,0,UNKNOWN\n"
        "[String]\nString1=60,600,\xCB\xCE\xCC\xE5,60,0,1,0,\xBA\xCF\xB8\xF1\xD6\xA4 OK\n",
        {"SYM16-Code128"});
    zvtec::QtGlyphRenderer glyphs;
    const QSize size(2400, 1960);
    const QImage image = render(state, size, glyphs);
    const int a = zvtec::tenthMmToDots(1000, 306), b = zvtec::tenthMmToDots(800, 306);
    const QRect viewport = zvtec::labelViewport(QRect(QPoint(0, 0), size), a, b);
    // Each symbol decoded from its own part of the picture (0.1 mm on the label).
    auto part = [&](int x, int y, int w, int h) {
        const double scale = double(viewport.width()) / a;
        return image.copy(int(viewport.x() + zvtec::tenthMmToDots(x, 306) * scale),
                          int(viewport.y() + zvtec::tenthMmToDots(y, 306) * scale),
                          int(zvtec::tenthMmToDots(w, 306) * scale), int(zvtec::tenthMmToDots(h, 306) * scale));
    };
    struct Expect {
        QRect place;
        const char* text;
    } expects[] = {
        {{20, 20, 480, 180}, "SYM16-Code128"},   // symbology 16 reads as Code 128
        {{500, 20, 480, 200}, "6901234567892"},  // check digit corrected
        {{20, 240, 480, 160}, "CODE39"},         // an unknown number as CODE 39
        {{500, 620, 480, 170}, "TURNED"},        // a half turn about its corner
        {{500, 280, 480, 320}, "PDF417 PREVIEW"},
    };
    for (const Expect& e : expects)
        EXPECT_EQ(decodeOne(part(e.place.x(), e.place.y(), e.place.width(), e.place.height())), e.text);
    EXPECT_EQ(decodeOne(part(20, 430, 460, 300)), "") << "QR Codes are not previewed";

    const QString out = QStringLiteral(MES_TEST_OUTPUT_DIR);
    QDir().mkpath(out);
    EXPECT_TRUE(image.save(out + "/zvtec_preview.png"));
}

// QR Codes and unknown printer-font letters leave no trace.
TEST(PreviewRendering, ObjectsItDoesNotDraw)
{
    FakeGlyphRenderer glyphs;
    const std::string info = "[LabelInfo]\nLabelSize=780,350,30\n";
    const QImage empty = render(labelFromText(info), QSize(500, 500), glyphs);
    const QImage with = render(labelFromText(info + "[Barcode2D]\nBarcode2D1=10,10,11,4,0,0,0,0,0,0,0,QR\n"
                                                    "[Text]\nText1=10,10,Z,1,1,0,0,XYZ\n"
                                                    "[Barcode]\nBarcode1=10,10,1,2,7,50,0,0,WIDE\n"),
                               QSize(500, 500), glyphs);
    EXPECT_EQ(empty, with);
}

TEST(PreviewDialog, LayoutAndClose)
{
    auto state = labelFromText("[LabelInfo]\nLabelSize=780,350,30\n[Barcode]\nBarcode1=50,40,16,3,0,120,0,0,X\n");
    zvtec::LabelPreviewDialog dialog(state, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("预览标签"));
    EXPECT_EQ(dialog.closeButton()->text(), QStringLiteral("退出(&X)"));
    EXPECT_TRUE(dialog.closeButton()->isDefault());
    const QRect area = dialog.labelArea()->geometry();
    EXPECT_GT(area.width(), 200);
    EXPECT_EQ(area.width(), area.height());
    EXPECT_LT(dialog.closeButton()->geometry().top(), dialog.height());
    EXPECT_GT(dialog.closeButton()->geometry().top(), area.bottom());
    const QImage shot = dialog.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QStringLiteral(MES_TEST_OUTPUT_DIR) + "/zvtec_preview_dialog.png");
    dialog.closeButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The preview runs through its runner (exec() in the programs), which a
// test drives: the dialog shows the label handed in and closes with its
// button.
TEST(PreviewDialog, RunsThroughItsRunner)
{
    auto state = labelFromText("[LabelInfo]\nLabelSize=780,350,30\n");
    QStringList ran;
    zvtec::setPreviewRunner([&](zvtec::LabelPreviewDialog& d) {
        ran << d.windowTitle();
        d.show();
        d.closeButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    zvtec::showLabelPreview(state);
    zvtec::setPreviewRunner({});
    EXPECT_EQ(ran, QStringList{QStringLiteral("预览标签")});
}

}  // namespace
