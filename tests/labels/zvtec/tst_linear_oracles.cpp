// The linear symbologies against independent implementations: element runs
// compared with libzint, symbols decoded back with zxing-cpp.
#include "encoder/linear.h"
#include "oracles.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <random>
#include <set>

namespace {

// Element runs of our symbol, bar first, without quiet zones or a trailing
// space; two-width symbologies as 1 (narrow) and 2 (wide).
std::vector<int> ourRuns(int symbology, const std::string& data)
{
    // Widths 1 and 2 let a two-width symbology be compared directly with the output of
    // asNarrowWide, without scaling.
    const auto e = zvtec::linearElements(symbology, data, 1, 2, 10, 0);
    // A refused encode gives an empty vector, which SameElements reports as a mismatch with any
    // non-empty runs from zint.
    if (!e)
        return {};
    std::vector<int> runs(e->pattern.widths.begin(), e->pattern.widths.end());
    // From here on bars sit at even indices; the parity test below and the slices in the Matrix 2
    // of 5 test count on it.
    if (!e->pattern.firstIsBar)
        runs.erase(runs.begin());
    // Starting with a bar, an odd count ends in a bar and an even one in a space: 6 elements lose
    // the last, 5 stay.
    if (runs.size() % 2 == 0)
        runs.pop_back();
    return runs;
}

// Folds any wide-to-narrow ratio into 1 and 2, so {1, 3, 1, 2} becomes {1, 2, 1, 2}. It must not
// be used where widths above 1 differ in meaning, as in Code 93, EAN or Code 128.
std::vector<int> asNarrowWide(std::vector<int> runs)
{
    for (int& r : runs)
        r = r > 1 ? 2 : 1;
    return runs;
}

// The data is held twice because the two encoders take different input for the same symbol: our
// Code 128 rows carry a ^B or ^C prefix that zint does not get, and the UPC-A row gives zint 11
// digits so that it works out the twelfth itself.
struct ZintCase {
    const char* name;
    int symbology;
    std::string data;
    int zintSymbology;
    std::string zintData;
    // When false, zint's widths are compared as they are, so a wrong module count in any single
    // element fails the case.
    bool twoWidth;
};

class AgainstZint : public ::testing::TestWithParam<ZintCase> {};

TEST_P(AgainstZint, SameElements)
{
    const ZintCase& c = GetParam();
    const auto theirs = oracle::zintRuns(c.zintSymbology, c.zintData);
    ASSERT_TRUE(theirs);
    std::vector<int> expected = c.twoWidth ? asNarrowWide(*theirs) : *theirs;
    // Trimmed by the same rule as in ourRuns, so both sides end in a bar. The empty check is
    // needed because 0 is even too.
    if (!expected.empty() && expected.size() % 2 == 0)
        expected.pop_back();
    EXPECT_EQ(ourRuns(c.symbology, c.data), expected);
}

std::vector<ZintCase> zintCases()
{
    std::vector<ZintCase> cases = {
        {"code39", 1, "CODE-39 TEST $/+%.", BARCODE_CODE39, "CODE-39 TEST $/+%.", true},
        {"code39_all_chars", 1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", BARCODE_CODE39,
         "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", true},
        {"code39_lower_as_upper", 1, "abc", BARCODE_CODE39, "ABC", true},
        {"full_ascii", 14, "Hello\x01~!{|}", BARCODE_EXCODE39, "Hello\x01~!{|}", true},
        {"full_ascii_punct", 14, "\"#&'()*,:;<=>?@[\\]^_`\x7f", BARCODE_EXCODE39, "\"#&'()*,:;<=>?@[\\]^_`\x7f", true},
        {"itf_odd", 4, "12345", BARCODE_C25INTER, "12345", true},
        {"itf_all_digits", 4, "0123456789", BARCODE_C25INTER, "0123456789", true},
        {"industrial_2of5", 12, "0123456789", BARCODE_C25IND, "0123456789", true},
        {"codabar", 9, "A0123456789-$:/.+B", BARCODE_CODABAR, "A0123456789-$:/.+B", true},
        {"codabar_cd", 9, "C1D", BARCODE_CODABAR, "C1D", true},
        {"code93", 5, "TEST93", BARCODE_CODE93, "TEST93", false},
        {"code93_full_ascii", 5, "Code 93!\x01\x1f~", BARCODE_CODE93, "Code 93!\x01\x1f~", false},
        {"code93_all_native", 5, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", BARCODE_CODE93,
         "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", false},
        {"upca", 6, "036000291452", BARCODE_UPCA, "03600029145", false},
        {"ean8", 7, "96385074", BARCODE_EANX, "9638507", false},
        {"code128_set_b", 16, "^BHello World! ~{}", BARCODE_CODE128B, "Hello World! ~{}", false},
        {"code128_set_c", 16, "^C123456", BARCODE_CODE128, "123456", false},
    };
    // Every EAN-13 first digit (parity row) and every UPC-E check digit.
    for (int first = 0; first <= 9; ++first) {
        // One digit plus eleven makes 12, so both encoders have to add the thirteenth, the check
        // digit, themselves.
        const std::string d = std::to_string(first) + "01234567890";
        cases.push_back({"ean13", 3, d, BARCODE_EANX, d.substr(0, 12), false});
    }
    // The last of the six digits selects how UPC-E expands to UPC-A, hence 123450 to 123459. The
    // list is repeated in UpcECheckDigitsCoverAllParityRows; change both together, or that test
    // vouches for other rows than these.
    for (const char* six : {"123450", "123451", "123452", "123453", "123454", "123455", "123456", "123457",
                            "123458", "123459", "654321", "000100", "100016"}) {
        const std::string d = std::string("0") + six;
        cases.push_back({"upce", 8, d, BARCODE_UPCE, d, false});
    }
    return cases;
}

// The index keeps test names unique, which gtest requires: "ean13" alone occurs ten times.
INSTANTIATE_TEST_SUITE_P(Table, AgainstZint, ::testing::ValuesIn(zintCases()),
                         [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.index); });

