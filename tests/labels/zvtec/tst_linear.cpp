// The linear entry: checks in their order, corrections, layout widths, human-
// readable bar heights, rotation.
#include "encoder/linear.h"
#include "encoder/symbologies.h"

#include <gtest/gtest.h>

using zvtec::linearElements;
using zvtec::linearSymbol;

// The data is a std::string, not a char pointer, so that rows can build long runs such as 60 times
// 'A'.
struct CheckCase {
    const char* name;
    int symbology;
    std::string data;
    int narrow, wide, height, angle;
    bool ok;
};

class LinearChecks : public ::testing::TestWithParam<CheckCase> {};

// Only whether a symbol comes back is compared, not which check refused it, so a refused row
// should break just the one rule it is named for. The last argument turns the human-readable text
// off.
TEST_P(LinearChecks, BitmapOrNone)
{
    const CheckCase& c = GetParam();
    const auto s = linearSymbol(c.symbology, c.data, c.narrow, c.wide, c.height, c.angle, false);
    EXPECT_EQ(bool(s), c.ok);
}

// Where the wide width is used, it must be two to three times the narrow one: with narrow 2, 4 and
// 6 pass while 3 and 7 fail. EAN ignores it, so even 99 passes there. EAN-13 data may leave out
// the check digit, hence 12 or 13 digits but not 11 or 14. The last row obeys all these rules and
// fails on size alone: 62 characters with start and stop, 15000 dots each plus 61 gaps of 1000,
// make a picture 991000 dots wide and 1000000 high.
INSTANTIATE_TEST_SUITE_P(
    Table, LinearChecks,
    ::testing::Values(
        CheckCase{"unknown_symbology_2", 2, "123", 2, 5, 40, 0, false},
        CheckCase{"unknown_symbology_15", 15, "123", 2, 5, 40, 0, false},
        CheckCase{"empty_data", 1, "", 2, 5, 40, 0, false},
        CheckCase{"length_60", 1, std::string(60, 'A'), 2, 5, 40, 0, true},
        CheckCase{"length_61", 1, std::string(61, 'A'), 2, 5, 40, 0, false},
        CheckCase{"length_200_cut_then_refused", 1, std::string(200, 'A'), 2, 5, 40, 0, false},
        CheckCase{"ean13_13", 3, "6901234567892", 2, 0, 40, 0, true},
        CheckCase{"ean13_12_completed", 3, "690123456789", 2, 0, 40, 0, true},
        CheckCase{"ean13_11", 3, "69012345678", 2, 0, 40, 0, false},
        CheckCase{"ean13_14", 3, "69012345678921", 2, 0, 40, 0, false},
        CheckCase{"upca_11_completed", 6, "01234567890", 2, 0, 40, 0, true},
        CheckCase{"ean8_7_completed", 7, "1234567", 2, 0, 40, 0, true},
        CheckCase{"upce_9", 8, "012345678", 2, 0, 40, 0, false},
        CheckCase{"angle_45", 1, "A", 2, 5, 40, 45, false},
        CheckCase{"angle_270", 1, "A", 2, 5, 40, 270, true},
        CheckCase{"narrow_0", 3, "6901234567892", 0, 0, 40, 0, false},
        CheckCase{"height_0", 3, "6901234567892", 1, 0, 0, 0, false},
        CheckCase{"wide_below_twice", 1, "A", 2, 3, 40, 0, false},
        CheckCase{"wide_twice", 1, "A", 2, 4, 40, 0, true},
        CheckCase{"wide_thrice", 4, "12", 2, 6, 40, 0, true},
        CheckCase{"wide_over_thrice", 9, "A1B", 2, 7, 40, 0, false},
        CheckCase{"wide_ignored_for_ean", 3, "6901234567892", 2, 99, 40, 0, true},
        CheckCase{"code39_lower_case", 1, "abc-1", 2, 5, 40, 0, true},
        CheckCase{"code39_star", 1, "A*B", 2, 5, 40, 0, false},
        CheckCase{"code39_comma", 1, "A,B", 2, 5, 40, 0, false},
        CheckCase{"full_ascii_control", 14, "a\x01~", 2, 5, 40, 0, true},
        CheckCase{"full_ascii_high_byte", 14, "a\xb0", 2, 5, 40, 0, false},
        CheckCase{"code93_high_byte", 5, "\xff", 2, 0, 40, 0, false},
        CheckCase{"codabar_ok", 9, "a12$:/.+-b", 2, 5, 40, 0, true},
        CheckCase{"codabar_no_stop", 9, "A123", 2, 5, 40, 0, false},
        CheckCase{"codabar_letter_inside", 9, "A1C1B", 2, 5, 40, 0, false},
        CheckCase{"itf_letter", 4, "12A4", 2, 5, 40, 0, false},
        CheckCase{"code25_ok", 12, "0123456789", 1, 3, 10, 0, true},
        CheckCase{"matrix25_space", 13, "12 3", 1, 3, 10, 0, false},
        CheckCase{"code128_coded", 16, "^C123456", 1, 0, 10, 0, true},
        CheckCase{"code128_bad_coded", 16, "^C123", 1, 0, 10, 0, false},
        CheckCase{"code128_high_byte", 16, "\x80", 1, 0, 10, 0, false},
        CheckCase{"huge_picture_refused", 1, std::string(60, 'A'), 1000, 3000, 1000000, 0, false}),
    [](const auto& info) { return info.param.name; });

