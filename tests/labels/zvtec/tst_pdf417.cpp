// PDF417 steps on their own: compaction vectors, error-correction level,
// layout, refusals, sizes.
#include "encoder/pdf417.h"

#include <gtest/gtest.h>

#include <set>

using namespace zvtec::pdf417;

// The codewords are those of compact alone: no length descriptor, padding or error correction. The
// data is built from a literal and would end at a zero byte, so such a row needs an explicit
// length.
struct CompactCase {
    const char* name;
    std::string data;
    std::vector<int> codewords;
};

class Compaction : public ::testing::TestWithParam<CompactCase> {};

TEST_P(Compaction, Codewords)
{
    EXPECT_EQ(compact(GetParam().data), GetParam().codewords);
}

// Text packs two values as 30 x first + second. "ABCDE" is 0, 1, 2, 3, 4 and the pad 29: 1, 63,
// 149. "abcde" starts with the lower-case latch 27, so 27 x 30 + 0 = 810. Six bytes become five
// codewords; a seventh stands for itself, 0x86 as 134, and the latch changes from 924 to 901.
// After numeric compaction, two letters go as bytes while five are worth the text latch 900.
INSTANTIATE_TEST_SUITE_P(
    Table, Compaction,
    ::testing::Values(
        // Text starts in upper case; an odd count is padded with 29.
        CompactCase{"upper", "ABCDE", {1, 63, 149}},
        CompactCase{"lower_latch", "abcde", {810, 32, 94}},
        CompactCase{"single_capital_shifted_in_lower", "aBcde", {810, 811, 63, 149}},
        CompactCase{"digits_latch_mixed_then_back_to_upper", "AB12CD", {1, 841, 88, 63}},
        CompactCase{"punctuation_only_shifted", "A B;C", {26, 59, 2}},
        CompactCase{"space_in_mixed_latches_lower", "12 ab", {841, 87, 780, 59}},
        // 13 digits: numeric compaction, "1" + digits in base 900.
        CompactCase{"numeric_13", "1234567890123", {902, 17, 110, 836, 811, 223}},
        CompactCase{"digits_12_stay_text", "123456789012", {841, 63, 125, 187, 249, 1, 89}},
        // A single byte in text compaction is shifted; text goes on without a latch.
        CompactCase{"byte_shift", "ABCDE\x80" "FGHIJ", {1, 63, 149, 913, 128, 156, 218, 299}},
        CompactCase{"bytes_six_latch_924", "\x80\x81\x82\x83\x84\x85", {924, 215, 318, 502, 193, 33}},
        CompactCase{"bytes_seven_latch_901", "\x80\x81\x82\x83\x84\x85\x86", {901, 215, 318, 502, 193, 33, 134}},
        CompactCase{"short_text_after_numeric_is_bytes", "1234567890123ab", {902, 17, 110, 836, 811, 223, 901, 97, 98}},
        CompactCase{"text_after_numeric_latches_900", "1234567890123abcde",
                    {902, 17, 110, 836, 811, 223, 900, 810, 32, 94}}),
    [](const auto& info) { return info.param.name; });

struct LevelCase {
    int count;
    int level;
};

class AutoLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AutoLevel, FromDataCount)
{
    EXPECT_EQ(autoLevel(GetParam().count), GetParam().level);
}

// The steps at 30 and 60 are pinned from both sides; for the higher levels the rows only show
// points inside a level.
INSTANTIATE_TEST_SUITE_P(Table, AutoLevel,
                         ::testing::Values(LevelCase{1, 0}, LevelCase{9, 0}, LevelCase{19, 0}, LevelCase{29, 0},
                                           LevelCase{30, 1}, LevelCase{49, 1}, LevelCase{59, 1},
                                           LevelCase{60, 2}, LevelCase{80, 2}, LevelCase{120, 3},
                                           LevelCase{160, 3}, LevelCase{926, 5}));

TEST(Pdf417Layout, Rules)
{
    // The arguments are codeword count, rows, columns, module width and row height; 0 rows or
    // columns leaves that side to the function. Here 10 codewords in 5 rows need 2 columns.
    EXPECT_EQ(chooseLayout(10, 5, 0, 2, 6)->columns, 2);           // rows given
    EXPECT_EQ(chooseLayout(4, 0, 5, 2, 6)->rows, 3);               // columns given: at least 3 rows
    EXPECT_EQ(chooseLayout(10, 0, 4, 2, 6)->rows, 3);
    const auto both = chooseLayout(20, 4, 5, 2, 6);                // 4 x 5 >= 20: used
    EXPECT_EQ(both->rows, 4);
    EXPECT_EQ(both->columns, 5);
    // Two given sides that hold too little, 3 x 3 = 9 for 20, are dropped and not refused. A
    // single given side that cannot work is refused, as in the last two checks.
    const auto tooSmall = chooseLayout(20, 3, 3, 2, 6);            // too few places: automatic
    const auto automatic = chooseLayout(20, 0, 0, 2, 6);
    EXPECT_EQ(tooSmall->rows, automatic->rows);
    EXPECT_EQ(tooSmall->columns, automatic->columns);
    const auto fallback = chooseLayout(900, 0, 0, 1, 100);         // no column count qualifies
    // 58 x 16 = 928, the most codewords a symbol may have.
    EXPECT_EQ(fallback->rows, 58);                                 // 30 x 32 > 928
    EXPECT_EQ(fallback->columns, 16);
    // The limits are 30 columns and 90 rows.
    EXPECT_FALSE(chooseLayout(300, 3, 0, 2, 6));                   // would need 100 columns
    EXPECT_FALSE(chooseLayout(200, 0, 1, 2, 6));                   // would need 200 rows
}

