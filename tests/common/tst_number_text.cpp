// Number texts: integer and decimal checks, money texts, capital numerals.
#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// One text with the verdicts of both modes. The second can be true only where the first is, since
// refusing negatives merely narrows what is accepted.
struct CheckRow {
    const char* text;
    bool any;          // expected with negatives allowed
    bool nonNegative;  // expected with non-negative only
    const char* note;
};

// The value decides, not the number of digits: twenty digits with leading zeros pass as 12, while
// 2147483648 fails for being one past the 32-bit range. Likewise "-0" passes as non-negative
// because its value is not below 0.
const CheckRow kIntRows[] = {
    {"123", true, true, "plain"},
    {"  123", true, true, "leading blanks"},
    {"123 ", false, false, "no trailing blank"},
    {"\t5", false, false, "only blanks lead"},
    {"+5", true, true, "plus sign"},
    {"-5", true, false, "negative"},
    {"-0", true, true, "minus zero is not below 0"},
    {"", false, false, "empty"},
    {"   ", false, false, "blanks only"},
    {"-", false, false, "sign only"},
    {"- 5", false, false, "blank after sign"},
    {"2147483647", true, true, "largest"},
    {"2147483648", false, false, "one past largest"},
    {"-2147483648", true, false, "smallest"},
    {"-2147483649", false, false, "one below smallest"},
    {"99999999999999999999", false, false, "far too large"},
    {"00000000000000000012", true, true, "leading zeros"},
    {"1.5", false, false, "decimal point"},
    {"1e3", false, false, "exponent"},
    {"$1F", false, false, "no hexadecimal"},
    {"0x1F", false, false, "no hexadecimal"},
    {"１２", false, false, "full-width digits"},
};

// Digits on one side of the point are enough, so ".5" and "5." pass and "." does not. An exponent
// needs digits of its own and a mantissa before it, and a well-formed text such as 1e400 still
// fails when no double can hold it.
const CheckRow kNumRows[] = {
    {"1.5", true, true, "plain"},
    {" 2.5", true, true, "leading blank"},
    {"2.5 ", false, false, "no trailing blank"},
    {".5", true, true, "no whole part"},
    {"5.", true, true, "no fraction"},
    {".", false, false, "point alone"},
    {"12", true, true, "whole"},
    {"1e3", true, true, "exponent"},
    {"1E-3", true, true, "negative exponent"},
    {"+.5e+2", true, true, "signs everywhere"},
    {"1e", false, false, "exponent without digits"},
    {"e3", false, false, "exponent without mantissa"},
    {"-1.5", true, false, "negative"},
    {"-0.0", true, true, "minus zero"},
    {"1e400", false, false, "beyond a double"},
    {"1,000", false, false, "comma"},
    {"abc", false, false, "letters"},
    {"", false, false, "empty"},
    {"nan", false, false, "not a number"},
    {"inf", false, false, "infinity"},
};

TEST(NumberText, IsIntText) {
    for (const CheckRow& row : kIntRows) {
        SCOPED_TRACE(row.note);
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(mes::isIntText(text, false), row.any);
        // The flag set to true refuses values below 0.
        EXPECT_EQ(mes::isIntText(text, true), row.nonNegative);
    }
}

TEST(NumberText, IsNumText) {
    for (const CheckRow& row : kNumRows) {
        SCOPED_TRACE(row.note);
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(mes::isNumText(text, false), row.any);
        EXPECT_EQ(mes::isNumText(text, true), row.nonNegative);
    }
}

