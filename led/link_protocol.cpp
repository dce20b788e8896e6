// Link state machine. Names follow the worker loop: receive, then the
// transfer queue, the command queue, and the receive stall check.
#include "link_protocol.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "packet.h"

namespace lumacast {

// Runs one link's conversation as a state machine around two queues. Callers append items under
// lock_; the worker's step() receives first and, only when nothing arrived, starts or times out
// the current transfer and the command in flight. Incoming bytes become frames, and handleFrame
// sorts them into a peer's transfer being received, answers that move our own transfer or command
// on, and peer requests answered on the spot. The rest of the state has no lock, so step() must
// stay on one thread. Notifications go out with lock_ released, because a handler that queues more
// work takes it again.
LinkProtocol::LinkProtocol(const LedLink& link, Transport& transport, Clock& clock, NotifySink& sink, uint8_t* rx,
                           size_t rxSize, LinkTiming timing)
    : link_(link), transport_(transport), clock_(clock), sink_(sink), rx_(rx), rxSize_(rxSize), timing_(timing) {}

void LinkProtocol::queueTransfer(uint8_t address, const Endpoint& to, std::vector<uint8_t> data, bool unreachable) {
    std::lock_guard<std::mutex> g(lock_);
    transfers_.append(Pending{address, to, std::move(data), unreachable});
}

void LinkProtocol::queueCommand(uint8_t address, const Endpoint& to, std::vector<uint8_t> block, bool unreachable) {
    std::lock_guard<std::mutex> g(lock_);
    commands_.append(Pending{address, to, std::move(block), unreachable});
}

size_t LinkProtocol::pendingTransfers() {
    std::lock_guard<std::mutex> g(lock_);
    // serveTransfers moves the running transfer out of the queue, so sending_ adds it back. A
    // command in flight stays at the head of its queue and needs no such correction.
    return transfers_.count() + (sending_ ? 1 : 0);
}

size_t LinkProtocol::pendingCommands() {
    std::lock_guard<std::mutex> g(lock_);
    return commands_.count();
}

// Picks the earliest of the caller's limit and the active deadlines. With a limit of 10 and a
// retry due in 4 ms the receive waits 4 ms; an overdue deadline gives a negative difference, which
// is raised to 0. A queued item that can start at once also gives 0.
int LinkProtocol::waitBudget(int maxWaitMs) {
    const int64_t now = clock_.nowMs();
    int64_t wait = maxWaitMs;
    {
        std::lock_guard<std::mutex> g(lock_);
        if ((!sending_ && !transfers_.empty()) || (!awaiting_ && !commands_.empty())) return 0;
    }
    if (sending_) wait = std::min(wait, retryDeadline_ - now);
    if (awaiting_) wait = std::min(wait, commandDeadline_ - now);
    if (receiving_) wait = std::min(wait, rxDeadline_ - now);
    return static_cast<int>(std::max<int64_t>(wait, 0));
}

void LinkProtocol::step(int maxWaitMs) {
    if (lostReported_) return;
    Endpoint from;
    const size_t n = transport_.receive(in_, sizeof in_, from, waitBudget(maxWaitMs));
    if (transport_.lost()) {
        lostReported_ = true;
        emit(record(kNotifyLinkLost), nullptr);
        return;
    }
    if (n > 0) {
        onBytes(in_, n, from);
    } else {
        // Queues are served only in a turn without input, so answers already waiting are handled
        // before a deadline can declare their item unanswered. The clock is read again for each
        // call because the receive, and any handler run meanwhile, takes time.
        serveTransfers(clock_.nowMs());
        serveCommands(clock_.nowMs());
    }
    checkStall(clock_.nowMs());
}

void LinkProtocol::onBytes(const uint8_t* data, size_t n, const Endpoint& from) {
    // A datagram that is one whole frame skips the assembler and leaves its buffered bytes alone.
    // Serial input, which may split or join frames, goes through the assembler.
    if (transport_.datagrams() && n >= 2 && data[0] == kFrameStart && data[n - 1] == kFrameEnd) {
        handleFrame(data, n, from);
        return;
    }
    assembler_.feed(data, n, [&](const uint8_t* f, size_t len) { handleFrame(f, len, from); });
}

// --- sending side -----------------------------------------------------------

void LinkProtocol::serveTransfers(int64_t now) {
    if (!sending_) {
        {
            std::lock_guard<std::mutex> g(lock_);
            if (transfers_.empty()) return;
            current_ = std::move(transfers_.front());
            transfers_.removeHead();
        }
        if (current_.unreachable) {
            LedNotify rec = record(kNotifyNoAnswer);
            rec.id = current_.address;
            setPeer(rec, current_.to);
            // The notification is filled from current_ before this reset. sending_ was never set,
            // so the next idle turn can take the following transfer.
            current_ = Pending{};
            emit(rec, nullptr);
            return;
        }
        sending_ = true;
        accepted_ = false;
        position_ = 0;
        retries_ = 0;
        retryDeadline_ = now + timing_.retryMs;
        sendBlocks(1);
        return;
    }
    if (now < retryDeadline_) return;
    // Counts resends since the last data answer. With maxRetries 3 and no answer at all, the START
    // goes out at once, is repeated after 1, 2 and 3 retry periods, and the transfer is given up
    // after the fourth.
    if (retries_ >= timing_.maxRetries) {
        LedNotify rec = record(kNotifyNoAnswer);
        rec.id = current_.address;
        setPeer(rec, current_.to);
        sending_ = false;
        accepted_ = false;
        current_ = Pending{};
        emit(rec, nullptr);
        return;
    }
    // Repeats whatever position_ names: the START while it is 0, later the next data block or the
    // END. Earlier blocks that got lost are recovered through the receiver's refusal, which names
    // the block it needs.
    sendBlocks(1);
    retryDeadline_ = now + timing_.retryMs;
    ++retries_;
}

// Sends up to `count` packets from position_ on: 0 is the START with the total length, 1 and up
// are data blocks, and the number after the last block is the END. For a length of two and a half
// blocks, 1 and 2 are full, 3 carries the half and 4 is the END; for exactly two blocks the END is
// 3, and for an empty transfer it is 1.
void LinkProtocol::sendBlocks(int count) {
    const int64_t len = static_cast<int64_t>(current_.data.size());
    const int64_t block = static_cast<int64_t>(kBlockSize);
    for (int k = 0; k < count; ++k) {
        const int64_t p = position_;
        if (p == 0) {
            sendPacket(PacketHeader{kKindStart, kLibraryId, current_.address, static_cast<int32_t>(len)}, nullptr, 0,
                       current_.to);
        } else if (p < 0) {
            // A peer's refusal named a block before the first: nothing to send.
            return;
        } else if (p * block <= len) {
            sendPacket(PacketHeader{kKindData, kLibraryId, current_.address, static_cast<int32_t>(p)},
                       current_.data.data() + (p - 1) * block, kBlockSize, current_.to);
            ++position_;
        } else if ((p - 1) * block < len) {
            sendPacket(PacketHeader{kKindData, kLibraryId, current_.address, static_cast<int32_t>(p)},
                       current_.data.data() + (p - 1) * block, static_cast<size_t>(len - (p - 1) * block),
                       current_.to);
            ++position_;
        } else if ((p - 2) * block < len) {
            sendPacket(PacketHeader{kKindEnd, kLibraryId, current_.address, static_cast<int32_t>(p)}, nullptr, 0,
                       current_.to);
            // position_ stays on the END, so a retry sends the END again.
            return;
        } else {
            return;
        }
    }
}

void LinkProtocol::finishTransfer() {
    sending_ = false;
    accepted_ = false;
    current_ = Pending{};
}

void LinkProtocol::serveCommands(int64_t now) {
    if (!awaiting_) {
        Pending cmd;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (commands_.empty()) return;
            // Copied, not moved: a sent command stays at the head until it is answered or times
            // out, since handleAnswer matches answers against that entry. An unreachable one is
            // removed at once, as no answer will come for it.
            cmd = commands_.front();
            if (cmd.unreachable) commands_.removeHead();
        }
        if (cmd.unreachable) {
            LedNotify rec = record(kNotifyNoAnswer);
            rec.id = cmd.address;
            setPeer(rec, cmd.to);
            emit(rec, cmd.data.empty() ? nullptr : cmd.data.data());
            return;
        }
        transport_.send(out_, encodeFrame(cmd.data.data(), cmd.data.size(), out_), cmd.to);
        commandDeadline_ = now + timing_.commandMs;
        awaiting_ = true;
        return;
    }
    // A command is sent once and has a single deadline; unlike a transfer block it is not
    // repeated.
    if (now < commandDeadline_) return;
    Pending cmd;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!commands_.empty()) {
            // Still the command that was sent, because callers append only at the tail and heads
            // are removed on the worker alone.
            cmd = std::move(commands_.front());
            commands_.removeHead();
        }
    }
    awaiting_ = false;
    LedNotify rec = record(kNotifyNoAnswer);
    rec.id = cmd.address;
    setPeer(rec, cmd.to);
    emit(rec, cmd.data.empty() ? nullptr : cmd.data.data());
}

