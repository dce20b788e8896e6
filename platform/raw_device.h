// Raw byte output to a device node or a plain file.
//
// A serial or USB printer port is a terminal device: left in its default
// (cooked) mode the line discipline rewrites 0x0A to CR LF and eats flow
// control bytes, which corrupts glyph and graphic data. RawDevice puts a
// terminal in raw mode while keeping the speed and flow control it was set
// up with, writes through partial writes and signals, and gives every write
// a deadline so that a printer that is off line cannot hang its caller.
// No Qt here: the Tagpress library uses it too.
#pragma once

#include <string>
#include <string_view>

namespace mes::platform {

class RawDevice {
public:
    enum class OpenMode {
        ExistingOnly,      // the path must exist; nothing is truncated
        CreateOrTruncate,  // a plain file is created or emptied (devices are unaffected)
    };

    // How long one write() may wait for the device to take bytes.
    static constexpr int kDefaultWriteTimeoutMs = 20000;

    RawDevice() = default;
    ~RawDevice();
    RawDevice(const RawDevice&) = delete;
    RawDevice& operator=(const RawDevice&) = delete;

    // Opens `path` for writing (and reading when the device allows it). A
    // terminal is claimed exclusively (TIOCEXCL) and switched to raw mode at
    // its current speed. Returns false and sets errorText() on failure; any
    // device open before is closed first.
    bool open(const std::string& path, OpenMode mode);

    // Writes all of `bytes`. Returns false and sets errorText() when the
    // device fails or takes no byte for `timeoutMs`; some bytes may then
    // have been written.
    bool write(std::string_view bytes, int timeoutMs = kDefaultWriteTimeoutMs);

    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isTerminal() const { return terminal_; }
    // The reason of the last failure, naming the path and the system's text.
    const std::string& errorText() const { return error_; }

private:
    bool fail(const char* what, int err);

    int fd_ = -1;
    bool terminal_ = false;
    std::string path_;
    std::string error_;
};

}  // namespace mes::platform
