// Instrument and scanner texts: every parser ends on any input.
#include "reading_parsers.h"
#include "station_types.h"

#include <gtest/gtest.h>

#include <optional>

using namespace mes::station;

// Runs tables of instrument and scanner texts through the parsing functions and compares each
// result with a fixed expectation. Where a parser returns an optional, an empty one means the text
// held no reading, which is kept apart from a reading of zero.
TEST(ReadingParsers, LooseNumber) {
    struct Row { const char* in; std::optional<double> out; };
    // A second decimal point is dropped and the digits behind it kept, so "+1.2.3" reads as 1.23.
    // An exponent mark without digits is ignored, so "1e" reads as 1.0.
    const Row rows[] = {
        {"12.5", 12.5},         {"+ 12.50 g", 12.5},   {"+1.2.3", 1.23},
        {"-0.75kg", -0.75},     {"1e3", 1000.0},       {"1e", 1.0},
        {"", std::nullopt},     {"+", std::nullopt},   {"+ ---- g", std::nullopt},
        {"+ OL g", std::nullopt}, {"...", std::nullopt}, {"\r\n", std::nullopt},
    };
    for (const Row& r : rows) {
        const std::optional<double> v = ParseLooseNumber(QString::fromLatin1(r.in));
        // Must be an ASSERT: it ends the test on a mismatch, so *r.out below is not read while
        // empty.
        ASSERT_EQ(v.has_value(), r.out.has_value()) << r.in;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *r.out) << r.in;
        }
    }
}

// Stored limits as ten-thousandths: rounded half away from zero on both
// sides of zero, an unreadable text 0.
TEST(ReadingParsers, LimitsAsTenThousandths) {
    struct Row { const char* in; qint64 out; };
    // 2.50005 is 25000.5 ten-thousandths and becomes 25001, while 2.50004 is 25000.4 and becomes
    // 25000.
    const Row rows[] = {
        {"12", 120000},      {"1.5", 15000},       {"-1.5", -15000},     {"2.50005", 25001},
        {"-2.50005", -25001}, {"2.50004", 25000},  {"-1.00006", -10001}, {"-1.00004", -10000},
        {"0.00005", 1},      {"-0.00005", -1},     {" 7.25 ", 72500},    {"", 0},
        {"abc", 0},
    };
    for (const Row& r : rows) EXPECT_EQ(fixed4(QString::fromLatin1(r.in)), r.out) << r.in;
}

TEST(ReadingParsers, Resistance) {
    struct Row { const char* in; std::optional<double> out; };
    // Letter case of the unit does not matter: "MO" divides by 1000 just like "mO", so 12.5 gives
    // 0.0125.
    const Row rows[] = {
        {"+12.5 KO", 12500.0}, {"+12.5 MO", 0.0125}, {"+12.5 O", 12.5}, {"+12.5 mO", 0.0125},
        {" +12.5 ko ", 12500.0}, {"+12.5 XO", std::nullopt},  // an unknown unit is no reading
        {"+12.5", std::nullopt},  // no unit
        {"+", std::nullopt}, {"", std::nullopt}, {"OL", std::nullopt}, {"+ -- O", std::nullopt},
    };
    for (const Row& r : rows) {
        const std::optional<double> v = ParseResistance(QString::fromLatin1(r.in));
        ASSERT_EQ(v.has_value(), r.out.has_value()) << r.in;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *r.out) << r.in;
        }
    }
}

TEST(ReadingParsers, HexTexts) {
    EXPECT_EQ(HexDump(QByteArray("AB\r", 3)), "41 42 0D");
    EXPECT_EQ(HexDump(QByteArray()), "");
    // 0D ends the text, so the 39 behind it is dropped.
    EXPECT_EQ(HexTextToChars("31 32 2E 35 0D 39"), std::optional<QString>("12.5"));
    // Empty input is a present but empty string, unlike the unreadable texts below, which give no
    // value.
    EXPECT_EQ(HexTextToChars(""), std::optional<QString>(""));
    EXPECT_FALSE(HexTextToChars("31 ZZ 0D").has_value());
    // Nine hex digits need 36 bits, more than a 32-bit number holds.
    EXPECT_FALSE(HexTextToChars("FFFFFFFFF").has_value());
}

TEST(ReadingParsers, CommandCodesKeepLetterCase) {
    for (const char* t : {"0001", "Save", "Clear"}) EXPECT_TRUE(IsCommandCode(t)) << t;
    for (const char* t : {"save", "CLEAR", "Exit", "0002", ""}) EXPECT_FALSE(IsCommandCode(t)) << t;
}
