// The print and feed jobs: the label turned into TEC commands in the order
// the printer needs them.
#include "print_job.h"

#include "encoder/pdf417.h"
#include "font_table.h"
#include "glyph_renderer.h"
#include "graphic_compression.h"
#include "job_counters.h"
#include "label_objects.h"
#include "label_state.h"
#include "object_values.h"
#include "picture_loader.h"
#include "tec_commands.h"
#include "tec_protocol.h"

#include <iterator>

namespace zvtec {
namespace {

using tec::BarcodeFormat;

// One row of the symbology table. Several symbologies may share a printer type: 4, 12 and 13 all
// send "2", so the printer does not tell them apart.
struct BarcodeCode {
    int symbology;
    const char* code;      // the printer's barcode type
    BarcodeFormat format;
};

// The printer's barcode type per symbology; any other number prints as CODE 39.
constexpr BarcodeCode kBarcodeCodes[] = {
    {1, "3", BarcodeFormat::Long},    // CODE 39
    {2, "9", BarcodeFormat::Short},   // CODE 128
    {3, "5", BarcodeFormat::Short},   // EAN 13
    {4, "2", BarcodeFormat::Long},    // ITF 25
    {5, "C", BarcodeFormat::Short},   // Code 93
    {6, "K", BarcodeFormat::Short},   // UPC A
    {7, "0", BarcodeFormat::Short},   // EAN 8
    {8, "6", BarcodeFormat::Short},   // UPC E
    {9, "4", BarcodeFormat::Long},    // CodaBar
    {12, "2", BarcodeFormat::Long},   // CODE 25
    {13, "2", BarcodeFormat::Long},   // Matrix 25
    {14, "3", BarcodeFormat::Long},   // Full ASCII 39
    {15, "A", BarcodeFormat::Short},  // EAN 128, data rewritten
    {16, "9", BarcodeFormat::Short},  // CODE 128
};
// Held outside the table, so that barcodeCode() can return a reference to it just as it does to a
// row.
constexpr BarcodeCode kBarcodeFallback = {1, "3", BarcodeFormat::Long};
constexpr int kEan128 = 15;

// A linear search by symbology. The reference points at constant data and stays valid for the
// whole run. A number without a row, such as 0 or 10, gives the fallback: type "3" in the long
// format.
const BarcodeCode& barcodeCode(int symbology)
{
    for (const BarcodeCode& row : kBarcodeCodes) {
        if (row.symbology == symbology)
            return row;
    }
    return kBarcodeFallback;
}

// Collects the commands and notes of one job. Each method appends to job, so the order of calls is
// the order the printer receives: head() first, then the objects, tail() last. An object that
// cannot be made leaves a note, and the rest of the label goes on. The builder keeps references to
// the state and its settings, so the state must outlive it.
class JobBuilder {
public:
    // GLYPHS and PICTURES may be null, as they are for a feed job; strings() and pictures() then
    // draw nothing.
    JobBuilder(const LabelState& state, GlyphRenderer* glyphs, const PictureLoader* pictures)
        : s_(state), set_(state.settings), glyphs_(glyphs), pictures_(pictures) {}

    // Public so that the build functions can move it out once tail() has run; the builder is not
    // used after that.
    Job job;

    // Shared by print and feed jobs. The clear comes last here and before any drawing, because a
    // clear sent later would wipe what was already drawn.
    void head()
    {
        add(tec::labelSize(set_.labelWidth, set_.labelHeight, set_.gap));
        add(tec::positionAdjust(set_.positionFirst, set_.positionSecond));
        add(tec::densityAdjust(set_.density, set_.mode));
        add(tec::clear());
    }

    void frameAndGrid()
    {
        // gridPositions() measures from the label's edge, so the offsets are added here. With
        // offsetX 20 and a width of 400, a horizontal line runs from x 20 to 420.
        const int ox = set_.offsetX, oy = set_.offsetY;
        const int w = set_.labelWidth, h = set_.labelHeight;
        if (set_.labelBox == 1)
            add(tec::line(ox, oy, w + ox, h + oy, 1, 1, 0));
        if (set_.labelGrid == 1) {
            for (int y : gridPositions(h))
                add(tec::line(ox, oy + y, w + ox, oy + y, 0, 1, 0));
            for (int x : gridPositions(w))
                add(tec::line(ox + x, oy, ox + x, h + oy, 0, 1, 0));
        }
    }

