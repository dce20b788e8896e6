// Raw print jobs: the bytes reach the printer unchanged, as label printer
// commands must. Stands in for the Windows spooler's OpenPrinter ...
// WritePrinter ... EndDocPrinter.
//
// A destination is either a CUPS queue name (the job goes to the CUPS server
// that cupsServer() names, CUPS_SERVER included, as application/vnd.cups-raw)
// or "file:" followed by a path: a plain file is created or emptied, a device
// node (a serial port in raw mode at its speed) is written directly.
//
// Use: open(), any number of write(), finish(). Destroying or cancelling an
// open job withdraws it. One job per object; objects are not shared between
// threads. A label file's printer name becomes a destination through
// printerDestination() (printer_queue_map.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace mes::platform {

class RawPrinterBackend;

class RawPrinter {
public:
    enum class Error {
        None,
        UnknownDestination,  // no CUPS queue of that name, or an empty name
        OpenFailed,          // the server, the job or the file could not be started
        WriteFailed,         // bytes were not taken; the job is withdrawn
        FinishFailed,        // the job could not be closed and queued
        NotOpen,             // write() or finish() without an open job
    };

    static constexpr std::string_view kFilePrefix = "file:";

    RawPrinter();
    ~RawPrinter();
    RawPrinter(const RawPrinter&) = delete;
    RawPrinter& operator=(const RawPrinter&) = delete;

    // Starts a job called `title` on `destination`. Returns false and sets
    // error() and errorText() on failure. A job still open is cancelled first.
    bool open(const std::string& destination, const std::string& title);
    // Appends bytes to the job. After a failure the job is withdrawn.
    bool write(std::string_view bytes);
    // Ends the job: a CUPS queue takes it for printing, a file is closed.
    bool finish();
    // Withdraws an open job; harmless without one.
    void cancel();

    bool isOpen() const { return backend_ != nullptr; }
    Error error() const { return error_; }
    // What failed, with the server's or the system's text.
    const std::string& errorText() const { return errorText_; }

private:
    bool fail(Error error, std::string text);

    std::unique_ptr<RawPrinterBackend> backend_;
    Error error_ = Error::None;
    std::string errorText_;
};

// A short English name of each error, for logs.
const char* rawPrinterErrorName(RawPrinter::Error error);

}  // namespace mes::platform
