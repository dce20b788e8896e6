// The library's one error table: the codes that TEC_GetLastError reports.
#pragma once

namespace zvtec {

// Codes are part of the C interface; callers compare them as plain integers.
enum class ErrorCode : int {
    Ok = 0,                  // the last call succeeded
    FileUnreadable = 1,      // the format file could not be opened for reading
    BadArgument = 2,         // an argument is out of range, null, empty or holds a line break
    PrinterUnavailable = 4,  // the printer could not be opened or the job not started
    PrinterWriteFailed = 5,  // the printer did not take every command of a job
    LabelNotWhole = 6,       // an object of the label could not be made: nothing was sent
};

// Text for a code, for logs and test failures; unknown codes get a fallback text.
const char* errorText(int code);

} // namespace zvtec
