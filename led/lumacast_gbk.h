// GBK text from the caller to Unicode for rendering.
#pragma once

#include <string>

namespace lumacast {

// Bytes that are not GBK become U+FFFD.
std::u32string gbkToUtf32(const std::string& gbk);
std::string utf32ToUtf8(const std::u32string& s);

}  // namespace lumacast
