// The link state machine over an in-memory transport and a fake clock:
// packet vectors, block transfers, retries, commands, the receive window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <cstddef>

#include "controller_model.h"
#include "fakes.h"
#include "frame.h"
#include "link_protocol.h"
#include "packet.h"

using namespace lumacast;
using namespace ledtest;

// Both records have a fixed binary layout, so a changed size stops the build and not just a test.
static_assert(sizeof(LedLink) == 48);
static_assert(sizeof(LedNotify) == 96);

TEST(Records, KeepEveryOffset) {
    EXPECT_EQ(offsetof(LedLink, baud), 4u);
    EXPECT_EQ(offsetof(LedLink, udpPort), 16u);
    EXPECT_EQ(offsetof(LedLink, buffer), 24u);
    EXPECT_EQ(offsetof(LedLink, index), 44u);
    EXPECT_EQ(offsetof(LedNotify, data), 24u);
    // The link record is embedded whole: 28 + 48 = 76 is where the address starts, and its 16
    // bytes end at the port, 92. A field added to the link would shift everything behind it.
    EXPECT_EQ(offsetof(LedNotify, link), 28u);
    EXPECT_EQ(offsetof(LedNotify, ip), 76u);
    EXPECT_EQ(offsetof(LedNotify, port), 92u);
}

struct PacketRow {
    const char* name;
    Bytes body;
    const char* frame;
};

