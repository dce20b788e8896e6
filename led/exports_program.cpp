// Program exports, the program send and the font-set download: argument
// checks, GBK to Unicode, then the builder under the program lock.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "avi_reader.h"
#include "lumacast_errors.h"
#include "font_set.h"
#include "lumacast_gbk.h"
#include "link_manager.h"
#include "local_time.h"
#include "lumacast.h"
#include "program_builder.h"
#include "program_state.h"
#include "text_raster.h"

using namespace lumacast;

namespace {

// The process-wide program; callers on several threads take turns.
struct Program {
    // raster() and the builder calls below take no lock of their own, so an export locks this
    // before it touches either and holds it until its result is recorded.
    std::mutex lock;
    ProgramBuilder builder;
    std::unique_ptr<FreeTypeRasterizer> rasterizer;

    Rasterizer& raster() {
        // Created at the first call that needs text drawn. The test and the assignment are not
        // atomic, so the caller must already hold the lock.
        if (!rasterizer) rasterizer = std::make_unique<FreeTypeRasterizer>();
        return *rasterizer;
    }
};

Program& program() {
    // A function-local static is built once even when two threads make the first call together, so
    // the lock inside it exists before anyone tries to take it.
    static Program p;
    return p;
}

// Movie files are read whole; larger ones are refused.
constexpr size_t kMaxMovieBytes = size_t{256} * 1024 * 1024;

// Success also writes the last error, so an old failure does not linger after a call that worked.
int32_t result(bool ok, LedError fallback) {
    setLastError(ok ? LedError::Ok : fallback);
    return ok ? 1 : 0;
}

// Runs an export body; no exception leaves the library.
template <class F>
int32_t guarded(F&& body) {
    try {
        return body();
    } catch (...) {
        // Any exception type ends up as this one code. The stack has unwound by now, so a
        // lock_guard inside the body has already released the program.
        setLastError(LedError::OutOfMemory);
        return 0;
    }
}

FontSpec fontSpec(const char* font, int32_t size, uint32_t colorref, int32_t mode) {
    FontSpec f;
    // The name arrives as GBK bytes and is stored as UTF-8. A null font becomes an empty family
    // instead of being refused.
    f.family = font ? utf32ToUtf8(gbkToUtf32(font)) : std::string();
    f.pointSize = size;
    f.colorref = colorref;
    // Modes 1 and 2 ask for monochrome glyphs; any other mode leaves the flag false.
    f.monochrome = mode == 1 || mode == 2;
    return f;
}

// Takes the failure reason from the builder, so it has to run under the program lock, before
// another thread's call can replace that error.
int32_t builderResult(bool ok, const ProgramBuilder& b) {
    setLastError(ok ? LedError::Ok : b.error());
    return ok ? 1 : 0;
}

}  // namespace

// Copies the stream under the lock, so the caller can work on it while other threads go on editing
// the program. Without a program it returns false and leaves out as it was.
bool lumacast::programSnapshot(std::vector<uint8_t>& out) {
    Program& p = program();
    std::lock_guard<std::mutex> g(p.lock);
    if (!p.builder.hasProgram()) return false;
    out = p.builder.stream();
    return true;
}