    // Draws the linear barcodes in object order. A barcode number is used up only when a command
    // is really added, so skipped or faulty objects leave no gap in the numbering.
    void barcodes()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            if (!whole(ObjectKind::Barcode, n))
                continue;
            std::optional<BarcodeObject> o = readBarcodeObject(s_, n);
            if (!o)
                continue;
            const BarcodeCode& code = barcodeCode(o->symbology);
            std::string data = o->data;
            // The rewriting comes before checkData(), so that the check sees the very bytes that
            // go into the command.
            if (o->symbology == kEan128) {
                std::optional<std::string> converted = tec::ean128PrinterData(data);
                if (!converted) {
                    note(ObjectKind::Barcode, n, "EAN 128 数据无法编码");
                    continue;
                }
                data = *converted;
            }
            if (!checkData(ObjectKind::Barcode, n, data))
                continue;
            const tec::BarcodeFields f{barcodeNumber_.value(), o->x + set_.offsetX,
                                       o->y + set_.offsetY, o->narrow, o->wide,
                                       tec::printerRotation(o->rotation), o->height};
            add(tec::barcode(f, code.code, code.format, data));
            barcodeNumber_.advance();
        }
    }

    // Goes on with the counter barcodes() left, so it must run after it. After three linear
    // barcodes, the objects QR code, PDF417, QR code use the counter's fourth and fifth values:
    // PDF417 is sent as a graphic and takes none.
    void barcodes2D()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            if (!whole(ObjectKind::Barcode2D, n))
                continue;
            std::optional<Barcode2DObject> o = readBarcode2DObject(s_, n);
            if (!o)
                continue;
            if (o->kind == kBarcode2DPdf417) {
                pdf417(n, *o);
                continue;
            }
            // The kind is tested first, so an object of an unknown kind is passed over without a
            // note about its data.
            if (o->kind == kBarcode2DQrCode && checkData(ObjectKind::Barcode2D, n, o->data))
                add(tec::qrCode(barcodeNumber_.value(), o->x + set_.offsetX, o->y + set_.offsetY,
                                o->errorLevel, o->moduleSize, o->rotation, o->data));
            // Every kind but PDF417 takes a barcode number, sent or not.
            barcodeNumber_.advance();
        }
    }

    void strings()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            if (!whole(ObjectKind::String, n))
                continue;
            std::optional<StringObject> o = readStringObject(s_, n);
            // Without a renderer the strings are skipped silently, though whole() has already
            // noted any defect.
            if (!o || glyphs_ == nullptr)
                continue;
            const int res = set_.resolution;
            std::optional<BitMatrix> bitmap =
                textBitmap(*glyphs_, o->data, o->face, tenthMmToDots(o->height, res),
                           tenthMmToDots(o->width, res), o->style, o->rotation);
            if (!bitmap) {
                note(ObjectKind::String, n, "文字无法生成点阵（字体、字号、宽度或方向不可用，或文字大过打印机的图形指令）");
                continue;
            }
            // The bitmap comes back already turned, while graphicOrigin() wants the unturned
            // extent, so the sides are swapped back for quarter turns. A bitmap 40 dots wide and
            // 200 high at rotation 1 is text 200 long and 40 high, and its corner moves up by
            // those 200 dots in 0.1 mm.
            const bool across = o->rotation == 1 || o->rotation == 3;
            const int along = across ? bitmap->height() : bitmap->width();
            const int high = across ? bitmap->width() : bitmap->height();
            const Point at = graphicOrigin(o->x, o->y, o->rotation, dotsToTenthMm(along, res),
                                           dotsToTenthMm(high, res), set_.offsetX, set_.offsetY);
            sendGraphic(ObjectKind::String, n, at, *bitmap);
        }
    }

    void pictures()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            if (!whole(ObjectKind::Picture, n))
                continue;
            std::optional<PictureObject> o = readPictureObject(s_, n);
            if (!o || pictures_ == nullptr)
                continue;
            // Uses the sizes from the file, not the rounded dots, so no conversion error enters
            // the position.
            const Point at = graphicOrigin(o->x, o->y, o->rotation, o->width, o->height,
                                           set_.offsetX, set_.offsetY);
            const int w = tenthMmToDots(o->width, set_.resolution);
            const int h = tenthMmToDots(o->height, set_.resolution);
            // A picture with a side of 8 dots or less is left out without a note, before its file
            // is opened.
            if (w <= kPictureMinDots || h <= kPictureMinDots)
                continue;
            // Must come before pictureBitmap(), which answers such sides with an empty bitmap and
            // no reason the user could be told.
            if (w > tec::kGraphicSideMax || h > tec::kGraphicSideMax) {
                note(ObjectKind::Picture, n, "图片太大，打印机的图形指令容纳不下");
                continue;
            }
            const QImage picture = pictures_->load(o->fileName);
            if (picture.isNull()) {
                note(ObjectKind::Picture, n, "图片文件无法读取");
                continue;
            }
            sendGraphic(ObjectKind::Picture, n, at, pictureBitmap(picture, w, h, o->rotation));
        }
    }

    void lines()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            if (!whole(ObjectKind::Line, n))
                continue;
            // Both ends move by the offsets; width and radius are lengths and stay as they are.
            if (std::optional<LineObject> o = readLineObject(s_, n))
                add(tec::line(o->x1 + set_.offsetX, o->y1 + set_.offsetY, o->x2 + set_.offsetX,
                              o->y2 + set_.offsetY, o->kind, o->width, o->radius));
        }
    }

    void texts()
    {
        for (int n = 1; n <= kMaxObjectNumber; ++n) {
            if (!whole(ObjectKind::Text, n))
                continue;
            std::optional<TextObject> o = readTextObject(s_, n);
            if (!o)
                continue;
            const PrinterFont* font = findPrinterFont(o->letter, set_.resolution);
            if (font == nullptr)
                note(ObjectKind::Text, n, "打印机字体不存在（应为 A 到 T）");
            // The font is tested first, so an object with an unknown font gets one note and its
            // data is not checked as well.
            if (font != nullptr && checkData(ObjectKind::Text, n, o->data)) {
                // A magnification out of range becomes 1 and is not cut to the nearest limit: 0
                // gives 1, and so does one above the maximum.
                const auto mag = [](int m) {
                    return m >= 1 && m <= kPrinterFontMagnificationMax ? m : 1;
                };
                add(tec::printerFontText(textNumber_.value(), o->x + set_.offsetX,
                                         o->y + set_.offsetY, mag(o->horizontal),
                                         mag(o->vertical), o->letter,
                                         tec::printerRotation(o->rotation), o->data));
            }
            // Every Text object with data takes a number, sent or not.
            textNumber_.advance();
        }
    }

    // The issue command prints what has been drawn, so nothing may be added to the label after it.
    void tail(const tec::IssueFields& issue)
    {
        add(tec::issue(issue));
        add(tec::pageEnd());
        add(tec::jobEnd());
    }

    int sensorType() const { return set_.sensorType; }

