// Error texts, one row per code, and the per-thread last error.
#include "lumacast_errors.h"

#include <cstddef>

namespace lumacast {
namespace {

// Maps error codes to fixed texts and keeps the latest error separately for each thread. The table
// is indexed by the code's numeric value, and each row repeats its code so that a lookup can
// confirm it found the right one. Setting an error replaces the previous one; reading it does not
// clear it.
struct Row {
    LedError code;
    const char* text;
};

const Row kRows[] = {
    {LedError::Ok, "LC000: no error"},
    {LedError::NullArgument, "LC001: a required pointer argument is null"},
    {LedError::BadLinkType, "LC002: the link type is neither serial (0) nor UDP (1)"},
    {LedError::TooManyLinks, "LC003: 256 links are open already"},
    {LedError::PortOpenFailed, "LC004: the serial port or UDP port could not be opened"},
    {LedError::UnknownLink, "LC005: no open link has this index"},
    {LedError::BadAddress, "LC006: the IP address is not a dotted IPv4 address"},
    {LedError::InsideNotification, "LC007: links cannot be opened or closed from a notification handler"},
    {LedError::NoProgram, "LC008: no display program was built"},
    {LedError::FileUnreadable, "LC009: the file is missing or unreadable"},
    {LedError::FontBadHeader, "LC010: the font set file does not start with EE 00"},
    {LedError::FileTooLarge, "LC011: the file is larger than a transfer can hold"},
    {LedError::NoRoot, "LC012: MakeRoot was not called"},
    {LedError::NoPage, "LC013: AddLeaf was not called"},
    {LedError::BadProgramType, "LC014: the program type is neither 17 nor 18"},
    {LedError::BadClockFormat, "LC015: the clock format is outside 1 to 10"},
    {LedError::PictureTooLarge, "LC016: the picture is larger than 65535 pixels across or down, or than 16 M pixels"},
    {LedError::MovieUnsupported, "LC017: the movie is not an uncompressed or MJPEG AVI file"},
    {LedError::BadColourMode, "LC018: movies need colour mode 3 or 4"},
    {LedError::TextRenderFailed, "LC019: the text could not be rendered"},
    {LedError::OutOfMemory, "LC020: out of memory or threads"},
    {LedError::LinkLost, "LC021: the link's line was lost; open the link again"},
};
// Catches a code added without a row, or the reverse, at compile time. It compares counts only, so
// rows in the wrong order still compile.
static_assert(sizeof kRows / sizeof kRows[0] == static_cast<size_t>(LedError::Count));

// Being thread-local, an error set on a link's worker is not seen by the thread that called the
// library.
thread_local LedError tLastError = LedError::Ok;

}  // namespace

const char* errorText(LedError e) {
    const auto i = static_cast<size_t>(e);
    // The bound comes first so that a stray value never indexes past the table. Count itself, or a
    // row out of order, gives the LC999 text, so the result is never null.
    if (i < sizeof kRows / sizeof kRows[0] && kRows[i].code == e) return kRows[i].text;
    return "LC999: unknown error";
}

void setLastError(LedError e) { tLastError = e; }
LedError lastError() { return tLastError; }

}  // namespace lumacast
