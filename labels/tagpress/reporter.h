// Delivery of Tagpress messages: the registered reporter, or standard error.
#pragma once

#include "tagpress.h"

#include <string>

namespace tagpress {

void setReporter(TagpressReporter reporter, void* context);
// Sends the message of `code` with `detail` (may be empty).
void report(int code, const std::string& detail);

}  // namespace tagpress
