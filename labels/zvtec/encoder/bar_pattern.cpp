// Building element sequences.
#include "bar_pattern.h"

namespace zvtec {

// Both vectors grow together, so guard[i] belongs to widths[i].
void BarPattern::add(int width, bool isGuard)
{
    widths.push_back(uint8_t(width));
    guard.push_back(isGuard ? 1 : 0);
}

// Expects digits only; other characters would give meaningless widths.
void BarPattern::addWidths(std::string_view elements, bool isGuard)
{
    for (char c : elements)
        widths.push_back(uint8_t(c - '0'));
    guard.insert(guard.end(), elements.size(), isGuard ? 1 : 0);
}

// Any letter other than 'w' counts as narrow.
void BarPattern::addNarrowWide(std::string_view elements)
{
    for (char c : elements)
        add(c == 'w' ? 2 : 1);
}

} // namespace zvtec
