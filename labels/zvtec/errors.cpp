// Code-to-text table of the library's error codes.
#include "errors.h"

#include <iterator>

namespace zvtec {
namespace {

struct ErrorRow {
    ErrorCode code;
    const char* text;
};

// Each text carries a unique number so a log line greps to one row.
constexpr ErrorRow kErrorRows[] = {
    {ErrorCode::Ok, "ZV000 no error"},
    {ErrorCode::FileUnreadable, "ZV001 label format file could not be read"},
    {ErrorCode::BadArgument, "ZV002 argument out of range, null, empty or holding a line break"},
    {ErrorCode::PrinterUnavailable, "ZV004 printer could not be opened or the print job not started"},
    {ErrorCode::PrinterWriteFailed, "ZV005 the printer did not take the whole print job"},
    {ErrorCode::LabelNotWhole, "ZV006 an object of the label could not be made; the label was not sent"},
};

constexpr const char* kUnknownError = "ZV999 unknown error code";

} // namespace

const char* errorText(int code)
{
    for (const ErrorRow& row : kErrorRows) {
        if (static_cast<int>(row.code) == code)
            return row.text;
    }
    return kUnknownError;
}

} // namespace zvtec
