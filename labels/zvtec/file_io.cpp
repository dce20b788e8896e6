// File access by GBK name: the names come from the caller in the system code
// page of the old platform, the file system here speaks UTF-8.
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <vector>

namespace zvtec {
namespace {

std::optional<std::string> readByName(const std::string& name, size_t maxBytes)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string data;
    char buffer[65536];
    size_t n;
    bool tooLarge = false;
    while (!tooLarge && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        tooLarge = n > maxBytes - data.size();
        if (!tooLarge)
            data.append(buffer, n);
    }
    const bool failed = tooLarge || std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return data;
}

// The UTF-8 name to open, or the raw bytes when they are not GBK.
std::string localName(std::string_view gbkName)
{
    if (auto utf8 = gbkToUtf8(gbkName))
        return *utf8;
    return std::string(gbkName);
}

} // namespace

namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::string in(text);
    std::vector<char> out(in.size() * 2 + 16);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return std::nullopt;
    return std::string(out.data(), out.size() - outLeft);
}

} // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk) { return convert("UTF-8", "GBK", gbk); }

std::string utf8ToGbk(std::string_view utf8)
{
    // GBK is never longer than UTF-8 for the same text, so the buffer of
    // convert() always suffices.
    if (auto gbk = convert("GBK//TRANSLIT", "UTF-8", utf8))
        return *gbk;
    std::string ascii;
    for (const char c : utf8)
        ascii += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return ascii;
}

std::optional<std::string> readWholeFile(std::string_view gbkName, size_t maxBytes)
{
    if (gbkName.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string converted = localName(gbkName);
    if (auto data = readByName(converted, maxBytes))
        return data;
    if (converted != gbkName)
        return readByName(std::string(gbkName), maxBytes);
    return std::nullopt;
}

bool writeWholeFile(std::string_view gbkName, std::string_view data)
{
    if (gbkName.empty() || gbkName.find('\0') != std::string_view::npos)
        return false;
    std::FILE* f = std::fopen(localName(gbkName).c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

} // namespace zvtec
