// The state machine of one link: block transfers with acknowledges and
// retries, commands and answers, the receive window, peer requests and
// notifications. It sees only a Transport and a Clock, so tests drive it with
// fakes; the link's worker thread calls step() in a loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "frame.h"
#include "lumacast.h"
#include "protocol.h"
#include "packet.h"
#include "queue.h"
#include "transport.h"

namespace lumacast {

// Receives every notification; `rec` and `data` live only during the call.
class NotifySink {
public:
    virtual ~NotifySink() = default;
    virtual void notify(const LedNotify& rec, const void* data) = 0;
};

class LinkProtocol {
public:
    // `link` is copied into every notification; `rx` (rxSize bytes) receives
    // peers' transfers and must outlive the protocol.
    LinkProtocol(const LedLink& link, Transport& transport, Clock& clock, NotifySink& sink, uint8_t* rx,
                 size_t rxSize, LinkTiming timing = {});

    // Called from any thread: appends to the transfer or command queue. An
    // UNREACHABLE item (an address the socket cannot send to) is not sent:
    // when its turn comes it is reported as unanswered (code 4) and dropped.
    void queueTransfer(uint8_t address, const Endpoint& to, std::vector<uint8_t> data, bool unreachable = false);
    void queueCommand(uint8_t address, const Endpoint& to, std::vector<uint8_t> block, bool unreachable = false);

    // One turn of the worker loop: receive (waiting at most maxWaitMs, less
    // when a deadline or a queued item is due), then either handle the bytes
    // or serve the queues; then the stall check. When the transport is
    // lost, the turn reports it once (code 9) and does nothing more.
    void step(int maxWaitMs);
    // The transport went away: no turn does anything any more.
    bool lost() const { return lostReported_; }

    // The receive path alone: bytes as a receive returned them.
    void onBytes(const uint8_t* data, size_t n, const Endpoint& from);

    size_t pendingTransfers();
    size_t pendingCommands();

private:
    struct Pending {
        uint8_t address = 0;
        Endpoint to;
        std::vector<uint8_t> data;
        bool unreachable = false;
    };

    int waitBudget(int maxWaitMs);
    void serveTransfers(int64_t now);
    void serveCommands(int64_t now);
    void checkStall(int64_t now);
    void handleFrame(const uint8_t* frame, size_t n, const Endpoint& from);
    void handleAnswer(const uint8_t* body, size_t n, const Endpoint& from);
    void handleData(const PacketHeader& h, const uint8_t* body, size_t n, const Endpoint& from);
    void handleEnd(const PacketHeader& h, const Endpoint& from);
    void sendBlocks(int count);
    void sendPacket(const PacketHeader& h, const uint8_t* data, size_t n, const Endpoint& to);
    void sendAnswer(uint8_t dest, int32_t field, uint16_t kind, uint16_t result, const Endpoint& to,
                    const uint8_t* extra = nullptr, size_t extraLen = 0);
    void finishTransfer();
    LedNotify record(int32_t code) const;
    void emit(const LedNotify& rec, const void* data);
    static void setPeer(LedNotify& rec, const Endpoint& e);
    bool fromPeer(const PacketHeader& h, const Endpoint& from) const;

    LedLink link_;
    Transport& transport_;
    Clock& clock_;
    NotifySink& sink_;
    uint8_t* rx_;
    size_t rxSize_;
    LinkTiming timing_;

    std::mutex lock_;  // guards the two queues
    Queue<Pending> transfers_;
    Queue<Pending> commands_;

    bool lostReported_ = false;  // worker only

    // Sending side (worker only).
    bool sending_ = false;
    bool accepted_ = false;
    Pending current_;
    int64_t position_ = 0;
    int64_t retryDeadline_ = 0;
    int retries_ = 0;
    // Command in flight.
    bool awaiting_ = false;
    int64_t commandDeadline_ = 0;
    // Receiving side.
    bool receiving_ = false;
    bool peerActive_ = false;
    int64_t base_ = 1;
    uint32_t bitmap_ = 0;
    int64_t bytesReceived_ = 0;
    int64_t rxDeadline_ = 0;
    int32_t announced_ = 0;
    uint8_t peerId_ = 0;
    Endpoint peer_;

    FrameAssembler assembler_;
    uint8_t in_[kMaxFrame];
    uint8_t body_[kMaxDecoded];
    uint8_t out_[frameCapacity(kHeaderSize + kBlockSize)];
};

}  // namespace lumacast
