// The TSC label print: the TSPL job of tspl_job.h sent raw to the TSC
// printer's queue. The queue is a per-PC setting: value "TscPrinter" of the
// settings key "Printers" (organisation "T.O.V"), a CUPS queue name or a
// "file:" path; unset, it is the printer's own name with its blanks made
// CUPS-safe ("TSC_TTP-243E_Plus").
#pragma once

#include <QString>

namespace mes::production {

inline constexpr char kPrinterSettingsKey[] = "Printers";
inline constexpr char kTscPrinterValue[] = "TscPrinter";
inline constexpr char kDefaultTscPrinter[] = "TSC TTP-243E Plus";

// The destination the TSC label goes to.
QString tscDestination();

// Prints COPIES copies of the label of CODE with TEXT. Returns an empty text
// on success, else what failed (the queue, the job, the bytes) for the user.
QString PrintTscLabel(int copies, const QString& text, const QString& code);

}  // namespace mes::production