// --- receiving side ---------------------------------------------------------

void LinkProtocol::checkStall(int64_t now) {
    if (!receiving_ || now < rxDeadline_) return;
    receiving_ = false;
    // An END from the peer clears peerActive_, so a reception that runs out of time after that
    // closes without a code 4.
    if (!peerActive_) return;
    peerActive_ = false;
    LedNotify rec = record(kNotifyNoAnswer);
    rec.id = peerId_;
    setPeer(rec, peer_);
    emit(rec, nullptr);
}

bool LinkProtocol::fromPeer(const PacketHeader& h, const Endpoint& from) const {
    return h.source == peerId_ && from == peer_;
}

void LinkProtocol::handleFrame(const uint8_t* frame, size_t n, const Endpoint& from) {
    const size_t len = decodeFrame(frame, n, body_);
    PacketHeader h;
    if (len == 0 || !readHeader(body_, len, h) || h.dest != kLibraryId) return;
    const int64_t now = clock_.nowMs();
    switch (h.kind) {
    case kKindStart:
        if (receiving_) return;
        sendAnswer(h.source, h.value, kKindStart, kAccepted, from);
        receiving_ = true;
        bytesReceived_ = 0;
        bitmap_ = 0;
        // Data blocks are numbered from 1; base_ is the lowest block not yet received.
        base_ = 1;
        rxDeadline_ = now + timing_.stallMs;
        announced_ = h.value;
        peerId_ = h.source;
        peer_ = from;
        peerActive_ = true;
        return;
    case kKindData:
        handleData(h, body_, len, from);
        return;
    case kKindEnd:
        handleEnd(h, from);
        return;
    case kKindAnswer:
        handleAnswer(body_, len, from);
        return;
    case kKindNote: {
        LedNotify rec = record(kNotifyNote);
        rec.result = h.value;
        rec.id = h.source;
        setPeer(rec, from);
        emit(rec, nullptr);
        return;
    }
    default:
        if (h.kind < kPeerRequestFirst || h.kind > kPeerRequestLast) return;
        if (h.kind == kKindPeerInfo) {
            uint8_t info[kPeerInfoSize] = {};
            // Three 16-bit values fill the first six bytes; the rest of the answer stays zero.
            for (size_t i = 0; i < 3; ++i) store16(info + 2 * i, kPeerInfoValues[i]);
            sendAnswer(h.source, h.value, h.kind, kAccepted, from, info, sizeof info);
        } else {
            sendAnswer(h.source, h.value, h.kind, kAccepted, from);
        }
        return;
    }
}

