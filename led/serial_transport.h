// Serial transport over termios: raw 8N1, no software flow control.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "transport.h"

namespace lumacast {

// The device of COM number n: $LUMACAST_COM<n> when set, else /dev/ttyS<n-1>.
std::string serialDevicePath(int com);
// Bits per second of a baud index: 1 14400, 2 19200, 3 38400, 4 57600, 5 115200, else 9600.
int baudRate(int index);
// Sets a speed with no B-constant (14400) through termios2; false on failure.
bool setCustomSpeed(int fd, int speed);

class SerialTransport : public Transport {
public:
    // Null when the device cannot be opened exclusively or configured.
    // Handshake 1 turns on RTS/CTS and raises DTR (a pseudo-terminal's refusal is ignored).
    static std::unique_ptr<SerialTransport> open(const std::string& path, int baudIndex, int handshake);
    ~SerialTransport() override;

    // Queues the bytes and writes what the line takes now; the rest drains
    // during receive(). Output stuck for kDrainTimeout is dropped.
    void send(const uint8_t* data, size_t n, const Endpoint& to) override;
    size_t receive(uint8_t* buf, size_t cap, Endpoint& from, int waitMs) override;
    bool datagrams() const override { return false; }
    // A hang-up or a read error closes the device once; receive and send do
    // nothing after it.
    bool lost() const override { return fd_ < 0; }
    // True when no output waits to be written.
    bool idle() const { return out_.empty(); }

    static constexpr std::chrono::milliseconds kDrainTimeout{2000};

private:
    explicit SerialTransport(int fd) : fd_(fd) {}
    void drain();
    void hangUp();
    int fd_;
    std::vector<uint8_t> out_;
    std::chrono::steady_clock::time_point lastProgress_{};
};

}  // namespace lumacast
