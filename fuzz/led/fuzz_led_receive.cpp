// Lumacast receive path: arbitrary bytes into the frame decoder, the stream
// assembler and a link's state machine (both transport kinds), with a
// transfer and a command in flight so answers reach the sending side too.
// Checks: no memory error, every frame the link sends decodes, and a frame
// that decodes re-encodes to one that decodes to the same body.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame.h"
#include "link_protocol.h"
#include "packet.h"

using namespace lumacast;

namespace {

class NullTransport : public Transport {
public:
    explicit NullTransport(bool datagrams) : datagrams_(datagrams) {}
    void send(const uint8_t* data, size_t n, const Endpoint&) override {
        uint8_t body[kMaxDecoded];
        if (n > kMaxFrame || decodeFrame(data, n, body) == 0) std::abort();
    }
    size_t receive(uint8_t*, size_t, Endpoint&, int) override { return 0; }
    bool datagrams() const override { return datagrams_; }

private:
    bool datagrams_;
};

class StepClock : public Clock {
public:
    int64_t nowMs() override { return now; }
    int64_t now = 0;
};

class NullSink : public NotifySink {
public:
    void notify(const LedNotify& rec, const void* data) override {
        // Touch what a handler may read.
        if (data && rec.code == kNotifyReceived && rec.length > 0) sum += static_cast<const uint8_t*>(data)[rec.length - 1];
        if (data && rec.code == kNotifyAnswer && rec.length > 0) sum += static_cast<const uint8_t*>(data)[rec.length - 1];
    }
    unsigned sum = 0;
};

void checkRoundTrip(const uint8_t* data, size_t n) {
    uint8_t body[kMaxDecoded];
    const size_t len = decodeFrame(data, n, body);
    if (len == 0) return;
    std::vector<uint8_t> frame(frameCapacity(len));
    frame.resize(encodeFrame(body, len, frame.data()));
    uint8_t again[kMaxDecoded];
    if (decodeFrame(frame.data(), frame.size(), again) != len || std::memcmp(body, again, len) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    checkRoundTrip(data, size);
    const bool datagrams = data[0] & 1;
    NullTransport transport(datagrams);
    StepClock clock;
    NullSink sink;
    // A small buffer so that overflowing transfers are reached as well.
    std::vector<uint8_t> rx(4096);
    LedLink link{};
    LinkProtocol protocol(link, transport, clock, sink, rx.data(), rx.size());
    Endpoint peer;
    std::strcpy(peer.ip, "10.0.0.2");
    peer.port = 6666;
    protocol.queueTransfer(1, peer, std::vector<uint8_t>(1500, 0x55));
    protocol.queueCommand(1, peer, commandBlock(kCmdGetPower, 1, 0, nullptr));
    protocol.step(0);
    protocol.step(0);
    // Chunks: a length byte, then that many bytes; the clock moves between them.
    size_t i = 1;
    while (i < size) {
        const size_t len = std::min<size_t>(data[i] + 1, size - i - 1);
        const uint8_t* chunk = data + i + 1;
        if (len == 0) break;
        protocol.onBytes(chunk, len, peer);
        clock.now += (data[i] & 0x0F) * 700;
        protocol.step(0);
        i += 1 + len;
    }
    return static_cast<int>(sink.sum & 0);
}