void LinkProtocol::handleData(const PacketHeader& h, const uint8_t* body, size_t n, const Endpoint& from) {
    // Blocks of another peer never mix into a running reception, and a block
    // never carries more than one block's bytes.
    if (!receiving_ || !fromPeer(h, from) || n - kHeaderSize > kBlockSize) return;
    rxDeadline_ = clock_.nowMs() + timing_.stallMs;
    const int64_t block = h.value;
    // Outside the window the refusal carries base_, which tells the sender where to resume. This
    // check also keeps the shift below within 0 to kWindowBlocks - 1, so the window must not
    // exceed the 32 bits of bitmap_.
    if (block < base_ || block > base_ + kWindowBlocks - 1) {
        sendAnswer(h.source, static_cast<int32_t>(base_), kKindData, kRefused, from);
        return;
    }
    const uint32_t bit = 1u << (block - base_);
    // A repeated block means its answer may have been lost: it is accepted again, but neither
    // stored nor counted twice in bytesReceived_.
    if (bitmap_ & bit) {
        sendAnswer(h.source, h.value, kKindData, kAccepted, from);
        return;
    }
    bitmap_ |= bit;
    const size_t dataLen = n - kHeaderSize;
    const int64_t offset = (block - 1) * static_cast<int64_t>(kBlockSize);
    // Checked before the copy so that nothing is written past rx_. The offset is computed in 64
    // bits because a large block number times the block size would not fit 32. Ending the
    // reception here makes later blocks of this transfer be ignored.
    if (offset + static_cast<int64_t>(dataLen) > static_cast<int64_t>(rxSize_)) {
        receiving_ = false;
        sendAnswer(h.source, h.value, kKindOverflow, kRefused, from);
        return;
    }
    std::memcpy(rx_ + offset, body + kHeaderSize, dataLen);
    bytesReceived_ += static_cast<int64_t>(dataLen);
    sendAnswer(h.source, h.value, kKindData, kAccepted, from);
    if (block == base_) {
        // Bit 0 stands for base_, so the window slides over every consecutive block received. If 4
        // and 5 arrived while 3 was missing, bitmap_ is binary 110; block 3 makes it 111, and
        // three shifts leave 0 with base_ at 6.
        for (int i = 0; i < kWindowBlocks && (bitmap_ & 1u); ++i) {
            bitmap_ >>= 1;
            ++base_;
        }
    }
    LedNotify rec = record(kNotifyReceiveProgress);
    rec.result = static_cast<int32_t>(bytesReceived_);
    rec.id = h.source;
    rec.length = announced_;
    emit(rec, nullptr);
}

