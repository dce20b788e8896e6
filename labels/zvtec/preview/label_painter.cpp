// The preview's drawing of a label, in printer dots through the painter's
// window-to-viewport mapping.
#include "label_painter.h"

#include "encoder/code128.h"
#include "encoder/linear.h"
#include "encoder/pdf417.h"
#include "font_table.h"
#include "glyph_renderer.h"
#include "label_objects.h"
#include "label_state.h"
#include "object_values.h"
#include "picture_loader.h"
#include "qt_glyph_renderer.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace zvtec {
namespace {

// Paints a label into a given rectangle as a scaled picture of its printer dots. paintLabel() fits
// the label into the area, sets up the painter so that one logical unit is one dot, and then lets
// a LabelPainter draw one kind of object after another. Each drawing method reads its objects from
// the state by number, skips those it cannot draw, and converts positions from 0.1 mm to dots at
// the end. Barcodes, strings and pictures become images first, while lines and texts are drawn
// directly.
constexpr int kPictureMinDots = 8;
constexpr int kCode39 = 1;
constexpr char kHumanReadableFace[] = "OCR-B-10 BT";

// A one-bit bitmap as an image: black dots, white (or clear) spaces.
QImage toImage(const BitMatrix& m, bool opaque)
{
    // The format has an alpha channel because the spaces may be clear, which lets whatever was
    // painted earlier show through.
    QImage image(m.width(), m.height(), QImage::Format_ARGB32);
    const QRgb space = opaque ? qRgb(255, 255, 255) : qRgba(0, 0, 0, 0);
    for (int y = 0; y < m.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < m.width(); ++x)
            row[x] = m.get(x, y) ? qRgb(0, 0, 0) : space;
    }
    return image;
}

// Draws the objects of one label during one paintLabel() call. It holds references only, so the
// painter, state, glyph renderer and picture loader must outlive it. The methods expect the dot
// window to be set already, and each sets the pen, brush or font it needs.
class LabelPainter {
public:
    LabelPainter(QPainter& p, const LabelState& s, GlyphRenderer& g, const PictureLoader& pic)
        : p_(p), s_(s), set_(s.settings), glyphs_(g), pictures_(pic) {}

    void frameAndGrid()
    {
        // The pen is 0.1 mm wide. Below 127 dpi that rounds to 0 dots, which Qt draws as a line
        // one pixel wide whatever the scale.
        const QPen pen(Qt::black, dots(1));
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        const int ox = set_.offsetX, oy = set_.offsetY;
        const int w = set_.labelWidth, h = set_.labelHeight;
        if (set_.labelBox == 1)
            p_.drawRect(QRect(QPoint(dots(ox), dots(oy)), QPoint(dots(w + ox), dots(h + oy)))
                            .adjusted(0, 0, -1, -1));
        if (set_.labelGrid == 1) {
            for (int y : gridPositions(h))
                p_.drawLine(dots(ox), dots(oy + y), dots(w + ox), dots(oy + y));
            for (int x : gridPositions(w))
                p_.drawLine(dots(ox + x), dots(oy), dots(ox + x), dots(h + oy));
        }
    }

