// POSIX implementation of RawDevice: open flags, terminal raw mode, and a
// write loop over a non-blocking descriptor waited on with poll().
#include "raw_device.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace mes::platform {

RawDevice::~RawDevice() { close(); }

bool RawDevice::fail(const char* what, int err) {
    error_ = path_ + ": " + what + ": " + std::strerror(err);
    return false;
}

bool RawDevice::open(const std::string& path, OpenMode mode) {
    close();
    path_ = path;
    error_.clear();
    // O_NONBLOCK: a serial port without carrier must not block the open, and
    // writes wait in poll() where a deadline applies.
    int flags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (mode == OpenMode::CreateOrTruncate)
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
    else
        flags |= O_RDWR;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == EACCES && mode == OpenMode::ExistingOnly) {
        // A write-only printer node is still a printer.
        fd = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY);
    }
    if (fd < 0) return fail("open", errno);
    fd_ = fd;

    if (::isatty(fd_)) {
        terminal_ = true;
        if (::ioctl(fd_, TIOCEXCL) != 0) {
            const int err = errno;
            close();
            return fail("TIOCEXCL", err);
        }
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0) {
            const int err = errno;
            close();
            return fail("tcgetattr", err);
        }
        const speed_t in = ::cfgetispeed(&tio);
        const speed_t out = ::cfgetospeed(&tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, in);
        ::cfsetospeed(&tio, out);
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
            const int err = errno;
            close();
            return fail("tcsetattr", err);
        }
    }
    return true;
}

bool RawDevice::write(std::string_view bytes, int timeoutMs) {
    if (fd_ < 0) return fail("write", EBADF);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail("write", errno);
        // The device is full: wait until it takes bytes again or time runs out.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now()).count();
        if (remaining <= 0) return fail("write", ETIMEDOUT);
        pollfd pfd{fd_, POLLOUT, 0};
        const int r = ::poll(&pfd, 1, static_cast<int>(remaining));
        if (r < 0 && errno != EINTR) return fail("poll", errno);
        if (r == 0) return fail("write", ETIMEDOUT);
        if (r > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(pfd.revents & POLLOUT))
            return fail("write", EIO);
    }
    return true;
}

void RawDevice::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    terminal_ = false;
}

}  // namespace mes::platform
