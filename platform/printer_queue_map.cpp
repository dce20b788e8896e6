// The printer-name rule, free of Qt so that it is tested on its own.
#include "printer_queue_map.h"

#include "raw_printer.h"

namespace mes::platform {
namespace {

// The characters lpadmin refuses in a queue name.
bool queueNameChar(unsigned char c) {
    if (c <= ' ' || c == 0x7F) return false;
    switch (c) {
    case '/': case '\\': case '?': case '\'': case '"': case '#':
        return false;
    default:
        return true;
    }
}

}  // namespace

std::string printerDestination(std::string_view printerName, const PrinterQueueMap& map) {
    if (auto it = map.find(printerName); it != map.end()) return it->second;
    if (printerName.substr(0, RawPrinter::kFilePrefix.size()) == RawPrinter::kFilePrefix)
        return std::string(printerName);
    std::string queue(printerName);
    for (char& c : queue)
        if (!queueNameChar(static_cast<unsigned char>(c))) c = '_';
    return queue;
}

}  // namespace mes::platform