extern "C" {

LUMACAST_EXPORT int32_t MakeRoot(int32_t type, int32_t mode) {
    return guarded([&] {
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        // The builder call is an argument, so it has finished before builderResult reads error()
        // through the reference.
        return builderResult(p.builder.makeRoot(type, mode), p.builder);
    });
}

LUMACAST_EXPORT int32_t AddLeaf(int32_t pageParam) {
    return guarded([&] {
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        return builderResult(p.builder.addLeaf(pageParam), p.builder);
    });
}

LUMACAST_EXPORT int32_t AddWindow(const LedImage* image, int32_t width, int32_t height, const LedRect* rect, int32_t p5,
                                  int32_t p6, int32_t p7) {
    return guarded([&] {
        // Missing pixels are accepted when the image has no area, because no row is copied then. A
        // width or height of zero passes; negative ones stop here, before the casts below could
        // turn them into huge sizes.
        if (!image || !rect || (!image->bgr && image->width > 0 && image->height > 0) || width < 0 || height < 0)
            return result(false, LedError::NullArgument);
        // Checked before the picture is allocated. The product is formed in size_t, so it does not
        // depend on int range.
        if (width > kMaxPictureSide || height > kMaxPictureSide ||
            static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxPicturePixels)
            return result(false, LedError::PictureTooLarge);
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        // Asked before the allocation and the copy, so a program that cannot take a picture costs
        // neither.
        if (!p.builder.ready()) return builderResult(false, p.builder);
        Picture pic(width, height);
        // Outside the caller's image the area is black.
        const int w = std::min(width, std::max(image->width, 0));
        const int h = std::min(height, std::max(image->height, 0));
        // The stride must cover the clipped row at 3 bytes per pixel: 10 columns need at least 30,
        // however wide the source is. A negative stride is refused by the same test, but with
        // nothing to copy the stride is not looked at.
        if (w > 0 && image->stride < w * 3) return result(false, LedError::NullArgument);
        // Rows are copied one at a time because the source stride may include padding. The offset
        // is computed in size_t so that a large image does not overflow int.
        for (int y = 0; y < h; ++y)
            std::memcpy(pic.pixel(0, y), image->bgr + static_cast<size_t>(y) * static_cast<size_t>(image->stride),
                        static_cast<size_t>(w) * 3);
        // The builder takes p7 ahead of p5 and p6; AddText and AddString reorder their parameters
        // in a similar way, so keep the order when editing.
        return builderResult(p.builder.addPicture(pic, *rect, p7, p5, p6), p.builder);
    });
}

LUMACAST_EXPORT int32_t AddText(const char* text, const LedRect* rect, int32_t p3, int32_t p4, int32_t p5,
                                const char* font, int32_t size, uint32_t colorref) {
    return guarded([&] {
        if (!text || !rect) return result(false, LedError::NullArgument);
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        // Tested before rendering, so no text is drawn for a program that could not accept it.
        if (!p.builder.ready()) return builderResult(false, p.builder);
        Picture pic;
        if (!p.raster().render(gbkToUtf32(text), fontSpec(font, size, colorref, p.builder.mode()), pic)) {
            // A failed render is classified by the size it left in pic: too wide or too many
            // pixels means the text was too large, anything else is a rendering failure.
            const bool tooLarge = pic.width > kMaxPictureSide ||
                                  static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height) > kMaxPicturePixels;
            return result(false, tooLarge ? LedError::PictureTooLarge : LedError::TextRenderFailed);
        }
        return builderResult(p.builder.addPicture(pic, *rect, p5, p3, p4), p.builder);
    });
}

LUMACAST_EXPORT int32_t AddString(const char* text, const LedRect* rect, int32_t p3, int32_t p4, int32_t p5,
                                  int32_t p6, int32_t p7) {
    return guarded([&] {
        if (!text || !rect) return result(false, LedError::NullArgument);
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        // The text goes on as the caller's GBK bytes, with no conversion and no rasterizer, unlike
        // AddText. The builder's own return value covers the state of the program.
        return builderResult(p.builder.addString(text, *rect, p5, p3, p4, p7, p6), p.builder);
    });
}

LUMACAST_EXPORT int32_t AddDateTime(const LedRect* rect, int32_t p2, const char* font, int32_t size,
                                    uint32_t colorref, int32_t format) {
    return guarded([&] {
        if (!rect) return result(false, LedError::NullArgument);
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        // Read from the local clock at the time of the call and handed over as a plain number.
        const int year = localSystemTime().year;
        // The rasterizer is passed along with the font, in contrast to AddText, which renders
        // first and adds a finished picture.
        return builderResult(p.builder.addClock(*rect, p2, fontSpec(font, size, colorref, p.builder.mode()), format,
                                                year, p.raster()),
                             p.builder);
    });
}

// Shared body of the two count exports, which differ just in the down flag. A null reference time
// is refused like a null rectangle.
static int32_t addCount(const LedRect* rect, int32_t p2, const char* font, int32_t size, uint32_t colorref, int32_t p6,
                        const LedSystemTime* reference, bool down) {
    return guarded([&] {
        if (!rect || !reference) return result(false, LedError::NullArgument);
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        return builderResult(p.builder.addCount(*rect, p2, fontSpec(font, size, colorref, p.builder.mode()), p6,
                                                *reference, down, p.raster()),
                             p.builder);
    });
}

LUMACAST_EXPORT int32_t AddCountUp(const LedRect* rect, int32_t p2, const char* font, int32_t size, uint32_t colorref,
                                   int32_t p6, const LedSystemTime* reference) {
    return addCount(rect, p2, font, size, colorref, p6, reference, false);
}

LUMACAST_EXPORT int32_t AddCountDown(const LedRect* rect, int32_t p2, const char* font, int32_t size,
                                     uint32_t colorref, int32_t p6, const LedSystemTime* reference) {
    return addCount(rect, p2, font, size, colorref, p6, reference, true);
}