// Each frame is 0x55, the body, two check bytes and 0xAA. A body begins with a 16-bit kind, the
// source id, the destination id and a 32-bit field, all little-endian, so the start of 1024 bytes
// carries 00 04 00 00. The rows made by ControllerModel pin the fake's own answers to the same
// vectors.
TEST(Packets, FramesOfEveryKindMatchTheVectors) {
    const LedSystemTime t{2024, 3, 2, 12, 14, 30, 15, 250};
    Bytes data1 = header(2, 0, 1, 1);
    data1.insert(data1.end(), {'A', 'B', 'C'});
    Bytes peerInfo = answer(0, 0, 7, 1);
    peerInfo[3] = 5;
    const PacketRow rows[] = {
        {"query", commandBlock(kCmdQuery, 1, 0, nullptr), "55 04 00 00 01 00 00 00 00 38 7C AA"},
        {"set power on", commandBlock(kCmdSetPower, 1, 1, nullptr), "55 0A 00 00 01 01 00 00 00 48 FC AA"},
        {"brightness 8", commandBlock(kCmdSetBrightness, 2, 8, nullptr), "55 0C 00 00 02 08 00 00 00 FE 3B AA"},
        {"set clock", commandBlock(kCmdSetClock, 1, 0, &t),
         "55 06 00 00 01 00 00 00 00 E8 07 03 00 02 00 0C 00 0E 00 1E 00 0F 00 FA 00 A8 51 AA"},
        {"start 1024", header(0, 0, 1, 1024), "55 00 00 00 01 00 04 00 00 0A 3C AA"},
        {"data block 1", data1, "55 02 00 00 01 01 00 00 00 41 42 43 15 FD AA"},
        {"end block 3", header(1, 0, 1, 3), "55 01 00 00 01 03 00 00 00 43 BC AA"},
        {"end block 1", header(1, 0, 1, 1), "55 01 00 00 01 01 00 00 00 FB BD AA"},
        {"answer accepting start", ControllerModel().onPacket(header(0, 0, 1, 1024))[0],
         "55 03 00 01 00 00 04 00 00 00 00 01 00 93 75 AA"},
        {"answer accepting block 2", ControllerModel().onPacket(header(2, 0, 1, 2))[0],
         "55 03 00 01 00 02 00 00 00 02 00 01 00 32 B0 AA"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The buffer is sized for the largest possible result first and then cut to the length
        // that was really written.
        Bytes out(frameCapacity(row.body.size()));
        out.resize(encodeFrame(row.body.data(), row.body.size(), out.data()));
        EXPECT_EQ(out, hex(row.frame));
    }
}

namespace {

const Endpoint kCtrl = endpoint("10.1.2.3", 6666);

// The protocol is built from the transport, clock, log and receive buffer of the same object.
// Members are constructed in declaration order, so protocol has to stay last. The tests drive it
// by hand with step(0), so no thread or real wait is involved.
struct Harness {
    explicit Harness(size_t rxSize = kReceiveBufferSize, bool datagrams = true)
        : transport(datagrams), rx(rxSize), protocol(makeLink(), transport, clock, log, rx.data(), rx.size()) {}

    static LedLink makeLink() {
        LedLink l{};
        l.type = 1;
        l.udpPort = 7001;
        l.bufferSize = static_cast<int32_t>(kReceiveBufferSize);
        l.notify = 1;
        l.window = 42;
        l.message = 1025;
        return l;
    }
    // Delivers one packet body from `from` and handles it.
    void deliver(const Bytes& body, const Endpoint& from = kCtrl) {
        // The body goes in as a complete frame, so decoding is part of every test that uses this.
        // The step may also send whatever is queued or due.
        transport.inbox.push_back({fakeEncode(body), from});
        protocol.step(0);
    }
    // Runs the link against a controller model until `done` or the step limit;
    // the clock moves only when nothing is in flight.
    template <class Done>
    void runWith(ControllerModel& c, Done done, int limit = 5000) {
        // Remembers how much of the sent list the controller has already seen, so each packet
        // reaches it exactly once.
        size_t seen = 0;
        for (int i = 0; i < limit && !done(); ++i) {
            protocol.step(0);
            bool any = false;
            for (; seen < transport.sent.size(); ++seen) {
                any = true;
                for (auto& a : c.onPacket(transport.sent[seen].body)) transport.inbox.push_back({fakeEncode(a), kCtrl});
            }
            // While packets or answers are on their way, time stands still; otherwise a busy
            // transfer could run into its own retry deadline. If the run never finishes, the step
            // limit ends it and the caller's checks fail.
            if (!any && transport.inbox.empty()) clock.advance(100);
        }
    }
    std::vector<Bytes> sentBodies() const {
        std::vector<Bytes> v;
        for (auto& s : transport.sent) v.push_back(s.body);
        return v;
    }

    FakeTransport transport;
    FakeClock clock;
    NoteLog log;
    std::vector<uint8_t> rx;
    LinkProtocol protocol;
};

// Every seventh byte is a special one, so the list repeats after 70 bytes and falls at different
// places in successive blocks.
Bytes pattern(size_t n) {
    Bytes b(n);
    // Includes the frame bytes and the serial control characters.
    const uint8_t special[] = {0x55, 0xAA, 0xBB, 0x0D, 0x0A, 0x11, 0x13, 0x7F, 0x03, 0x1A};
    for (size_t i = 0; i < n; ++i) b[i] = (i % 7 == 0) ? special[(i / 7) % 10] : static_cast<uint8_t>(i * 31 + 7);
    return b;
}

}  // namespace

struct SequenceRow {
    size_t length;
    std::vector<std::pair<uint16_t, int32_t>> packets;  // kind, block after the start
    std::vector<size_t> dataSizes;
};

// The end names the block after the last one, so an empty transfer is a start followed by an end
// for block 1. 1000 bytes split into 512 and 488, while 1024 gives two full blocks and no empty
// third.
TEST(Sender, BlockSequencesFollowTheLength) {
    const SequenceRow rows[] = {
        {0, {{0, 0}, {1, 1}}, {}},
        {512, {{0, 512}, {2, 1}, {1, 2}}, {512}},
        {1000, {{0, 1000}, {2, 1}, {2, 2}, {1, 3}}, {512, 488}},
        {1024, {{0, 1024}, {2, 1}, {2, 2}, {1, 3}}, {512, 512}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        Harness h;
        ControllerModel c;
        const Bytes data = pattern(row.length);
        h.protocol.queueTransfer(1, kCtrl, data);
        h.runWith(c, [&] { return !h.log.withCode(kNotifySent).empty(); });
        ASSERT_EQ(h.log.withCode(kNotifySent).size(), 1u);
        std::vector<std::pair<uint16_t, int32_t>> got;
        std::vector<size_t> sizes;
        // Answers may trigger an end packet again; each packet counts once.
        for (auto& b : c.log) {
            // A packet is identified by its kind and its block field, which is enough because one
            // transfer sends each block number with fixed content.
            const std::pair<uint16_t, int32_t> p{get16(b, 0), static_cast<int32_t>(get32(b, 4))};
            if (std::find(got.begin(), got.end(), p) != got.end()) continue;
            got.push_back(p);
            // The 8 header bytes are taken off to leave the size of the data.
            if (get16(b, 0) == 2) sizes.push_back(b.size() - 8);
            EXPECT_EQ(b[3], 1) << "destination id";
        }
        EXPECT_EQ(got, row.packets);
        EXPECT_EQ(sizes, row.dataSizes);
        ASSERT_EQ(c.completed.size(), 1u);
        EXPECT_EQ(c.completed[0], data);
        const auto sent = h.log.withCode(kNotifySent)[0].rec;
        EXPECT_EQ(sent.id, 1);
        EXPECT_STREQ(sent.ip, "10.1.2.3");
        EXPECT_EQ(sent.port, 6666);
        EXPECT_EQ(sent.link.window, 42);
    }
}

// The same nine starts as over a real line, but with the exact moment of giving up: nine waits of
// 1800 ms, 16200 in all.
TEST(Sender, SilentControllerSeesNineStartsThenNoAnswer) {
    Harness h;
    Script silent;
    silent.silent = true;
    ControllerModel c(silent);
    const int64_t t0 = h.clock.now;
    h.protocol.queueTransfer(1, kCtrl, pattern(100));
    int64_t reportedAt = -1;
    // Moving in steps of 100 ms hits every multiple of 1800 exactly, and 200 rounds cover 20000
    // ms, more than the 16200 needed. The clock stays put in the round that reports, so the
    // recorded time is exact.
    for (int i = 0; i < 200 && reportedAt < 0; ++i) {
        h.protocol.step(0);
        if (!h.log.withCode(kNotifyNoAnswer).empty()) reportedAt = h.clock.now - t0;
        else h.clock.advance(100);
    }
    // The model is fed only afterwards and merely counts, which works because a silent controller
    // would not have answered during the run.
    for (auto& s : h.transport.sent) c.onPacket(s.body);
    EXPECT_EQ(c.count(0), 9u);
    EXPECT_EQ(c.log.size(), 9u);
    EXPECT_EQ(reportedAt, 9 * 1800);
    const auto rec = h.log.withCode(kNotifyNoAnswer)[0];
    EXPECT_EQ(rec.rec.id, 1);
    EXPECT_STREQ(rec.rec.ip, "10.1.2.3");
    // A transfer that gives up returns none of its data, unlike a command, whose block is handed
    // back.
    EXPECT_TRUE(rec.data.empty());
    EXPECT_EQ(h.protocol.pendingTransfers(), 0u);
}

// Block 2 is lost from the first batch of four, so later blocks arrive before it and the
// controller has to get it again. The transfer must end as sent, with no failure reported on the
// way.
TEST(Sender, LostBlockIsResentAndTheTransferCompletes) {
    Harness h;
    Script drop;
    drop.dropBlocksOnce = {2};
    ControllerModel c(drop);
    const Bytes data = pattern(3000);
    h.protocol.queueTransfer(1, kCtrl, data);
    h.runWith(c, [&] { return !h.log.withCode(kNotifySent).empty(); });
    ASSERT_EQ(c.completed.size(), 1u);
    EXPECT_EQ(c.completed[0], data);
    EXPECT_GE(c.count(2, 2), 2u);
    EXPECT_FALSE(h.log.withCode(kNotifySendProgress).empty());
    EXPECT_TRUE(h.log.withCode(kNotifyNoAnswer).empty());
}

TEST(Sender, RefusedBlockNumberOutsideTheTransferSendsNothingOutOfBounds) {
    Harness h;
    h.protocol.queueTransfer(1, kCtrl, pattern(600));
    h.protocol.step(0);                   // start
    // 600 bytes are blocks 1 and 2, the second with 88 bytes, so the end is number 3 and all three
    // go out in one batch.
    h.deliver(answer(1, 600, 0, 1));      // accepted: blocks 1, 2, end 3
    const size_t before = h.transport.sent.size();
    // The block number in a refusal comes from the other side and picks the data to resend. Below
    // 1 or beyond the end it must not turn into a read outside the transfer, so nothing is sent at
    // all.
    h.deliver(answer(1, -5, 2, 0));       // refusal naming block -5
    EXPECT_EQ(h.transport.sent.size(), before);
    h.deliver(answer(1, 100000, 1, 0));   // refusal of the end naming a far block
    EXPECT_EQ(h.transport.sent.size(), before);
}

// Packets sent since `from`: kind and block number of each.
static std::vector<std::pair<uint16_t, int32_t>> packetsSince(const FakeTransport& t, size_t from) {
    std::vector<std::pair<uint16_t, int32_t>> out;
    for (size_t i = from; i < t.sent.size(); ++i)
        out.emplace_back(get16(t.sent[i].body, 0), static_cast<int32_t>(get32(t.sent[i].body, 4)));
    return out;
}

// Blocks go out four at a time after the start and after an answer for the
// block before the send position; one at a time after any other answer; a
// refusal resends from the block it names (a refused end in a batch of 4).
// Every data answer reports progress: bytes up to the send position, the
// transfer's length and the answer's destination id.
TEST(Sender, BatchesOfFourAndSendProgress) {
    using P = std::vector<std::pair<uint16_t, int32_t>>;
    // One harness serves all steps, so their order matters: each starts from the send position the
    // one before left.
    Harness h;
    h.protocol.queueTransfer(1, kCtrl, pattern(10 * 512));
    h.protocol.step(0);
    // Until the start is accepted nothing but the start itself goes out.
    EXPECT_EQ(packetsSince(h.transport, 0), (P{{0, 5120}}));
    // The position is the next block to send, and progress is that position times 512, taken after
    // the step's sends. Sending block 5 moves it to 6 and reports 3072. The refusal of block 3
    // moves it back to 4, so progress drops from 5120 to 2048.
    struct Step {
        const char* name;
        Bytes answer;
        P sent;
        int32_t progress;  // bytes reported, -1: no progress notification
    } steps[] = {
        {"start accepted: a batch", answer(1, 5120, 0, 1), {{2, 1}, {2, 2}, {2, 3}, {2, 4}}, -1},
        {"block 1 accepted, position 5: one block", answer(1, 1, 2, 1), {{2, 5}}, 6 * 512},
        {"block 5 accepted, the one before position 6: a batch", answer(1, 5, 2, 1), {{2, 6}, {2, 7}, {2, 8}, {2, 9}},
         10 * 512},
        {"block 3 refused: resend 3 alone", answer(1, 3, 2, 0), {{2, 3}}, 4 * 512},
        {"block 3 accepted, the one before position 4: a batch", answer(1, 3, 2, 1), {{2, 4}, {2, 5}, {2, 6}, {2, 7}},
         8 * 512},
        {"end refused from block 9: a batch up to the end", answer(1, 9, 1, 0), {{2, 9}, {2, 10}, {1, 11}}, -1},
    };
    for (const Step& st : steps) {
        // Counts are taken before the answer goes in, so each step is judged only by what it adds.
        SCOPED_TRACE(st.name);
        const size_t before = h.transport.sent.size();
        const size_t notes = h.log.withCode(kNotifySendProgress).size();
        h.deliver(st.answer);
        EXPECT_EQ(packetsSince(h.transport, before), st.sent);
        const auto progress = h.log.withCode(kNotifySendProgress);
        if (st.progress < 0) {
            EXPECT_EQ(progress.size(), notes);
            continue;
        }
        ASSERT_EQ(progress.size(), notes + 1);
        EXPECT_EQ(progress.back().rec.result, st.progress);
        EXPECT_EQ(progress.back().rec.length, 5120);
        EXPECT_EQ(progress.back().rec.id, 0) << "destination id of the answer";
        EXPECT_STREQ(progress.back().rec.ip, "");
        EXPECT_EQ(progress.back().rec.link.window, 42);
    }
    // Completion: the controller's id, address and port, nothing else.
    h.deliver(answer(1, 11, 1, 1));
    const auto sent = h.log.withCode(kNotifySent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rec.id, 1);
    EXPECT_STREQ(sent[0].rec.ip, "10.1.2.3");
    EXPECT_EQ(sent[0].rec.port, 6666);
    EXPECT_EQ(sent[0].rec.result, 0);
    EXPECT_EQ(sent[0].rec.length, 0);
    EXPECT_TRUE(sent[0].data.empty());
    EXPECT_EQ(h.protocol.pendingTransfers(), 0u);
}

// Two queued commands are handled strictly in turn: the second stays unsent until the first has
// timed out.
TEST(Commands, AnsweredTimedOutAndNextProceeds) {
    Harness h;
    h.protocol.queueCommand(1, kCtrl, commandBlock(kCmdGetPower, 1, 0, nullptr));
    h.protocol.queueCommand(1, kCtrl, commandBlock(kCmdGetBrightness, 1, 0, nullptr));
    h.protocol.step(0);
    ASSERT_EQ(h.transport.sent.size(), 1u);
    EXPECT_EQ(get16(h.transport.sent[0].body, 0), kCmdGetPower);
    // No answer: code 4 with the command's data only after 1800 ms.
    h.clock.advance(1799);
    h.protocol.step(0);
    EXPECT_TRUE(h.log.withCode(kNotifyNoAnswer).empty());
    h.clock.advance(1);
    h.protocol.step(0);
    ASSERT_EQ(h.log.withCode(kNotifyNoAnswer).size(), 1u);
    EXPECT_EQ(h.log.withCode(kNotifyNoAnswer)[0].data, commandBlock(kCmdGetPower, 1, 0, nullptr));
    // The next command goes out and is answered with data.
    h.protocol.step(0);
    ASSERT_EQ(h.transport.sent.size(), 2u);
    EXPECT_EQ(get16(h.transport.sent[1].body, 0), kCmdGetBrightness);
    // The answer's 32-bit field becomes the value, 7, and the bytes behind its 12-byte head become
    // the data with length 3.
    h.deliver(answer(1, 7, kCmdGetBrightness, 1, {9, 8, 7}));
    ASSERT_EQ(h.log.withCode(kNotifyAnswer).size(), 1u);
    const auto n = h.log.withCode(kNotifyAnswer)[0];
    EXPECT_EQ(n.rec.command, kCmdGetBrightness);
    EXPECT_EQ(n.rec.result, 1);
    EXPECT_EQ(n.rec.value, 7);
    EXPECT_EQ(n.rec.id, 1);
    EXPECT_EQ(n.rec.length, 3);
    EXPECT_EQ(n.data, (Bytes{9, 8, 7}));
    EXPECT_STREQ(n.rec.ip, "10.1.2.3");
    EXPECT_EQ(n.rec.port, 6666);
    EXPECT_EQ(h.protocol.pendingCommands(), 0u);
}

// Answers are matched by the command kind they name, and an answer that fits nothing queued is
// dropped without a report.
TEST(Commands, AnswerMatchesTheFirstQueuedCommandEvenBeforeItWasSent) {
    Harness h;
    h.protocol.queueCommand(1, kCtrl, commandBlock(kCmdQuery, 1, 0, nullptr));
    h.deliver(answer(1, 0, kCmdQuery, 1));
    EXPECT_EQ(h.log.withCode(kNotifyAnswer).size(), 1u);
    EXPECT_EQ(h.protocol.pendingCommands(), 0u);
    h.deliver(answer(1, 0, kCmdGetPower, 1));  // matches nothing
    EXPECT_EQ(h.log.withCode(kNotifyAnswer).size(), 1u);
    // A sent command answered with another kind keeps waiting, then times out.
    h.protocol.queueCommand(1, kCtrl, commandBlock(kCmdGetPower, 1, 0, nullptr));
    h.protocol.step(0);
    // The wrong kind must neither complete the waiting command nor remove it from the queue.
    h.deliver(answer(1, 0, kCmdQuery, 1));
    EXPECT_EQ(h.log.withCode(kNotifyAnswer).size(), 1u);
    EXPECT_EQ(h.protocol.pendingCommands(), 1u);
    // An answer cut short of its 12 bytes carries no result: the command keeps waiting.
    for (size_t n : {8u, 9u, 10u, 11u}) {
        Bytes cut = answer(1, 0, kCmdGetPower, 1);
        cut.resize(n);
        h.deliver(cut);
        EXPECT_EQ(h.log.withCode(kNotifyAnswer).size(), 1u) << n;
        EXPECT_EQ(h.protocol.pendingCommands(), 1u) << n;
    }
    h.clock.advance(1800);
    h.protocol.step(0);
    EXPECT_EQ(h.log.withCode(kNotifyNoAnswer).size(), 1u);
    EXPECT_EQ(h.protocol.pendingCommands(), 0u);
}

// The receiving side must rebuild the data, report progress per block and answer every packet. The
// peer uses an id and address unlike the other tests' controller, so answers sent elsewhere would
// show.
TEST(Receiver, TransferOf3000BytesArrivesWhole) {
    Harness h;
    const Endpoint peer = endpoint("10.1.2.9", 5000);
    const Bytes data = pattern(3000);
    h.deliver(header(0, 9, 0, 3000), peer);
    for (int b = 1; b <= 6; ++b) {
        Bytes body = header(2, 9, 0, b);
        const size_t off = static_cast<size_t>(b - 1) * 512;
        body.insert(body.end(), data.begin() + static_cast<long>(off),
                    data.begin() + static_cast<long>(std::min<size_t>(off + 512, 3000)));
        h.deliver(body, peer);
    }
    h.deliver(header(1, 9, 0, 7), peer);
    const auto progress = h.log.withCode(kNotifyReceiveProgress);
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back().rec.result, 3000);
    EXPECT_EQ(progress.back().rec.length, 3000);
    const auto done = h.log.withCode(kNotifyReceived);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].rec.length, 3000);
    EXPECT_EQ(done[0].data, data);
    EXPECT_STREQ(done[0].rec.ip, "10.1.2.9");
    EXPECT_EQ(done[0].rec.port, 5000);
    // Every packet was answered accepted, to the peer.
    ASSERT_EQ(h.transport.sent.size(), 8u);
    for (auto& s : h.transport.sent) {
        EXPECT_EQ(get16(s.body, 10), 1);
        // Byte 3 is the destination id, so the peer's own id comes back there.
        EXPECT_EQ(s.body[3], 9);
        EXPECT_EQ(s.to, peer);
    }
}

