// Program records, colour modes and the brightness table, byte for byte.
// Texts come from a fake rasteriser here; FreeType is checked apart.
#include <gtest/gtest.h>

#include "bitmap.h"
#include "bytes.h"
#include "program_builder.h"
#include "test_support.h"
#include "text_raster.h"

using namespace lumacast;
using ledtest::Bytes;
using ledtest::get16;
using ledtest::get32;
using ledtest::hex;

namespace {

// Each glyph: 2 pixels per character across, 3 down, its first pixel white.
class FakeRasterizer : public Rasterizer {
public:
    // The text is logged and the picture filled even when the call reports failure, so a builder
    // that used the picture regardless would be noticed.
    bool render(const std::u32string& text, const FontSpec&, Picture& out) override {
        texts.push_back(text);
        out = Picture(static_cast<int>(text.size()) * 2, 3);
        if (!text.empty()) std::fill(out.bgr.begin(), out.bgr.begin() + 3, 0xFF);
        return !fail;
    }
    // Holds the texts in call order, which the tests compare with the expected glyph order.
    std::vector<std::u32string> texts;
    bool fail = false;
};

// Colours are given as red, green, blue but stored as blue, green, red, hence the swapped indexes.
// Pixels run row by row from the top left.
Picture picture(int w, int h, std::initializer_list<std::array<uint8_t, 3>> rgb) {
    Picture p(w, h);
    size_t i = 0;
    for (const auto& c : rgb) {
        p.bgr[i * 3] = c[2];
        p.bgr[i * 3 + 1] = c[1];
        p.bgr[i * 3 + 2] = c[0];
        ++i;
    }
    return p;
}

// An unsupported mode appends nothing, so the result is then empty.
Bytes record(const Picture& p, int mode, uint16_t param2 = 4) {
    std::vector<uint8_t> out;
    appendBitmapRecord(out, p, mode, param2);
    return out;
}

const LedRect kRect{0, 0, 63, 15};

}  // namespace

// The anchors pin chosen entries, and the second loop catches a dip anywhere between them. Equal
// neighbours are fine, as entries 0 to 4 are all 0.
TEST(Brightness, AnchorsHoldAndTheTableNeverFalls) {
    const std::pair<int, int> anchors[] = {{0, 0}, {1, 0}, {4, 0}, {5, 1}, {64, 13}, {128, 52},
                                           {192, 129}, {240, 216}, {250, 240}, {255, 255}};
    for (auto [i, v] : anchors) EXPECT_EQ(kBrightness[i], v) << "T[" << i << "]";
    for (int i = 1; i < 256; ++i) EXPECT_GE(kBrightness[i], kBrightness[i - 1]) << i;
}

struct BitmapRow {
    const char* name;
    Picture pic;
    int mode;
    const char* bytes;
};

