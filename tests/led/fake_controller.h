// A fake LED controller on loopback UDP or on the master side of a
// pseudo-terminal. It checks every frame with its own decoder and CRC,
// answers through a ControllerModel, and can send packets of its own.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "controller_model.h"

namespace ledtest {

// Bytes written on the serial line around the answers, to exercise the
// library's assembler: noise, a 1046-byte run without an end, a partial
// frame cut by a new start, answers split over two writes and merged.
enum class LineMode { Plain, Noisy };

class FakeController {
public:
    // UDP on 127.0.0.1 and a free port.
    static std::unique_ptr<FakeController> udp(Script s) {
        auto c = std::unique_ptr<FakeController>(new FakeController(std::move(s)));
        c->fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(c->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(c->fd_, reinterpret_cast<sockaddr*>(&a), &len);
        c->port_ = ntohs(a.sin_port);
        c->datagrams_ = true;
        c->start();
        return c;
    }
    // The master side of a new pseudo-terminal; devicePath() names the slave.
    static std::unique_ptr<FakeController> serial(Script s, LineMode mode) {
        auto c = std::unique_ptr<FakeController>(new FakeController(std::move(s)));
        termios t{};
        cfmakeraw(&t);
        char name[256] = {};
        if (::openpty(&c->fd_, &c->slave_, name, &t, nullptr) != 0) return nullptr;
        ::fcntl(c->fd_, F_SETFL, O_NONBLOCK);
        c->path_ = name;
        c->mode_ = mode;
        c->start();
        return c;
    }

    ~FakeController() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        if (slave_ >= 0) ::close(slave_);
    }

    int port() const { return port_; }
    const std::string& devicePath() const { return path_; }

    // A free UDP port for the library's side.
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    // Sends one packet body to the library (UDP: to 127.0.0.1:libraryPort).
    void sendPacket(const Bytes& body, int libraryPort = 0) { writeRaw(fakeEncode(body), libraryPort); }
    void writeRaw(const Bytes& bytes, int libraryPort = 0) {
        if (datagrams_) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(libraryPort ? libraryPort : peerPort_.load()));
            ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            size_t off = 0;
            while (off < bytes.size()) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 1000);
                const ssize_t w = ::write(fd_, bytes.data() + off, bytes.size() - off);
                if (w > 0) off += static_cast<size_t>(w);
            }
        }
    }

    // Waits (10 s at most) until `pred` holds over the model.
    bool waitUntil(const std::function<bool(const ControllerModel&)>& pred) {
        std::unique_lock<std::mutex> g(m_);
        return cv_.wait_for(g, std::chrono::seconds(10), [&] { return pred(model_); });
    }
    template <class F>
    auto inspect(F f) {
        std::lock_guard<std::mutex> g(m_);
        return f(model_);
    }
    // Waits (10 s at most) until the library sent `n` answers.
    bool waitAnswers(size_t n) {
        std::unique_lock<std::mutex> g(m_);
        return cv_.wait_for(g, std::chrono::seconds(10), [&] { return answers_.size() >= n; });
    }
    // Frames that failed the fake's own checks.
    std::vector<std::string> errors() {
        std::lock_guard<std::mutex> g(m_);
        return errors_;
    }
    // Packets from the library that are answers (kind 3).
    std::vector<Bytes> answersReceived() {
        std::lock_guard<std::mutex> g(m_);
        return answers_;
    }

private:
    explicit FakeController(Script s) : model_(std::move(s)) {}

    void start() {
        thread_ = std::thread([this] { run(); });
    }

    void run() {
        uint8_t buf[4096];
        Bytes frame;
        bool inFrame = false;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
            if (datagrams_) {
                sockaddr_in a{};
                socklen_t len = sizeof a;
                const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &len);
                if (n <= 0) continue;
                peerPort_ = ntohs(a.sin_port);
                onFrame(Bytes(buf, buf + n));
            } else {
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i) {
                    if (buf[i] == 0x55) {
                        frame.assign(1, 0x55);
                        inFrame = true;
                    } else if (inFrame) {
                        frame.push_back(buf[i]);
                        if (buf[i] == 0xAA) {
                            inFrame = false;
                            onFrame(frame);
                        }
                    }
                }
            }
        }
    }

    void onFrame(const Bytes& f) {
        Bytes body;
        std::vector<Bytes> replies;
        {
            std::lock_guard<std::mutex> g(m_);
            if (!fakeDecode(f, body)) {
                errors_.push_back("bad frame of " + std::to_string(f.size()) + " bytes");
                cv_.notify_all();
                return;
            }
            if (body.size() >= 8 && get16(body, 0) == 3) answers_.push_back(body);
            else replies = model_.onPacket(body);
        }
        if (!replies.empty()) writeAnswers(replies);
        std::lock_guard<std::mutex> g(m_);
        cv_.notify_all();
    }

    void writeAnswers(const std::vector<Bytes>& replies) {
        Bytes all;
        for (auto& r : replies) {
            const Bytes f = fakeEncode(r);
            all.insert(all.end(), f.begin(), f.end());
        }
        if (datagrams_ || mode_ == LineMode::Plain) {
            for (auto& r : replies) writeRaw(fakeEncode(r));
            return;
        }
        // Noise, a runaway frame, a cut frame, then the answers in two writes.
        if (!sentRunaway_) {
            Bytes runaway(1046, 0x01);
            runaway[0] = 0x55;
            writeRaw(runaway);
            sentRunaway_ = true;
        }
        const Bytes noise = {0x00, 0x13, 0x11, 0x0D, 0x0A, 0xAA, 0x55, 0x01, 0x02};
        const size_t half = all.size() / 2;
        Bytes head(noise.size() + half);
        std::copy(noise.begin(), noise.end(), head.begin());
        std::copy(all.begin(), all.begin() + static_cast<long>(half), head.begin() + static_cast<long>(noise.size()));
        writeRaw(head);
        Bytes tail(all.begin() + static_cast<long>(half), all.end());
        tail.push_back(0x7F);
        writeRaw(tail);
    }

    int fd_ = -1;
    int slave_ = -1;
    int port_ = 0;
    std::atomic<int> peerPort_{0};
    bool datagrams_ = false;
    bool sentRunaway_ = false;
    LineMode mode_ = LineMode::Plain;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    ControllerModel model_;
    std::vector<std::string> errors_;
    std::vector<Bytes> answers_;
};

}  // namespace ledtest
