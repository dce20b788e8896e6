// Pinyin initials: the range bounds, and texts walked character by character.
#include "gbk.h"
#include "pinyin.h"

#include <gtest/gtest.h>

namespace {

struct InitialRow {
    unsigned char lead;
    unsigned char trail;
    char expected;  // 0: no initial
    const char* note;
};

// The rows sit on both sides of the range bounds, so a bound that is off by one fails. The number
// in a note is lead * 256 + trail: 0xB0 0xA1 is 176 * 256 + 161 = 45217.
const InitialRow kInitialRows[] = {
    {0xB0, 0xA0, 0, "45216: just below the table (a GBK extension character)"},
    {0xB0, 0xA1, 'A', "45217 啊: first A"},
    {0xB0, 0xC4, 'A', "45252: last A"},
    {0xB0, 0xC5, 'B', "45253: first B"},
    {0xBB, 0xF6, 'H', "48118: last H"},
    {0xBB, 0xF7, 'J', "48119: first J (no I)"},
    {0xC5, 0xB5, 'N', "50613: last N"},
    {0xC5, 0xB6, 'O', "50614: first O"},
    {0xC5, 0xBD, 'O', "50621: last O"},
    {0xC5, 0xBE, 'P', "50622: first P"},
    {0xCD, 0xD9, 'T', "52697: last T"},
    {0xCD, 0xDA, 'W', "52698: first W (no U, V)"},
    {0xD7, 0xF9, 'Z', "55289 座: last Z"},
    {0xD7, 0xFA, 0, "55290: just past the table"},
    {0xD8, 0xA1, 0, "亍: level-2 characters have none"},
    {0x81, 0x40, 0, "丂: GBK extension"},
};

TEST(Pinyin, InitialAtRangeBounds) {
    for (const InitialRow& row : kInitialRows) {
        SCOPED_TRACE(row.note);
        EXPECT_EQ(mes::pinyinInitial(row.lead, row.trail), row.expected);
    }
}

TEST(Pinyin, RangesCoverLevelOneWithoutGaps) {
    // Every code from 啊 to 座 has an initial; the letters never go back.
    char last = 'A';
    // The loop counts through plain numbers, so it also meets codes whose trail byte belongs to no
    // character, such as 0xB0FF and 0xB100. These need a letter too: the lookup has to go by the
    // numeric range alone.
    for (int code = 45217; code <= 55289; ++code) {
        const char c = mes::pinyinInitial(static_cast<unsigned char>(code >> 8),
                                          static_cast<unsigned char>(code & 0xFF));
        ASSERT_NE(c, 0) << code;
        // Equal letters are fine because one range spans many codes; only a step back fails. The
        // assert stops at the first bad code and prints it.
        ASSERT_GE(c, last) << code;
        last = c;
    }
}

TEST(Pinyin, Initials) {
    struct Row { QString text; QString expected; const char* note; };
    // QString(QChar(0)) is a text of length one, not an empty text, so the rows tell "no initial"
    // from "no characters".
    const Row rows[] = {
        {u"中国ab"_qs, u"ZGAB"_qs, "Chinese then Latin, last letter kept"},
        {u"a中1"_qs, u"AZ1"_qs, "digits and letters stay"},
        {u"啊座"_qs, u"AZ"_qs, "both ends of the table"},
        {u"亍"_qs, QString(QChar(0)), "no initial gives U+0000"},
        {u"x亍y"_qs, u"X"_qs + QChar(0) + u"Y"_qs, "U+0000 inside, text goes on"},
        {mes::fromGbk("\xB0\xA0"), QString(QChar(0)), "the character just below 啊"},
        {u"€"_qs, u"€"_qs, "a one-byte GBK character is kept"},
        {u"😀a"_qs, u"😀A"_qs, "a character GBK lacks is kept"},
        {u""_qs, u""_qs, "empty"},
        {u"ABC-1"_qs, u"ABC-1"_qs, "ASCII only"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        // QString compares whole lengths, U+0000 included, so a result cut off at the zero would
        // not equal X, U+0000, Y.
        EXPECT_EQ(mes::pinyinInitials(row.text), row.expected);
    }
}

}  // namespace
