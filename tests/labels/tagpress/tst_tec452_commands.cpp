// Command texts of the TEC B-452 writer: each builder against exact bytes,
// each field at its widest accepted value next to the first refused one.
#include "tec452_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tagpress;

namespace {

// One call of a builder with the code it must return. A std::function is used so that rows for
// different builders, with different arguments, fit into one table.
struct Row {
    const char* name;
    std::function<int(std::string&)> build;  // fills the command(s), concatenated
    int code;
    std::string expected;                    // checked when code is TAGPRESS_OK
};

// The caller's string goes straight to the builder, so the check for "untouched" output tests the
// builder itself. The same holds for issue() below.
int size(int p, int w, int l, std::string& out) { return labelSizeCommand(p, w, l, out); }
// The builder fills two commands, the format and the data. They are joined in the order they are
// sent and stored on success alone, so a refusal leaves the caller's string as it was.
int text(const TextArgs& a, std::string& out) {
    std::string f, d;
    const int code = textCommands(a, f, d);
    if (code == TAGPRESS_OK) out = f + d;
    return code;
}
int bar(const BarcodeArgs& a, std::string& out) {
    std::string f, d;
    const int code = barcodeCommands(a, f, d);
    if (code == TAGPRESS_OK) out = f + d;
    return code;
}
int issue(const IssueArgs& a, std::string& out) { return issueCommand(a, out); }

// The data's length is printed as a three-digit string number, so 999 bytes is the longest text
// that fits and 1000 the first refused.
const std::string k999(999, 'x');
const std::string k1000(1000, 'x');
const std::string k32(32, '1');
const std::string k33(33, '1');
// "{PCnnn;0100,0050,1,2," + font + ",00," + text + "|}" is 27 bytes besides font and text.
const std::string kFont996(996, 'F');
// With an empty text, 27 + 996 = 1023 bytes is accepted and 27 + 997 = 1024 refused. The limit is
// on the finished command, not on the font argument by itself.
const std::string kFont997(997, 'F');

// Strings such as k999 must stay above this table, because it copies them at start-up and objects
// in one file are initialised in order. The GBK rows show how data is scanned: CB 7B, C9 AB and 81
// 7C are pairs, so the final "}" does not complete a "|}" with the 7C before it, and the seven
// bytes give number 007. In CB 7B followed by "|}" the pair ends first, so the command end counts
// and the text is refused.
const Row kRows[] = {
    // Label size: the vector of the printer maker's manual for a 78 x 35 mm label.
    {"size", [](auto& o) { return size(380, 780, 350, o); }, TAGPRESS_OK, "{D0380,0780,0350|}"},
    {"size_widest", [](auto& o) { return size(9999, 0, 9999, o); }, TAGPRESS_OK, "{D9999,0000,9999|}"},
    {"size_too_wide", [](auto& o) { return size(10000, 780, 350, o); }, TAGPRESS_E_BAD_ARGUMENT, ""},
    {"size_negative", [](auto& o) { return size(380, -1, 350, o); }, TAGPRESS_E_BAD_ARGUMENT, ""},

    // Text: the string number is the data's length.
    {"text_abc", [](auto& o) { return text({100, 50, 1, 2, "A", 0, "B", "ABC"}, o); }, TAGPRESS_OK,
     "{PC003;0100,0050,1,2,A,00,B|}{RC003;ABC|}"},
    {"text_widest_numbers", [](auto& o) { return text({9999, 9999, 9, 9, "A", 99, "B", "x"}, o); },
     TAGPRESS_OK, "{PC001;9999,9999,9,9,A,99,B|}{RC001;x|}"},
    {"text_data_999", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", k999}, o); }, TAGPRESS_OK,
     "{PC999;0000,0000,1,1,A,00,B|}{RC999;" + k999 + "|}"},
    {"text_data_1000", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", k1000}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"text_hmag_10", [](auto& o) { return text({0, 0, 10, 1, "A", 0, "B", "x"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"text_num2_100", [](auto& o) { return text({0, 0, 1, 1, "A", 100, "B", "x"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"text_x_10000", [](auto& o) { return text({10000, 0, 1, 1, "A", 0, "B", "x"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"text_y_negative", [](auto& o) { return text({0, -1, 1, 1, "A", 0, "B", "x"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"text_command_1023", [](auto& o) { return text({100, 50, 1, 2, kFont996, 0, "", "ABC"}, o); },
     TAGPRESS_OK, "{PC003;0100,0050,1,2," + kFont996 + ",00,|}{RC003;ABC|}"},
    {"text_command_1024", [](auto& o) { return text({100, 50, 1, 2, kFont997, 0, "", "ABC"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    // A scanned value must not end the command and order something else.
    {"text_data_ends_command", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "1|}{XS;I,9999,0000C6201|}"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_data_lf", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "1\n2"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_data_cr", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "1\r"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_font_brace", [](auto& o) { return text({0, 0, 1, 1, "{A", 0, "B", "x"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_text_ends_command", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B|}", "x"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    // GBK characters are units: "藍色" has "{" as a second byte, "亅" has "|".
    {"text_gbk_second_bytes", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "\xCB\x7B\xC9\xAB\x81\x7C}"}, o); },
     TAGPRESS_OK, "{PC007;0000,0000,1,1,A,00,B|}{RC007;\xCB\x7B\xC9\xAB\x81\x7C}|}"},
    {"text_gbk_then_end", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "\xCB\x7B|}{C"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_lead_then_lf", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "\xCB\n"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    // 0x80 leads no GBK character: the brace and the command end after it still count.
    {"text_80_then_brace", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "\x80{C"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_80_then_end", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "\x80|}C"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_ff_then_brace", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "\xFF{C"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_ff_then_end", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "\xFF|}C"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"text_lone_bar_and_brace", [](auto& o) { return text({0, 0, 1, 1, "A", 0, "B", "a|b}c"}, o); },
     TAGPRESS_OK, "{PC005;0000,0000,1,1,A,00,B|}{RC005;a|b}c|}"},

    // Barcode: one barcode number (01); at most 32 bytes of data.
    {"bar_ean13", [](auto& o) { return bar({100, 300, "5", 3, 3, 0, 100, "690123456789"}, o); },
     TAGPRESS_OK, "{XB01;0100,0300,5,3,03,0,0100,+0000000000,000,1,00|}{RB01;690123456789|}"},
    {"bar_data_32", [](auto& o) { return bar({0, 0, "9", 0, 99, 9, 9999, k32}, o); }, TAGPRESS_OK,
     "{XB01;0000,0000,9,0,99,9,9999,+0000000000,000,1,00|}{RB01;" + k32 + "|}"},
    {"bar_data_33", [](auto& o) { return bar({0, 0, "9", 0, 3, 0, 100, k33}, o); },
     TAGPRESS_E_BARCODE_TOO_LONG, ""},
    {"bar_module_100", [](auto& o) { return bar({0, 0, "9", 0, 100, 0, 100, "1"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"bar_rotation_10", [](auto& o) { return bar({0, 0, "9", 0, 3, 10, 100, "1"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"bar_height_10000", [](auto& o) { return bar({0, 0, "9", 0, 3, 0, 10000, "1"}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"bar_data_ends_command", [](auto& o) { return bar({0, 0, "9", 0, 3, 0, 100, "1|}{C"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
    {"bar_type_lf", [](auto& o) { return bar({0, 0, "9\n", 0, 3, 0, 100, "1"}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},

    // Issue: printf widths, one digit each after the cut interval.
    {"issue_one_label", [](auto& o) { return issue({1, 0, 0, "C", 6, 2, 0, 1}, o); }, TAGPRESS_OK,
     "{XS;I,0001,0000C6201|}"},
    {"issue_widest", [](auto& o) { return issue({9999, 999, 9, "D", 9, 9, 9, 9}, o); }, TAGPRESS_OK,
     "{XS;I,9999,9999D9999|}"},
    {"issue_labels_10000", [](auto& o) { return issue({10000, 0, 0, "C", 6, 2, 0, 1}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"issue_cut_1000", [](auto& o) { return issue({1, 1000, 0, "C", 6, 2, 0, 1}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"issue_status_10", [](auto& o) { return issue({1, 0, 0, "C", 6, 2, 0, 10}, o); },
     TAGPRESS_E_BAD_ARGUMENT, ""},
    {"issue_mode_ends_command", [](auto& o) { return issue({1, 0, 0, "C|}", 6, 2, 0, 1}, o); },
     TAGPRESS_E_FORBIDDEN_TEXT, ""},
};

// Without this, GoogleTest would print the row as a dump of its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class Tec452Commands : public ::testing::TestWithParam<Row> {};

TEST_P(Tec452Commands, Bytes) {
    const Row& row = GetParam();
    // A marker no builder produces, so that a refused call which clears or partly fills its output
    // is noticed.
    std::string out = "untouched";
    // Stops at a wrong code, since the code decides which of the two output checks below applies.
    ASSERT_EQ(row.build(out), row.code);
    if (row.code == TAGPRESS_OK) {
        EXPECT_EQ(out, row.expected);
    } else {
        EXPECT_EQ(out, "untouched") << "a refused command leaves its output alone";
    }
}

// Each row runs as a test of its own under its name, so a name may occur just once and may hold
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Tec452Commands, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Graphic commands for Chinese characters.

TEST(Tec452Glyphs, HeaderIsAlways26Bytes) {
    // 4 bytes for "{SG;", four fields of 5 with their commas and 2 for the mode make 26. The size
    // is printed twice, and the mode comes last in both the arguments and the text.
    EXPECT_EQ(glyphHeader(100, 200, 24, 1), "{SG;0100,0200,0024,0024,1,");
    // The widest and the narrowest values give the same length because the numbers are padded with
    // zeros. The length holds for values within the accepted ranges.
    EXPECT_EQ(glyphHeader(9999, 9999, 90, 9).size(), 26u);
    EXPECT_EQ(glyphHeader(0, 0, 1, 0).size(), 26u);
}

TEST(Tec452Glyphs, BytesAndOffsets) {
    // 24 * 24 = 576 dots, eight to a byte.
    EXPECT_EQ(glyphBytes(24), 72);
    // The division is applied to the whole glyph and not to each row: 625 / 8 gives 78, whereas
    // rows padded to full bytes would take 25 * 4 = 100. Likewise 90 * 90 = 8100 dots give 1012.
    EXPECT_EQ(glyphBytes(25), 78);  // 625 dots, integer division as the font stores them
    EXPECT_EQ(glyphBytes(90), 1012);
    EXPECT_EQ(glyphOffset(0xB0, 0xA1, 72), 0);
    // 0xFE - 0xA1 = 93 is the last of the 94 columns, and the next row starts one glyph later, at
    // 94.
    EXPECT_EQ(glyphOffset(0xB0, 0xFE, 72), 93 * 72);
    EXPECT_EQ(glyphOffset(0xB1, 0xA1, 72), 94 * 72);
    // The last character: 0xF7 - 0xB0 = 71 full rows of 94 plus column 93 is glyph 6767. With one
    // byte per glyph the offset equals the glyph number.
    EXPECT_EQ(glyphOffset(0xF7, 0xFE, 1), 71 * 94 + 93);
}

// The arguments of checkGlyphText with the code and the number of characters it must give. The
// count matters for accepted rows; refused rows carry a 0 that is not compared.
struct GlyphTextRow {
    const char* name;
    int x, y, mode, d;
    std::string text;
    int code;
    int count;
};

// Repeats the first character of the font n times, 2n bytes in all, for rows where the number of
// characters counts and not which ones they are.
std::string chars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\xB0\xA1";
    return s;
}

// The x limit applies to the last character, not the first: ten characters starting at 9999 - 9 *
// 50 = 9549 put the tenth at 9999, and starting one further right puts it at 10000, which is
// refused. A trailing odd byte is dropped, so three bytes count as one character. In the last row
// the literal is split because A and B are hex digits and would otherwise be read as part of the
// \xA1 escape.
const GlyphTextRow kGlyphRows[] = {
    {"two_chars", 100, 200, 1, 24, "\xB0\xA1\xB0\xA3", TAGPRESS_OK, 2},
    {"empty", 100, 200, 1, 24, "", TAGPRESS_OK, 0},
    {"odd_byte_ignored", 100, 200, 1, 24, "\xB0\xA1\xB0", TAGPRESS_OK, 1},
    {"ten_chars", 0, 0, 0, 24, chars(10), TAGPRESS_OK, 10},
    {"eleven_chars", 0, 0, 0, 24, chars(11), TAGPRESS_E_TOO_MANY_CHARS, 0},
    {"last_x_9999", 9999 - 9 * 50, 0, 0, 24, chars(10), TAGPRESS_OK, 10},
    {"last_x_10000", 10000 - 9 * 50, 0, 0, 24, chars(10), TAGPRESS_E_BAD_ARGUMENT, 0},
    {"y_10000", 0, 10000, 0, 24, chars(1), TAGPRESS_E_BAD_ARGUMENT, 0},
    {"mode_10", 0, 0, 10, 24, chars(1), TAGPRESS_E_BAD_ARGUMENT, 0},
    {"d_90", 0, 0, 0, 90, chars(1), TAGPRESS_OK, 1},
    {"d_91", 0, 0, 0, 91, chars(1), TAGPRESS_E_BAD_ARGUMENT, 0},
    {"d_0", 0, 0, 0, 0, chars(1), TAGPRESS_E_BAD_ARGUMENT, 0},
    {"last_char_of_font", 0, 0, 0, 24, "\xF7\xFE", TAGPRESS_OK, 1},
    {"row_below_font", 0, 0, 0, 24, "\xAF\xA1", TAGPRESS_E_NOT_IN_FONT, 0},
    {"row_above_font", 0, 0, 0, 24, "\xF8\xA1", TAGPRESS_E_NOT_IN_FONT, 0},
    {"column_below", 0, 0, 0, 24, "\xB0\xA0", TAGPRESS_E_NOT_IN_FONT, 0},
    {"column_above", 0, 0, 0, 24, "\xB0\xFF", TAGPRESS_E_NOT_IN_FONT, 0},
    {"ascii", 0, 0, 0, 24, "AB", TAGPRESS_E_NOT_IN_FONT, 0},
    {"bad_second_char", 0, 0, 0, 24, "\xB0\xA1" "AB", TAGPRESS_E_NOT_IN_FONT, 0},
};

void PrintTo(const GlyphTextRow& row, std::ostream* os) { *os << row.name; }

class Tec452GlyphText : public ::testing::TestWithParam<GlyphTextRow> {};

TEST_P(Tec452GlyphText, Check) {
    const GlyphTextRow& row = GetParam();
    // Starts at a value no row expects, so that a count that was not stored differs from the 0 of
    // the empty text.
    int count = -1;
    ASSERT_EQ(checkGlyphText(row.x, row.y, row.mode, row.d, row.text, count), row.code);
    // The count after a refusal is left unchecked, so callers should not rely on it.
    if (row.code == TAGPRESS_OK) {
        EXPECT_EQ(count, row.count);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Tec452GlyphText, ::testing::ValuesIn(kGlyphRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
