// Whole-file reads and writes by a file name given in GBK, as the callers of
// the C interface pass it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zvtec {

// GBK bytes to UTF-8 through iconv; nothing when the bytes are not GBK.
std::optional<std::string> gbkToUtf8(std::string_view gbk);
// UTF-8 text to GBK for the C interface; characters GBK lacks become '?'
// (as does every non-ASCII byte of a text that is not UTF-8).
std::string utf8ToGbk(std::string_view utf8);

// Reads the whole file in binary. The name is converted to UTF-8 first; the
// raw bytes are tried when that fails or names no file. Nothing on failure or
// when the file holds more than MAXBYTES (a device such as /dev/zero never
// ends).
std::optional<std::string> readWholeFile(std::string_view gbkName, size_t maxBytes = SIZE_MAX);

// Creates or truncates the file and writes DATA; false when it cannot be
// created or fully written.
bool writeWholeFile(std::string_view gbkName, std::string_view data);

} // namespace zvtec
