// Print and feed on the shared label state.
#include "label_jobs.h"

#include "qt_glyph_renderer.h"
#include "shared_state.h"

namespace zvtec {
namespace {

PrintSinkMaker& sinkMaker()
{
    static PrintSinkMaker maker;
    return maker;
}

std::unique_ptr<PrintSink> makeSink()
{
    if (sinkMaker())
        return sinkMaker()();
    return std::make_unique<RawPrinterSink>();
}

ErrorCode errorFor(const SpoolResult& result)
{
    switch (result.status) {
    case SpoolStatus::Done:
        // A label sent without one of its objects is no success.
        return result.notes.empty() ? ErrorCode::Ok : ErrorCode::ObjectLeftOut;
    case SpoolStatus::OpenFailed: return ErrorCode::PrinterUnavailable;
    case SpoolStatus::WriteFailed: return ErrorCode::PrinterWriteFailed;
    }
    return ErrorCode::PrinterWriteFailed;
}

}  // namespace

void setPrintSinkMaker(PrintSinkMaker maker) { sinkMaker() = std::move(maker); }

int printLoadedLabel(int copies)
{
    auto state = lockLabelState();
    state->lastError = ErrorCode::Ok;
    const std::unique_ptr<PrintSink> sink = makeSink();
    QtGlyphRenderer glyphs;
    state->lastError = errorFor(spoolPrintJob(*state, copies, *sink, glyphs, processCutFlags()));
    return 1;
}

int feedLoadedLabel()
{
    auto state = lockLabelState();
    state->lastError = ErrorCode::Ok;
    const std::unique_ptr<PrintSink> sink = makeSink();
    state->lastError = errorFor(spoolFeedJob(*state, *sink, processCutFlags()));
    return 1;
}

}  // namespace zvtec
