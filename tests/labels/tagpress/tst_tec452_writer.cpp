// The Writer over a port that fails a chosen write: each failing step gives
// its own message code, a refused call writes nothing, and the port stays
// open after a failed write.
#include "tec452_writer.h"

#include "tagpress_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tagpress;
using tagpress_test::ScratchDir;

namespace {

// What a FakePort did, kept outside the port so that it can still be read after the Writer has
// destroyed the port.
struct PortLog {
    std::vector<std::string> writes;
    int failAt = -1;  // index of the write that fails; -1 for none
    bool closed = false;
};

// Closing a port means destroying it, so the destructor is where the log learns of it. The log is
// held by reference and must outlive the port.
class FakePort final : public Port {
public:
    explicit FakePort(PortLog& log) : log_(log) {}
    ~FakePort() override { log_.closed = true; }
    bool write(std::string_view bytes, std::string& detail) override {
        // Failed writes are not logged, so the number of logged writes is the index of the current
        // one.
        if (static_cast<int>(log_.writes.size()) == log_.failAt) {
            detail = "injected failure";
            // The failure happens once. If it stayed armed, each later write would fail too and go
            // unlogged, and a Writer that carried on after the failure would not be noticed.
            log_.failAt = -1;
            return false;
        }
        // Stores a copy, since the view need not stay valid after the call.
        log_.writes.emplace_back(bytes);
        return true;
    }

private:
    PortLog& log_;
};

Writer::PortOpener opener(PortLog& log) {
    // The log is captured by reference and passed on to the port, so it has to live until the
    // Writer has let go of that port.
    return [&log](std::string&) { return std::make_unique<FakePort>(log); };
}

class Tec452Writer : public ::testing::Test {
protected:
    void SetUp() override {
        font = dir.path + "/font.bin";
        tagpress_test::writeFont(font, 200, 72);
        ASSERT_TRUE(writer.init(opener(log), 380, 780, 350).ok());
        // Drops the two commands Init wrote, so that write 0 is the first write of the call under
        // test.
        log.writes.clear();
    }
    ScratchDir dir;
    std::string font;
    // Declared before the writer and so destroyed after it: a port still open at the end marks
    // this log as closed while the log still exists.
    PortLog log;
    Writer writer;
};

struct FailRow {
    const char* name;
    std::function<Outcome(Writer&, const std::string& font)> call;
    // Index of the failing write within the call, counted from 0. It is also the number of writes
    // that succeed before it.
    int failAt;
    int code;
};

// Text and barcode calls write a format and then the data. A Chinese call makes three writes per
// character, namely header, glyph and end, so write 3 is the header of the second character.
const FailRow kFailRows[] = {
    {"text_format", [](Writer& w, auto&) { return w.text({0, 0, 1, 1, "A", 0, "B", "x"}); }, 0, TAGPRESS_E_WRITE},
    {"text_data", [](Writer& w, auto&) { return w.text({0, 0, 1, 1, "A", 0, "B", "x"}); }, 1, TAGPRESS_E_WRITE},
    {"bar_format", [](Writer& w, auto&) { return w.barcode({0, 0, "5", 3, 3, 0, 100, "1"}); }, 0, TAGPRESS_E_WRITE},
    {"bar_data", [](Writer& w, auto&) { return w.barcode({0, 0, "5", 3, 3, 0, 100, "1"}); }, 1, TAGPRESS_E_WRITE},
    {"issue", [](Writer& w, auto&) { return w.issue({1, 0, 0, "C", 6, 2, 0, 1}); }, 0, TAGPRESS_E_WRITE},
    {"hz_header", [](Writer& w, auto& f) { return w.chinese(0, 0, 1, "\xB0\xA1\xB0\xA2", 24, f); }, 0, TAGPRESS_E_GLYPH_HEADER},
    {"hz_glyph", [](Writer& w, auto& f) { return w.chinese(0, 0, 1, "\xB0\xA1\xB0\xA2", 24, f); }, 1, TAGPRESS_E_GLYPH_DATA},
    {"hz_end", [](Writer& w, auto& f) { return w.chinese(0, 0, 1, "\xB0\xA1\xB0\xA2", 24, f); }, 2, TAGPRESS_E_GLYPH_END},
    {"hz_second_header", [](Writer& w, auto& f) { return w.chinese(0, 0, 1, "\xB0\xA1\xB0\xA2", 24, f); }, 3, TAGPRESS_E_GLYPH_HEADER},
};

void PrintTo(const FailRow& row, std::ostream* os) { *os << row.name; }

class Tec452WriterFailure : public Tec452Writer, public ::testing::WithParamInterface<FailRow> {};

TEST_P(Tec452WriterFailure, ReportsTheStepAndKeepsThePort) {
    const FailRow& row = GetParam();
    log.failAt = row.failAt;
    const Outcome o = row.call(writer, font);
    // The code names the step that failed, while the detail is the port's own text passed on
    // unchanged.
    EXPECT_EQ(o.code, row.code);
    EXPECT_EQ(o.detail, "injected failure");
    EXPECT_EQ(static_cast<int>(log.writes.size()), row.failAt) << "nothing is written after the failure";
    EXPECT_TRUE(writer.isOpen());
    EXPECT_FALSE(log.closed);
}

INSTANTIATE_TEST_SUITE_P(Rows, Tec452WriterFailure, ::testing::ValuesIn(kFailRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tec452Writer, InitWriteFailuresKeepThePortOpen) {
    // Write 0 is the label size, write 1 the clear command "{C|}".
    for (int failAt : {0, 1}) {
        PortLog second;
        second.failAt = failAt;
        const Outcome o = writer.init(opener(second), 380, 780, 350);
        EXPECT_EQ(o.code, TAGPRESS_E_WRITE) << failAt;
        EXPECT_EQ(static_cast<int>(second.writes.size()), failAt);
        EXPECT_TRUE(writer.isOpen());
        // The port must be closed before this round ends, because it refers to the local log. The
        // next round's Init would otherwise close it after that log is gone.
        writer.close();
        EXPECT_TRUE(second.closed);
    }
}

TEST_F(Tec452Writer, InitClosesThePreviousPortFirst) {
    PortLog second;
    ASSERT_TRUE(writer.init(opener(second), 380, 780, 350).ok());
    EXPECT_TRUE(log.closed);
    EXPECT_EQ(second.writes, (std::vector<std::string>{"{D0380,0780,0350|}", "{C|}"}));

    // Even a refused Init leaves no earlier port behind to write to.
    PortLog third;
    // The arguments are bad, yet the second port is closed all the same: a refused Init leaves the
    // Writer without a port.
    EXPECT_EQ(writer.init(opener(third), -1, 780, 350).code, TAGPRESS_E_BAD_ARGUMENT);
    EXPECT_TRUE(second.closed);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.text({0, 0, 1, 1, "A", 0, "B", "x"}).code, TAGPRESS_E_NOT_OPEN);
}

TEST_F(Tec452Writer, PortThatCannotOpen) {
    const Outcome o = writer.init(
        [](std::string& detail) -> std::unique_ptr<Port> {
            detail = "no such device";
            return nullptr;
        },
        380, 780, 350);
    EXPECT_EQ(o.code, TAGPRESS_E_PORT_OPEN);
    EXPECT_EQ(o.detail, "no such device");
    // The port opened in SetUp is gone as well, so a failed open does not fall back to the earlier
    // one.
    EXPECT_FALSE(writer.isOpen());
}

// Each call is checked as a whole before its first write. The log was emptied in SetUp, so a
// single stray command would show at the end.
TEST_F(Tec452Writer, RefusedCallsWriteNothing) {
    EXPECT_EQ(writer.text({0, 0, 1, 1, "A", 0, "B", "1|}{XS;I,9999,0000C6201|}"}).code,
              TAGPRESS_E_FORBIDDEN_TEXT);
    EXPECT_EQ(writer.barcode({0, 0, "5", 3, 3, 0, 100, std::string(33, '1')}).code,
              TAGPRESS_E_BARCODE_TOO_LONG);
    EXPECT_EQ(writer.issue({1, 0, 0, "C", 6, 2, 0, 10}).code, TAGPRESS_E_BAD_ARGUMENT);
    // The second character is outside the font: the first is not sent either.
    EXPECT_EQ(writer.chinese(0, 0, 1, "\xB0\xA1\xA1\xA1", 24, font).code, TAGPRESS_E_NOT_IN_FONT);
    EXPECT_TRUE(log.writes.empty());
}

TEST_F(Tec452Writer, FontFaultsSendNoHalfCommand) {
    // The font holds glyphs 0..199.
    const std::string inFont = "\xB1\xC9";      // 94 + 40 = 134
    const std::string pastEnd = "\xB3\xA1";     // 3 * 94 = 282
    // The font ends after glyph 199 and the second character asks for glyph 282. Three writes mean
    // that each glyph is read before its header is sent; otherwise a header without data would be
    // left at the printer.
    const Outcome o = writer.chinese(0, 0, 1, inFont + pastEnd, 24, font);
    EXPECT_EQ(o.code, TAGPRESS_E_GLYPH_DATA);
    EXPECT_NE(o.detail.find("past the end"), std::string::npos) << o.detail;
    ASSERT_EQ(log.writes.size(), 3u) << "the first character is complete, the second not begun";
    EXPECT_EQ(log.writes[1], tagpress_test::glyphPattern(134, 72));

    EXPECT_EQ(writer.chinese(0, 0, 1, inFont, 24, dir.path + "/missing.bin").code,
              TAGPRESS_E_FONT_OPEN);
}

TEST(Tec452WriterClosed, EveryCallNeedsAnOpenPort) {
    Writer w;
    EXPECT_EQ(w.text({0, 0, 1, 1, "A", 0, "B", "x"}).code, TAGPRESS_E_NOT_OPEN);
    // The port is checked before the font, so the result is the missing port and not a font that
    // cannot be opened.
    EXPECT_EQ(w.chinese(0, 0, 1, "\xB0\xA1", 24, "font").code, TAGPRESS_E_NOT_OPEN);
    EXPECT_EQ(w.barcode({0, 0, "5", 3, 3, 0, 100, "1"}).code, TAGPRESS_E_NOT_OPEN);
    EXPECT_EQ(w.issue({1, 0, 0, "C", 6, 2, 0, 1}).code, TAGPRESS_E_NOT_OPEN);
}

}  // namespace
