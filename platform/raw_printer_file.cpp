// "file:" destinations: the bytes go to a file or a device node through
// RawDevice (raw mode and a write deadline for serial ports).
#include "raw_device.h"
#include "raw_printer_p.h"

namespace mes::platform {
namespace {

class FileJob final : public RawPrinterBackend {
public:
    RawDevice device;

    bool write(std::string_view bytes, std::string& detail) override {
        if (device.write(bytes)) return true;
        detail = device.errorText();
        return false;
    }
    bool finish(std::string& /*detail*/) override {
        device.close();
        return true;
    }
    void cancel() override { device.close(); }
};

}  // namespace

std::unique_ptr<RawPrinterBackend> openFileJob(const std::string& path, RawPrinter::Error& error,
                                               std::string& detail) {
    auto job = std::make_unique<FileJob>();
    if (!job->device.open(path, RawDevice::OpenMode::CreateOrTruncate)) {
        error = RawPrinter::Error::OpenFailed;
        detail = job->device.errorText();
        return nullptr;
    }
    return job;
}

}  // namespace mes::platform
