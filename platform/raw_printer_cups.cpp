// CUPS destinations: one connection per job to the server cupsServer()
// names, a job created on the named queue and one raw document streamed into
// it (cupsCreateJob, cupsStartDocument, cupsWriteRequestData,
// cupsFinishDocument).
#include "raw_printer_p.h"

#include <cups/cups.h>

#include <sys/socket.h>

namespace mes::platform {
namespace {

// How long connecting to the print server may take.
constexpr int kConnectTimeoutMs = 30000;

// Makes the tail for error texts, for example " (print server print01)" when cupsServer() returns
// print01.
std::string serverText() { return std::string(" (print server ") + cupsServer() + ")"; }

// Owns a connection on which the document has already been started, so write() can send data at
// once.
class CupsJob final : public RawPrinterBackend {
public:
    CupsJob(http_t* http, std::string queue, int job)
        : http_(http), queue_(std::move(queue)), job_(job) {}
    ~CupsJob() override { httpClose(http_); }

    bool write(std::string_view bytes, std::string& detail) override {
        // HTTP_STATUS_CONTINUE means the server will take more data; any other status counts as a
        // failed write.
        if (cupsWriteRequestData(http_, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE)
            return true;
        detail = std::string("sending to ") + queue_ + ": " + cupsLastErrorString();
        return false;
    }
    bool finish(std::string& detail) override {
        if (cupsFinishDocument(http_, queue_.c_str()) == IPP_STATUS_OK) return true;
        detail = std::string("ending the job on ") + queue_ + ": " + cupsLastErrorString();
        return false;
    }
    void cancel() override {
        // Over a second connection: this one is in the middle of the document.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), job_, 0);
    }

private:
    http_t* http_;
    std::string queue_;
    int job_;
};

}  // namespace

std::unique_ptr<RawPrinterBackend> openCupsJob(const std::string& queue, const std::string& title,
                                               RawPrinter::Error& error, std::string& detail) {
    // AF_UNSPEC lets the connection use IPv4 or IPv6, and the 1 asks for a blocking connection.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectTimeoutMs, nullptr);
    if (!http) {
        error = RawPrinter::Error::OpenFailed;
        detail = std::string("cannot reach the print server: ") + cupsLastErrorString() +
                 serverText();
        return nullptr;
    }
    // Looked up before a job is created, so that a wrong queue name gets its own error kind
    // instead of a general OpenFailed.
    cups_dest_t* dest = cupsGetNamedDest(http, queue.c_str(), nullptr);
    if (!dest) {
        httpClose(http);
        error = RawPrinter::Error::UnknownDestination;
        detail = "no printer queue named \"" + queue + "\"" + serverText();
        return nullptr;
    }
    // Only the queue's existence mattered; the returned copy has to be freed here.
    cupsFreeDests(1, dest);

    const int job = cupsCreateJob(http, queue.c_str(), title.c_str(), 0, nullptr);
    // Zero is how cupsCreateJob reports failure; there is no job to cancel yet, only the
    // connection to close.
    if (job == 0) {
        httpClose(http);
        error = RawPrinter::Error::OpenFailed;
        detail = "cannot create a job on " + queue + ": " + cupsLastErrorString();
        return nullptr;
    }
    // The raw format keeps the print filters from changing the bytes. The final 1 marks this as
    // the job's last document.
    if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        error = RawPrinter::Error::OpenFailed;
        // The error text is taken before the cancel below, whose own request would replace CUPS's
        // last error.
        detail = "cannot start the document on " + queue + ": " + cupsLastErrorString();
        // The job already exists on the server and would stay there without a document if it were
        // not cancelled.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        httpClose(http);
        return nullptr;
    }
    // From here the backend closes the connection; the failure paths above close it themselves.
    return std::make_unique<CupsJob>(http, queue, job);
}

}  // namespace mes::platform
