// The library's one error table. Every export that fails records why in a
// per-thread last error; tests read it to tell failures apart.
#pragma once

namespace lumacast {

enum class LedError {
    Ok = 0,
    NullArgument,
    BadLinkType,
    TooManyLinks,
    PortOpenFailed,
    UnknownLink,
    BadAddress,
    InsideNotification,
    NoProgram,
    FileUnreadable,
    FontBadHeader,
    FileTooLarge,
    NoRoot,
    NoPage,
    BadProgramType,
    BadClockFormat,
    PictureTooLarge,
    MovieUnsupported,
    BadColourMode,
    TextRenderFailed,
    OutOfMemory,
    LinkLost,
    Count  // not an error: the number of rows
};

// "LCnnn: text" for the code; a fallback row for values outside the table.
const char* errorText(LedError e);
void setLastError(LedError e);
LedError lastError();

}  // namespace lumacast
