// Jobs to the printer through a sink, and the RawPrinter sink.
#include "spool.h"

#include "file_io.h"
#include "label_state.h"
#include "picture_loader.h"
#include "printer_queue_map.h"
#include "raw_printer.h"
#include "tec_protocol.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>

namespace zvtec {
namespace {

// Carries a built job to a sink and turns the outcome into a SpoolResult. A print job is built
// first, refused if it has notes, and only then is the sink opened and the commands written in
// order. A feed job opens the sink before its commands are built. The status starts as Done and
// changes only when a step fails.
Q_LOGGING_CATEGORY(printLog, "zvtec.print")

mes::platform::PrinterQueueMap queueMap()
{
    // A default-constructed QSettings takes its names from the running application, so it is used
    // only when an organisation name has been set.
    if (QCoreApplication::instance() != nullptr
        && !QCoreApplication::organizationName().isEmpty()) {
        QSettings settings;
        return mes::platform::loadPrinterQueueMap(settings);
    }
    QSettings settings(QStringLiteral("T.O.V"), QStringLiteral("ZvTecLib"));
    return mes::platform::loadPrinterQueueMap(settings);
}

// The most notes the error text names; the log has them all.
constexpr size_t kNotesInText = 3;

// A label with notes cannot be printed whole: nothing of it is sent, so no
// blank or half label comes out of the printer.
bool refuseNotWhole(const Job& job, SpoolResult& result)
{
    if (job.notes.empty())
        return false;
    result.status = SpoolStatus::NotWhole;
    result.notes = job.notes;
    // Five notes give the first three joined by "；" and then "；另有 2 处" for the other two.
    for (size_t i = 0; i < job.notes.size() && i < kNotesInText; ++i) {
        if (i > 0)
            result.errorText += "；";
        result.errorText += job.notes[i];
    }
    if (job.notes.size() > kNotesInText)
        result.errorText += "；另有 " + std::to_string(job.notes.size() - kNotesInText) + " 处";
    for (const std::string& note : job.notes)
        qCWarning(printLog, "label not printed: %s", note.c_str());
    return true;
}

SpoolResult send(const Job& job, PrintSink& sink)
{
    SpoolResult result;
    // A job the printer refused part of is withdrawn; the rest is not sent.
    for (const std::string& command : job.commands) {
        if (!sink.write(command)) {
            result.status = SpoolStatus::WriteFailed;
            result.errorText = sink.errorText();
            break;
        }
    }
    // The sink is closed even after a refused write, so an opened job is ended on both paths. The
    // status test keeps the text of the failed write from being replaced by that of the close.
    if (!sink.close() && result.status == SpoolStatus::Done) {
        result.status = SpoolStatus::WriteFailed;
        result.errorText = sink.errorText();
    }
    if (result.status == SpoolStatus::WriteFailed) {
        qCWarning(printLog, "the printer did not take the job: %s", result.errorText.c_str());
    }
    return result;
}

bool openSink(const LabelState& state, PrintSink& sink, SpoolResult& result)
{
    if (sink.open(state.settings.printerName, tec::kJobTitle))
        return true;
    result.status = SpoolStatus::OpenFailed;
    result.errorText = sink.errorText();
    qCWarning(printLog, "printer \"%s\" cannot be opened: %s", state.settings.printerName.c_str(),
              result.errorText.c_str());
    return false;
}

}  // namespace

struct RawPrinterSink::Impl {
    mes::platform::RawPrinter printer;
};

RawPrinterSink::RawPrinterSink() : impl_(new Impl) {}
RawPrinterSink::~RawPrinterSink() { delete impl_; }

bool RawPrinterSink::open(const std::string& printerName, const std::string& title)
{
    if (printerName.empty())
        return false;
    // Label files name printers in GBK; queue names and settings are UTF-8.
    const std::string name = gbkToUtf8(printerName).value_or(printerName);
    return impl_->printer.open(mes::platform::printerDestination(name, queueMap()), title);
}

bool RawPrinterSink::write(std::string_view bytes) { return impl_->printer.write(bytes); }
bool RawPrinterSink::close() { return impl_->printer.finish(); }

std::string RawPrinterSink::errorText() const
{
    const auto& p = impl_->printer;
    // open() turns an empty name away before it reaches the printer object, which then has no
    // error of its own to report.
    if (p.error() == mes::platform::RawPrinter::Error::None)
        return "no printer name";
    return std::string(mes::platform::rawPrinterErrorName(p.error())) + ": " + p.errorText();
}

SpoolResult spoolPrintJob(const LabelState& state, int copies, PrintSink& sink,
                          GlyphRenderer& glyphs, CutFlags& cutFlags)
{
    SpoolResult result;
    const PictureLoader pictures(state.document.fileName());
    CutFlags jobFlags;
    // The flags go into a local first, so a refused label or a printer that does not open leaves
    // the caller's flags as they were.
    const Job job = buildPrintJob(state, copies, glyphs, pictures, jobFlags);
    if (refuseNotWhole(job, result) || !openSink(state, sink, result))
        return result;
    // Set before sending: a job that fails halfway still leaves its flags for the next feed job.
    cutFlags = jobFlags;
    return send(job, sink);
}

SpoolResult spoolFeedJob(const LabelState& state, PrintSink& sink, const CutFlags& cutFlags)
{
    SpoolResult result;
    if (!openSink(state, sink, result))
        return result;
    return send(buildFeedJob(state, cutFlags), sink);
}

CutFlags& processCutFlags()
{
    // The language makes only the construction thread-safe; reads and writes through the reference
    // rely on the caller's lock.
    static CutFlags flags;
    return flags;
}

}  // namespace zvtec