// Each row runs on a fresh harness after an accepted start of 4096 bytes, and only the answer to
// its last packet is compared.
struct WindowRow {
    const char* name;
    std::vector<Bytes> packets;  // after a start of peer 9
    Bytes lastAnswer;            // the answer body to the last packet, empty: none
    int32_t bytesReceived;       // last progress value, -1: none
};

TEST(Receiver, WindowRefusesRepeatsAndChecks) {
    // Packets carry source id 9 and destination 0, with 0x5A as filler data after the 8-byte
    // header.
    auto data = [](int block, size_t n) {
        Bytes b = header(2, 9, 0, block);
        b.resize(8 + n, 0x5A);
        return b;
    };
    // Builds an answer as the library sends it: the eight header bytes, then the kind being
    // answered and the result, 1 for accepted and 0 for refused.
    auto ans = [](int32_t field, uint16_t kind, uint16_t result) {
        Bytes b = header(3, 0, 9, field);
        put16(b, kind);
        put16(b, result);
        return b;
    };
    // The base is the first block still missing, at first 1, and the window spans 32 blocks from
    // there: 32 is taken, 33 is not. A refusal names the base so that the sender knows where to
    // resume. Block 32 lies far beyond the announced 4096 bytes and is still taken, so the
    // announced length is no limit.
    const WindowRow rows[] = {
        {"block 31 ahead is kept", {data(32, 10)}, ans(32, 2, 1), 10},
        {"block 32 ahead is refused with the base", {data(33, 10)}, ans(1, 2, 0), -1},
        {"block 0 is refused with the base", {data(0, 10)}, ans(1, 2, 0), -1},
        {"a repeated block is accepted but counted once", {data(2, 100), data(2, 100)}, ans(2, 2, 1), 100},
        {"end before a missing block is refused with the base", {data(2, 10), header(1, 9, 0, 3)}, ans(1, 2, 0), 10},
        {"a block longer than 512 bytes is ignored", {data(1, 513)}, {}, -1},
        {"a body shorter than a header is ignored", {Bytes{2, 0, 9, 0, 1}}, {}, -1},
        {"a request one byte shorter than a header is not read", {Bytes{10, 0, 9, 0, 1, 0, 0}}, {}, -1},
        {"another peer id is ignored", {header(2, 8, 0, 1)}, {}, -1},
        {"another destination is ignored", {header(2, 9, 3, 1)}, {}, -1},
        {"window slides after the base arrives", {data(2, 512), data(1, 512), data(3, 512)}, ans(3, 2, 1), 1536},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.deliver(header(0, 9, 0, 4096));
        for (auto& p : row.packets) h.deliver(p);
        if (row.lastAnswer.empty()) {
            // The single packet sent is the answer to the start, so the row's own packets drew
            // none.
            EXPECT_EQ(h.transport.sent.size(), 1u);
        } else {
            EXPECT_EQ(h.transport.sent.back().body, row.lastAnswer);
        }
        const auto progress = h.log.withCode(kNotifyReceiveProgress);
        if (row.bytesReceived < 0) EXPECT_TRUE(progress.empty());
        else {
            ASSERT_FALSE(progress.empty());
            // Bytes are counted by block received and not by position: blocks 2, 1 and 3 of 512
            // bytes give 1536 whatever their order, and a repeat adds nothing.
            EXPECT_EQ(progress.back().rec.result, row.bytesReceived);
        }
    }
}

