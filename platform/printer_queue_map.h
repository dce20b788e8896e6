// Which RawPrinter destination a label file's printer name stands for.
//
// Label files name Windows printers ("TEC B-572"), but CUPS queue names hold
// no blanks, so a setting maps printer names to queues. The setting is the
// group "PrinterQueues" of the program's settings: each key a printer name as
// the label file writes it, each value a CUPS queue name or a "file:" path.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

class QSettings;

namespace mes::platform {

using PrinterQueueMap = std::map<std::string, std::string, std::less<>>;

inline constexpr const char* kPrinterQueuesGroup = "PrinterQueues";

// The destination for `printerName` (UTF-8): its entry in `map` when there is
// one; a "file:" name unchanged; otherwise the name with each character that
// a CUPS queue name cannot hold (blanks, controls, / \ ? ' " #) replaced by
// '_', so "TEC B-572" finds a queue set up as "TEC_B-572".
std::string printerDestination(std::string_view printerName, const PrinterQueueMap& map);

// Reads the "PrinterQueues" group of `settings`.
PrinterQueueMap loadPrinterQueueMap(QSettings& settings);

}  // namespace mes::platform