TEST(AgainstZint, UpcECheckDigitsCoverAllParityRows)
{
    // The check digit selects the UPC-E parity row. 123450 to 123459 give 5, 4, 3, 1, 3, 8, 5, 2,
    // 9, 6, so 7 and 0 are still missing; 654321 supplies the 7 and 100016 the 0.
    std::set<char> checks;
    for (const char* six : {"123450", "123451", "123452", "123453", "123454", "123455", "123456", "123457",
                            "123458", "123459", "654321", "000100", "100016"}) {
        const auto e = zvtec::linearElements(8, std::string("0") + six, 1, 2, 10, 0);
        ASSERT_TRUE(e);
        checks.insert(e->data.back());
    }
    EXPECT_EQ(checks.size(), 10u) << "add UPC-E rows until every check digit (parity row) is reached";
}

TEST(AgainstZint, Matrix2of5DigitsMatchAndStartStopIsPinned)
{
    // zint draws the start/stop's first bar wider than its wide element; ours
    // is one wide bar and four narrow elements. The digits must agree.
    const std::string digits = "0123456789";
    const auto theirs = oracle::zintRuns(BARCODE_C25STANDARD, digits);
    ASSERT_TRUE(theirs);
    const std::vector<int> ours = ourRuns(13, digits);
    const std::vector<int> startStop = {2, 1, 1, 1, 1};
    // Start is 5 elements and a gap, each digit 5 elements and a gap, stop 5 elements: 6 + 60 + 5
    // = 71 for ten digits. Asserted first because the slices below need that many elements.
    ASSERT_EQ(ours.size(), 6 + 6 * digits.size() + 5);
    EXPECT_EQ(std::vector<int>(ours.begin(), ours.begin() + 5), startStop);
    EXPECT_EQ(std::vector<int>(ours.end() - 5, ours.end()), startStop);
    ASSERT_EQ(theirs->size(), ours.size());
    // Pins the difference that keeps start and stop out of the comparison; if zint ever draws them
    // like ours, this fails and the special case can go.
    EXPECT_GT((*theirs)[0], 3) << "zint's start bar";
    // Skips start and gap in front and the stop behind, which leaves the 60 digit elements, each
    // digit still with its gap.
    const std::vector<int> theirDigits = asNarrowWide(std::vector<int>(theirs->begin() + 6, theirs->end() - 5));
    EXPECT_EQ(std::vector<int>(ours.begin() + 6, ours.end() - 5), theirDigits);
}

// Here expected is the text the reader returns, which is longer than data wherever the encoder
// adds a digit.
struct DecodeCase {
    const char* name;
    int symbology;
    std::string data;
    oracle::Format format;
    std::string expected;
};

class DecodedByZxing : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedByZxing, Content)
{
    const DecodeCase& c = GetParam();
    const auto s = zvtec::linearSymbol(c.symbology, c.data, 2, 5, 60, 0, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(oracle::zxingDecode(s->bitmap, c.format, 30), c.expected);
}

// ITF codes digits in pairs, so 1234567 gains a leading 0. For EAN-13, 690123456789 has the
// weighted sum 26 + 3 x 34 = 128, so the check digit is 2. The UPC-E row pins that a leading 1
// becomes 0 and the given check digit is replaced: 12345670 reads back as 02345673.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodedByZxing,
    ::testing::Values(DecodeCase{"code39", 1, "ZV-TEC 39", oracle::Format::Code39, "ZV-TEC 39"},
                      DecodeCase{"code93", 5, "CODE 93", oracle::Format::Code93, "CODE 93"},
                      DecodeCase{"itf", 4, "1234567", oracle::Format::Itf, "01234567"},
                      DecodeCase{"codabar", 9, "A123456B", oracle::Format::Codabar, "A123456B"},
                      DecodeCase{"ean13", 3, "690123456789", oracle::Format::Ean13, "6901234567892"},
                      DecodeCase{"ean8", 7, "9638507", oracle::Format::Ean8, "96385074"},
                      DecodeCase{"upca", 6, "03600029145", oracle::Format::UpcA, "036000291452"},
                      DecodeCase{"upce", 8, "12345670", oracle::Format::UpcE, "02345673"}),
    [](const auto& info) { return info.param.name; });

TEST(Code128RoundTrip, AutomaticSelectionDecodesToTheData)
{
    // Random data over every class: controls, digits (runs of any length),
    // common characters and lower case.
    std::mt19937 rng(128);
    // The digits are listed twice so that 20 of the 47 characters are digits and longer digit runs
    // turn up often.
    const std::string alphabet = std::string("\x01\x09\x0d\x1f") + "0123456789" + "0123456789" + " !-./ABCXYZ^_" + "`abcxyz{~\x7f";
    for (int round = 0; round < 300; ++round) {
        std::string data;
        // Plain remainders of mt19937 give the same data with every standard library, which the
        // standard distributions do not promise; a failing round can be repeated anywhere.
        const int length = 1 + int(rng() % 20);
        for (int i = 0; i < length; ++i)
            data += alphabet[rng() % alphabet.size()];
        const auto s = zvtec::code128Symbol(100, data, 2, 40, 0);
        ASSERT_TRUE(s) << data;
        EXPECT_EQ(oracle::zxingDecode(s->bitmap, oracle::Format::Code128, 30), data) << "coded " << s->data;
    }
}

} // namespace
