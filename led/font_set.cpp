// Font-set transfer: u16 20, u16 0, u32 file size + 12, u32 0, the file.
#include "font_set.h"

#include <fstream>

#include "bytes.h"
#include "protocol.h"

namespace lumacast {
namespace {

constexpr uint16_t kFontSetType = 20;
// Two 16-bit and two 32-bit fields make 12 bytes.
constexpr size_t kFontSetHeader = 12;
constexpr uint8_t kFontMagic[2] = {0xEE, 0x00};

}  // namespace

LedError fontSetTransfer(const std::string& path, std::vector<uint8_t>& out) {
    // Opening at the end lets tellg give the file size at once.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return LedError::FileUnreadable;
    const std::streamoff size = f.tellg();
    if (size < 0) return LedError::FileUnreadable;
    // A controller receives at most one buffer's worth.
    if (static_cast<size_t>(size) + kFontSetHeader > kReceiveBufferSize) return LedError::FileTooLarge;
    // The zero fill supplies the two header fields that are not written below.
    out.assign(kFontSetHeader + static_cast<size_t>(size), 0);
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(out.data() + kFontSetHeader), size)) return LedError::FileUnreadable;
    // The size test must come first: with a 1-byte file the buffer has 13 bytes and the second
    // magic byte would lie past its end.
    if (size < 2 || out[kFontSetHeader] != kFontMagic[0] || out[kFontSetHeader + 1] != kFontMagic[1])
        return LedError::FontBadHeader;
    store16(&out[0], kFontSetType);
    // The length counts the header too, so a 1000-byte font stores 1012.
    store32(&out[4], static_cast<uint32_t>(size) + kFontSetHeader);
    return LedError::Ok;
}

}  // namespace lumacast