private:
    static constexpr int kPictureMinDots = 8;

    void add(std::string command) { job.commands.push_back(std::move(command)); }
    // Notes why object N of KIND cannot be made, naming it and its line.
    void note(ObjectKind kind, int n, const std::string& why)
    {
        job.notes.push_back(objectTitle(s_, kind, n) + "：" + why);
    }

    // False (and noted) when object N of KIND cannot be read whole.
    bool whole(ObjectKind kind, int n)
    {
        // A missing or empty value is no defect: this returns true, and the reader then returns
        // nothing, which skips the object without a note.
        std::optional<std::string> why = objectDefect(s_, kind, n);
        if (why)
            note(kind, n, *why);
        return !why;
    }

    // Call this just before adding a command that carries DATA as text; graphics do not need it,
    // since their data is drawn as dots.
    bool checkData(ObjectKind kind, int n, std::string_view data)
    {
        if (tec::safeCommandData(data))
            return true;
        note(kind, n, "数据含有回车、换行、“{”或“|}”，会截断打印机指令");
        return false;
    }

    // Size is tested twice: the modules before encoding, which spares the work when no symbol
    // could fit, and the finished symbol after it, since its extent depends on the data.
    void pdf417(int n, const Barcode2DObject& o)
    {
        // Symbols wider or higher than a graphic command can carry are not
        // drawn at all.
        if (!pdf417ModulesFit(o.moduleSize, o.rowHeight)) {
            note(ObjectKind::Barcode2D, n, "PDF417 模块太大，打印机的图形指令容纳不下");
            return;
        }
        // Rotation 3 gives 270 degrees; a value outside 0..3 is passed on as -1, not wrapped
        // round.
        const int angle = o.rotation >= 0 && o.rotation <= 3 ? o.rotation * 90 : -1;
        // The row height is given in modules and passed in dots: 4 dots per module and 3 modules
        // per row make 12.
        std::optional<BitMatrix> symbol =
            pdf417Symbol(o.data, o.rows, o.columns, o.errorLevel, angle, o.moduleSize,
                         o.moduleSize * o.rowHeight);
        if (!symbol) {
            note(ObjectKind::Barcode2D, n, "PDF417 数据无法编码");
            return;
        }
        if (symbol->width() > tec::kGraphicSideMax || symbol->height() > tec::kGraphicSideMax) {
            note(ObjectKind::Barcode2D, n, "PDF417 符号太大，打印机的图形指令容纳不下");
            return;
        }
        const bool across = o.rotation == 1 || o.rotation == 3;
        const int res = set_.resolution;
        // The symbol is already turned, so the sides are swapped back as in strings().
        const int w = dotsToTenthMm(across ? symbol->height() : symbol->width(), res);
        const int h = dotsToTenthMm(across ? symbol->width() : symbol->height(), res);
        sendGraphic(ObjectKind::Barcode2D, n,
                    graphicOrigin(o.x, o.y, o.rotation, w, h, set_.offsetX, set_.offsetY), *symbol);
    }

    // AT is the top left corner with the label offsets already added. The width sent is that of
    // the turned bitmap. When compression fails, a note takes the command's place.
    void sendGraphic(ObjectKind kind, int n, Point at, const BitMatrix& bitmap)
    {
        std::optional<std::string> compressed = compressGraphic(bitmap);
        if (!compressed) {
            note(kind, n, "图形太大，打印机的图形指令容纳不下");
            return;
        }
        add(tec::graphic(at.x, at.y, bitmap.width(), *compressed));
    }

    const LabelState& s_;
    const LabelSettings& set_;
    GlyphRenderer* glyphs_;
    const PictureLoader* pictures_;
    // Barcodes and texts count separately, and both counts start afresh with each builder, hence
    // with each job.
    JobCounter barcodeNumber_;
    JobCounter textNumber_;
};

}  // namespace