TEST(NumberText, CleanMoneyText) {
    struct Row { const char* text; bool dropCommas; const char* expected; };
    // The money sign is removed wherever it stands, as "12￥" shows, but just once. Commas go only
    // when the flag asks for it, and then all of them.
    const Row rows[] = {
        {"￥1,234.50", true, "1234.50"},
        {"￥1,234.50", false, "1,234.50"},
        {"￥￥5", false, "￥5"},  // only the first sign goes
        {"12￥", false, "12"},
        {"1,2,3", true, "123"},
        {"", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(mes::cleanMoneyText(QString::fromUtf8(row.text), row.dropCommas),
                  QString::fromUtf8(row.expected));
    }
}

// An empty expected text means that the amount cannot be put into capitals.
struct MoneyRow {
    double amount;
    const char* expected;
    const char* note;
};

// Positions before the first non-zero digit are left out, those after it keep digit and unit even
// when zero: 1005 gives 壹仟零佰零拾伍元. Rounding to the fen goes by the exact binary value, a true half
// away from zero: 0.125 is exact and becomes 13 fen, whereas 1.005 is stored slightly below the
// half and stays at 1.00. The limit of 1e13 applies after rounding, so 9999999999999.998 is
// already out.
const MoneyRow kMoneyRows[] = {
    {0.0, "零元零角零分整", "zero"},
    {12.30, "壹拾贰元叁角零分整", "every position keeps its unit"},
    {1005.0, "壹仟零佰零拾伍元零角零分整", "zeros inside"},
    {100000000.0, "壹亿零仟零佰零拾零万零仟零佰零拾零元零角零分整", "one yi"},
    {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整",
     "all 16 positions"},
    {0.125, "零元壹角叁分整", "exact tie rounds away from zero"},
    {0.375, "零元叁角捌分整", "exact tie, odd fen"},
    {0.625, "零元陆角叁分整", "exact tie (half-even would give 0.62)"},
    {2.875, "贰元捌角捌分整", "exact tie"},
    {1.005, "壹元零角零分整", "binary value lies below the half fen"},
    {0.005, "零元零角壹分整", "binary value lies above the half fen"},
    {0.004, "零元零角零分整", "below half a fen"},
    {-0.0, "零元零角零分整", "minus zero"},
    {-0.001, "零元零角零分整", "rounds to zero"},
    {1e-300, "零元零角零分整", "tiny"},
    {-1.0, "", "negative: outside the field"},
    {9999999999999.994, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整",
     "largest double below the last half fen (…99.994140625)"},
    {9999999999999.998, "", "rounds up to ten to the thirteenth"},
    {1e13, "", "ten to the thirteenth"},
    {1e300, "", "huge"},
    {std::numeric_limits<double>::quiet_NaN(), "", "not a number"},
    {std::numeric_limits<double>::infinity(), "", "infinity"},
};

TEST(NumberText, MoneyToCapitals) {
    for (const MoneyRow& row : kMoneyRows) {
        SCOPED_TRACE(row.note);
        // The text is compared whole, so a missing zero position or unit fails the row.
        EXPECT_EQ(mes::moneyToCapitals(row.amount), QString::fromUtf8(row.expected));
    }
}

// The one reader of prices and quantities held as text: what isNumText
// accepts, blanks around and (when asked) thousands commas allowed; no
// "nan", "inf", hexadecimal or overflow, which QString::toDouble takes.
TEST(NumberText, ParseNumber) {
    struct Row { const char* text; bool commas; std::optional<double> expected; const char* note; };
    // Blanks may stand on both sides here, unlike in isNumText, which refuses a trailing one.
    const Row rows[] = {
        {"12.5", false, 12.5, "plain"},
        {" 12.5 ", false, 12.5, "blanks around"},
        {"-3", false, -3.0, "negative (the caller bounds it)"},
        {"1e3", false, 1000.0, "exponent"},
        {"1,234.5", true, 1234.5, "thousands commas when asked"},
        {"1,234.5", false, std::nullopt, "no commas otherwise"},
        {"nan", false, std::nullopt, "not a number"},
        {"NaN", false, std::nullopt, "not a number, any case"},
        {"inf", false, std::nullopt, "infinity"},
        {"-inf", false, std::nullopt, "minus infinity"},
        {"+Infinity", false, std::nullopt, "infinity spelt out"},
        {"1e400", false, std::nullopt, "beyond a double"},
        {"0x10", false, std::nullopt, "hexadecimal"},
        {"", false, std::nullopt, "empty"},
        {"12abc", false, std::nullopt, "text after the number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        // The optional keeps a refused text apart from a valid 0.
        EXPECT_EQ(mes::parseNumber(QString::fromUtf8(row.text), row.commas), row.expected);
    }
}

// Numbers for a column NUMERIC(18,4) and whole numbers in a range, read
// exactly: a column that cannot keep the value unchanged gets none.
TEST(NumberText, DecimalForColumnAndWholeNumber) {
    // A null money text and an empty whole number both mean that the reader must refuse the text.
    struct Row { const char* text; const char* money; std::optional<qint64> whole; const char* note; };
    // Digits are counted after the exponent has moved the point and outer zeros are dropped:
    // 1.2345e3 becomes 1234.5 and fits, 1e14 has fifteen whole digits and does not. A zero
    // mantissa gives 0 whatever the exponent, but 1e-99999999999 must be refused, not taken for
    // zero. The largest money value has 18 digits, more than a double can keep, so the result has
    // to stay text.
    const Row rows[] = {
        {"2", "2", 2, "whole"},
        {"2.0", "2", 2, "a whole number written with a fraction of zeros"},
        {"2.5", "2.5", std::nullopt, "a fraction is no grade"},
        {"-0012.3400", "-12.34", std::nullopt, "zeros dropped"},
        {"-0", "0", 0, "minus zero"},
        {"1e10", "10000000000", std::nullopt, "beyond a 32-bit whole number"},
        {"2147483647", "2147483647", 2147483647, "largest 32-bit"},
        {"2147483648", "2147483648", std::nullopt, "one past it"},
        {"-2147483648", "-2147483648", -2147483648LL, "smallest 32-bit"},
        {"99999999999999.9999", "99999999999999.9999", std::nullopt, "largest money"},
        {"100000000000000", nullptr, std::nullopt, "fifteen whole digits"},
        {"1e14", nullptr, std::nullopt, "fifteen whole digits by exponent"},
        {"1.2345e3", "1234.5", std::nullopt, "exponent moves the point"},
        {"0.00001", nullptr, std::nullopt, "a fifth decimal would be lost"},
        {"1e-4", "0.0001", std::nullopt, "fourth decimal by exponent"},
        {"0e99999999999", "0", 0, "zero with a huge exponent"},
        {"1e-99999999999", nullptr, std::nullopt, "tiny, not zero"},
        {"nan", nullptr, std::nullopt, "not a number"},
        {"inf", nullptr, std::nullopt, "infinity"},
        {"1,000", nullptr, std::nullopt, "comma"},
        {"", nullptr, std::nullopt, "empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        const QString text = QString::fromUtf8(row.text);
        // Fourteen whole digits and four decimals make up the 18 places of the column.
        const std::optional<QString> money = mes::decimalForColumn(text, 14, 4);
        // The null pointer needs its own branch: QString::fromUtf8 would turn it into an empty
        // string, which is a value and not equal to nullopt.
        if (row.money) EXPECT_EQ(money, QString::fromUtf8(row.money));
        else EXPECT_EQ(money, std::nullopt);
        // Both bounds belong to the range, as the rows with the smallest and the largest 32-bit
        // number show. 1e10 is whole but outside it, so it yields nothing here although the column
        // takes it.
        EXPECT_EQ(mes::wholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()),
                  row.whole);
    }
}

}  // namespace
