// Private to RawPrinter: the backend each destination kind implements.
// Not part of the platform interface.
#pragma once

#include "raw_printer.h"

#include <memory>
#include <string>
#include <string_view>

namespace mes::platform {

class RawPrinterBackend {
public:
    virtual ~RawPrinterBackend() = default;
    virtual bool write(std::string_view bytes, std::string& detail) = 0;
    virtual bool finish(std::string& detail) = 0;
    // Withdraws the job; called at most once, instead of finish().
    virtual void cancel() = 0;
};

// Each returns null with `error` and `detail` set when the job cannot start.
std::unique_ptr<RawPrinterBackend> openFileJob(const std::string& path, RawPrinter::Error& error,
                                               std::string& detail);
std::unique_ptr<RawPrinterBackend> openCupsJob(const std::string& queue, const std::string& title,
                                               RawPrinter::Error& error, std::string& detail);

}  // namespace mes::platform