TEST(Receiver, RepeatedEndAfterCompletionGetsNoAnswer) {
    // Kept for wire compatibility: a sender whose end answer was lost
    // retries the end and finally reports no answer.
    Harness h;
    // An empty transfer is a start of length 0 and an end naming block 1, and it still counts as
    // received.
    h.deliver(header(0, 9, 0, 0));
    h.deliver(header(1, 9, 0, 1));
    ASSERT_EQ(h.log.withCode(kNotifyReceived).size(), 1u);
    EXPECT_EQ(h.transport.sent.size(), 2u);
    h.deliver(header(1, 9, 0, 1));
    EXPECT_EQ(h.transport.sent.size(), 2u);
    EXPECT_EQ(h.log.withCode(kNotifyReceived).size(), 1u);
}

// A reception belongs to one peer, known by both its id and its address. Data from elsewhere must
// not get into the buffer, and a second start must not reset it.
TEST(Receiver, SecondPeerDoesNotInterleave) {
    Harness h;
    const Endpoint other = endpoint("10.1.2.77", 5000);
    h.deliver(header(0, 9, 0, 100));
    Bytes foreign = header(2, 9, 0, 1);
    foreign.resize(108, 0xEE);
    h.deliver(foreign, other);  // same id, another address
    h.deliver(header(0, 9, 0, 100), other);  // a start while receiving: no answer
    // Only the first start was answered; the foreign block and the second start both drew nothing.
    EXPECT_EQ(h.transport.sent.size(), 1u);
    EXPECT_TRUE(h.log.withCode(kNotifyReceiveProgress).empty());
}

