// Shared by the Tagpress tests: a synthetic font file, a reporter that keeps
// what it is given, and scratch files.
#pragma once

#include "tagpress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace tagpress_test {

// Glyph `index` of a synthetic font: byte j is 0x0A + 7j + 31*index, so each
// glyph differs from its neighbours and glyph 0 starts with 0x0A (LF).
inline std::string glyphPattern(int index, int bytes) {
    std::string g(static_cast<std::size_t>(bytes), '\0');
    for (int j = 0; j < bytes; ++j) g[j] = static_cast<char>((0x0A + 7 * j + 31 * index) & 0xFF);
    return g;
}

inline void writeFont(const std::string& path, int glyphs, int bytesPerGlyph) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < glyphs; ++i) out << glyphPattern(i, bytesPerGlyph);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Message {
    int code;
    std::string caption, message, detail;
};

// Installs itself as the reporter for its lifetime.
class ReportCapture {
public:
    ReportCapture() { TagpressSetReporter(&ReportCapture::receive, this); }
    ~ReportCapture() { TagpressSetReporter(nullptr, nullptr); }
    std::vector<Message> messages;
    int lastCode() const { return messages.empty() ? TAGPRESS_OK : messages.back().code; }

private:
    static void receive(const TagpressReport* r, void* self) {
        static_cast<ReportCapture*>(self)->messages.push_back(
            {r->code, r->caption, r->message, r->detail});
    }
};

// A scratch folder removed at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tagpress.XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name, const std::string& content = {}) const {
        const std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::string path;
};

}  // namespace tagpress_test
