// What the link protocol sees of the outside: a transport and a clock.
// Implementations: udp_transport.cpp, serial_transport.cpp, and the tests' fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumacast {

// A peer: dotted IPv4 text (empty on a serial line) and port.
struct Endpoint {
    char ip[16] = {};
    int32_t port = 0;

    bool operator==(const Endpoint& o) const { return port == o.port && std::strcmp(ip, o.ip) == 0; }
};

class Transport {
public:
    virtual ~Transport() = default;
    // Sends the bytes of one frame to `to` (UDP) or down the line (serial).
    // Failures are not reported: the protocol's timeouts cover lost packets.
    virtual void send(const uint8_t* data, size_t n, const Endpoint& to) = 0;
    // Waits at most waitMs for bytes; returns how many came (0: none) and the sender.
    virtual size_t receive(uint8_t* buf, size_t cap, Endpoint& from, int waitMs) = 0;
    // True when each receive returns one whole datagram.
    virtual bool datagrams() const = 0;
    // True once the line has gone away (a serial device unplugged, the far
    // end of a pseudo-terminal closed): the transport is closed and nothing
    // more comes of it.
    virtual bool lost() const { return false; }
};

// Milliseconds on a monotonic scale.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() = 0;
};

}  // namespace lumacast
