// RawPrinter: picks the backend by the destination's form and keeps the
// job's error state.
#include "raw_printer.h"

#include "raw_printer_p.h"

namespace mes::platform {

// Runs one print job at a time through a file or CUPS backend, chosen by the destination's prefix.
// A job is open exactly while backend_ is set: open fills it, and finish, cancel or a failed write
// clears it. Failures go through fail, which records the reason and returns false, so callers can
// return its result directly.
RawPrinter::RawPrinter() = default;
RawPrinter::~RawPrinter() { cancel(); }

bool RawPrinter::fail(Error error, std::string text) {
    error_ = error;
    errorText_ = std::move(text);
    return false;
}

bool RawPrinter::open(const std::string& destination, const std::string& title) {
    cancel();
    error_ = Error::None;
    errorText_.clear();
    Error error = Error::None;
    std::string detail;
    // compare clips to the string's length, so a destination shorter than the prefix, even an
    // empty one, just does not match.
    if (destination.compare(0, kFilePrefix.size(), kFilePrefix) == 0) {
        const std::string path = destination.substr(kFilePrefix.size());
        if (path.empty()) return fail(Error::UnknownDestination, "empty file name");
        backend_ = openFileJob(path, error, detail);
    } else {
        if (destination.empty()) return fail(Error::UnknownDestination, "empty printer name");
        backend_ = openCupsJob(destination, title, error, detail);
    }
    if (!backend_) return fail(error, std::move(detail));
    return true;
}

bool RawPrinter::write(std::string_view bytes) {
    if (!backend_) return fail(Error::NotOpen, "no open print job");
    std::string detail;
    if (backend_->write(bytes, detail)) return true;
    // Withdraws the partial job before the error is recorded; detail is a local, so its text
    // outlives the backend.
    cancel();
    return fail(Error::WriteFailed, std::move(detail));
}

bool RawPrinter::finish() {
    if (!backend_) return fail(Error::NotOpen, "no open print job");
    std::string detail;
    const bool ok = backend_->finish(detail);
    // Dropped even when the backend's finish failed, so a second finish reports NotOpen.
    backend_.reset();
    return ok || fail(Error::FinishFailed, std::move(detail));
}

void RawPrinter::cancel() {
    if (!backend_) return;
    backend_->cancel();
    backend_.reset();
}

const char* rawPrinterErrorName(RawPrinter::Error error) {
    switch (error) {
    case RawPrinter::Error::None: return "no error";
    case RawPrinter::Error::UnknownDestination: return "unknown printer";
    case RawPrinter::Error::OpenFailed: return "cannot start the print job";
    case RawPrinter::Error::WriteFailed: return "cannot send to the printer";
    case RawPrinter::Error::FinishFailed: return "cannot end the print job";
    case RawPrinter::Error::NotOpen: return "no open print job";
    }
    return "unknown error";
}

}  // namespace mes::platform
