// Writer: argument checks happen before the first byte is written, so a
// refused call leaves nothing half sent on the port.
#include "tec452_writer.h"

#include "tec452_protocol.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tagpress {
namespace {

// Closes the font file on every way out of Writer::chinese. unique_ptr does not call it for a null
// pointer, which fclose could not take.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string systemText(const std::string& path, int err) {
    return path + ": " + std::strerror(err);
}

}  // namespace

// Uses port_ without testing it, so each caller must have made sure that a port is open. `failure`
// is the code to report, which lets the caller name the step that failed.
Outcome Writer::send(std::string_view command, int failure) {
    Outcome o;
    if (!port_->write(command, o.detail)) o.code = failure;
    return o;
}

// The old port is closed before the numbers are checked, so a refused label size leaves no port
// open. The size command is built before `open` runs, so bad numbers never touch the device.
Outcome Writer::init(const PortOpener& open, int pitch, int width, int length) {
    close();
    std::string size;
    if (int code = labelSizeCommand(pitch, width, length, size); code != TAGPRESS_OK)
        return {code, {}};
    Outcome o;
    port_ = open(o.detail);
    if (!port_) return {TAGPRESS_E_PORT_OPEN, o.detail};
    o = send(size, TAGPRESS_E_WRITE);
    if (!o.ok()) return o;
    return send(proto::kClear, TAGPRESS_E_WRITE);
}

// The open port is tested first, so NOT_OPEN wins over bad arguments. The format goes out before
// its data, and a failed first write holds back the second.
Outcome Writer::text(const TextArgs& args) {
    if (!port_) return {TAGPRESS_E_NOT_OPEN, {}};
    std::string format, data;
    if (int code = textCommands(args, format, data); code != TAGPRESS_OK) return {code, {}};
    Outcome o = send(format, TAGPRESS_E_WRITE);
    if (!o.ok()) return o;
    return send(data, TAGPRESS_E_WRITE);
}

// Same order as text(): both commands are built before the first is sent. If the second write
// fails, the format command has already gone out.
Outcome Writer::barcode(const BarcodeArgs& args) {
    if (!port_) return {TAGPRESS_E_NOT_OPEN, {}};
    std::string format, data;
    if (int code = barcodeCommands(args, format, data); code != TAGPRESS_OK) return {code, {}};
    Outcome o = send(format, TAGPRESS_E_WRITE);
    if (!o.ok()) return o;
    return send(data, TAGPRESS_E_WRITE);
}

Outcome Writer::issue(const IssueArgs& args) {
    if (!port_) return {TAGPRESS_E_NOT_OPEN, {}};
    std::string command;
    if (int code = issueCommand(args, command); code != TAGPRESS_OK) return {code, {}};
    return send(command, TAGPRESS_E_WRITE);
}

// Each character goes out as three writes: header, dots, end. A failure stops the loop, but the
// characters before it have already been written.
Outcome Writer::chinese(int x, int y, int mode, std::string_view gb2312, int d,
                        const std::string& fontFile) {
    if (!port_) return {TAGPRESS_E_NOT_OPEN, {}};
    int count = 0;
    if (int code = checkGlyphText(x, y, mode, d, gb2312, count); code != TAGPRESS_OK)
        return {code, {}};

    // Opened even when there are no characters, so an empty text still reports a missing font
    // file; otherwise it succeeds and writes nothing.
    File font(std::fopen(fontFile.c_str(), "rb"));
    if (!font) return {TAGPRESS_E_FONT_OPEN, systemText(fontFile, errno)};

    const int bytes = glyphBytes(d);
    std::vector<char> glyph(static_cast<std::size_t>(bytes));
    for (int i = 0; i < count; ++i, x += proto::kGlyphAdvance) {
        // The glyph is read before its header goes out, so a font fault never
        // leaves a graphic command waiting for data on the printer.
        const auto hi = static_cast<unsigned char>(gb2312[2 * i]);
        const auto lo = static_cast<unsigned char>(gb2312[2 * i + 1]);
        // Offsets count from the start of the file, so characters may come in any order. Seeking
        // past the end normally succeeds; the short read below is what reveals it.
        if (::fseeko(font.get(), static_cast<off_t>(glyphOffset(hi, lo, bytes)), SEEK_SET) != 0)
            return {TAGPRESS_E_FONT_SEEK, systemText(fontFile, errno)};
        const std::size_t got = std::fread(glyph.data(), 1, glyph.size(), font.get());
        if (got != glyph.size()) {
            // errno means something only after a read error. At a plain end of file it may hold an
            // old value, so 0 selects the fixed text instead.
            const int err = std::ferror(font.get()) ? errno : 0;
            return {TAGPRESS_E_GLYPH_DATA,
                    err ? systemText(fontFile, err) : fontFile + ": glyph past the end of the file"};
        }

        Outcome o = send(glyphHeader(x, y, d, mode), TAGPRESS_E_GLYPH_HEADER);
        if (!o.ok()) return o;
        // Passed with its length, since glyph dots may contain zero bytes.
        o = send(std::string_view(glyph.data(), glyph.size()), TAGPRESS_E_GLYPH_DATA);
        if (!o.ok()) return o;
        o = send(proto::kEnd, TAGPRESS_E_GLYPH_END);
        if (!o.ok()) return o;
    }
    return {};
}

}  // namespace tagpress
