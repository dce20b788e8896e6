// Where Tagpress commands go: the Port interface, and the device port over a
// device node or file. Tests put their own Port behind the writer to fail
// any chosen write.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tagpress {

class Port {
public:
    virtual ~Port() = default;
    // Writes all of `bytes`; on failure returns false with the reason in `detail`.
    virtual bool write(std::string_view bytes, std::string& detail) = 0;
};

// Opens an existing device node or file (a terminal in raw mode at its speed).
// Returns null with the reason in `detail` when it cannot be opened.
std::unique_ptr<Port> openDevicePort(const std::string& path, std::string& detail);

}  // namespace tagpress