// The last member is the data after correction, which the symbol carries along with its bitmap.
struct CorrectionCase {
    const char* name;
    int symbology;
    const char* data;
    const char* drawn;
};

class Corrections : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(Corrections, DataDrawn)
{
    // Narrow 1 with wide 2 suits every row: it meets the rule of at least twice where widths count
    // and is ignored elsewhere.
    const auto s = linearSymbol(GetParam().symbology, GetParam().data, 1, 2, 20, 0, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->data, GetParam().drawn);
}

// A missing check digit is added and a wrong one replaced without an error. For 690123456789 the
// digits weighted 1, 3, 1, 3 and so on add up to 128, and 2 is missing to 130, so 2 is appended.
// UPC-E also has its first digit forced to 0: 12345670 is drawn as 02345673. Interleaved data of
// odd length is reported back unchanged, although its layout gets an extra zero.
INSTANTIATE_TEST_SUITE_P(
    Table, Corrections,
    ::testing::Values(CorrectionCase{"ean13_12_digits", 3, "690123456789", "6901234567892"},
                      CorrectionCase{"ean13_wrong_check", 3, "6901234567890", "6901234567892"},
                      CorrectionCase{"upca_wrong_check", 6, "036000291455", "036000291452"},
                      CorrectionCase{"ean8_7_digits", 7, "9638507", "96385074"},
                      CorrectionCase{"upce_first_digit_and_check", 8, "12345670", "02345673"},
                      CorrectionCase{"upce_ending_0", 8, "0123450", "01234505"},
                      CorrectionCase{"upce_ending_3", 8, "0123453", "01234531"},
                      CorrectionCase{"upce_ending_4", 8, "0123454", "01234543"},
                      CorrectionCase{"itf_not_corrected", 4, "123", "123"}),
    [](const auto& info) { return info.param.name; });

// The seventh digit chooses where the zeros go. In 02345673 it is 7, so 23456 is followed by four
// zeros and the 7; in 01234505 it is 0, so 12 is followed by five zeros and 345. The eighth, the
// check digit, has no part in the result, which is why 01234540 may end in 0 here though its
// proper check digit is 3.
TEST(Linear, UpcEExpansion)
{
    EXPECT_EQ(zvtec::expandUpcE("02345673"), "02345600007");
    EXPECT_EQ(zvtec::expandUpcE("01234505"), "01200000345");
    EXPECT_EQ(zvtec::expandUpcE("01234531"), "01230000045");
    EXPECT_EQ(zvtec::expandUpcE("01234540"), "01234000005");
}

struct WidthCase {
    const char* name;
    int symbology;
    std::string data;
    int modules;  // width with narrow 1 (and wide 2 for two-width symbologies)
};

class LayoutWidths : public ::testing::TestWithParam<WidthCase> {};

// With narrow 1 a module is one pixel, so the bitmap width is the module count itself.
TEST_P(LayoutWidths, Modules)
{
    const auto s = linearSymbol(GetParam().symbology, GetParam().data, 1, 2, 20, 0, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bitmap.width(), GetParam().modules);
}

// The EAN and UPC widths include blank margins: EAN-13 has 95 modules of bars and 9 blank ones on
// either side, 113 in all. The other rows have none, as their sums show; Code 128 is exactly 4 *
// 11 + 13 = 57.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutWidths,
    ::testing::Values(
        WidthCase{"ean13", 3, "6901234567892", 113}, WidthCase{"upca", 6, "036000291452", 113},
        WidthCase{"ean8", 7, "96385074", 81}, WidthCase{"upce", 8, "02345673", 67},
        // start + 2 characters + check + stop: 4 * 11 + 13
        WidthCase{"code128_two_chars", 16, "^BAB", 57},
        // 3 characters (start, A, stop) of 12 modules plus 2 gaps
        WidthCase{"code39_one_char", 1, "A", 3 * 12 + 2},
        // start 6 + 2 data + 2 checks, 9 modules each, stop 9, termination bar
        WidthCase{"code93_two_chars", 5, "AB", 6 * 9 + 1},
        // start 4 + pair 14 + stop 4 ("wnn")
        WidthCase{"itf_odd_gets_zero", 4, "123", 4 + 2 * 14 + 4},
        // each bar and its space: start 5+5+3... 2 modules per narrow pair, 3 per wide pair
        WidthCase{"code25_one_digit", 12, "1", (3 + 3 + 2) + (3 + 2 + 2 + 2 + 3) + (3 + 2 + 3)},
        WidthCase{"matrix25_one_digit", 13, "1", 6 + 1 + 7 + 1 + 6},
        WidthCase{"codabar", 9, "A1B", 10 + 9 + 10 + 2}),
    [](const auto& info) { return info.param.name; });

