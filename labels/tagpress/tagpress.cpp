// The C exports: check pointers, convert, hand over to the one Writer, and
// turn its outcome into the message and the 1/0 result. No exception leaves.
#include "tagpress.h"

#include "reporter.h"
#include "tec452_writer.h"

#include <new>

namespace {

// One Writer, built on first use, is the state all the drawing exports share. Tec452Init opens it,
// Tec452Char, Tec452Hz, Tec452Bar and Tec452Setup refuse unless it is open, and Tec452Close closes
// it.
tagpress::Writer& writer() {
    static tagpress::Writer w;
    return w;
}

// A failure is reported before 0 is returned, so a registered reporter runs inside the caller's
// export call.
int finish(const tagpress::Outcome& o) {
    if (o.ok()) return 1;
    tagpress::report(o.code, o.detail);
    return 0;
}

int refuse(int code) { return finish({code, {}}); }

template <typename Call>
int guarded(Call&& call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        // This handler must stay ahead of the catch-all, or running out of memory would be
        // reported as a write error.
        return refuse(TAGPRESS_E_NO_MEMORY);
    } catch (...) {
        return refuse(TAGPRESS_E_WRITE);
    }
}

}  // namespace

extern "C" {

int Tec452Init(int pitch, int width, int length, const char* port) {
    return guarded([&] {
        // A null or empty port also closes the Writer, so a failed call does not leave an earlier
        // port in use.
        if (!port || !*port) {
            writer().close();
            return refuse(TAGPRESS_E_BAD_ARGUMENT);
        }
        const std::string path(port);
        // The opener holds path by reference, so init must call it before returning and not keep
        // it.
        return finish(writer().init(
            [&](std::string& detail) { return tagpress::openDevicePort(path, detail); }, pitch,
            width, length));
    });
}

int Tec452Char(int x, int y, int hmag, int vmag, const char* font, int num2, const char* text,
               const char* data) {
    return guarded([&] {
        // Checked before the pointers: a closed Writer and a null font together give
        // TAGPRESS_E_NOT_OPEN.
        if (!writer().isOpen()) return refuse(TAGPRESS_E_NOT_OPEN);
        if (!font || !text || !data) return refuse(TAGPRESS_E_BAD_ARGUMENT);
        return finish(writer().text({x, y, hmag, vmag, font, num2, text, data}));
    });
}

int Tec452Hz(int x, int y, int mode, const char* gb2312, int d, const char* fontFile) {
    return guarded([&] {
        if (!writer().isOpen()) return refuse(TAGPRESS_E_NOT_OPEN);
        // Only null is refused here; empty strings go on to the Writer.
        if (!gb2312 || !fontFile) return refuse(TAGPRESS_E_BAD_ARGUMENT);
        return finish(writer().chinese(x, y, mode, gb2312, d, fontFile));
    });
}

int Tec452Bar(int x, int y, const char* type, int digit, int module, int rotation, int height,
              const char* data) {
    return guarded([&] {
        if (!writer().isOpen()) return refuse(TAGPRESS_E_NOT_OPEN);
        if (!type || !data) return refuse(TAGPRESS_E_BAD_ARGUMENT);
        return finish(writer().barcode({x, y, type, digit, module, rotation, height, data}));
    });
}

int Tec452Setup(int labels, int cut, int sensor, const char* issueMode, int speed, int ribbon,
                int direction, int status) {
    return guarded([&] {
        if (!writer().isOpen()) return refuse(TAGPRESS_E_NOT_OPEN);
        if (!issueMode) return refuse(TAGPRESS_E_BAD_ARGUMENT);
        // The values fill the argument by position, so two swapped ints would still compile.
        return finish(
            writer().issue({labels, cut, sensor, issueMode, speed, ribbon, direction, status}));
    });
}

void Tec452Close(void) { writer().close(); }

// A null reporter sends messages back to standard error. The context must outlive its
// registration, as each report passes it on.
void TagpressSetReporter(TagpressReporter reporter, void* context) {
    tagpress::setReporter(reporter, context);
}

}  // extern "C"
