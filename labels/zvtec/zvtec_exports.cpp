// The C interface: each export takes the process-wide lock, converts its
// arguments and calls the label state; nothing here decides anything else.
#include "zvteclib.h"

#include "file_io.h"

#include "label_jobs.h"
#include "preview_dialog.h"
#include "shared_state.h"

#include <algorithm>
#include <climits>
#include <string_view>

using zvtec::ErrorCode;
using zvtec::LabelState;
using zvtec::lockLabelState;

namespace {

// A null pointer becomes an empty view, so the code behind this interface sees null and "" alike.
// The view only borrows the caller's bytes and must not outlive the call.
std::string_view text(const char* p) { return p ? std::string_view(p) : std::string_view(); }

// Runs OP on the locked state. No exception may cross the C boundary: one
// that escapes (only allocation failure can) is reported as FAILURE_RESULT.
template <typename Op>
int call(Op op, int failureResult = 0)
{
    try {
        // state is a local of this block, so the lock is held until OP has produced its int. It is
        // released on a normal return and also while an exception unwinds, before the handler
        // below runs.
        auto state = lockLabelState();
        return op(*state);
    } catch (...) {
        return failureResult;
    }
}

// The interface's convention for setters and loading: 1 for accepted, 0 for refused. The reason
// for a refusal is read separately through TEC_GetLastError.
int asResult(bool ok) { return ok ? 1 : 0; }

// Print, feed and preview take the lock themselves (the preview lets it go
// while its dialog is open). No exception may cross the C boundary.
template <typename Op>
int unlocked(Op op)
{
    try {
        return op();
    } catch (...) {
        // Print, feed and preview are documented to return 1 in every case, so an exception must
        // not show up as another value.
        return 1;
    }
}

} // namespace

