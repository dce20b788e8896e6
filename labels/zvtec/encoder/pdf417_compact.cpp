// PDF417 compaction, the library's own choice of modes (ISO/IEC 15438
// 5.4 gives the modes, not how to choose between them): numeric for runs of
// 13 or more digits, text for text runs of 5 or more characters, bytes
// otherwise, a single byte in text compaction as a byte shift.
#include "pdf417.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace zvtec::pdf417 {
namespace {

// Splits the data into numeric, text and byte segments and writes each as codewords. The
// constructor first measures the digit and text runs from the end, then run walks forward and
// hands each segment to numeric, bytes or text. These share mode_ and sub_, which must match the
// state a reader has reached at that point of out_, since latches are written only on a change.
// Segments must therefore be emitted in data order.
constexpr int kMinNumericRun = 13;
constexpr int kMinTextRun = 5;

enum class Mode { Text, Byte, Numeric };
enum class SubMode { Upper, Lower, Mixed };

// Text sub-mode values (ISO/IEC 15438 table 4).
constexpr int kLatchLower = 27;   // from upper or mixed
constexpr int kShiftUpper = 27;   // from lower
constexpr int kLatchMixed = 28;   // from upper or lower
constexpr int kLatchUpper = 28;   // from mixed
constexpr int kShiftPunct = 29;   // from any; also the pad
constexpr int kSpace = 26;

// Mixed sub-mode characters at values 10..24 (0..9 are the digits).
constexpr std::string_view kMixed = "&\r\t,:#-.$/+%*=^";
// Punctuation sub-mode characters at values 0..28.
constexpr std::string_view kPunct = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

int mixedValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const size_t at = kMixed.find(c);
    return at == std::string_view::npos ? -1 : int(at) + 10;
}

int punctValue(char c)
{
    const size_t at = kPunct.find(c);
    return at == std::string_view::npos ? -1 : int(at);
}

bool isText(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c <= 126);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

class Compactor {
public:
    // Entry i of each table is the length of the run starting at i, and the extra last entry stays
    // 0 so that i + 1 is always valid. A text run ends where a long digit run begins: in "ABC"
    // followed by 13 digits, textRun_[0] is 3, so "ABC" goes out as bytes.
    explicit Compactor(std::string_view data) : d_(data), digitRun_(data.size() + 1), textRun_(data.size() + 1)
    {
        for (size_t i = d_.size(); i-- > 0;) {
            digitRun_[i] = isDigit(d_[i]) ? digitRun_[i + 1] + 1 : 0;
            const bool text = isText(static_cast<unsigned char>(d_[i])) && digitRun_[i] < kMinNumericRun;
            textRun_[i] = text ? textRun_[i + 1] + 1 : 0;
        }
        out_.reserve(d_.size() + 2);
    }

    // Callable only on a temporary, because it gives away out_. Empty data yields an empty vector.
    std::vector<int> run() &&
    {
        size_t i = 0;
        while (i < d_.size()) {
            if (digitRun_[i] >= kMinNumericRun) {
                numeric(i, digitRun_[i]);
                i += digitRun_[i];
            } else if (textRun_[i] >= kMinTextRun) {
                const size_t n = textRun_[i];
                text(i, n);
                i += n;
            } else {
                size_t j = i;
                // Both tests fail at i itself, so j advances at least once and the outer loop
                // cannot stall.
                while (j < d_.size() && digitRun_[j] < kMinNumericRun && textRun_[j] < kMinTextRun)
                    ++j;
                bytes(i, j - i);
                i = j;
            }
        }
        return std::move(out_);
    }

private:
    void numeric(size_t from, size_t count)
    {
        if (mode_ != Mode::Numeric)
            out_.push_back(kLatchNumeric);
        mode_ = Mode::Numeric;
        for (size_t g = 0; g < count; g += 44) {
            const size_t n = std::min<size_t>(44, count - g);
            // "1" followed by the digits, converted to base 900 by repeated
            // long division of the decimal digits in place.
            uint8_t decimal[45];
            // The leading 1 keeps leading zeros: a last group "07" becomes 107 and cannot be
            // confused with "7", which becomes 17.
            decimal[0] = 1;
            for (size_t k = 0; k < n; ++k)
                decimal[k + 1] = uint8_t(d_[from + g + k] - '0');
            size_t first = 0;  // leading zero digits of the quotient so far
            const size_t end = n + 1;
            int base900[16];  // 45 digits need at most 16 base-900 digits
            int count900 = 0;
            while (first < end) {
                int remainder = 0;
                for (size_t k = first; k < end; ++k) {
                    const int acc = remainder * 10 + decimal[k];
                    // The remainder is below 900, so acc is at most 8999 and the quotient is a
                    // single digit. For a last group "900" the number 1900 leaves remainder 100,
                    // then 2, and is written in reverse as 2, 100.
                    decimal[k] = uint8_t(acc / 900);
                    remainder = acc % 900;
                }
                base900[count900++] = remainder;
                while (first < end && decimal[first] == 0)
                    ++first;
            }
            for (int k = count900 - 1; k >= 0; --k)
                out_.push_back(base900[k]);
        }
    }

