// PDF417 decoded back by zxing-cpp: every codeword pattern of the table and
// random payloads through the whole encoder.
#include "encoder/pdf417.h"
#include "base900.h"
#include "oracles.h"

#include <gtest/gtest.h>

#include <random>

using namespace zvtec::pdf417;

namespace {


constexpr int kColumns = 3;
constexpr int kGroups = 5;  // numeric groups of 15 codewords, 44 digits each

} // namespace

TEST(Pdf417Zxing, EveryDataPatternDecodes)
{
    // Symbols of 3 columns and level 0 whose numeric codewords are chosen so
    // that each row repeats one codeword value three times: a wrong pattern
    // then costs more than the two error-correction codewords can mend.
    // The first codeword of each 44-digit group must keep "1" + digits in
    // range (438..873); the other codewords are free.
    std::vector<std::vector<int>> pending(3);
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 900; ++v)
            pending[size_t(c)].push_back(v);
    int symbols = 0;
    while (!pending[0].empty() || !pending[1].empty() || !pending[2].empty()) {
        ASSERT_LT(symbols, 400);
        std::vector<int> numeric(size_t(kGroups) * 15, -1);
        const int dataPlaces = 2 + kGroups * 15;  // descriptor, latch, groups
        const int rows = (dataPlaces + 2 + kColumns - 1) / kColumns;
        for (int r = 0; r < rows; ++r) {
            auto& pool = pending[size_t(r % 3)];
            bool needsFirstRange = false;
            std::vector<int> slots;
            for (int c = 0; c < kColumns; ++c) {
                const int k = r * kColumns + c - 2;
                if (k < 0 || k >= int(numeric.size()))
                    continue;
                slots.push_back(k);
                needsFirstRange |= (k % 15 == 0);
            }
            int value = needsFirstRange ? 500 : 0;
            for (size_t i = 0; i < pool.size(); ++i) {
                if (!needsFirstRange || (pool[i] >= 438 && pool[i] <= 873)) {
                    value = pool[i];
                    pool.erase(pool.begin() + long(i));
                    break;
                }
            }
            for (int k : slots)
                numeric[size_t(k)] = value;
        }
        Codewords cw;
        cw.layout = {rows, kColumns};
        cw.level = 0;
        cw.codewords = {rows * kColumns - 2, kLatchNumeric};
        cw.codewords.insert(cw.codewords.end(), numeric.begin(), numeric.end());
        cw.codewords.resize(size_t(rows * kColumns - 2), kPad);
        const auto ec = errorCorrection(cw.codewords, 0);
        cw.codewords.insert(cw.codewords.end(), ec.begin(), ec.end());
        std::string digits;
        for (int g = 0; g < kGroups; ++g) {
            const std::string dec =
                toDecimal(std::vector<int>(numeric.begin() + g * 15, numeric.begin() + g * 15 + 15));
            ASSERT_EQ(dec.size(), 45u);
            digits += dec.substr(1);
        }
        EXPECT_EQ(oracle::zxingDecode(draw(cw, 2, 6), oracle::Format::Pdf417, 20), digits)
            << "symbol " << symbols;
        ++symbols;
    }
}

TEST(Pdf417Zxing, ModeAndPadPatternsDecode)
{
    // 900 (pad, text latch), 901, 902, 913 and 924 in every cluster, in
    // symbols whose rows are filled with them.
    const std::vector<std::string> payloads = {
        std::string(40, '\xa5'),                       // 924
        std::string(41, '\xa5'),                       // 901
        "ABCDE\x80" "FGHIJ\x81" "KLMNO\x82" "PQRST",  // 913
        "12345678901234567890123456789abcdefghij",     // 902 then 900
    };
    for (const std::string& p : payloads)
        for (int rows : {3, 4, 5, 6})
            for (int cols : {1, 2, 4}) {
                const auto s = zvtec::pdf417Symbol(p, rows, cols, 1, 0, 2, 6);
                if (s) {
                    EXPECT_EQ(oracle::zxingDecode(*s, oracle::Format::Pdf417, 20), p);
                }
            }
}

TEST(Pdf417Zxing, RandomPayloadsRoundTrip)
{
    std::mt19937 rng(417);
    const std::string textChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz     0123456789&\r\t,:#-.$/+%*=^;<>@[\\]_`~!\n\"|()?{}'";
    int decoded = 0;
    for (int round = 0; round < 250; ++round) {
        std::string data;
        const int pieces = 1 + int(rng() % 8);
        for (int p = 0; p < pieces; ++p) {
            const int kind = int(rng() % 3);
            const int length = 1 + int(rng() % (kind == 1 ? 40 : 20));
            for (int i = 0; i < length; ++i) {
                if (kind == 0)
                    data += textChars[rng() % textChars.size()];
                else if (kind == 1)
                    data += char('0' + rng() % 10);
                else
                    data += char(rng() % 256);
            }
        }
        const int rows = (rng() % 2) ? 0 : 3 + int(rng() % 30);
        const int cols = (rng() % 2) ? 0 : 1 + int(rng() % 12);
        const int level = int(rng() % 7) - 1;
        const auto s = zvtec::pdf417Symbol(data, rows, cols, level, 0, 2, 6);
        if (!s)
            continue;  // a refused size; the layout tests cover those
        ++decoded;
        EXPECT_EQ(oracle::zxingDecode(*s, oracle::Format::Pdf417, 20), data)
            << "round " << round << " rows " << rows << " cols " << cols << " level " << level;
    }
    EXPECT_GT(decoded, 150);
}

TEST(Pdf417Zxing, TurnedSymbolsDecode)
{
    for (int angle : {90, 180, 270}) {
        const auto s = zvtec::pdf417Symbol("Turned PDF417 0123456789012345", 0, 0, -1, angle, 2, 6);
        ASSERT_TRUE(s);
        EXPECT_EQ(oracle::zxingDecode(*s, oracle::Format::Pdf417, 20), "Turned PDF417 0123456789012345") << angle;
    }
}