    void lines()
    {
        // Numbers are visited in rising order, so a higher number paints over a lower one of the
        // same kind; the other object loops work the same way.
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            std::optional<LineObject> o = readLineObject(s_, n);
            if (!o)
                continue;
            p_.setPen(QPen(Qt::black, dots(o->width)));
            p_.setBrush(Qt::NoBrush);
            const QPoint a(dots(o->x1 + set_.offsetX), dots(o->y1 + set_.offsetY));
            const QPoint b(dots(o->x2 + set_.offsetX), dots(o->y2 + set_.offsetY));
            if (o->kind == 0) {
                p_.drawLine(a, b);
                continue;
            }
            // normalized() lets the two corners be given in any order. QRectF takes its size as
            // the plain difference of the corners, where QRect would count one more.
            const QRectF box = QRectF(a, b).normalized();
            // A radius of 20 at 300 dpi is 24 dots, so Qt gets 12 for each axis.
            const double radius = dots(o->radius) / 2.0;  // the corner ellipse is as wide as the radius
            if (o->radius != 0)
                p_.drawRoundedRect(box, radius, radius);
            else
                p_.drawRect(box);
        }
    }

    void barcodes()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            std::optional<BarcodeObject> o = readBarcodeObject(s_, n);
            if (!o || o->rotation < 0 || o->rotation > 3)
                continue;
            const int height = dots(o->height);
            // Tested before the symbol is built, so sizes that do not fit never reach the encoder.
            if (!linearSizesFit(o->narrow, o->wide, height))
                continue;
            std::optional<LinearSymbol> symbol = linear(*o, height);
            if (!symbol)
                continue;
            QImage image = toImage(symbol->bitmap, true);
            // Drawn before the image is turned, so the digits turn together with the bars.
            drawDigits(image, *symbol, o->narrow);
            // Taken before the turn because graphicOrigin() gets the length along the bars' row,
            // not the width of the turned image.
            const int along = image.width();
            // Qt turns clockwise for positive angles, so the minus sign makes each rotation step a
            // quarter turn counterclockwise.
            if (o->rotation != 0)
                image = image.transformed(QTransform().rotate(-90.0 * o->rotation));
            const Point at = graphicOrigin(o->x, o->y, o->rotation, tenth(along), o->height,
                                           set_.offsetX, set_.offsetY);
            p_.drawImage(QPoint(dots(at.x), dots(at.y)), image);
        }
    }

    void barcodes2D()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            std::optional<Barcode2DObject> o = readBarcode2DObject(s_, n);
            if (!o || o->kind != kBarcode2DPdf417 || o->rotation < 0 || o->rotation > 3
                || !pdf417ModulesFit(o->moduleSize, o->rowHeight))
                continue;
            // The rotation is passed in degrees, so the bitmap comes back already turned. The row
            // height is a multiple of the module: a module of 3 dots and a row height of 3 give
            // rows of 9 dots.
            std::optional<BitMatrix> symbol =
                pdf417Symbol(o->data, o->rows, o->columns, o->errorLevel, o->rotation * 90,
                             o->moduleSize, o->moduleSize * o->rowHeight);
            if (!symbol)
                continue;
            // The bitmap is already turned, so for quarter turns its sides are swapped back. A
            // symbol of 200 by 80 dots arrives as 80 by 200, and its height is then the length
            // along the symbol.
            const bool across = o->rotation == 1 || o->rotation == 3;
            const int w = tenth(across ? symbol->height() : symbol->width());
            const int h = tenth(across ? symbol->width() : symbol->height());
            draw(graphicOrigin(o->x, o->y, o->rotation, w, h, set_.offsetX, set_.offsetY),
                 *symbol, true);
        }
    }

    void strings()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            std::optional<StringObject> o = readStringObject(s_, n);
            if (!o)
                continue;
            std::optional<BitMatrix> bitmap = textBitmap(glyphs_, o->data, o->face, dots(o->height),
                                                         dots(o->width), o->style, o->rotation);
            if (!bitmap)
                continue;
            const bool across = o->rotation == 1 || o->rotation == 3;
            const int along = tenth(across ? bitmap->height() : bitmap->width());
            const int high = tenth(across ? bitmap->width() : bitmap->height());
            // Drawn with clear spaces, so text laid over a line or barcode does not blank it out.
            draw(graphicOrigin(o->x, o->y, o->rotation, along, high, set_.offsetX, set_.offsetY),
                 *bitmap, false);
        }
    }

    void pictures()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            std::optional<PictureObject> o = readPictureObject(s_, n);
            if (!o)
                continue;
            const int w = dots(o->width), h = dots(o->height);
            // Both sides must exceed the minimum. At 300 dpi a side of 0.7 mm is 8 dots and is
            // skipped, while 0.8 mm is 9 dots and is drawn.
            if (w <= kPictureMinDots || h <= kPictureMinDots)
                continue;
            const QImage picture = pictures_.load(o->fileName);
            if (picture.isNull())
                continue;
            // The origin uses the sizes from the object itself, which avoids the rounding of a
            // trip through dots and back.
            draw(graphicOrigin(o->x, o->y, o->rotation, o->width, o->height, set_.offsetX,
                               set_.offsetY),
                 pictureBitmap(picture, w, h, o->rotation), true);
        }
    }

    void texts()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            std::optional<TextObject> o = readTextObject(s_, n);
            if (!o)
                continue;
            const PrinterFont* font = findPrinterFont(o->letter, set_.resolution);
            if (font == nullptr)
                continue;
            // A magnification outside the printer font's range counts as 1, so the text still
            // appears.
            const auto mag = [](int m) { return m >= 1 && m <= kPrinterFontMagnificationMax ? m : 1; };
            TextStyle style;
            style.bold = font->weight >= 700;
            // The table gives the cell height (ascent and descent), Qt sizes fonts by the em.
            const int cell = mag(o->vertical) * font->height;
            QFont qfont = labelFont(QString::fromLatin1(font->face), cell, style);
            // Measures the font made with the cell height as its size, to learn how much taller
            // the real line is.
            const int line = QFontMetrics(qfont).height();
            if (line > 0)
                qfont.setPixelSize(std::max(1, cell * cell / line));
            // Set after the height is settled, so the width applies to the final size. The gap
            // between characters counts as part of the width.
            setAverageCharWidth(qfont, mag(o->horizontal) * (font->width + font->gap));
            // Without the save and restore, the shift and turn of one text would add to those of
            // the next.
            p_.save();
            // Shifting before turning makes the text rotate around its own position instead of the
            // label's corner.
            p_.translate(dots(o->x + set_.offsetX), dots(o->y + set_.offsetY));
            p_.rotate(-90.0 * o->rotation);
            p_.setFont(qfont);
            p_.setPen(Qt::black);
            // Qt places text by its baseline, so moving down by the ascent puts the top of the
            // line at the object's position. The metrics are read again because the size and width
            // have changed since the first measurement.
            p_.drawText(0, QFontMetrics(qfont).ascent(), fromLabelText(o->data));
            p_.restore();
        }
    }

