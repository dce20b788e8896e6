// Codabar (AIM USS Codabar): the data as given, its first and last character
// being the start and stop (A..D); one narrow space between characters; no
// check character.
#include "symbologies.h"

#include <cstring>

namespace zvtec {
namespace {

// Seven elements per character, bar first.
constexpr char kChars[] = "0123456789-$:/.+ABCD";
constexpr const char* kPatterns[] = {
    "nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn", "wnnnnwn", "nwnnnnw",
    "nwnnwnn", "nwwnnnn", "wnnwnnn", "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw",
    "wnwnwnn", "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn",
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool isStartStop(char c) { const char u = upper(c); return u >= 'A' && u <= 'D'; }

bool valid(std::string_view data)
{
    if (data.empty() || !isStartStop(data.front()) || !isStartStop(data.back()))
        return false;
    for (size_t i = 1; i + 1 < data.size(); ++i) {
        const char c = data[i];
        if (!((c >= '0' && c <= '9') || (c != '\0' && std::strchr("$+-./:", c))))
            return false;
    }
    return true;
}

std::optional<BarPattern> encode(std::string_view data)
{
    BarPattern p;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0)
            p.add(1);
        const char* at = std::strchr(kChars, upper(data[i]));
        p.addNarrowWide(kPatterns[at - kChars]);
    }
    return p;
}

} // namespace

const Symbology kCodabar = {9, "CodaBar", true, 0, valid, nullptr, encode};

} // namespace zvtec