// Covers the edge where the last block ends exactly at the buffer's end: 2 * 512 = 1024 fits, with
// no byte to spare.
TEST(Receiver, TransferFillingTheBufferExactlyArrivesWhole) {
    Harness h(1024);
    h.deliver(header(0, 9, 0, 1024));
    for (int b = 1; b <= 2; ++b) {
        Bytes body = header(2, 9, 0, b);
        body.resize(8 + 512, static_cast<uint8_t>(0x30 + b));
        h.deliver(body);
    }
    h.deliver(header(1, 9, 0, 3));
    const auto done = h.log.withCode(kNotifyReceived);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].rec.length, 1024);
    ASSERT_EQ(done[0].data.size(), 1024u);
    // 0x32 is the filler of block 2 (0x30 + 2), so the very last byte of the buffer was written.
    EXPECT_EQ(done[0].data[1023], 0x32);
}

TEST(Receiver, OverflowStopsWithRefusalAndNoNotification) {
    Harness h(1024);
    // The start announces 0 bytes, so the limit can only be noticed when a block arrives.
    h.deliver(header(0, 9, 0, 0));
    // Block 3 begins at offset 1024, right at the end of this buffer, so even 10 bytes do not fit.
    Bytes b = header(2, 9, 0, 3);
    b.resize(8 + 10);
    h.deliver(b);
    // The overflow answer names the block in its field, but has 5 where an ordinary answer names
    // the packet kind, followed by result 0.
    Bytes want = header(3, 0, 9, 3);
    put16(want, 5);
    put16(want, 0);
    EXPECT_EQ(h.transport.sent.back().body, want);
    EXPECT_TRUE(h.log.all().empty());
    // The overflow ended the reception, so this end finds none in progress and gets neither an
    // answer nor a report.
    h.deliver(header(1, 9, 0, 1));  // no longer receiving: ignored
    EXPECT_EQ(h.transport.sent.size(), 2u);
}

