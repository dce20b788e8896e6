// UDP transport: a socket bound to 0.0.0.0 and the link's port.
#pragma once

#include <cstdint>
#include <memory>

#include "transport.h"

namespace lumacast {

// True when `text` is a dotted IPv4 address of at most 15 characters.
bool validIpv4(const char* text);

class UdpTransport : public Transport {
public:
    // Null when the port cannot be bound.
    static std::unique_ptr<UdpTransport> open(uint16_t port);
    ~UdpTransport() override;

    void send(const uint8_t* data, size_t n, const Endpoint& to) override;
    // One datagram; datagrams larger than `cap` are dropped whole.
    size_t receive(uint8_t* buf, size_t cap, Endpoint& from, int waitMs) override;
    bool datagrams() const override { return true; }

private:
    explicit UdpTransport(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace lumacast