private:
    int dots(int tenthMm) const { return tenthMmToDots(tenthMm, set_.resolution); }
    int tenth(int d) const { return dotsToTenthMm(d, set_.resolution); }

    // AT is in 0.1 mm, as graphicOrigin() is fed, and becomes dots only here. One image pixel then
    // covers one unit of the window, that is one printer dot.
    void draw(Point at, const BitMatrix& bitmap, bool opaque)
    {
        p_.drawImage(QPoint(dots(at.x), dots(at.y)), toImage(bitmap, opaque));
    }

    // The symbol as the preview shows it: Code 128 with automatic selection
    // for symbologies 2 and 16 (as the printer's type 9 prints them), EAN 128
    // for 15, EAN and UPC with their digits, CODE 39 for numbers the encoder
    // has no symbology of.
    std::optional<LinearSymbol> linear(const BarcodeObject& o, int height) const
    {
        switch (o.symbology) {
        case 2:
        case 16:
            return code128Symbol(kCode128Auto, o.data, o.narrow, height, 0);
        case 15:
            return code128Symbol(kCode128Ean128, o.data, o.narrow, height, 0);
        case 3:
        case 6:
        case 7:
        case 8:
            return linearSymbol(o.symbology, o.data, o.narrow, o.wide, height, 0, true);
        default:
            break;
        }
        // CODE 39 replaces only numbers that findSymbology() does not know; a known one is passed
        // on unchanged.
        const int symbology = findSymbology(o.symbology) != nullptr ? o.symbology : kCode39;
        return linearSymbol(symbology, o.data, o.narrow, o.wide, height, 0, false);
    }

    static void drawDigits(QImage& image, const LinearSymbol& symbol, int module)
    {
        if (symbol.texts.empty())
            return;
        // This painter ends when the function returns, which it must do before the caller
        // transforms and draws the image.
        QPainter p(&image);
        p.setPen(Qt::black);
        for (const HumanReadableText& t : symbol.texts) {
            // Text sizes and positions come in modules, so they grow with the bars: a cell of 9
            // modules at 3 dots is 27 dots high.
            const int cell = t.cellModules * module;
            const QFont font = labelFont(QString::fromLatin1(kHumanReadableFace), cell, TextStyle{});
            p.setFont(font);
            // topModules counts upwards from the bottom edge. In an image 120 dots high, 9 modules
            // of 3 dots put the top of the text at 93.
            const int top = image.height() - t.topModules * module;
            p.drawText(QRect(t.xModules * module, top, image.width(), cell),
                       Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(t.text));
        }
    }

    QPainter& p_;
    const LabelState& s_;
    const LabelSettings& set_;
    GlyphRenderer& glyphs_;
    const PictureLoader& pictures_;
};

}  // namespace

