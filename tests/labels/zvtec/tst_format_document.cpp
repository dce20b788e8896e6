// The format file: reading rules, writing, byte-exact round trips.
#include "format_document.h"
#include "file_io.h"

#include <gtest/gtest.h>

#include <string>

using zvtec::FormatDocument;

namespace {

// A file that cannot be read is reported with its name, but the test goes on with an empty string,
// so its later comparisons work on "" instead of stopping.
std::string fixture(const char* name)
{
    auto data = zvtec::readWholeFile(std::string(MES_TEST_DATA_DIR) + "/labels/" + name);
    EXPECT_TRUE(data) << name;
    return data.value_or("");
}

// Each call uses a fresh document, so a second pass sees only the text handed to it.
std::string reserialized(const std::string& text)
{
    FormatDocument doc;
    doc.parse(text);
    return doc.serialize();
}

} // namespace

TEST(FormatDocument, CanonicalFileRoundTripsByteForByte)
{
    const std::string text = fixture("canonical.lbl");
    EXPECT_EQ(reserialized(text), text);
}

TEST(FormatDocument, OddFileIsWrittenInCanonicalFormAndThenStable)
{
    // The first comparison fixes the written form; the second feeds that output back in, which
    // catches output that the reader would take differently.
    const std::string written = reserialized(fixture("odd.lbl"));
    EXPECT_EQ(written, fixture("odd.expected.lbl"));
    EXPECT_EQ(reserialized(written), written);
}

TEST(FormatDocument, LfOnlyFileReadsAsItsCrLfTwin)
{
    std::string lf = fixture("canonical.lbl");
    // Erasing one character at the match removes the CR and leaves the LF; the loop ends once no
    // pair is left.
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.erase(at, 1);
    EXPECT_EQ(reserialized(lf), fixture("canonical.lbl"));
}

// The section and key say what is asked for, not what the text holds, so a row can also show that
// a lookup finds nothing.
struct LineCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* value;
};

class ReadingRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadingRules, GivesValue)
{
    const LineCase& c = GetParam();
    FormatDocument doc;
    doc.parse(c.text);
    // A missing section or key gives "", so a row expecting "" does not tell an absent key from an
    // empty one.
    EXPECT_EQ(doc.value(c.section, c.key), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadingRules,
    ::testing::Values(
        LineCase{"blanks_trimmed", "[S]\r\n  k  =  v w  \r\n", "S", "k", "v w"},
        LineCase{"first_equals_splits", "[S]\nk=a=b\n", "S", "k", "a=b"},
        LineCase{"no_equals_drops_first_char", "[S]\nxyz\n", "S", "", "yz"},
        LineCase{"comment_skipped", "[S]\n;k=1\n", "S", ";k", ""},
        LineCase{"key_before_header", "k=1\n[S]\n", "", "k", "1"},
        LineCase{"all_brackets_removed", "[[[S]]]\nk=1\n", "[[[S]]]", "k", ""},
        LineCase{"all_brackets_removed_name", "[[[S]]]\nk=1\n", "S", "k", "1"},
        LineCase{"inner_blanks_kept", "[ S ]\nk=1\n", " S ", "k", "1"},
        LineCase{"case_sensitive_section", "[s]\nk=1\n", "S", "k", ""},
        LineCase{"repeated_key_replaces", "[S]\nk=1\nk=2\n", "S", "k", "2"},
        LineCase{"repeated_header_continues", "[S]\na=1\n[T]\n[S]\nb=2\n", "S", "a", "1"},
        LineCase{"lone_bracket_is_key_line", "[\n", "", "", ""},
        LineCase{"missing_section", "[S]\nk=1\n", "X", "k", ""},
        LineCase{"last_line_without_newline", "[S]\nk=1", "S", "k", "1"}),
    [](const auto& info) { return info.param.name; });

TEST(FormatDocument, SectionsAndKeysKeepFirstCreationOrder)
{
    FormatDocument doc;
    // The second [B] continues the first: b1 becomes 3 but stays ahead of b2. Likewise a0 follows
    // a1, as keys are not sorted, and C, created by setValue, comes last.
    doc.parse("[B]\nb1=1\n[A]\na1=1\n[B]\nb2=2\nb1=3\n");
    doc.setValue("C", "c1", "x");
    doc.setValue("A", "a0", "y");
    EXPECT_EQ(doc.serialize(), "[B]\r\nb1 = 3\r\nb2 = 2\r\n\r\n[A]\r\na1 = 1\r\na0 = y\r\n\r\n[C]\r\nc1 = x\r\n\r\n");
}

TEST(FormatDocument, SectionWithoutKeysIsNotWritten)
{
    // The one exception to a lossless round trip of sections: a header with nothing under it is
    // gone after writing.
    EXPECT_EQ(reserialized("[Empty]\n[S]\nk=1\n"), "[S]\r\nk = 1\r\n\r\n");
}
