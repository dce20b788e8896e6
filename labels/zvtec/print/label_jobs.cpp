// Print and feed on the shared label state.
#include "label_jobs.h"

#include "qt_glyph_renderer.h"
#include "shared_state.h"

namespace zvtec {
namespace {

// Runs print and feed jobs: each locks the shared label state, clears the last error, makes a
// sink, spools through it and stores the outcome. The sink comes from the installed maker if there
// is one, and lives for one job. Both jobs return 1 even on failure, so the stored error is the
// only sign of it.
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
    case SpoolStatus::Done: return ErrorCode::Ok;
    case SpoolStatus::OpenFailed: return ErrorCode::PrinterUnavailable;
    case SpoolStatus::WriteFailed: return ErrorCode::PrinterWriteFailed;
    case SpoolStatus::NotWhole: return ErrorCode::LabelNotWhole;
    }
    // Reached only by a status value outside the enumerators above, which then counts as a write
    // failure.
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
    const SpoolResult result = spoolPrintJob(*state, copies, *sink, glyphs, processCutFlags());
    // Runs on success too, where errorFor gives Ok.
    state->setFailure(errorFor(result), result.errorText);
    return 1;
}

int feedLoadedLabel()
{
    auto state = lockLabelState();
    state->lastError = ErrorCode::Ok;
    const std::unique_ptr<PrintSink> sink = makeSink();
    const SpoolResult result = spoolFeedJob(*state, *sink, processCutFlags());
    state->setFailure(errorFor(result), result.errorText);
    return 1;
}

}  // namespace zvtec
