// The reporter is registered by the host program; Tagpress itself links no
// GUI toolkit. Without one, messages go to standard error so that a tool or a
// service still leaves a trace.
#include "reporter.h"

#include "tagpress_errors.h"
#include "tec452_protocol.h"

#include <cstdio>

namespace tagpress {
namespace {

TagpressReporter g_reporter = nullptr;
void* g_context = nullptr;

}  // namespace

void setReporter(TagpressReporter reporter, void* context) {
    g_reporter = reporter;
    g_context = context;
}

void report(int code, const std::string& detail) {
    const TagpressReport r{code, proto::kCaption, messageText(code), detail.c_str()};
    if (g_reporter) {
        g_reporter(&r, g_context);
        return;
    }
    if (detail.empty())
        std::fprintf(stderr, "%s [Tagpress %d] %s\n", r.caption, code, r.message);
    else
        std::fprintf(stderr, "%s [Tagpress %d] %s (%s)\n", r.caption, code, r.message, r.detail);
}

}  // namespace tagpress
