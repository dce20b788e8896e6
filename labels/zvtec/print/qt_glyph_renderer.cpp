// Text to one-bit bitmaps through QPainter on a QImage.
#include "qt_glyph_renderer.h"

#include "file_io.h"
#include "tec_protocol.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace zvtec {
namespace {

// The faces label files name, and what stands in for them here; the list
// ends in faces every Debian machine of ours has.
void installFaceSubstitutions()
{
    const QStringList cjk = {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "AR PL UMing CN"};
    const QStringList serif = {"Liberation Serif", "Nimbus Roman", "DejaVu Serif"};
    const QStringList sans = {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"};
    const QStringList mono = {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"};
    const QStringList ocr = {"OCR-A", "OCR-B", "DejaVu Sans Mono"};
    for (const char* face : {"宋体", "新宋体", "黑体", "楷体", "楷体_GB2312", "仿宋",
                             "仿宋_GB2312", "微软雅黑", "SimSun", "NSimSun", "SimHei",
                             "Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf8(face), cjk);
    QFont::insertSubstitutions("Times New Roman", serif);
    QFont::insertSubstitutions("Arial", sans);
    QFont::insertSubstitutions("Courier New", mono);
    QFont::insertSubstitutions("OCR-A BT", ocr);
    QFont::insertSubstitutions("OCR-B-10 BT", ocr);
}

constexpr QRgb kWhite = 0xFFFFFFFF;

bool hasBoldDesign(const QString& family)
{
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

}  // namespace

QString fromLabelText(std::string_view gbk)
{
    if (std::optional<std::string> utf8 = gbkToUtf8(gbk))
        return QString::fromStdString(*utf8);
    return QString::fromUtf8(gbk.data(), static_cast<qsizetype>(gbk.size()));
}

void ensureFaceSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, installFaceSubstitutions);
}

QFont labelFont(const QString& face, int emHeight, TextStyle style)
{
    ensureFaceSubstitutions();
    QFont font(face);
    font.setPixelSize(std::max(1, emHeight));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    font.setKerning(false);
    return font;
}

void setAverageCharWidth(QFont& font, int width)
{
    if (width <= 0)
        return;
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0)
        font.setStretch(std::clamp(width * 100 / average, 1, 4000));
}

std::optional<BitMatrix> QtGlyphRenderer::renderLine(std::string_view text, std::string_view face,
                                                     int height, int width, TextStyle style)
{
    if (qGuiApp == nullptr || height <= 0)
        return std::nullopt;
    const QString line = fromLabelText(text);
    QFont font = labelFont(fromLabelText(face), height, style);
    // Faces without a bold design (the Chinese ones among them) are made bold
    // by drawing the text again a little to the right, as Windows does; Qt's
    // own emboldening stops at large sizes.
    int smear = 0;
    if (style.bold && !hasBoldDesign(QFontInfo(font).family())) {
        font.setWeight(QFont::Normal);
        smear = std::max(1, height / 24);
    }
    setAverageCharWidth(font, width);
    const QFontMetrics metrics(font);
    const int cx = metrics.horizontalAdvance(line) + smear;
    const int cy = metrics.height();
    // A 100,000-character line would need hundreds of megabytes to draw,
    // and no graphic command could carry it anyway.
    if (cx <= 0 || cy <= 0 || cx > tec::kGraphicSideMax || cy > tec::kGraphicSideMax)
        return std::nullopt;

    QImage image(cx, cy, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    image.fill(kWhite);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int dx = 0; dx <= smear; ++dx)
            painter.drawText(dx, metrics.ascent(), line);
    }
    BitMatrix bitmap(cx, cy);
    for (int y = 0; y < cy; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < cx; ++x)
            bitmap.set(x, y, qGray(row[x]) < 128);
    }
    return bitmap;
}

}  // namespace zvtec
