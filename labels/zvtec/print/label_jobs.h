// The bodies of TEC_PrintLabel and TEC_FeedLabel on the process-wide label
// state: lock, spool, leave the outcome in the last error code. (The preview's
// is in preview/preview_dialog.h.)
#pragma once

#include "spool.h"

#include <functional>
#include <memory>

namespace zvtec {

// Prints the loaded label COPIES times (kept within 1..9999). Returns 1
// always; the last error code becomes 0, 4 when the printer cannot be
// opened (nothing sent), 5 when the printer did not take every command, or
// 6 when an object of the label could not be made (nothing sent, the
// printer not opened); the last error text says why.
int printLoadedLabel(int copies);

// Feeds one blank label with the cut flags of the last print; results as above.
int feedLoadedLabel();

// Where jobs go: a RawPrinterSink unless a test installs its own maker (an
// empty one restores the default).
using PrintSinkMaker = std::function<std::unique_ptr<PrintSink>()>;
void setPrintSinkMaker(PrintSinkMaker maker);

}  // namespace zvtec