// A record starts with 12 bytes: the tag 54, width, stored height, a format word and the total
// size including these 12 bytes. The pixel data follows.
TEST(Bitmap, RecordsOfEveryColourMode) {
    // The grey pixel shows the brightness table at work: 128 becomes 52 (0x34). Mode 3 packs that
    // into 5, 6 and 5 bits as 6, 13 and 6, giving 0x31A6, stored as A6 31. Mode 4 stores one byte
    // each for green and red, 34 34.
    const Picture rgb3 = picture(3, 1, {{255, 0, 0}, {0, 255, 0}, {128, 128, 128}});
    // In modes 1 and 2 each column is made of little-endian 32-bit words with the top pixel in the
    // highest bits, so one lit pixel ends in 80. Mode 2 uses two bits per pixel, green above red:
    // red over green is 01 then 10, which gives 60. Mode 1 looks at red alone and lights from 97
    // up.
    const BitmapRow rows[] = {
        {"mode 1, one lit pixel", picture(1, 1, {{255, 0, 0}}), 1, "36 00 01 00 20 00 01 00 10 00 00 00 00 00 00 80"},
        {"mode 1, red 96 is dark", picture(1, 1, {{96, 255, 255}}), 1, "36 00 01 00 20 00 01 00 10 00 00 00 00 00 00 00"},
        {"mode 1, red 97 is lit", picture(1, 1, {{97, 0, 0}}), 1, "36 00 01 00 20 00 01 00 10 00 00 00 00 00 00 80"},
        {"mode 2, red and green", picture(1, 1, {{255, 255, 0}}), 2, "36 00 01 00 10 00 04 00 10 00 00 00 00 00 00 C0"},
        {"mode 2, red over green", picture(1, 2, {{255, 0, 0}, {0, 255, 0}}), 2,
         "36 00 01 00 10 00 04 00 10 00 00 00 00 00 00 60"},
        {"mode 3", rgb3, 3, "36 00 03 00 01 00 05 00 14 00 00 00 00 F8 E0 07 A6 31 00 00"},
        {"mode 4", rgb3, 4, "36 00 03 00 01 00 05 00 14 00 00 00 00 FF FF 00 34 34 00 00"},
        {"mode 0 has no records", rgb3, 0, ""},
        {"mode 7 has no records", rgb3, 7, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(record(row.pic, row.mode), hex(row.bytes));
    }
}

// Mode 1 fits 20 rows into one word per column, 100 * 4 bytes. Mode 2 holds 16 rows per word and
// needs two, 100 * 8. Mode 3 keeps the true height and takes two bytes per pixel, 100 * 20 * 2.
TEST(Bitmap, SizesOfA100By20Picture) {
    const Picture p(100, 20);
    const Bytes m1 = record(p, 1), m2 = record(p, 2), m3 = record(p, 3);
    EXPECT_EQ(m1.size(), 12u + 400);
    EXPECT_EQ(get16(m1, 4), 32);
    EXPECT_EQ(get32(m1, 8), 412u);
    EXPECT_EQ(m2.size(), 12u + 800);
    EXPECT_EQ(get16(m2, 4), 32);
    EXPECT_EQ(m3.size(), 12u + 4000);
    EXPECT_EQ(get16(m3, 4), 20);
    // A 33-row column needs two words in mode 1; its row 32 is the next word's bit 31.
    Picture tall(1, 33);
    // Index 2 is red, the one channel mode 1 reads, and 200 is above its threshold.
    tall.pixel(0, 32)[2] = 200;
    EXPECT_EQ(record(tall, 1), hex("36 00 01 00 40 00 01 00 14 00 00 00 00 00 00 00 00 00 00 80"));
}

// Day 1 is 1 January of year 1. The 2000 date covers a century year that is a leap year, and the
// 2024 one a day after that year's own leap day.
TEST(DayNumber, CountsFromTheFirstDayOfYearOne) {
    EXPECT_EQ(dayNumber(1, 1, 1), 1);
    EXPECT_EQ(dayNumber(1970, 1, 1), 719163);
    EXPECT_EQ(dayNumber(2000, 2, 29), 730179);
    EXPECT_EQ(dayNumber(2024, 3, 12), 738957);
}

// The sizes nest: the five letters are padded to 8 and follow a 36-byte header, giving 44 (2C).
// The page adds its 16 for 60 (3C), and the root adds 12 for 72 (48).
TEST(Program, RootPageAndStringMatchTheVector) {
    ProgramBuilder b;
    ASSERT_TRUE(b.makeRoot(17, 1));
    ASSERT_TRUE(b.addLeaf(20000));
    ASSERT_TRUE(b.addString("ABCDE", LedRect{1, 2, 3, 4}, 7, 5, 6, 9, 8));
    EXPECT_EQ(b.stream(), hex("11 00 01 00 48 00 00 00 01 00 00 00 "
                              "30 00 01 00 20 4E 00 00 00 00 00 00 3C 00 00 00 "
                              "33 00 07 00 2C 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 00 00 00 00 00 00 00 00 "
                              "09 00 00 00 08 00 00 00 41 42 43 44 45 00 00 00"));
}

TEST(Program, SizesAndCountsAddUpOverPagesAndItems) {
    ProgramBuilder b;
    FakeRasterizer r;
    b.makeRoot(18, 3);
    b.addLeaf(1);
    b.addString("ABCD", kRect, 0, 0, 0, 0, 0);  // 36 + 5 -> 44
    // Three mode 3 pixels take 6 bytes, padded to 8, behind the 12-byte bitmap header, which makes
    // the 20.
    b.addPicture(Picture(3, 1), kRect, 0, 0, 0);  // 28 + 20
    b.addLeaf(2);
    b.addClock(kRect, 0, FontSpec{}, 7, 2024, r);
    const Bytes s = b.stream();
    EXPECT_EQ(get16(s, 2), 2);                        // pages
    EXPECT_EQ(get32(s, 4), s.size());                 // root total
    EXPECT_EQ(get16(s, 12 + 2), 2);                   // first page items
    EXPECT_EQ(get32(s, 12 + 12), 16u + 44 + 48);      // first page size
    // The second page starts after the root, the first page's header and that page's two items, at
    // offset 120. Its count and size must not include anything from page one.
    const size_t page2 = 12 + 16 + 44 + 48;
    EXPECT_EQ(get16(s, page2), 48);
    EXPECT_EQ(get16(s, page2 + 2), 1);
    EXPECT_EQ(get32(s, page2 + 12), s.size() - page2);
    EXPECT_EQ(s.size() % 4, 0u);
}

// Each refused call must set its error and leave the bytes built so far untouched, so a caller can
// carry on with the same builder.
TEST(Program, OutOfOrderCallsLeaveTheStreamAlone) {
    ProgramBuilder b;
    FakeRasterizer r;
    EXPECT_FALSE(b.addLeaf(1));
    EXPECT_EQ(b.error(), LedError::NoRoot);
    EXPECT_FALSE(b.makeRoot(19, 1));
    EXPECT_FALSE(b.hasProgram());
    ASSERT_TRUE(b.makeRoot(17, 1));
    EXPECT_FALSE(b.addString("A", kRect, 0, 0, 0, 0, 0));
    EXPECT_EQ(b.error(), LedError::NoPage);
    b.addLeaf(5);
    const Bytes before = b.stream();
    // A bad root type is refused even when a program exists, and that program must survive the
    // attempt.
    EXPECT_FALSE(b.makeRoot(16, 2));
    EXPECT_EQ(b.error(), LedError::BadProgramType);
    // Clock formats run from 1 to 10, so 0 and 11 are the nearest values outside.
    EXPECT_FALSE(b.addClock(kRect, 0, FontSpec{}, 0, 2024, r));
    EXPECT_FALSE(b.addClock(kRect, 0, FontSpec{}, 11, 2024, r));
    EXPECT_EQ(b.error(), LedError::BadClockFormat);
    // Here the failure comes only while glyphs are being drawn, so anything already appended for
    // the item must be taken back.
    r.fail = true;
    EXPECT_FALSE(b.addCount(kRect, 0, FontSpec{}, 0, LedSystemTime{2024, 3, 2, 12, 0, 0, 0, 0}, false, r));
    EXPECT_FALSE(b.addClock(kRect, 0, FontSpec{}, 2, 2024, r));
    EXPECT_EQ(b.stream(), before);
    // A width of 65536 is the first that no longer fits the record's 16-bit field.
    EXPECT_FALSE(b.addPicture(Picture(65536, 1), kRect, 0, 0, 0));
    EXPECT_EQ(b.error(), LedError::PictureTooLarge);
    EXPECT_EQ(b.stream(), before);
}

TEST(Program, ModeSevenPicturesCarryNoBitmapRecords) {
    ProgramBuilder b;
    ASSERT_TRUE(b.makeRoot(17, 7));
    b.addLeaf(0);
    // The rectangle is truncated, not clamped: -1 becomes FFFF, and 70000 (0x11170) keeps its low
    // half 0x1170, stored as 70 11.
    ASSERT_TRUE(b.addPicture(Picture(10, 10), LedRect{-1, -2, 70000, 3}, 9, 8, 7));
    const Bytes s = b.stream();
    ASSERT_EQ(s.size(), 12u + 16 + 28);
    // Picture header: tag, p2, size, the rectangle cut to 16 bits, +16, +18.
    EXPECT_EQ(Bytes(s.begin() + 28, s.end()),
              hex("31 00 09 00 1C 00 00 00 FF FF FE FF 70 11 03 00 08 00 07 00 00 00 00 00 00 00 00 00"));
}

struct ClockRow {
    int format;
    const char* pairs;  // descriptor bytes, zero-padded to 32
    std::vector<std::u32string> glyphs;
};

TEST(Program, ClockFormatsDescribeTheirFieldsAndGlyphs) {
    const std::vector<std::u32string> digits = {U"0", U"1", U"2", U"3", U"4", U"5", U"6", U"7", U"8", U"9"};
    // Extra glyphs go after the ten digits, so the first of them has index 10. Format 10 does
    // without the digits and lists its own eight texts.
    auto plus = [&](std::initializer_list<std::u32string> more) {
        auto v = digits;
        v.insert(v.end(), more);
        return v;
    };
    const ClockRow rows[] = {
        {1, "08 02 08 00 01 00 01 01 08 0A 02 00 02 01 08 0B 03 00 03 01 08 0C", plus({U"年", U"月", U"日"})},
        {2, "05 00 05 01 09 0A 06 00 06 01", plus({U":"})},
        {3, "05 00 05 01 08 0A 06 00 06 01 08 0A 07 00 07 01", plus({U":"})},
        {4, "08 02 08 00 01 00 01 01", digits},
        {5, "02 00 02 01", digits},
        {6, "03 00 03 01", digits},
        {7, "05 00 05 01", digits},
        {8, "06 00 06 01", digits},
        {9, "07 00 07 01", digits},
        {10, "08 07 04 7F", {U"日", U"一", U"二", U"三", U"四", U"五", U"六", U"星期"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        ProgramBuilder b;
        FakeRasterizer r;
        b.makeRoot(17, 1);
        b.addLeaf(0);
        ASSERT_TRUE(b.addClock(kRect, 3, FontSpec{}, row.format, 2024, r));
        const Bytes s = b.stream();
        // The first item follows 12 bytes of root and 16 of page header.
        const size_t item = 28;
        Bytes pairs = hex(row.pairs);
        pairs.resize(32, 0);
        EXPECT_EQ(get16(s, item), 50);
        EXPECT_EQ(get16(s, item + 2), 3);
        EXPECT_EQ(get32(s, item + 16), 0u);
        EXPECT_EQ(Bytes(s.begin() + item + 20, s.begin() + item + 52), pairs);
        EXPECT_EQ(r.texts, row.glyphs);
        // Glyph block: tag, count, size; each glyph of n characters is 2n x 3 -> 32 rows in mode 1.
        const size_t block = item + 52;
        EXPECT_EQ(get16(s, block), 55);
        EXPECT_EQ(get16(s, block + 2), row.glyphs.size());
        EXPECT_EQ(get32(s, block + 4), s.size() - block);
        EXPECT_EQ(get32(s, item + 4), s.size() - item);
        // Steps from glyph to glyph by each record's own size. A one-character glyph takes 12 + 2
        // * 4 = 20 bytes. Landing exactly on the end shows that the count, the record sizes and
        // the block size agree.
        size_t at = block + 8;
        for (const auto& g : row.glyphs) {
            EXPECT_EQ(get16(s, at), 54);
            EXPECT_EQ(get16(s, at + 2), g.size() * 2);
            at += get32(s, at + 8);
        }
        EXPECT_EQ(at, s.size());
    }
}

TEST(Program, CountUpAndDownHeadersCarryTheReferenceTime) {
    // The header stores the time as milliseconds since midnight, 14:30:15.250 being 52215250
    // (0x031CBDD2), and the date as its day number, 738957 (0x000B468D). Both are little-endian.
    const LedSystemTime ref{2024, 3, 2, 12, 14, 30, 15, 250};
    for (bool down : {false, true}) {
        SCOPED_TRACE(down);
        ProgramBuilder b;
        FakeRasterizer r;
        b.makeRoot(17, 4);
        b.addLeaf(0);
        ASSERT_TRUE(b.addCount(kRect, 3, FontSpec{}, 2, ref, down, r));
        const Bytes s = b.stream();
        Bytes head(s.begin() + 28, s.begin() + 56);
        // The item size depends on the glyphs that follow, so it is cleared here to let the other
        // header bytes be compared as a whole.
        store32(&head[4], 0);
        EXPECT_EQ(head, hex(std::string(down ? "39" : "3A") +
                            " 00 03 00 00 00 00 00 00 00 00 00 3F 00 0F 00 D2 BD 1C 03 8D 46 0B 00 02 00 " +
                            (down ? "01 00" : "00 00")));
        EXPECT_EQ(r.texts.size(), 11u);
        EXPECT_EQ(r.texts.back(), U":");
        EXPECT_EQ(get16(s, 56 + 2), 11);
    }
}

TEST(Program, MovieItemCountsItsFrames) {
    ProgramBuilder b;
    b.makeRoot(17, 3);
    b.addLeaf(0);
    // The callback returns true twice and then false. It fills a picture on the third call too,
    // and that one must not become a frame.
    int left = 2;
    ASSERT_TRUE(b.addMovie(kRect, [&](Picture& p) {
        p = Picture(2, 1);
        return left-- > 0;
    }));
    const Bytes s = b.stream();
    EXPECT_EQ(get16(s, 28), 56);
    EXPECT_EQ(get16(s, 28 + 2), 0);
    EXPECT_EQ(get16(s, 28 + 18), 2);
    // A 2 by 1 frame in mode 3 is 12 + 4 = 16 bytes, and the item header adds 28.
    EXPECT_EQ(get32(s, 28 + 4), 28u + 2 * 16);
}

TEST(FreeType, ChineseTextRendersAtNinetySixDpi) {
    FreeTypeRasterizer r;
    Picture p;
    FontSpec f;
    f.family = "宋体";
    // At 96 dots per inch, 12 points are 16 pixels, which is where the expected width of 32 for
    // two ideographs comes from.
    f.pointSize = 12;
    // Red sits in the low byte of this value, while the picture stores it last of the three
    // channels.
    f.colorref = 0x0000FF;  // red
    f.monochrome = true;
    ASSERT_TRUE(r.render(U"中文", f, p));
    EXPECT_EQ(p.width, 32);  // two 16-pixel ideographs
    EXPECT_GE(p.height, 16);
    size_t lit = 0;
    for (size_t i = 0; i < p.bgr.size(); i += 3) {
        EXPECT_EQ(p.bgr[i], 0);      // no blue
        EXPECT_EQ(p.bgr[i + 1], 0);  // no green
        if (p.bgr[i + 2] == 255) ++lit;
    }
    EXPECT_GT(lit, 40u) << "the ideographs were drawn, not empty boxes";
    Picture latin;
    ASSERT_TRUE(r.render(U"12:30", f, latin));
    EXPECT_GT(latin.width, 0);
    // The height has to come from the font and not from the characters drawn, so texts in one font
    // line up.
    EXPECT_EQ(latin.height, p.height);
}