CutFlags CutFlags::fromCutMode(int cutMode)
{
    // Cut mode 0 gives interval 0 and no cut, 1 gives interval 1 with a cut, and any other value
    // gives interval 0 with a cut.
    return {cutMode == 1 ? 1 : 0, cutMode != 0};
}

// CUTFLAGS is output only: it is overwritten from the current cut mode, and the caller can hand it
// to buildFeedJob() later. barcodes() must stay ahead of barcodes2D(), as they share one counter.
Job buildPrintJob(const LabelState& state, int copies, GlyphRenderer& glyphs,
                  const PictureLoader& pictures, CutFlags& cutFlags)
{
    JobBuilder b(state, &glyphs, &pictures);
    b.head();
    b.frameAndGrid();
    b.barcodes();
    b.barcodes2D();
    b.strings();
    b.pictures();
    b.lines();
    b.texts();
    const LabelSettings& set = state.settings;
    cutFlags = CutFlags::fromCutMode(set.cutMode);
    b.tail({copies, cutFlags.cutInterval, set.sensorType, cutFlags.cut, set.speed,
            set.mode == 1 ? 0 : 2, set.direction});
    // The job is a member of a local object, so without the move it would be copied.
    return std::move(b.job);
}

// Feeds one label with nothing drawn on it. The cut comes from CUTFLAGS, not from the cut mode now
// in the settings. The null renderer and loader are never reached, since only head() and tail()
// are called.
Job buildFeedJob(const LabelState& state, const CutFlags& cutFlags)
{
    JobBuilder b(state, nullptr, nullptr);
    b.head();
    const LabelSettings& set = state.settings;
    // The feed's ribbon digit is 1 where a print job writes 2; printers in
    // use are set up for it, so it stays.
    b.tail({1, cutFlags.cutInterval, set.sensorType, cutFlags.cut, set.speed,
            set.mode == 1 ? 0 : 1, set.direction});
    return std::move(b.job);
}

}  // namespace zvtec
