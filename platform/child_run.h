// Running a piece of work in a forked child process and reading the bytes
// it writes, for code we cannot trust with the program's own memory (a
// library that crashes, loops or takes all memory on hostile input): the
// child is bounded in address space and processor time, the parent in how
// long it waits and in what it accepts, and whatever the child does the
// parent lives on and learns how it ended. No Qt: the child must not need
// the parent's event loop or threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace mes::platform {

// Bounds of one child; 0 leaves a bound out.
struct ChildLimits {
    std::int64_t memoryBytes = 0;  // address space the child may add to what it starts with (the parent's)
    int cpuSeconds = 0;            // processor time: SIGXCPU ends the child, SIGKILL a second later
    int waitMilliseconds = 0;      // from the fork to the child's end, reading included
};

// How a child ended.
enum class ChildEnd {
    Exited,      // the work returned; code is its value
    Signalled,   // a signal ended it (a crash, its processor time spent); code is the signal
    TimedOut,    // the wait ran out: the parent killed it
    Stopped,     // the parent's reader refused what it wrote: the parent killed it
    NotStarted,  // no pipe or no process; code is errno
};

struct ChildResult {
    ChildEnd end = ChildEnd::NotStarted;
    int code = 0;
    std::int64_t peakResidentBytes = 0;  // the child's own peak, as the system counted it
};

// The child's end of the pipe: buffered, each piece written whole.
class ChildWriter {
public:
    explicit ChildWriter(int fd) : fd_(fd) {}
    ChildWriter(const ChildWriter&) = delete;
    ChildWriter& operator=(const ChildWriter&) = delete;
    // False once the parent has stopped reading.
    bool write(const void* data, std::size_t size);
    bool flush();

private:
    int fd_;
    std::size_t used_ = 0;
    char buffer_[64 * 1024];
};

// The work of the child: writes to OUT, returns the child's exit status.
using ChildWork = std::function<int(ChildWriter& out)>;
// The parent's reader: gets the child's bytes as they come, in blocks of
// kChildBlockBytes (the last one shorter): the same blocks however the pipe
// happens to pass the bytes, so a reader runs the same way each time.
// Returns false to stop the child.
using ChildReader = std::function<bool(std::string_view bytes)>;
constexpr std::size_t kChildBlockBytes = 64 * 1024;

// Forks; the child resets signal handlers to their defaults (a crash ends
// it, no handler of the parent's runs: a sanitizer's or fuzzer's report
// included), silences its standard error, takes LIMITS, runs WORK and
// leaves with _exit (no atexit handler, destructor or leak check of the
// parent's runs twice). The parent feeds READ until the child closes its
// end, then reaps it; past the wait, or when READ returns false, the child
// is killed and reaped (and when READ throws, before the exception goes
// on). Never leaves a child behind. The state the child
// changes (memory, files it writes) is its own; descriptors are shared as
// fork shares them.
ChildResult runInChild(const ChildWork& work, const ChildReader& read, const ChildLimits& limits);

}  // namespace mes::platform
