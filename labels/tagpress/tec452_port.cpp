// The device port: RawDevice from platform/, opened for existing paths only.
#include "tec452_port.h"

#include "raw_device.h"

namespace tagpress {
namespace {

class DevicePort final : public Port {
public:
    // Not part of Port: only openDevicePort, which knows the concrete type, calls it, so users of
    // the interface receive a port that is already open.
    bool open(const std::string& path, std::string& detail) {
        if (device_.open(path, mes::platform::RawDevice::OpenMode::ExistingOnly)) return true;
        detail = device_.errorText();
        return false;
    }
    // `detail` is assigned only on failure; after a success it keeps what the caller had in it.
    bool write(std::string_view bytes, std::string& detail) override {
        if (device_.write(bytes)) return true;
        detail = device_.errorText();
        return false;
    }

private:
    mes::platform::RawDevice device_;
};

}  // namespace

std::unique_ptr<Port> openDevicePort(const std::string& path, std::string& detail) {
    auto port = std::make_unique<DevicePort>();
    if (!port->open(path, detail)) return nullptr;
    return port;
}

}  // namespace tagpress