// Finds the largest centred rectangle in AREA with the label's proportions. A label of 921 by 413
// dots in an area of 400 by 300 is scaled by 0.434, giving 400 by 179 with 60 left above it. Sizes
// that are not positive yield an empty rectangle.
QRect labelViewport(const QRect& area, int labelWidth, int labelHeight)
{
    if (labelWidth <= 0 || labelHeight <= 0 || area.width() <= 0 || area.height() <= 0)
        return {};
    const double scale = std::min(double(area.width()) / labelWidth,
                                  double(area.height()) / labelHeight);
    // The bound keeps rounding from making the result larger than the area. A very narrow label
    // can still round to 0 here, which paintLabel() treats as nothing to draw.
    const int w = std::min(area.width(), static_cast<int>(std::lround(labelWidth * scale)));
    const int h = std::min(area.height(), static_cast<int>(std::lround(labelHeight * scale)));
    return {area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h};
}

void paintLabel(QPainter& painter, const QRect& area, const LabelState& state,
                GlyphRenderer& glyphs, const PictureLoader& pictures, const QColor& background)
{
    painter.save();
    // Fills the whole area before the fit is computed, so the background appears even when the
    // label has no size.
    painter.fillRect(area, background);
    const int a = tenthMmToDots(state.settings.labelWidth, state.settings.resolution);
    const int b = tenthMmToDots(state.settings.labelHeight, state.settings.resolution);
    const QRect viewport = labelViewport(area, a, b);
    if (viewport.isEmpty()) {
        painter.restore();
        return;
    }
    // The clip is given in logical coordinates and so must be set before the window changes their
    // meaning. AREA serves both as logical and as viewport coordinates, so the painter has to
    // arrive without a transform of its own.
    painter.setClipRect(viewport);
    painter.setViewport(viewport);
    // From here on a logical unit is a printer dot, with the label's corner at 0, 0.
    painter.setWindow(0, 0, a, b);
    // Smoothing is off so that black and white dots are not blended into grey when the window is
    // scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 stays one pixel wide on the screen, whatever the scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    // An outline reaches one unit beyond the given size, so 1 is taken off to keep the right and
    // bottom edges inside the window.
    painter.drawRect(0, 0, a - 1, b - 1);

    LabelPainter objects(painter, state, glyphs, pictures);
    // The order decides what covers what. Barcodes and pictures are opaque and hide what lies
    // beneath them, so pictures can cover strings, and texts come last, on top of everything else.
    objects.frameAndGrid();
    objects.lines();
    objects.barcodes();
    objects.barcodes2D();
    objects.strings();
    objects.pictures();
    objects.texts();
    painter.restore();
}

}  // namespace zvtec
