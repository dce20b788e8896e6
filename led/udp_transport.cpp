// UDP transport over POSIX sockets.
#include "udp_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace lumacast {

// Carries link frames as IPv4 datagrams over one socket, which open binds on all local interfaces
// and the destructor closes. Sending and receiving share that descriptor, so frames leave from the
// bound port. Addresses are dotted text outside and network byte order inside.
bool validIpv4(const char* text) {
    if (!text || std::strlen(text) > 15) return false;
    in_addr a;
    return inet_pton(AF_INET, text, &a) == 1;
}

std::unique_ptr<UdpTransport> UdpTransport::open(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<UdpTransport>(new UdpTransport(fd));
}

UdpTransport::~UdpTransport() { ::close(fd_); }

void UdpTransport::send(const uint8_t* data, size_t n, const Endpoint& to) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(to.port));
    // Text that does not parse, such as an empty ip, sends nothing.
    if (inet_pton(AF_INET, to.ip, &a.sin_addr) != 1) return;
    ::sendto(fd_, data, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

size_t UdpTransport::receive(uint8_t* buf, size_t cap, Endpoint& from, int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) return 0;
    sockaddr_in a{};
    socklen_t alen = sizeof a;
    // MSG_TRUNC returns the datagram's real length: 1500 bytes against a cap of 1024 give n = 1500
    // and are dropped, not passed on cut short. MSG_DONTWAIT keeps the wait in poll alone.
    const ssize_t n = ::recvfrom(fd_, buf, cap, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &alen);
    if (n <= 0 || static_cast<size_t>(n) > cap) return 0;
    inet_ntop(AF_INET, &a.sin_addr, from.ip, sizeof from.ip);
    from.port = ntohs(a.sin_port);
    return static_cast<size_t>(n);
}

}  // namespace lumacast