extern "C" {

int TEC_LoadFormatFile(const char* fileName)
{
    // The name goes in as an unowned view, which is enough because the lambda runs to its end
    // before this function returns.
    return call([&](LabelState& s) { return asResult(s.load(text(fileName))); });
}

// Both ways out give 1: the lambda ignores what save returns, and 1 is also passed to call as the
// failure result, replacing its default of 0.
int TEC_SaveFormatFile(const char* fileName)
{
    // A file that cannot be written is not reported to the caller.
    return call([&](LabelState& s) { s.save(text(fileName)); return 1; }, 1);
}

int TEC_SetPrinterName(const char* name)
{
    // Null and "" arrive here as the same empty view, which is why the header can list both under
    // one refusal.
    return call([&](LabelState& s) { return asResult(s.setPrinterName(text(name))); });
}

int TEC_SetLabelSize(int width, int height, int gap)
{
    // The three sizes travel in one call under one lock, so no other thread can see a new width
    // beside an old height.
    return call([&](LabelState& s) { return asResult(s.setLabelSize(width, height, gap)); });
}

// The single-value setters differ only in the method they reach. No range is checked here: for the
// density limit of -10..10 given in the header, 11 is passed on as it is, and the false that comes
// back turns into 0.
int TEC_SetMode(int v) { return call([&](LabelState& s) { return asResult(s.setMode(v)); }); }
int TEC_SetDensity(int v) { return call([&](LabelState& s) { return asResult(s.setDensity(v)); }); }
int TEC_SetSpeed(int v) { return call([&](LabelState& s) { return asResult(s.setSpeed(v)); }); }
int TEC_SetResolution(int v) { return call([&](LabelState& s) { return asResult(s.setResolution(v)); }); }
int TEC_SetOffset(int x, int y) { return call([&](LabelState& s) { return asResult(s.setOffset(x, y)); }); }
int TEC_SetLabelBox(int v) { return call([&](LabelState& s) { return asResult(s.setLabelBox(v)); }); }
int TEC_SetLabelGrid(int v) { return call([&](LabelState& s) { return asResult(s.setLabelGrid(v)); }); }
int TEC_SetDirection(int v) { return call([&](LabelState& s) { return asResult(s.setDirection(v)); }); }
int TEC_SetCutMode(int v) { return call([&](LabelState& s) { return asResult(s.setCutMode(v)); }); }
int TEC_SetPeelMode(int v) { return call([&](LabelState& s) { return asResult(s.setPeelMode(v)); }); }
int TEC_SetSensorType(int v) { return call([&](LabelState& s) { return asResult(s.setSensorType(v)); }); }
int TEC_SetVersion(int v) { return call([&](LabelState& s) { return asResult(s.setVersion(v)); }); }

int TEC_SetColorTable(int index, int red, int green, int blue)
{
    // The result says only whether the entry was accepted. When index is 0 or -1 and a free number
    // is picked, that number is not handed back.
    return call([&](LabelState& s) { return asResult(s.setColor(index, red, green, blue)); });
}

int TEC_SetFieldValue(int field, const char* value)
{
    // A null value is legal here, unlike for the printer name: it becomes an empty view and so an
    // empty field.
    return call([&](LabelState& s) { return asResult(s.setFieldValue(field, text(value))); });
}

int TEC_SetBarcodeFormat(int index, int x, int y, int symbology, int narrow, int wide,
                         int height, int reserved, int rotation, const char* data)
{
    return call([&](LabelState& s) {
        // The braces fill the parameter by position and every entry is an int, so two swapped
        // values would still compile. Keep this order in step with the type setBarcode takes.
        return asResult(s.setBarcode(index, {x, y, symbology, narrow, wide, height, reserved, rotation},
                                     text(data)));
    });
}

int TEC_SetBarcode2DFormat(int index, int x, int y, int kind, int moduleSize, int reserved1,
                           int rowHeight, int rows, int columns, int errorLevel, int reserved2,
                           int rotation, const char* data)
{
    return call([&](LabelState& s) {
        // Eleven ints by position. The two reserved ones are passed in their places rather than
        // dropped, because leaving one out would shift each value behind it.
        return asResult(s.setBarcode2D(index,
                                       {x, y, kind, moduleSize, reserved1, rowHeight, rows, columns,
                                        errorLevel, reserved2, rotation},
                                       text(data)));
    });
}

int TEC_SetStringFormat(int index, int x, int y, const char* faceName, int height, int width,
                        int style, int rotation, const char* data)
{
    return call([&](LabelState& s) {
        // Position and face name go in as separate arguments, so the brace list starts at height
        // and holds four ints, not the position as in the barcode setters.
        return asResult(s.setString(index, x, y, text(faceName), {height, width, style, rotation},
                                    text(data)));
    });
}

int TEC_SetPictureFormat(int index, int x, int y, int width, int height, int rotation,
                         const char* fileName)
{
    return call([&](LabelState& s) {
        // Only the file's name is passed on; this function does not open the picture.
        return asResult(s.setPicture(index, {x, y, width, height, rotation}, text(fileName)));
    });
}

int TEC_SetLineFormat(int index, int x1, int y1, int x2, int y2, int kind, int width, int radius)
{
    return call([&](LabelState& s) {
        // A line has no text, so its seven ints are the whole value and no view is needed.
        return asResult(s.setLine(index, {x1, y1, x2, y2, kind, width, radius}));
    });
}

int TEC_SetTextFormat(int index, int x, int y, const char* fontLetter, int vertical,
                      int horizontal, int reserved, int rotation, const char* data)
{
    return call([&](LabelState& s) {
        // The font letter is passed as a text, not as a single char, so a null, empty or longer
        // argument reaches setText whole and is judged there.
        return asResult(s.setText(index, x, y, text(fontLetter),
                                  {vertical, horizontal, reserved, rotation}, text(data)));
    });
}

int TEC_PrintLabel(int copies)
{
    // This must not go through call: printLoadedLabel takes the lock itself, and the same thread
    // would then ask for it while already holding it.
    return unlocked([&] { return zvtec::printLoadedLabel(copies); });
}

int TEC_FeedLabel(void)
{
    return unlocked([] { return zvtec::feedLoadedLabel(); });
}

int TEC_PreviewLabel(void)
{
    return unlocked([] { return zvtec::previewLoadedLabel(); });
}

int TEC_GetLastError(void)
{
    // The code is read under the lock too, so it cannot be caught halfway through another thread's
    // call. Nothing is reset, and asking twice gives the same answer if no other call came
    // between.
    return call([&](LabelState& s) { return static_cast<int>(s.lastError); });
}

// Meant to be usable in two steps: ask for the length with a null buffer, then call again with a
// buffer of that length plus one for the closing zero.
int TEC_GetLastErrorText(char* buffer, int size)
{
    return call([&](LabelState& s) {
        // A negative size gives 0, not the text's length, which tells it apart from size 0.
        if (size < 0)
            return 0;
        // Converted before anything is measured, since both the copy limit and the returned length
        // count GBK bytes, not UTF-8 bytes.
        const std::string gbk = zvtec::utf8ToGbk(s.lastErrorText());
        // size must be at least 1 here: the zero needs a byte, and size - 1 below would wrap
        // around as an unsigned number if size were 0.
        if (buffer != nullptr && size > 0) {
            // Whole characters only: a GBK lead byte (0x81..0xFE) takes the
            // byte after it along.
            size_t n = 0;
            while (n < gbk.size()) {
                // The test on n + 1 covers a lead byte that ends the text: it counts as one byte,
                // so n never passes the end.
                const size_t step = static_cast<unsigned char>(gbk[n]) >= 0x81 && n + 1 < gbk.size() ? 2 : 1;
                // One byte stays reserved for the zero. With "ab" and one two-byte character (4
                // bytes) and size 4, three bytes are usable: n reaches 2, then 2 + 2 > 3 stops the
                // loop. The buffer holds "ab" and the function returns 4.
                if (n + step > size_t(size) - 1)
                    break;
                n += step;
            }
            // std::string::copy writes no terminator, so the zero is stored by hand; n is at most
            // size - 1, which keeps it inside the buffer.
            gbk.copy(buffer, n);
            buffer[n] = '\0';
        }
        // This is the full length, not the number of bytes copied, so a result of size or more
        // tells the caller the text was cut. The minimum keeps the cast within int.
        return static_cast<int>(std::min<size_t>(gbk.size(), INT_MAX));
    });
}

// The ZV_ functions add no lock and no handler of their own; both come from the TEC_ function they
// call, so a change there covers both names.
int ZV_LoadFormatFile(const char* fileName) { return TEC_LoadFormatFile(fileName); }
int ZV_SaveFormatFile(const char* fileName) { return TEC_SaveFormatFile(fileName); }
int ZV_SetPrinterName(const char* name) { return TEC_SetPrinterName(name); }
int ZV_SetLabelSize(int width, int height, int gap) { return TEC_SetLabelSize(width, height, gap); }
int ZV_SetMode(int v) { return TEC_SetMode(v); }
int ZV_SetDensity(int v) { return TEC_SetDensity(v); }
int ZV_SetSpeed(int v) { return TEC_SetSpeed(v); }
int ZV_SetResolution(int v) { return TEC_SetResolution(v); }
int ZV_SetOffset(int x, int y) { return TEC_SetOffset(x, y); }
int ZV_SetLabelBox(int v) { return TEC_SetLabelBox(v); }
int ZV_SetLabelGrid(int v) { return TEC_SetLabelGrid(v); }
int ZV_SetDirection(int v) { return TEC_SetDirection(v); }
int ZV_SetCutMode(int v) { return TEC_SetCutMode(v); }
int ZV_SetPeelMode(int v) { return TEC_SetPeelMode(v); }
int ZV_SetSensorType(int v) { return TEC_SetSensorType(v); }
int ZV_SetVersion(int v) { return TEC_SetVersion(v); }
int ZV_SetColorTable(int index, int red, int green, int blue)
{
    return TEC_SetColorTable(index, red, green, blue);
}
int ZV_SetFieldValue(int field, const char* value) { return TEC_SetFieldValue(field, value); }
int ZV_SetBarcodeFormat(int index, int x, int y, int symbology, int narrow, int wide, int height,
                        int reserved, int rotation, const char* data)
{
    return TEC_SetBarcodeFormat(index, x, y, symbology, narrow, wide, height, reserved, rotation, data);
}
int ZV_SetBarcode2DFormat(int index, int x, int y, int kind, int moduleSize, int reserved1,
                          int rowHeight, int rows, int columns, int errorLevel, int reserved2,
                          int rotation, const char* data)
{
    // Forwarded by position among many ints, so a parameter added to the TEC_ function has to be
    // placed at the same spot here.
    return TEC_SetBarcode2DFormat(index, x, y, kind, moduleSize, reserved1, rowHeight, rows, columns,
                                  errorLevel, reserved2, rotation, data);
}
int ZV_SetStringFormat(int index, int x, int y, const char* faceName, int height, int width,
                       int style, int rotation, const char* data)
{
    return TEC_SetStringFormat(index, x, y, faceName, height, width, style, rotation, data);
}
int ZV_SetPictureFormat(int index, int x, int y, int width, int height, int rotation,
                        const char* fileName)
{
    return TEC_SetPictureFormat(index, x, y, width, height, rotation, fileName);
}
int ZV_SetLineFormat(int index, int x1, int y1, int x2, int y2, int kind, int width, int radius)
{
    return TEC_SetLineFormat(index, x1, y1, x2, y2, kind, width, radius);
}
int ZV_SetTextFormat(int index, int x, int y, const char* fontLetter, int vertical, int horizontal,
                     int reserved, int rotation, const char* data)
{
    return TEC_SetTextFormat(index, x, y, fontLetter, vertical, horizontal, reserved, rotation, data);
}
// Through the TEC_ name these three still enter without the lock held, as the functions behind
// them require.
int ZV_PrintLabel(int copies) { return TEC_PrintLabel(copies); }
int ZV_PreviewLabel(void) { return TEC_PreviewLabel(); }
int ZV_FeedLabel(void) { return TEC_FeedLabel(); }
int ZV_GetLastError(void) { return TEC_GetLastError(); }
int ZV_GetLastErrorText(char* buffer, int size) { return TEC_GetLastErrorText(buffer, size); }

} // extern "C"