TEST(Pdf417Layout, AutomaticPrefersTheCloserQuantity)
{
    // n = 100, module 2, row height 6: c = 5 gives q = 566, the first not
    // negative; c = 4 gave q = -174, smaller in size and under 500: 4 columns.
    const auto l = chooseLayout(100, 0, 0, 2, 6);
    // 4 x 25 is exactly 100, so this layout leaves no place for padding.
    ASSERT_TRUE(l);
    EXPECT_EQ(l->columns, 4);
    EXPECT_EQ(l->rows, 25);
}

TEST(Pdf417Symbol, SizeAndRefusals)
{
    // The arguments after the data are rows, columns, level, angle, module width and row height;
    // level -1 means automatic.
    const auto s = zvtec::pdf417Symbol("ABCDE", 0, 0, -1, 0, 2, 6);
    ASSERT_TRUE(s);
    const auto cw = encode("ABCDE", 0, 0, -1, 2, 6);
    ASSERT_TRUE(cw);
    // The 69 modules are start, left and right row indicators of 17 each and the stop of 18. No
    // quiet zone is included.
    EXPECT_EQ(s->width(), 2 * (17 * cw->layout.columns + 69));
    EXPECT_EQ(s->height(), 6 * cw->layout.rows);
    const auto turned = zvtec::pdf417Symbol("ABCDE", 0, 0, -1, 90, 2, 6);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width(), s->height());

    // Each refusal below spoils one thing in a call that otherwise works, so a failing line names
    // the check that went missing.
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 0, 0, -1, 45, 2, 6));
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 0, 0, -1, 0, 0, 6));
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 0, 0, -1, 0, 2, 0));
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 2, 0, -1, 0, 2, 6));
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 91, 0, -1, 0, 2, 6));
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 0, 31, -1, 0, 2, 6));
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 0, 0, 9, 0, 2, 6));
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 0, 0, -2, 0, 2, 6));
    EXPECT_FALSE(zvtec::pdf417Symbol("", 0, 0, -1, 0, 2, 6));
    // 1200 bytes are 200 groups of six, so 1000 codewords and a latch.
    EXPECT_FALSE(zvtec::pdf417Symbol(std::string(1200, '\x80'), 0, 0, -1, 0, 2, 6));  // > 926 codewords
    // 700 bytes make 116 x 5 + 4 + 1 = 585 codewords, which would fit but for the 512 of level 8.
    EXPECT_FALSE(zvtec::pdf417Symbol(std::string(700, '\x80'), 0, 0, 8, 0, 2, 6));    // + 512 > 928
    // Even 1 column and 3 rows would be 8,600,000 x 300,000 dots, so the size has to be refused,
    // not thrown as an allocation error.
    EXPECT_FALSE(zvtec::pdf417Symbol("A", 0, 0, -1, 0, 100000, 100000));             // no memory for it
}

TEST(Pdf417Symbol, AutomaticShapeIsAboutTwiceAsWideAsHigh)
{
    const std::string data(400, 'x');
    const auto s = zvtec::pdf417Symbol(data, 0, 0, -1, 0, 2, 6);
    ASSERT_TRUE(s);
    // Converted first because integer division would turn 1.9 into 1.
    const double ratio = double(s->width()) / s->height();
    EXPECT_GT(ratio, 1.6);
    EXPECT_LT(ratio, 2.5);
}

TEST(Pdf417Symbol, PaddingAndDescriptor)
{
    // Unlike pdf417Symbol, encode takes no angle: level 0 is followed directly by module width and
    // row height.
    const auto cw = encode("ABCDE", 4, 2, 0, 2, 6);
    ASSERT_TRUE(cw);
    // 8 places, 2 error-correction codewords: descriptor 6, 3 data, 2 pads.
    EXPECT_EQ(std::vector<int>(cw->codewords.begin(), cw->codewords.begin() + 6),
              (std::vector<int>{6, 1, 63, 149, 900, 900}));
    // The last two of the 8 are the error correction, whose values are not checked here.
    EXPECT_EQ(cw->codewords.size(), 8u);
}

TEST(Pdf417Patterns, EveryEntryIsAValidPatternOfItsCluster)
{
    // ISO/IEC 15438 5.3.1: 4 bars and 4 spaces of 1..6 modules, 17 in all;
    // cluster = (b1 - b2 + b3 - b4 + 9) mod 9 over the bar widths; all
    // patterns of a cluster differ.
    for (int cluster = 0; cluster < 3; ++cluster) {
        std::set<uint32_t> seen;
        for (int v = 0; v < 929; ++v) {
            uint32_t w = patternWidths(cluster, v);
            int e[8];
            // The widths are packed as decimal digits, first bar leftmost, so they are taken off
            // from the end: 31111136 gives 3, 1, 1, 1, 1, 1, 3, 6, which add up to 17.
            for (int i = 7; i >= 0; --i) {
                e[i] = int(w % 10);
                w /= 10;
            }
            // Anything left over would mean more than eight elements.
            ASSERT_EQ(w, 0u) << cluster << "/" << v;
            int sum = 0;
            for (int x : e) {
                EXPECT_GE(x, 1);
                EXPECT_LE(x, 6);
                sum += x;
            }
            EXPECT_EQ(sum, 17) << cluster << "/" << v;
            // Bars are the even entries. In the example 3 - 1 + 1 - 3 + 9 = 9, so cluster 0; the
            // three table indices stand for clusters 0, 3 and 6.
            EXPECT_EQ((e[0] - e[2] + e[4] - e[6] + 9) % 9, cluster * 3) << cluster << "/" << v;
            // The set is new for each cluster; patterns of different clusters cannot be equal, as
            // the check above already tells them apart.
            EXPECT_TRUE(seen.insert(patternWidths(cluster, v)).second) << cluster << "/" << v;
        }
    }
}
