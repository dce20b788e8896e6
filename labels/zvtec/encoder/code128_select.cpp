// Automatic Code 128 code-set selection and its EAN 128 form. The rules are
// the library's own (they decide where a standard encoder might choose
// otherwise); they are pinned by a table of vectors in the tests.
#include "code128.h"

namespace zvtec {
namespace {

// Turns plain data into Code 128 coded text in one pass from left to right. Each byte is classed
// by the sets that can hold it; a Selector picks the start set from the opening characters, then
// latches or shifts as later classes demand. code128Select refuses empty data and bytes above 127
// first, so a Selector sees at least one character, all below 128. In the FNC1 mode each segment
// between "^1" marks gets its own Selector and the results are joined.
enum class CharClass { AOnly, BOnly, Digit, Common };

CharClass classOf(unsigned char c)
{
    if (c < 32 || c >= 128)
        return CharClass::AOnly;
    if (c >= 96)
        return CharClass::BOnly;
    if (c >= '0' && c <= '9')
        return CharClass::Digit;
    return CharClass::Common;
}

// Single use, since run() moves out_ away. d_ is only a view, so the caller's data must outlive
// the object, and it must not be empty because startSet() reads the first character.
class Selector {
public:
    explicit Selector(std::string_view data) : d_(data) {}

    std::string run() &&
    {
        char set = startSet();
        out_.reserve(d_.size() + 8);
        out_ += '^';
        out_ += set;
        size_t i = 0;
        while (i < d_.size()) {
            if (set == 'C') {
                const size_t run = digitRun(i);
                if (run >= 4) {
                    // Set C holds digits in pairs, so a run of seven appends six and the next pass
                    // latches to A or B for the seventh.
                    const size_t even = run - run % 2;
                    out_.append(d_.substr(i, even));
                    i += even;
                    continue;
                }
                const CharClass k = cls(i);
                if (k == CharClass::AOnly) {
                    set = latch('A');
                } else if (k == CharClass::BOnly) {
                    set = latch('B');
                } else {
                    // A short digit run or a common character: look past its run.
                    size_t j = i;
                    const CharClass runClass = k;
                    while (j < d_.size() && cls(j) == runClass)
                        ++j;
                    // After "12345" and a tab, "1234" went out in C, the "5" is skipped here and
                    // the tab selects A; another follower or the end selects B.
                    set = latch(j < d_.size() && cls(j) == CharClass::AOnly ? 'A' : 'B');
                }
                continue;
            }
            if (longEvenDigitRun(i)) {
                set = latch('C');
                continue;
            }
            const CharClass k = cls(i);
            const CharClass other = set == 'A' ? CharClass::BOnly : CharClass::AOnly;
            if (k == other) {
                // A lone foreign character is shifted, two in a row cause a latch. The latch
                // consumes nothing, so the next pass handles the same character in the new set.
                if (i + 1 < d_.size() && cls(i + 1) == other) {
                    set = latch(set == 'A' ? 'B' : 'A');
                    continue;
                }
                out_ += "^S";
            }
            copy(i);
            ++i;
        }
        return std::move(out_);
    }

private:
    CharClass cls(size_t i) const { return classOf(static_cast<unsigned char>(d_[i])); }

    size_t digitRun(size_t i) const
    {
        size_t j = i;
        while (j < d_.size() && cls(j) == CharClass::Digit)
            ++j;
        return j - i;
    }

    bool longEvenDigitRun(size_t i) const
    {
        const size_t run = digitRun(i);
        return run >= 4 && run % 2 == 0;
    }

    char latch(char set)
    {
        out_ += '^';
        out_ += set;
        return set;
    }

    void copy(size_t i)
    {
        out_ += d_[i];
        if (d_[i] == '^')
            out_ += '^';
    }

    char startSet() const
    {
        const size_t run = digitRun(0);
        // An odd run that is the whole data starts in B and enters C one digit later: "12345"
        // becomes "^B1^C2345". Other runs of four or more start in C.
        if (run >= 4)
            return (run % 2 != 0 && run == d_.size()) ? 'B' : 'C';
        if (run > 0)
            return (run < d_.size() && cls(run) == CharClass::AOnly) ? 'A' : 'B';
        const CharClass first = cls(0);
        if (first == CharClass::BOnly)
            return 'B';
        if (first == CharClass::AOnly)
            return 'A';
        // Common characters and digits, ending before a long even digit run.
        size_t j = 0;
        while (j < d_.size() && (cls(j) == CharClass::Common || cls(j) == CharClass::Digit)
               && !longEvenDigitRun(j))
            ++j;
        return (j < d_.size() && cls(j) == CharClass::AOnly) ? 'A' : 'B';
    }

    std::string_view d_;
    std::string out_;
};

bool hasHighByte(std::string_view data)
{
    for (char c : data) {
        if (static_cast<unsigned char>(c) >= 128)
            return true;
    }
    return false;
}

// The set a coded text leaves selected: the last latch in it.
char lastSelected(std::string_view coded)
{
    char set = 0;
    for (size_t i = 0; i + 1 < coded.size(); ++i) {
        if (coded[i] != '^')
            continue;
        const char e = coded[i + 1];
        if (e == 'A' || e == 'B' || e == 'C')
            set = e;
        ++i;  // skip the escape's second character ("^^" included)
    }
    return set;
}

} // namespace

std::optional<std::string> code128Select(int mode, std::string_view data)
{
    if (data.empty() || hasHighByte(data))
        return std::nullopt;
    if (mode == kCode128Auto)
        return Selector(data).run();
    if (mode != kCode128Ean128)
        return std::nullopt;
    std::vector<std::string_view> segments;
    size_t start = 0;
    while (true) {
        // Here "^1" in the data is a separator, while automatic mode encodes it as a literal caret
        // and a 1. Leading, trailing or doubled separators leave empty pieces, which are dropped.
        const size_t at = data.find("^1", start);
        const std::string_view segment = data.substr(start, at == std::string_view::npos ? data.npos : at - start);
        if (!segment.empty())
            segments.push_back(segment);
        if (at == std::string_view::npos)
            break;
        start = at + 2;
    }
    if (segments.empty())
        return std::nullopt;
    std::string out;
    for (size_t k = 0; k < segments.size(); ++k) {
        const std::string coded = Selector(segments[k]).run();
        const char letter = coded[1];
        if (k == 0) {
            out = std::string("^") + letter + "^1";
        } else {
            out += "^1";
            // The segment's own start code is cut off below, so a latch must replace it when the
            // set changes: "1234^1AB" gives "^C^11234^1^BAB".
            if (letter != lastSelected(out)) {
                out += '^';
                out += letter;
            }
        }
        out.append(coded, 2);
    }
    return out;
}

} // namespace zvtec
