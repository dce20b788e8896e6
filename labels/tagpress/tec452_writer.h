// The one connection of Tagpress: checks a call's arguments, builds its
// commands and writes them to the port, one write per command.
#pragma once

#include "tec452_commands.h"
#include "tec452_port.h"

#include <functional>
#include <memory>
#include <string>

namespace tagpress {

// A call's outcome: a TagpressCode and, for system failures, the reason.
struct Outcome {
    int code = TAGPRESS_OK;
    std::string detail;
    bool ok() const { return code == TAGPRESS_OK; }
};

class Writer {
public:
    using PortOpener = std::function<std::unique_ptr<Port>(std::string& detail)>;

    // Closes any open port, checks the label size, opens a port through
    // `open` and writes the label size and clear commands. After a failed
    // write the port stays open, as the caller may still close it.
    Outcome init(const PortOpener& open, int pitch, int width, int length);
    Outcome text(const TextArgs& args);
    // Glyphs from `fontFile` for each GB2312 character of `gb2312`.
    Outcome chinese(int x, int y, int mode, std::string_view gb2312, int d,
                    const std::string& fontFile);
    Outcome barcode(const BarcodeArgs& args);
    Outcome issue(const IssueArgs& args);
    void close() { port_.reset(); }
    bool isOpen() const { return port_ != nullptr; }

private:
    Outcome send(std::string_view command, int failure);

    std::unique_ptr<Port> port_;
};

}  // namespace tagpress