void LinkProtocol::handleEnd(const PacketHeader& h, const Endpoint& from) {
    if (!receiving_ || !fromPeer(h, from)) return;
    peerActive_ = false;
    // The END carries the last block's number plus one, which equals base_ only when no block is
    // missing. Otherwise the refusal goes out as a data answer, so the sender rewinds to the first
    // gap.
    if (h.value != base_) {
        sendAnswer(h.source, static_cast<int32_t>(base_), kKindData, kRefused, from);
        return;
    }
    sendAnswer(h.source, h.value, kKindEnd, kAccepted, from);
    receiving_ = false;
    LedNotify rec = record(kNotifyReceived);
    rec.id = h.source;
    rec.length = static_cast<int32_t>(bytesReceived_);
    setPeer(rec, from);
    // The data is the shared receive buffer itself, which the next accepted transfer overwrites
    // from its start.
    emit(rec, rx_);
}

void LinkProtocol::handleAnswer(const uint8_t* body, size_t n, const Endpoint& from) {
    if (n < kAnswerHeaderSize) return;
    PacketHeader h;
    readHeader(body, n, h);
    const uint16_t kind = load16(body + kOffAnsweredKind);
    const uint16_t result = load16(body + kOffResult);
    const int64_t now = clock_.nowMs();
    switch (kind) {
    case kKindStart:
        if (!sending_) return;
        position_ = 1;
        accepted_ = true;
        sendBlocks(kBatchBlocks);
        retryDeadline_ = now + timing_.retryMs;
        return;
    case kKindData: {
        if (!accepted_) return;
        retryDeadline_ = now + timing_.retryMs;
        retries_ = 0;
        // A refusal moves position_ to the block the peer asks for. An answer to the newest block
        // sent means nothing is outstanding, so a whole batch follows; an answer to an older one
        // releases a single block, which keeps the number in flight steady.
        if (result != kAccepted) {
            position_ = h.value;
            sendBlocks(1);
        } else if (h.value == position_ - 1) {
            sendBlocks(kBatchBlocks);
        } else {
            sendBlocks(1);
        }
        LedNotify rec = record(kNotifySendProgress);
        rec.result = static_cast<int32_t>(position_ * static_cast<int64_t>(kBlockSize));
        rec.id = h.dest;
        rec.length = static_cast<int32_t>(current_.data.size());
        emit(rec, nullptr);
        return;
    }
    case kKindEnd:
        if (!accepted_) return;
        if (result != kAccepted) {
            position_ = h.value;
            sendBlocks(kBatchBlocks);
            return;
        } else {
            LedNotify rec = record(kNotifySent);
            rec.id = h.source;
            setPeer(rec, current_.to);
            // Clears current_ after its address was copied into the notification and before the
            // emit, so the handler already finds the link idle.
            finishTransfer();
            emit(rec, nullptr);
        }
        return;
    default: {
        {
            std::lock_guard<std::mutex> g(lock_);
            // A command block begins with its 16-bit code, and an answer counts only if it repeats
            // the code at the head of the queue. Late answers to a command already dropped are
            // ignored unless the next one has the same code.
            if (commands_.empty() || commands_.front().data.size() < 2 || load16(commands_.front().data.data()) != kind)
                return;
            commands_.removeHead();
        }
        awaiting_ = false;
        LedNotify rec = record(kNotifyAnswer);
        rec.command = kind;
        rec.result = result;
        rec.value = h.value;
        rec.id = h.source;
        const bool hasData = n > kAnswerHeaderSize;
        if (hasData) rec.length = static_cast<int32_t>(n - kAnswerHeaderSize);
        setPeer(rec, from);
        emit(rec, hasData ? body + kAnswerHeaderSize : nullptr);
        return;
    }
    }
}

