// Fixed-width texts: widths in GBK bytes, characters never split.
#include "text_width.h"

#include <gtest/gtest.h>

namespace {

struct WidthRow {
    const char* note;
    // The three functions under test share this signature, so one table can hold the rows for all
    // of them.
    QString (*fn)(const QString&, int);
    const char* text;
    int width;
    const char* expected;
};

// Both kinds pad on the left but cut at different ends: fixWidth and zeroPad keep the end of a
// text, spacePad its beginning. A character that would fit only by half is dropped and its place
// padded. At width 3, "中国" has 4 bytes: fixWidth keeps 国 and adds one zero, giving "0国", while
// spacePad keeps 中 and adds one blank, giving " 中".
const WidthRow kWidthRows[] = {
    {"fix: long keeps the last n", mes::fixWidth, "123456", 5, "23456"},
    {"fix: short pads zeros left", mes::fixWidth, "12", 5, "00012"},
    {"fix: exact width unchanged", mes::fixWidth, "12345", 5, "12345"},
    {"fix: empty text all zeros", mes::fixWidth, "", 3, "000"},
    {"fix: width 0 is empty", mes::fixWidth, "abc", 0, ""},
    {"fix: negative width is empty", mes::fixWidth, "abc", -1, ""},
    {"fix: Chinese counts two", mes::fixWidth, "中国", 4, "中国"},
    {"fix: cut inside a character pads instead", mes::fixWidth, "中国", 3, "0国"},
    {"fix: mixed widths", mes::fixWidth, "a中国", 5, "a中国"},
    {"fix: mixed, one byte short", mes::fixWidth, "1中", 2, "中"},
    {"zero: same as fix", mes::zeroPad, "7", 4, "0007"},
    {"zero: long keeps the last n", mes::zeroPad, "20240001", 4, "0001"},
    {"space: short pads blanks left", mes::spacePad, "ab", 4, "  ab"},
    {"space: long keeps the first n", mes::spacePad, "abcdef", 4, "abcd"},
    {"space: exact width unchanged", mes::spacePad, "abcd", 4, "abcd"},
    {"space: width 0 is empty", mes::spacePad, "ab", 0, ""},
    {"space: cut inside a character pads instead", mes::spacePad, "中国", 3, " 中"},
    {"space: Chinese counts two", mes::spacePad, "中国a", 4, "中国"},
    {"space: short Chinese", mes::spacePad, "中", 4, "  中"},
};

TEST(TextWidth, FitsToWidthInGbkBytes) {
    for (const WidthRow& row : kWidthRows) {
        SCOPED_TRACE(row.note);
        EXPECT_EQ(row.fn(QString::fromUtf8(row.text), row.width), QString::fromUtf8(row.expected));
    }
}

// Widths start at 1 because the table above covers zero and negative widths, which give an empty
// text. The texts mix characters of one and two bytes, so some widths fall inside a character and
// need padding.
TEST(TextWidth, ResultIsAlwaysTheWidthAsked) {
    // Whatever the text, the result is exactly the width in GBK bytes.
    const QString texts[] = {u""_qs, u"a"_qs, u"中"_qs, u"a中b国c"_qs, u"国国国国国"_qs, u"€x"_qs, u"😀中"_qs};
    for (const QString& text : texts)
        for (int width = 1; width <= 8; ++width) {
            SCOPED_TRACE(text.toStdString() + " / " + std::to_string(width));
            int fixed = 0, spaced = 0;
            // Sums the width of each character in the result, padding included. For "中" at width
            // 3, one zero and one character give 1 + 2 = 3.
            for (int w : mes::gbkCharWidths(mes::fixWidth(text, width))) fixed += w;
            for (int w : mes::gbkCharWidths(mes::spacePad(text, width))) spaced += w;
            EXPECT_EQ(fixed, width);
            EXPECT_EQ(spaced, width);
        }
}

// The list has one entry per character, not per QChar: 😀 takes two UTF-16 units in a QString but
// gives a single 1, so the five units of this text give four entries.
TEST(TextWidth, CharacterWidths) {
    // € is one byte (0x80) in GBK; a character GBK lacks goes out as '?'.
    EXPECT_EQ(mes::gbkCharWidths(QString::fromUtf8("a中€😀")), (QList<int>{1, 2, 1, 1}));
}

TEST(TextWidth, RepeatText) {
    struct Row { const char* text; int count; const char* expected; };
    // A count of zero or less gives an empty text, and an empty text stays empty however often it
    // is repeated.
    const Row rows[] = {{"ab", 3, "ababab"}, {"0", 1, "0"}, {"ab", 0, ""}, {"ab", -2, ""}, {"", 5, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(mes::repeatText(QString::fromUtf8(row.text), row.count), QString::fromUtf8(row.expected));
    }
}

}  // namespace
