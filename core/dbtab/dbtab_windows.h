// Makes the generic list window known to the main window (module types
// 8, 11, 18, 19, 20, 78, 201, 222, 223) and opens the generic edit
// dialog's defective-goods page from the scheduling list (kind 81).
#pragma once

#include "window_context.h"

#include <functional>

namespace mes::dbtab {

void registerDbTabWindows();

// The scheduling list's new and change of defective-goods bills open the
// edit dialog's kind 81 over the context CONTEXT gives at that moment.
void installErrBillEditor(std::function<WindowContext()> context);

}  // namespace mes::dbtab
