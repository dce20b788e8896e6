// The linear entry: the dispatch table, the checks in their order and the
// drawing of the bar row.
#include "linear.h"

#include "code128.h"
#include "symbologies.h"

#include <type_traits>

namespace zvtec {
namespace {

// Adding a symbology is one file and one row here.
const Symbology* const kSymbologies[] = {
    &kCode39, &kEan13, &kItf25, &kCode93, &kUpcA, &kEan8, &kUpcE,
    &kCodabar, &kCode25, &kMatrix25, &kFullAscii39, &kCode128Coded,
};

// Pictures larger than this are refused as memory that cannot be had.
constexpr long long kMaxPixels = 1LL << 26;

// Bars are a few pixels wide: storing them one by one beats a call to memset,
// which GCC would otherwise put in place of the loop.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void blacken(uint8_t* p, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = 1;
}

bool validAngle(int angle) { return angle == 0 || angle == 90 || angle == 180 || angle == 270; }

// Fixed-length symbologies accept one digit less and get a check digit place.
std::string completed(const Symbology& s, std::string_view data)
{
    std::string d(data.substr(0, kLinearDataCut));
    if (s.fixedLength > 0 && d.size() + 1 == size_t(s.fixedLength))
        d += '0';
    return d;
}

void addEanTexts(int symbology, const std::string& d, std::vector<HumanReadableText>& t)
{
    switch (symbology) {
    case 3:  // EAN 13
        t = {{d.substr(0, 1), 0}, {d.substr(1, 6), 12}, {d.substr(7, 6), 58}};
        break;
    case 6:  // UPC A
        t = {{d.substr(0, 1), 0, 9, 8}, {d.substr(1, 5), 19}, {d.substr(6, 5), 58}, {d.substr(11, 1), 107, 9, 8}};
        break;
    case 7:  // EAN 8
        t = {{d.substr(0, 4), 10}, {d.substr(4, 4), 43}};
        break;
    case 8:  // UPC E
        t = {{d.substr(0, 1), 2, 9, 8}, {d.substr(1, 6), 12}, {d.substr(7, 1), 62, 9, 8}};
        break;
    default:
        break;
    }
}

} // namespace

const Symbology* findSymbology(int number)
{
    for (const Symbology* s : kSymbologies) {
        if (s->number == number)
            return s;
    }
    return nullptr;
}

std::optional<LinearElements> linearElements(int symbology, std::string_view data, int narrow,
                                             int wide, int barHeight, int angle)
{
    const Symbology* s = findSymbology(symbology);
    if (!s)
        return std::nullopt;
    std::string d = completed(*s, data);
    if (s->fixedLength > 0 ? d.size() != size_t(s->fixedLength) : (d.empty() || d.size() > kLinearMaxLength))
        return std::nullopt;
    if (!validAngle(angle))
        return std::nullopt;
    if (narrow < 1 || barHeight < 1)
        return std::nullopt;
    if (s->twoWidth && (wide < 2LL * narrow || wide > 3LL * narrow))
        return std::nullopt;
    if (!s->validChars(d))
        return std::nullopt;
    if (s->correct)
        s->correct(d);
    auto pattern = s->encode(d);
    if (!pattern)
        return std::nullopt;
    return LinearElements{s, std::move(d), std::move(*pattern)};
}

std::optional<LinearSymbol> linearSymbol(int symbology, std::string_view data, int narrow, int wide,
                                         int barHeight, int angle, bool humanReadable)
{
    auto elements = linearElements(symbology, data, narrow, wide, barHeight, angle);
    if (!elements)
        return std::nullopt;
    const Symbology& s = *elements->symbology;
    const BarPattern& p = elements->pattern;

    long long width = 0;
    if (s.twoWidth) {
        for (uint8_t w : p.widths)
            width += w == 2 ? wide : narrow;
    } else {
        for (uint8_t w : p.widths)
            width += w;
        width *= narrow;
    }
    if (width <= 0 || width * barHeight > kMaxPixels)
        return std::nullopt;

    LinearSymbol out;
    out.data = std::move(elements->data);
    // With room for the digits, data bars stop 31/3 modules and guard bars
    // 16/3 modules above the bottom.
    int dataBottom = barHeight;
    int guardBottom = barHeight;
    if (humanReadable && s.fixedLength > 0 && barHeight >= 12LL * narrow) {
        dataBottom = barHeight - int((long long)narrow * 31 / 3);
        guardBottom = barHeight - int((long long)narrow * 16 / 3);
        addEanTexts(s.number, out.data, out.texts);
    }
    // Every bar reaches down to the data bars' bottom: draw the top row and
    // copy it down, then lengthen the guard bars.
    BitMatrix m(int(width), barHeight);
    // TWOWIDTH is a std::bool_constant, so that each kind gets its own loop.
    auto drawBarsOf = [&](int y, bool guardsOnly, auto twoWidth) {
        uint8_t* row = m.row(y);
        int x = 0;
        bool bar = p.firstIsBar;
        for (size_t i = 0; i < p.widths.size(); ++i) {
            const int pixels = twoWidth ? (p.widths[i] == 2 ? wide : narrow) : p.widths[i] * narrow;
            if (bar && (!guardsOnly || p.guard[i]))
                blacken(row + x, pixels);
            x += pixels;
            bar = !bar;
        }
    };
    auto drawBars = [&](int y, bool guardsOnly) {
        if (s.twoWidth)
            drawBarsOf(y, guardsOnly, std::true_type{});
        else
            drawBarsOf(y, guardsOnly, std::false_type{});
    };
    drawBars(0, false);
    for (int y = 1; y < dataBottom; ++y)
        m.copyRow(0, y);
    if (guardBottom > dataBottom) {
        drawBars(dataBottom, true);
        for (int y = dataBottom + 1; y < guardBottom; ++y)
            m.copyRow(dataBottom, y);
    }
    out.bitmap = angle == 0 ? std::move(m) : m.rotated(angle);
    return out;
}

std::optional<LinearSymbol> code128Symbol(int mode, std::string_view data, int module, int barHeight,
                                          int angle)
{
    if (mode != kCode128Auto && mode != kCode128Ean128)
        return std::nullopt;
    const auto coded = code128Select(mode, data);
    if (!coded)
        return std::nullopt;
    return linearSymbol(kCode128Coded.number, *coded, module, 0, barHeight, angle, false);
}

} // namespace zvtec
