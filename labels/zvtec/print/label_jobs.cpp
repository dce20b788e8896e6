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

ErrorCode errorFor(SpoolStatus status)
{
    switch (status) {
    case SpoolStatus::Done: return ErrorCode::Ok;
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
    state->lastError = errorFor(spoolPrintJob(*state, copies, *sink, glyphs, processCutFlags()).status);
    return 1;
}

int feedLoadedLabel()
{
    auto state = lockLabelState();
    state->lastError = ErrorCode::Ok;
    const std::unique_ptr<PrintSink> sink = makeSink();
    state->lastError = errorFor(spoolFeedJob(*state, *sink, processCutFlags()).status);
    return 1;
}

}  // namespace zvtec
