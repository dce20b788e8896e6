// Message texts of Tagpress, one row per TagpressCode.
#pragma once

#include "tagpress.h"

namespace tagpress {

// The message for `code`, UTF-8; an unknown code gets a fallback text.
const char* messageText(int code);

}  // namespace tagpress