// A reception that stops getting packets is given up at exactly 20000 ms and reported with the
// peer's id and address, not the link's.
TEST(Receiver, StallReportsThePeerAfter20Seconds) {
    Harness h;
    const Endpoint peer = endpoint("10.1.2.9", 5000);
    h.deliver(header(0, 9, 0, 100), peer);
    h.clock.advance(19999);
    h.protocol.step(0);
    EXPECT_TRUE(h.log.all().empty());
    h.clock.advance(1);
    h.protocol.step(0);
    const auto n = h.log.withCode(kNotifyNoAnswer);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].rec.id, 9);
    EXPECT_STREQ(n[0].rec.ip, "10.1.2.9");
    // A new start is accepted afterwards.
    h.deliver(header(0, 9, 0, 100), peer);
    // Two answers, one for each start: the stalled reception was cleared and no longer blocks a
    // new one.
    EXPECT_EQ(h.transport.sent.size(), 2u);
}

// Every data block moves the stall deadline on: a slow but steady peer is
// never reported, a silent one 20 s after its last block.
TEST(Receiver, EachBlockRefreshesTheStallTimer) {
    Harness h;
    const Endpoint peer = endpoint("10.1.2.9", 5000);
    h.deliver(header(0, 9, 0, 2048), peer);
    // The three blocks take 45 seconds together, well past the limit, but no gap is longer than
    // 15. A deadline counted from the start would already have expired.
    for (int b = 1; b <= 3; ++b) {
        h.clock.advance(15000);
        Bytes body = header(2, 9, 0, b);
        body.resize(8 + 512, 0x11);
        h.deliver(body, peer);
    }
    // Counted from the last block, 19999 ms is still in time and the next millisecond is not.
    h.clock.advance(19999);
    h.protocol.step(0);
    EXPECT_TRUE(h.log.withCode(kNotifyNoAnswer).empty());
    h.clock.advance(1);
    h.protocol.step(0);
    EXPECT_EQ(h.log.withCode(kNotifyNoAnswer).size(), 1u);
}

