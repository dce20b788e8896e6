// Serial transport: exclusive open, raw line, non-blocking output drained
// with poll so a stalled line never wedges the worker.
#include "serial_transport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace lumacast {

std::string serialDevicePath(int com) {
    const std::string var = "LUMACAST_COM" + std::to_string(com);
    if (const char* p = std::getenv(var.c_str()); p && *p) return p;
    return "/dev/ttyS" + std::to_string(com - 1);
}

int baudRate(int index) {
    switch (index) {
    case 1: return 14400;
    case 2: return 19200;
    case 3: return 38400;
    case 4: return 57600;
    case 5: return 115200;
    default: return 9600;
    }
}

namespace {

speed_t speedConstant(int rate) {
    switch (rate) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

}  // namespace

std::unique_ptr<SerialTransport> SerialTransport::open(const std::string& path, int baudIndex, int handshake) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto fail = [fd]() -> std::unique_ptr<SerialTransport> {
        ::close(fd);
        return nullptr;
    };
    // TIOCEXCL does not stop root; the lock does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail();
    ::ioctl(fd, TIOCEXCL);
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return fail();
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (handshake == 1) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const int rate = baudRate(baudIndex);
    const speed_t sc = speedConstant(rate);
    if (sc != B0) {
        ::cfsetispeed(&t, sc);
        ::cfsetospeed(&t, sc);
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return fail();
    if (sc == B0 && !setCustomSpeed(fd, rate)) return fail();
    if (handshake == 1) {
        int bits = TIOCM_DTR | TIOCM_RTS;
        // A pseudo-terminal has no modem lines (ENOTTY/EINVAL): not an open failure.
        if (::ioctl(fd, TIOCMBIS, &bits) != 0 && errno != ENOTTY && errno != EINVAL) return fail();
    }
    ::tcflush(fd, TCIOFLUSH);
    return std::unique_ptr<SerialTransport>(new SerialTransport(fd));
}

SerialTransport::~SerialTransport() {
    if (fd_ >= 0) ::close(fd_);
}

void SerialTransport::hangUp() {
    // Closed at once: the lock goes with it, so the device can be opened
    // again when it is back, and no read loop is left on a dead line.
    ::close(fd_);
    fd_ = -1;
    out_.clear();
}

void SerialTransport::send(const uint8_t* data, size_t n, const Endpoint&) {
    if (fd_ < 0) return;
    if (out_.empty()) lastProgress_ = std::chrono::steady_clock::now();
    out_.insert(out_.end(), data, data + n);
    drain();
}

void SerialTransport::drain() {
    while (!out_.empty()) {
        const ssize_t w = ::write(fd_, out_.data(), out_.size());
        if (w > 0) {
            out_.erase(out_.begin(), out_.begin() + w);
            lastProgress_ = std::chrono::steady_clock::now();
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EIO) return hangUp();  // the device is gone
        if (w < 0 && errno != EAGAIN) out_.clear();
        break;
    }
    if (!out_.empty() && std::chrono::steady_clock::now() - lastProgress_ > kDrainTimeout) out_.clear();
}

size_t SerialTransport::receive(uint8_t* buf, size_t cap, Endpoint& from, int waitMs) {
    from = Endpoint{};
    if (fd_ < 0) return 0;
    pollfd p{fd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
    if (::poll(&p, 1, waitMs) <= 0) {
        if (!out_.empty()) drain();
        return 0;
    }
    if (p.revents & POLLNVAL) {
        hangUp();
        return 0;
    }
    if ((p.revents & POLLOUT) && !(p.revents & POLLHUP)) drain();
    if (fd_ < 0) return 0;
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    // A hung-up line reports "data ready" too, and every read then gives
    // nothing (0) or EIO: bytes still waiting are taken, then the line is
    // closed once.
    const ssize_t n = ::read(fd_, buf, cap);
    if (n > 0) return static_cast<size_t>(n);
    const bool gone = (p.revents & (POLLHUP | POLLERR)) || (n < 0 && errno == EIO);
    if (gone) hangUp();
    return 0;
}

}  // namespace lumacast
