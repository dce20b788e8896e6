// The spool connection: where a job's commands go, one write per command.
// A RawPrinter (CUPS queue or "file:" path) in the library; tests put their
// own sink in its place.
#pragma once

#include "print_job.h"

#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

class GlyphRenderer;
class LabelState;

class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Starts a job called TITLE on the printer a label file names; false when
    // the printer cannot be opened or the job not started.
    virtual bool open(const std::string& printerName, const std::string& title) = 0;
    virtual bool write(std::string_view bytes) = 0;
    // Ends the job; false when it could not be handed over.
    virtual bool close() = 0;
    // What failed last, for the log.
    virtual std::string errorText() const = 0;
};

// RawPrinter behind the sink: the printer name becomes a destination through
// the "PrinterQueues" setting of the program's settings (QSettings of the
// running application, else organisation "T.O.V", application "ZvTecLib"),
// else with blanks made '_'.
class RawPrinterSink : public PrintSink {
public:
    RawPrinterSink();
    ~RawPrinterSink() override;
    bool open(const std::string& printerName, const std::string& title) override;
    bool write(std::string_view bytes) override;
    bool close() override;
    std::string errorText() const override;

private:
    struct Impl;
    Impl* impl_;
};

enum class SpoolStatus {
    Done,        // every command was taken
    OpenFailed,  // nothing sent: printer missing, not accessible, job not started
    WriteFailed, // a write or the end of the job failed; the rest was not sent
    NotWhole,    // nothing sent: an object of the label could not be made
};

struct SpoolResult {
    SpoolStatus status = SpoolStatus::Done;
    // What failed, for the user: the printer's reason, or the objects that
    // could not be made (UTF-8).
    std::string errorText;
    std::vector<std::string> notes;  // objects that could not be made
};

// Builds the print job for COPIES labels and, when every object of the label
// could be made, opens SINK on the label's printer and sends the job command
// by command; a label that is not whole is not sent and the printer not
// opened. CUTFLAGS takes this job's flags once the printer is open (an
// unopened printer leaves them). Notes and failures are also logged
// (category "zvtec.print").
SpoolResult spoolPrintJob(const LabelState& state, int copies, PrintSink& sink,
                          GlyphRenderer& glyphs, CutFlags& cutFlags);

// The feed job the same way, with the cut flags the last print job left.
SpoolResult spoolFeedJob(const LabelState& state, PrintSink& sink, const CutFlags& cutFlags);

// The cut flags of the process, both 0 until a print job sets them. Guarded
// by the label state's lock, like the label state itself.
CutFlags& processCutFlags();

}  // namespace zvtec