    void bytes(size_t from, size_t count)
    {
        // The shift covers one byte only, so mode_ and sub_ stay as they are and following text
        // needs no latch.
        if (count == 1 && mode_ == Mode::Text) {
            out_.push_back(kShiftByte);
            out_.push_back(static_cast<unsigned char>(d_[from]));
            return;
        }
        if (mode_ != Mode::Byte)
            out_.push_back(count % 6 == 0 ? kLatchByte6 : kLatchByte);
        mode_ = Mode::Byte;
        size_t k = 0;
        for (; k + 6 <= count; k += 6) {
            uint64_t value = 0;
            // Six bytes are 48 bits, which fit in five base-900 digits. The bytes 0, 0, 0, 0, 4, 1
            // make 1025 and give 0, 0, 0, 1, 125.
            for (size_t b = 0; b < 6; ++b)
                value = value * 256 + static_cast<unsigned char>(d_[from + k + b]);
            int group[5];
            for (int c = 4; c >= 0; --c) {
                group[c] = int(value % 900);
                value /= 900;
            }
            out_.insert(out_.end(), group, group + 5);
        }
        // The one to five bytes left over take one codeword each.
        for (; k < count; ++k)
            out_.push_back(static_cast<unsigned char>(d_[from + k]));
    }

    void text(size_t from, size_t count)
    {
        // A text latch puts the reader back in upper case, so sub_ has to be reset with it. Data
        // that starts with text needs no latch, as mode_ begins as Text.
        if (mode_ != Mode::Text) {
            out_.push_back(kLatchText);
            sub_ = SubMode::Upper;
        }
        mode_ = Mode::Text;
        std::vector<int>& values = textValues_;
        values.clear();
        for (size_t k = 0; k < count; ++k) {
            const char c = d_[from + k];
            const char next = k + 1 < count ? d_[from + k + 1] : '\0';
            textChar(c, next, values);
        }
        // Two values share a codeword, so an odd count is filled up. "HELLO" gives 7, 4, 11, 11,
        // 14 and the pad 29, packed as 214, 341, 449.
        if (values.size() % 2 != 0)
            values.push_back(kShiftPunct);
        for (size_t k = 0; k < values.size(); k += 2)
            out_.push_back(values[k] * 30 + values[k + 1]);
    }

    void textChar(char c, char next, std::vector<int>& v)
    {
        if (c == ' ') {
            // From mixed, a space first latches to lower, so lower case letters after it need no
            // latch of their own, while a digit after it needs a new latch to mixed.
            if (sub_ == SubMode::Mixed) {
                v.push_back(kLatchLower);
                sub_ = SubMode::Lower;
            }
            v.push_back(kSpace);
            return;
        }
        if (isUpper(c)) {
            // A lone capital is shifted and sub_ stays Lower. At the end of the run next is '\0',
            // which also counts as not upper.
            if (sub_ == SubMode::Lower && !isUpper(next)) {
                v.push_back(kShiftUpper);
            } else if (sub_ == SubMode::Lower) {
                // In lower, 27 is the shift, so a lasting change to upper goes through mixed:
                // "aBC" gives 27, 0, 28, 28, 1, 2.
                v.push_back(kLatchMixed);
                v.push_back(kLatchUpper);
                sub_ = SubMode::Upper;
            } else if (sub_ == SubMode::Mixed) {
                v.push_back(kLatchUpper);
                sub_ = SubMode::Upper;
            }
            v.push_back(c - 'A');
            return;
        }
        if (isLower(c)) {
            if (sub_ != SubMode::Lower) {
                v.push_back(kLatchLower);
                sub_ = SubMode::Lower;
            }
            v.push_back(c - 'a');
            return;
        }
        // Mixed is tried before punctuation, so characters in both sets, such as the comma, take
        // the mixed value.
        if (const int m = mixedValue(c); m >= 0) {
            if (sub_ != SubMode::Mixed) {
                v.push_back(kLatchMixed);
                sub_ = SubMode::Mixed;
            }
            v.push_back(m);
            return;
        }
        // The shift holds for one character, so sub_ is unchanged. Every isText character that
        // gets this far is in kPunct, so punctValue does not return -1 here.
        v.push_back(kShiftPunct);
        v.push_back(punctValue(c));
    }

    std::string_view d_;
    std::vector<size_t> digitRun_;
    std::vector<size_t> textRun_;
    std::vector<int> out_;
    std::vector<int> textValues_;  // kept across text runs for its capacity
    Mode mode_ = Mode::Text;
    SubMode sub_ = SubMode::Upper;
};

} // namespace

std::vector<int> compact(std::string_view data)
{
    return Compactor(data).run();
}

} // namespace zvtec::pdf417
