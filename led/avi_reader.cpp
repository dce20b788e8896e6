// RIFF AVI parsing: hdrl/strl for the first video stream's format, movi for
// its frame chunks ("NNdc" / "NNdb"), 'rec ' lists included.
#include "avi_reader.h"

#include <cstring>
#include <fstream>

#include "bytes.h"
#include "jpeg_decode.h"

namespace lumacast {
namespace {

// Four id bytes and a 32-bit little-endian size; that size counts the body only, not this header.
constexpr size_t kChunkHeader = 8;
constexpr size_t kBitmapInfoSize = 40;
constexpr uint32_t kCompressionRgb = 0;

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

bool readFile(const std::string& path, std::vector<uint8_t>& out, size_t cap) {
    // Opening at the end makes tellg give the file size, so the cap is checked before any memory
    // is taken.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    const std::streamoff size = f.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast to an unsigned type.
    if (size < 0 || static_cast<size_t>(size) > cap) return false;
    out.resize(static_cast<size_t>(size));
    f.seekg(0);
    return static_cast<bool>(f.read(reinterpret_cast<char*>(out.data()), size));
}

}  // namespace

std::unique_ptr<AviReader> AviReader::open(const std::string& path, size_t maxFileBytes) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<AviReader> r(new AviReader);
    if (!readFile(path, r->file_, maxFileBytes) || !r->parse()) return nullptr;
    return r;
}

bool AviReader::parse() {
    const uint8_t* d = file_.data();
    const size_t n = file_.size();
    if (n < 12 || !isId(d, "RIFF") || !isId(d + 8, "AVI ")) return false;
    int streamNo = -1;
    bool haveFormat = false;
    bool currentIsVideo = false;
    // Walks chunks, descending into LISTs; `end` bounds each level.
    struct Level {
        size_t pos, end;
    };
    // The RIFF size leaves out the first 8 bytes, hence the 8 added. The smaller of the two ends
    // wins, so no chunk reaches past the bytes read.
    std::vector<Level> stack{{12, std::min<size_t>(n, 8 + static_cast<size_t>(load32(d + 4)))}};
    while (!stack.empty()) {
        Level& lv = stack.back();
        if (lv.pos + kChunkHeader > lv.end) {
            stack.pop_back();
            continue;
        }
        const uint8_t* c = d + lv.pos;
        const size_t size = load32(c + 4);
        const size_t body = lv.pos + kChunkHeader;
        // The check above guarantees body <= lv.end, so the subtraction cannot wrap.
        if (size > lv.end - body) break;  // a cut file: keep what came before
        // Bodies are padded to even length: a size of 5 moves on by 6. This must come before the
        // push below, which may move the stack's storage and leave lv dangling.
        lv.pos = body + size + (size & 1);
        if (isId(c, "LIST")) {
            if (size >= 4) stack.push_back(Level{body + 4, body + size});
            continue;
        }
        if (isId(c, "strh") && size >= 8) {
            // Every stream counts, not just video, because the digits of a frame chunk's id number
            // all streams. With audio first and video second, the frames are "01dc".
            ++streamNo;
            currentIsVideo = isId(d + body, "vids");
        } else if (isId(c, "strf") && currentIsVideo && videoStream_ < 0 && size >= kBitmapInfoSize) {
            const uint8_t* bi = d + body;
            const int32_t w = static_cast<int32_t>(load32(bi + 4));
            const int32_t h = static_cast<int32_t>(load32(bi + 8));
            const uint16_t bits = load16(bi + 14);
            const uint32_t compression = load32(bi + 16);
            // A negative height is legal and means rows stored top first. Its lower bound also
            // keeps the negation below from overflowing.
            if (w <= 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide || h < -kMaxPictureSide) return false;
            if (compression == kCompressionRgb && bits == 24) {
                mjpeg_ = false;
            } else if (isId(bi + 16, "MJPG")) {
                mjpeg_ = true;
            } else {
                return false;
            }
            width_ = w;
            height_ = h < 0 ? -h : h;
            bottomUp_ = h > 0;
            videoStream_ = streamNo;
            haveFormat = true;
        } else if (videoStream_ >= 0 && c[0] >= '0' && c[0] <= '9' && c[1] >= '0' && c[1] <= '9' &&
                   (c[0] - '0') * 10 + (c[1] - '0') == videoStream_ && c[2] == 'd' && (c[3] == 'c' || c[3] == 'b')) {
            // Offset and size were checked against the level's end, so decode can rely on the
            // range lying inside file_.
            frames_.emplace_back(body, size);
        }
    }
    return haveFormat;
}

bool AviReader::decode(const uint8_t* data, size_t n, Picture& frame) const {
    if (mjpeg_) return decodeJpeg(data, n, frame, kMaxPicturePixels);
    // DIB rows are padded to 4 bytes: width 5 needs 15 bytes and takes 16.
    const size_t stride = (static_cast<size_t>(width_) * 3 + 3) & ~size_t{3};
    if (n < stride * static_cast<size_t>(height_)) return false;
    frame = Picture(width_, height_);
    for (int y = 0; y < height_; ++y) {
        // In a bottom-up picture of height 4, output row 0 comes from stored row 3.
        const int srcRow = bottomUp_ ? height_ - 1 - y : y;
        std::memcpy(frame.pixel(0, y), data + static_cast<size_t>(srcRow) * stride, static_cast<size_t>(width_) * 3);
    }
    return true;
}

bool AviReader::next(Picture& frame) {
    while (cursor_ < frames_.size()) {
        // The cursor moves before decoding, so after a frame that fails the next call goes on with
        // the one behind it.
        const auto [off, size] = frames_[cursor_++];
        if (size == 0) continue;  // a dropped frame
        return decode(file_.data() + off, size, frame);
    }
    return false;
}

}  // namespace lumacast