LUMACAST_EXPORT int32_t AddMovie(const char* file, const LedRect* rect, uint8_t fit) {
    return guarded([&] {
        if (!file || !rect) return result(false, LedError::NullArgument);
        Program& p = program();
        std::lock_guard<std::mutex> g(p.lock);
        if (!p.builder.ready()) return builderResult(false, p.builder);
        // Movies need mode 3 or 4. Testing this first avoids reading a large file that would be
        // refused anyway.
        if (p.builder.mode() != 3 && p.builder.mode() != 4) return result(false, LedError::BadColourMode);
        auto avi = AviReader::open(file, kMaxMovieBytes);
        if (!avi) return result(false, LedError::MovieUnsupported);
        // Edges count as unsigned 16-bit values, so a stored -1 is read as 65535. An inverted
        // rectangle gives zero, not a negative size: left 100 and right 40 make a width of 0.
        const int rw = std::max(0, static_cast<int>(static_cast<uint16_t>(rect->right)) -
                                       static_cast<int>(static_cast<uint16_t>(rect->left)));
        const int rh = std::max(0, static_cast<int>(static_cast<uint16_t>(rect->bottom)) -
                                       static_cast<int>(static_cast<uint16_t>(rect->top)));
        // With fit the canvas takes the rectangle's size and frames are stretched to it. Without
        // it the canvas is the overlap: a 320-wide movie in a 128-wide rectangle shows its left
        // 128 columns, and in a 640-wide one it stays 320.
        const int w = fit ? rw : std::min(avi->width(), rw);
        const int h = fit ? rh : std::min(avi->height(), rh);
        // Both sides are at most 65535 here, so the product fits even a 32-bit size_t.
        if (static_cast<size_t>(w) * static_cast<size_t>(h) > kMaxPicturePixels)
            return result(false, LedError::PictureTooLarge);
        // Painted black once; each frame is drawn over the last.
        Picture canvas(w, h);
        Picture frame;
        // The builder pulls frames through this callback, and false means the reader has no
        // further one. It borrows avi, frame and canvas by reference, so it is valid just for the
        // duration of this call.
        const bool ok = p.builder.addMovie(*rect, [&](Picture& out) {
            if (!avi->next(frame)) return false;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int sx = x, sy = y;
                    if (fit) {
                        // Nearest-neighbour scaling with a 64-bit product. For a 320-wide frame on
                        // a 128-wide canvas, column 127 reads 127 * 320 / 128 = 317; rounding down
                        // keeps the index inside the frame.
                        sx = static_cast<int>(static_cast<int64_t>(x) * frame.width / std::max(w, 1));
                        sy = static_cast<int>(static_cast<int64_t>(y) * frame.height / std::max(h, 1));
                    }
                    // A frame smaller than the canvas leaves the earlier pixels in place there.
                    if (sx >= frame.width || sy >= frame.height) continue;
                    std::memcpy(canvas.pixel(x, y), frame.pixel(sx, sy), 3);
                }
            }
            // Copied, not moved, because the next frame is drawn on top of this canvas.
            out = canvas;
            return true;
        });
        return builderResult(ok, p.builder);
    });
}

LUMACAST_EXPORT void LED_SendToScreen(int32_t link, int32_t address, const char* ip, int32_t port) {
    guarded([&] {
        std::vector<uint8_t> copy;
        // The program lock is released again when this returns, so queueing works on a private
        // copy and does not hold up other exports.
        if (!programSnapshot(copy)) return result(false, LedError::NoProgram);
        // queueTransfer returns 0 for success and sets the last error itself. This export returns
        // nothing, so the last error is how a caller learns of a refusal.
        return linkManager().queueTransfer(link, std::move(copy), static_cast<uint8_t>(address), ip, port) == 0 ? 1 : 0;
    });
}

LUMACAST_EXPORT int32_t LED_DownLoadFontSet(int32_t link, int32_t address, const char* ip, int32_t port,
                                            const char* file) {
    const int32_t r = guarded([&] {
        if (!file) return result(false, LedError::NullArgument);
        // A null record pointer makes this a pure existence test, done before the file is read.
        // The link may still close meanwhile, and queueTransfer looks it up again.
        if (!linkManager().findLink(link, nullptr)) return result(false, LedError::UnknownLink);
        std::vector<uint8_t> transfer;
        const LedError e = fontSetTransfer(file, transfer);
        if (e != LedError::Ok) return result(false, e);
        // A refused address is the result here; no notification follows.
        return linkManager().queueTransfer(link, std::move(transfer), static_cast<uint8_t>(address), ip, port,
                                           false) == 0
                   ? 1
                   : 0;
    });
    // Failure is -1 here, not the 0 of the other exports, and that includes an exception caught by
    // guarded.
    return r == 1 ? 1 : -1;
}

}  // extern "C"