// The fields of the receive progress and of the completed reception.
TEST(Receiver, ProgressAndCompletionFields) {
    Harness h;
    const Endpoint peer = endpoint("10.1.2.9", 5000);
    // The start announces 700 bytes, but only 612 follow. Progress repeats the announced figure as
    // its length, while the completed reception reports what really came.
    h.deliver(header(0, 9, 0, 700), peer);
    Bytes first = header(2, 9, 0, 1);
    first.resize(8 + 512, 0x21);
    h.deliver(first, peer);
    Bytes second = header(2, 9, 0, 2);
    second.resize(8 + 100, 0x22);
    h.deliver(second, peer);
    const auto progress = h.log.withCode(kNotifyReceiveProgress);
    ASSERT_EQ(progress.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The running total: 512 after the first block, 512 + 100 after the second.
        EXPECT_EQ(progress[i].rec.result, i == 0 ? 512 : 612);
        EXPECT_EQ(progress[i].rec.length, 700) << "the length the start announced";
        EXPECT_EQ(progress[i].rec.id, 9);
        EXPECT_EQ(progress[i].rec.command, 0);
        EXPECT_EQ(progress[i].rec.link.udpPort, 7001);
    }
    h.deliver(header(1, 9, 0, 3), peer);
    const auto done = h.log.withCode(kNotifyReceived);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].rec.id, 9);
    EXPECT_EQ(done[0].rec.length, 612);
    EXPECT_EQ(done[0].rec.result, 0);
    EXPECT_STREQ(done[0].rec.ip, "10.1.2.9");
    EXPECT_EQ(done[0].rec.port, 5000);
    ASSERT_EQ(done[0].data.size(), 612u);
    // The two fillers meet at offset 512, which shows that the short second block was placed right
    // behind the first.
    EXPECT_EQ(done[0].data[511], 0x21);
    EXPECT_EQ(done[0].data[512], 0x22);
}

