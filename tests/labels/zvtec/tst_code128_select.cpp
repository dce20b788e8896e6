// Automatic Code 128 code-set selection and EAN 128: a table of vectors, each
// with the rule it pins.
#include "encoder/code128.h"

#include <gtest/gtest.h>

using zvtec::code128Select;

// One row of the selection table: the input, the mode and the exact coded text it must give.
struct SelectCase {
    const char* name;
    // 100 is plain Code 128 and 110 is EAN 128; the table expects 101 to be refused.
    int mode;
    // May hold control characters and bytes above 0x7f, which the rules treat differently from
    // printable text.
    std::string data;
    const char* expected;  // nullptr: no coded text
};

class Code128Select : public ::testing::TestWithParam<SelectCase> {};

TEST_P(Code128Select, CodedText)
{
    const SelectCase& c = GetParam();
    const auto coded = code128Select(c.mode, c.data);
    // The refusal cases end here. The message dereferences the result only when the expectation
    // fails, which is when there is a text to show.
    if (!c.expected) {
        EXPECT_FALSE(coded) << *coded;
        return;
    }
    // Stops the case on an empty result, which the next line would otherwise dereference.
    ASSERT_TRUE(coded);
    EXPECT_EQ(*coded, c.expected);
}

// In the coded text ^A, ^B and ^C start or latch a set, ^S shifts one character, ^1 is the
// function character and ^^ a literal caret. So 12345 becomes ^B1^C2345: the odd digit goes first
// in set B and the remaining four form pairs in set C. Literals such as "\x01" "Ab" are split
// because a hex escape would swallow the A and b as further digits. The names become test names,
// so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Code128Select,
    ::testing::Values(
        // Vectors given with the rules.
        SelectCase{"even_digits_start_c", 100, "123456", "^C123456"},
        SelectCase{"odd_digits_whole_data_start_b", 100, "12345", "^B1^C2345"},
        SelectCase{"letters_then_short_digits", 100, "AB12", "^BAB12"},
        SelectCase{"ean128_digits", 110, "0123456789", "^C^10123456789"},
        // Start set.
        SelectCase{"odd_long_run_not_whole_starts_c", 100, "12345A", "^C1234^B5A"},
        SelectCase{"short_run_then_a_only_starts_a", 100, std::string("12\x01"), "^A12\x01"},
        SelectCase{"short_run_then_common_starts_b", 100, "12-", "^B12-"},
        SelectCase{"b_only_first", 100, "abc", "^Babc"},
        SelectCase{"a_only_first", 100, std::string("\tX"), "^A\tX"},
        SelectCase{"common_run_looks_ahead_to_a_only", 100, std::string("AB-1\r"), "^AAB-1\r"},
        SelectCase{"common_run_ends_before_long_even_digits", 100, std::string("A1234\r"), "^BA^C1234^A\r"},
        // Shift or latch.
        SelectCase{"single_lower_among_upper_and_controls_shifted", 100, std::string("\x01" "Ab\x02"),
                   "^A\x01" "A^Sb\x02"},
        SelectCase{"two_b_only_in_a_latch", 100, std::string("\x01" "ab"), "^A\x01^Bab"},
        SelectCase{"single_control_in_b_shifted", 100, std::string("ab\rcd"), "^Bab^S\rcd"},
        SelectCase{"two_controls_in_b_latch", 100, std::string("ab\r\n"), "^Bab^A\r\n"},
        SelectCase{"long_even_run_in_b_latches_c", 100, "ab1234", "^Bab^C1234"},
        SelectCase{"three_digits_stay", 100, "ab123", "^Bab123"},
        // Leaving set C.
        SelectCase{"c_then_b_only", 100, "1234ab", "^C1234^Bab"},
        SelectCase{"c_then_a_only", 100, std::string("1234\x01"), "^C1234^A\x01"},
        SelectCase{"c_short_digits_then_a_only", 100, std::string("123456789\x01"), "^C12345678^A9\x01"},
        SelectCase{"c_common_run_then_end", 100, "1234--", "^C1234^B--"},
        SelectCase{"c_common_run_then_a_only", 100, std::string("1234-\x01"), "^C1234^A-\x01"},
        // Carets.
        SelectCase{"caret_doubled", 100, "A^B", "^BA^^B"},
        // EAN 128 segments.
        SelectCase{"ean128_two_segments_same_set", 110, "1234^15678", "^C^11234^15678"},
        SelectCase{"ean128_segments_change_set", 110, "1234^1AB", "^C^11234^1^BAB"},
        SelectCase{"ean128_empty_segments_dropped", 110, "^1^112^1^1", "^B^112"},
        SelectCase{"ean128_set_letter_repeated_only_when_changed", 110, "AB^11234^1CD",
                   "^B^1AB^1^C1234^1^BCD"},
        SelectCase{"ean128_same_as_last_latch_not_repeated", 110, "AB1234^1CD", "^B^1AB^C1234^1^BCD"},
        // Refusals.
        SelectCase{"empty", 100, "", nullptr},
        SelectCase{"ean128_only_separators", 110, "^1^1", nullptr},
        SelectCase{"high_byte", 100, std::string("A\xb0"), nullptr},
        SelectCase{"unknown_mode", 101, "123", nullptr}),
    [](const auto& info) { return info.param.name; });

// Checks the step after selection, from coded text to symbol values. The start code and the first
// value both have weight 1, then the weights rise by one for each value.
TEST(Code128Values, StartDataCheckAndStop)
{
    // ISO/IEC 15417 annex example style: start B, "AB", check, stop.
    const auto v = zvtec::code128Values("^BAB");
    // Needed before the dereference below, since a refused text gives no values.
    ASSERT_TRUE(v);
    // A=33, B=34; check = (104 + 33 + 2*34) % 103 = 102.
    EXPECT_EQ(*v, (std::vector<int>{104, 33, 34, 102, 106}));
    // Set C packs two digits into a value and ^1 is 102, which takes its own place in the
    // weighting: 105 + 12 + 2*34 + 3*102 = 491, and 491 % 103 = 79.
    EXPECT_EQ(*zvtec::code128Values("^C1234^1"), (std::vector<int>{105, 12, 34, 102, (105 + 12 + 68 + 306) % 103, 106}));
    // A text that can be encoded only in part gives no values at all, not a shortened symbol.
    EXPECT_FALSE(zvtec::code128Values("^C123"));    // odd digit in set C
    EXPECT_FALSE(zvtec::code128Values("^Aa"));      // lower case is not in set A
    EXPECT_FALSE(zvtec::code128Values("^C^S1"));    // no shift in set C
}