TEST(Linear, BarsAreBlackAndRepeatedDownTheHeight)
{
    const auto s = linearSymbol(16, "^BAB", 2, 0, 5, 0, false);
    ASSERT_TRUE(s);
    // Start B is 211214: bar 2 modules, space 1, bar 1, ...
    const bool expected[] = {true, true, true, true, false, false, true, true};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(s->bitmap.get(x, y), expected[x]) << x << "," << y;
}

TEST(Linear, HumanReadableShortensDataAndGuardBars)
{
    // Module 3, height 60 (>= 12 modules): data bars end 31 px above the
    // bottom (3 * 31 / 3), guard bars 16.
    const auto s = linearSymbol(3, "6901234567892", 3, 0, 60, 0, true);
    ASSERT_TRUE(s);
    // The symbol starts with 9 blank modules, so the guard begins at module 9. It takes 3 modules,
    // and the "9" opens with a space of 3, which puts its first bar at module 15; the extra pixel
    // moves into the middle of that bar.
    const int guardX = 9 * 3;        // first bar of the start guard
    const int dataX = 15 * 3 + 1;  // first bar of the second digit ("9" in set A: 3112)
    // Counts black pixels from the top down, so it gives the first white row, or the full height
    // if the bar reaches the bottom.
    auto barBottom = [&](int x) {
        int y = 0;
        while (y < s->bitmap.height() && s->bitmap.get(x, y))
            ++y;
        return y;
    };
    EXPECT_EQ(barBottom(guardX), 60 - 16);
    EXPECT_EQ(barBottom(dataX), 60 - 31);
    // The first digit stands alone, and the other twelve form two groups of six; the left group
    // starts at module 12, right after the start guard.
    ASSERT_EQ(s->texts.size(), 3u);
    EXPECT_EQ(s->texts[1].text, "901234");
    EXPECT_EQ(s->texts[1].xModules, 12);
    EXPECT_EQ(s->texts[2].xModules, 58);

    // Twelve modules of 3 pixels need a height of 36, so 35 is just too low. The text is then left
    // out without an error and the bars keep their full length: the data bar is still black in the
    // last row, 34.
    const auto low = linearSymbol(3, "6901234567892", 3, 0, 35, 0, true);  // < 12 modules
    ASSERT_TRUE(low);
    EXPECT_TRUE(low->texts.empty());
    EXPECT_TRUE(low->bitmap.get(dataX, 34));
}

// Unlike EAN-13 this gives four texts, as the last digit is set apart like the first. It starts at
// module 107, past the bars, which end at 9 + 95 = 104.
TEST(Linear, UpcAFirstAndLastDigitInSmallCells)
{
    const auto s = linearSymbol(6, "036000291452", 1, 0, 40, 0, true);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->texts.size(), 4u);
    EXPECT_EQ(s->texts[0].text, "0");
    EXPECT_EQ(s->texts[0].cellModules, 9);
    EXPECT_EQ(s->texts[3].xModules, 107);
    EXPECT_EQ(s->texts[3].text, "2");
}

// A quarter turn swaps width and height, so the 3 x 2 picture becomes 2 x 3. The single pixel is
// followed through each angle, and the last line compares whole pictures: 90 and then 270 degrees
// must give back the original.
TEST(BitMatrix, RotationIsCounterClockwise)
{
    // 3 x 2 picture with one black pixel at the top right.
    zvtec::BitMatrix m(3, 2);
    m.set(2, 0, true);
    const auto r90 = m.rotated(90);
    EXPECT_EQ(r90.width(), 2);
    EXPECT_EQ(r90.height(), 3);
    EXPECT_TRUE(r90.get(0, 0));  // top right turns to top left
    const auto r180 = m.rotated(180);
    EXPECT_TRUE(r180.get(0, 1));
    const auto r270 = m.rotated(270);
    EXPECT_TRUE(r270.get(1, 2));
    EXPECT_EQ(m.rotated(90).rotated(270), m);
}

// Six digits are coded in set C, two digits to a character, as the "^C" in the data shows. Turned
// by 90 degrees, the length of the symbol, 5 * 11 + 13 = 68 modules of one pixel, becomes the
// bitmap's height. Empty data and a first argument of 120 are refused.
TEST(Linear, Code128EntryCodesThenDraws)
{
    const auto s = zvtec::code128Symbol(100, "123456", 1, 10, 90);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->data, "^C123456");
    EXPECT_EQ(s->bitmap.height(), 11 * 5 + 13);  // start, 3 pairs, check, stop; turned
    EXPECT_FALSE(zvtec::code128Symbol(100, "", 1, 10, 0));
    EXPECT_FALSE(zvtec::code128Symbol(120, "1", 1, 10, 0));
}