// Requests are answered with their own field echoed back, 77 here. Kind 7 gets a fixed 120-byte
// body, while kind 10 gets just the 12 bytes of a plain answer.
TEST(Receiver, PeerRequestsAndNotes) {
    Harness h;
    h.deliver(header(7, 5, 0, 77));
    Bytes want = header(3, 0, 5, 77);
    put16(want, 7);
    put16(want, 1);
    for (uint8_t v : {0x00, 0x02, 0x00, 0x01, 0x02, 0x00}) want.push_back(v);
    // Everything after the six bytes has to be zero up to the full 120.
    want.resize(120, 0);
    ASSERT_EQ(h.transport.sent.size(), 1u);
    EXPECT_EQ(h.transport.sent[0].body, want);
    h.deliver(header(10, 5, 0, 1));
    ASSERT_EQ(h.transport.sent.size(), 2u);
    EXPECT_EQ(h.transport.sent[1].body.size(), 12u);
    h.deliver(header(4, 5, 0, 1));  // a query from a peer is not answered
    EXPECT_EQ(h.transport.sent.size(), 2u);
    // Kind 100 becomes a note to the application, with the packet's field as the result and the
    // sender's id.
    h.deliver(header(100, 5, 0, 321));
    const auto notes = h.log.withCode(kNotifyNote);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rec.result, 321);
    EXPECT_EQ(notes[0].rec.id, 5);
}

// Peers may ask kinds 6 to 12 of us, each accepted; the kinds beside them are not answered.
TEST(Receiver, PeerRequestKindsAnsweredAndIgnored) {
    // The rows sit on both sides of each end of the range, so a limit that is off by one fails
    // here. Every row gets its own harness, which makes an empty sent list conclusive.
    const struct {
        uint16_t kind;
        bool answered;
    } rows[] = {{5, false}, {6, true}, {12, true}, {13, false}};
    for (const auto& row : rows) {
        Harness h;
        h.deliver(header(row.kind, 5, 0, 44));
        if (!row.answered) {
            EXPECT_TRUE(h.transport.sent.empty()) << row.kind;
            continue;
        }
        Bytes want = header(3, 0, 5, 44);
        put16(want, row.kind);
        put16(want, 1);
        ASSERT_EQ(h.transport.sent.size(), 1u) << row.kind;
        EXPECT_EQ(h.transport.sent[0].body, want) << row.kind;
    }
}

// Passing false makes the transport a byte stream, where one read need not hold one frame. The
// noise must be skipped, and the four frame bytes of the first read kept until the second brings
// the rest.
TEST(Receiver, StreamTransportReassemblesNoisySplitFrames) {
    Harness h(kReceiveBufferSize, false);
    Bytes f = fakeEncode(header(7, 5, 0, 1));
    Bytes stream = {0x00, 0x13, 0x11};
    stream.insert(stream.end(), f.begin(), f.begin() + 4);
    // A stream has no sender address, hence the empty endpoint.
    h.transport.inbox.push_back({stream, Endpoint{}});
    h.transport.inbox.push_back({Bytes(f.begin() + 4, f.end()), Endpoint{}});
    h.protocol.step(0);
    h.protocol.step(0);
    EXPECT_EQ(h.transport.sent.size(), 1u);
}

// The protocol sees only its transport and clock: no socket or serial
// header, no system clock in its files.
TEST(ProtocolFiles, IncludeNoInputOutputAndReadNoClock) {
    // The search is for plain text and does not parse the code, so a banned word in a comment or
    // inside a longer name counts too: "time(" also matches any function whose name ends in time.
    // New protocol files must be added to this list to be covered.
    const char* files[] = {"frame.h", "frame.cpp", "packet.h", "packet.cpp", "link_protocol.h", "link_protocol.cpp",
                           "transport.h", "protocol.h", "queue.h"};
    const char* banned[] = {"sys/socket", "netinet", "arpa/inet", "termios", "<chrono>", "steady_clock",
                            "system_clock", "gettimeofday", "clock_gettime", "time(", "sleep"};
    for (const char* f : files) {
        std::ifstream in(std::string(LUMACAST_SOURCE_DIR) + "/" + f);
        // A file that cannot be opened has to fail here, since its empty text would pass every
        // search below.
        ASSERT_TRUE(in) << f;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* b : banned) EXPECT_EQ(text.find(b), std::string::npos) << f << " uses " << b;
    }
}