// --- output -----------------------------------------------------------------

void LinkProtocol::sendPacket(const PacketHeader& h, const uint8_t* data, size_t n, const Endpoint& to) {
    uint8_t header[kHeaderSize];
    writeHeader(header, h);
    transport_.send(out_, encodeFrame2(header, sizeof header, data, n, out_), to);
}

void LinkProtocol::sendAnswer(uint8_t dest, int32_t field, uint16_t kind, uint16_t result, const Endpoint& to,
                              const uint8_t* extra, size_t extraLen) {
    uint8_t answer[kAnswerHeaderSize];
    writeAnswer(answer, dest, field, kind, result);
    transport_.send(out_, encodeFrame2(answer, sizeof answer, extra, extraLen, out_), to);
}

LedNotify LinkProtocol::record(int32_t code) const {
    LedNotify rec;
    // Fields a notification does not use must read as zero, so the whole record is cleared first,
    // ip and any padding included.
    std::memset(&rec, 0, sizeof rec);
    rec.code = code;
    rec.link = link_;
    return rec;
}

void LinkProtocol::setPeer(LedNotify& rec, const Endpoint& e) {
    std::memcpy(rec.ip, e.ip, sizeof rec.ip);
    // Keeps ip terminated even when the endpoint text fills the field: at most 15 characters
    // remain.
    rec.ip[sizeof rec.ip - 1] = '\0';
    rec.port = e.port;
}

void LinkProtocol::emit(const LedNotify& rec, const void* data) { sink_.notify(rec, data); }

}  // namespace lumacast
