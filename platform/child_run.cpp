#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

// A sanitizer runtime (the fuzz build) calls this callback as it dies; the
// fuzzer sets one that writes the input as a crash of its own. Weak: absent
// from ordinary builds.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace mes::platform {

namespace {

using Clock = std::chrono::steady_clock;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// The address space of this process now, from /proc; 0 when unknown.
std::int64_t addressSpaceBytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    std::int64_t pages = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) pages = pages * 10 + (*p - '0');
    return pages * ::sysconf(_SC_PAGESIZE);
}

// The child's side, between fork and _exit.
[[noreturn]] void beChild(int out, const ChildWork& work, const ChildLimits& limits, std::int64_t baseBytes) {
    // The pipe away from the standard descriptors, which are redirected below.
    if (out <= STDERR_FILENO) out = ::fcntl(out, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (limits.cpuSeconds > 0) {
        const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
    if (limits.memoryBytes > 0 && baseBytes > 0) {
        rlimit as{};
        ::getrlimit(RLIMIT_AS, &as);
        const rlim_t want = rlim_t(baseBytes) + rlim_t(limits.memoryBytes);
        if (as.rlim_max == RLIM_INFINITY || want < as.rlim_max) as.rlim_cur = want;
        ::setrlimit(RLIMIT_AS, &as);
    }
    int status = 1;
    if (out >= 0) {
        try {
            ChildWriter writer(out);
            status = work(writer);
            if (!writer.flush() && status == 0) status = 1;
        } catch (...) {
            status = 1;
        }
    }
    ::_exit(status & 0xFF);
}

// Waits for PID (blocking unless NOHANG); fills RESULT from its status.
// Returns false when it has not ended yet.
bool reap(pid_t pid, bool noHang, ChildResult& result) {
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t got = ::wait4(pid, &status, noHang ? WNOHANG : 0, &usage);
        if (got == 0) return false;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {  // reaped by someone else: how it ended is unknown
            result.end = ChildEnd::Signalled;
            result.code = 0;
            return true;
        }
        break;
    }
    result.peakResidentBytes = std::int64_t(usage.ru_maxrss) * 1024;
    if (WIFSIGNALED(status)) {
        result.end = ChildEnd::Signalled;
        result.code = WTERMSIG(status);
    } else {
        result.end = ChildEnd::Exited;
        result.code = WEXITSTATUS(status);
    }
    return true;
}

void killAndReap(pid_t pid, ChildEnd why, ChildResult& result) {
    ::kill(pid, SIGKILL);
    reap(pid, false, result);
    result.end = why;
    result.code = SIGKILL;
}

}  // namespace

bool ChildWriter::write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    if (used_ + size > sizeof buffer_) {
        if (!flush()) return false;
        if (size > sizeof buffer_) return writeAll(fd_, p, size);
    }
    std::memcpy(buffer_ + used_, p, size);
    used_ += size;
    return true;
}

bool ChildWriter::flush() {
    const bool ok = writeAll(fd_, buffer_, used_);
    used_ = 0;
    return ok;
}

ChildResult runInChild(const ChildWork& work, const ChildReader& read, const ChildLimits& limits) {
    ChildResult result;
    const std::int64_t baseBytes = limits.memoryBytes > 0 ? addressSpaceBytes() : 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.code = errno;
        return result;
    }
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.code = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        beChild(fds[1], work, limits, baseBytes);
    }
    ::close(fds[1]);
    const auto deadline = started + std::chrono::milliseconds(limits.waitMilliseconds);
    // Milliseconds left to wait: -1 for no bound, 0 once past it.
    const auto left = [&]() -> int {
        if (limits.waitMilliseconds <= 0) return -1;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return int(std::clamp<std::int64_t>(ms, 0, limits.waitMilliseconds));
    };
    char block[kChildBlockBytes];
    std::size_t filled = 0;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int wait = left();
        const int ready = wait == 0 ? 0 : ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            ::close(fds[0]);
            killAndReap(pid, ChildEnd::TimedOut, result);
            return result;
        }
        const ssize_t n = ready < 0 ? -1 : ::read(fds[0], block + filled, sizeof block - filled);
        if (n < 0 && errno == EINTR) continue;
        // At the end (the child closed its end, or the pipe failed: it is
        // ending) the last, shorter block.
        if (n > 0) filled += std::size_t(n);
        if ((n <= 0 && filled > 0) || filled == sizeof block) {
            bool more = false;
            try {
                more = read(std::string_view(block, filled));
            } catch (...) {  // the reader's failure is the caller's; the child goes first
                ::close(fds[0]);
                killAndReap(pid, ChildEnd::Stopped, result);
                throw;
            }
            filled = 0;
            if (!more) {
                ::close(fds[0]);
                killAndReap(pid, ChildEnd::Stopped, result);
                return result;
            }
        }
        if (n <= 0) break;
    }
    ::close(fds[0]);
    // The child ends right after closing its end; it is given the rest of
    // the wait, checked every few milliseconds.
    while (!reap(pid, true, result)) {
        if (left() == 0) {
            killAndReap(pid, ChildEnd::TimedOut, result);
            return result;
        }
        ::poll(nullptr, 0, 2);
    }
    return result;
}

}  // namespace mes::platform
