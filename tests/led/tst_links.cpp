// Links against a fake controller on loopback UDP and on a pseudo-terminal
// pair (plain and with RTS/CTS asked for). The clock is a fake: retries and
// timeouts happen when the test moves it, never by waiting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_controller.h"
#include "lumacast_errors.h"
#include "fakes.h"
#include "link_manager.h"
#include "packet.h"
#include "serial_transport.h"

using namespace lumacast;
using namespace ledtest;

namespace {

// Serial and SerialHandshake take the same path through the fixture and differ only in the
// record's handshake field, 0 or 1.
enum class Line { Udp, Serial, SerialHandshake };

// The handler is a plain function, so the log travels through the user pointer given to
// setHandler. That log must outlive the manager that calls back into it.
void collect(int32_t, int32_t, const LedNotify* rec, const void* data, void* user) {
    static_cast<NoteLog*>(user)->notify(*rec, data);
}

// Every fifth byte comes from the special list, which therefore repeats every 50 bytes: index 0
// gives 0x0D, index 5 gives 0x0A, index 50 gives 0x0D again. These are bytes a terminal line could
// swallow or translate, and values that also occur as frame marks, so a line that is not fully
// transparent corrupts the transfer.
Bytes payload(size_t n) {
    Bytes b(n);
    const uint8_t special[] = {0x0D, 0x0A, 0x11, 0x13, 0x7F, 0x03, 0x1A, 0x55, 0xAA, 0xBB};
    for (size_t i = 0; i < n; ++i) b[i] = (i % 5 == 0) ? special[(i / 5) % 10] : static_cast<uint8_t>(i * 13 + 1);
    return b;
}

// Each test calls open() once with a script for the fake, then talks to the manager and reads
// results from two sides: the log holds what the library reported, and the fake's model holds what
// came over the line.
class LinkTest : public ::testing::TestWithParam<Line> {
protected:
    void open(Script script) {
        LinkManager::Options o;
        o.clock = &clock;
        o.pollMs = 5;
        // The factory wraps the real openTransport only to count calls, so a test can tell a link
        // that was restarted from one that was merely found again.
        o.factory = [this](const LedLink& l) {
            ++opens;
            return openTransport(l);
        };
        manager = std::make_unique<LinkManager>(o);
        manager->setHandler(collect, &log);
        LedLink rec{};
        if (GetParam() == Line::Udp) {
            fake = FakeController::udp(std::move(script));
            // The library's own receiving port is kept because a test that sends towards the
            // library over UDP has to address it.
            libraryPort = FakeController::freePort();
            rec.type = 1;
            rec.udpPort = static_cast<uint16_t>(libraryPort);
        } else {
            fake = FakeController::serial(std::move(script), LineMode::Noisy);
            ASSERT_TRUE(fake);
            ::setenv("LUMACAST_COM7", fake->devicePath().c_str(), 1);
            // The number must match the COM7 variable set just above, which carries the
            // pseudo-terminal's path.
            rec.type = 0;
            rec.com = 7;
            // This is an index into the supported rates, not a rate in baud.
            rec.baud = 4;
            rec.handshake = GetParam() == Line::SerialHandshake ? 1 : 0;
        }
        // Copied before openLink gets the pointer, so a test can reopen the link with exactly the
        // fields filled in here.
        record = rec;
        // After the record and its notify flag come the window and the message number; 1025 is
        // what a later reopen changes to 1026.
        link = manager->openLink(&rec, 1, 42, 1025);
        ASSERT_GE(link, 0);
    }
    // Over serial no port is involved, yet the queue calls still take one. The value 6666 matters
    // because the no-answer report is expected to hand back the port that was queued.
    int port() const { return GetParam() == Line::Udp ? fake->port() : 6666; }
    void TearDown() override {
        if (fake) {
            const auto errors = fake->errors();
            // The streamed part is evaluated only when the expectation fails, so front() is not
            // reached on an empty list.
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        // Resetting here ends the manager while the fake, the clock, the log and the open counter
        // all still exist. Plain member destruction would reach the counter, declared after the
        // manager, first.
        manager.reset();
    }

    FakeClock clock;
    NoteLog log;
    std::unique_ptr<FakeController> fake;
    std::unique_ptr<LinkManager> manager;
    LedLink record{};
    int link = -1;
    int libraryPort = 0;
    std::atomic<int> opens{0};
};

}  // namespace

// 3000 bytes make six blocks, five of 512 and a last one of 440, so both a full and a short block
// are covered.
TEST_P(LinkTest, TransferIsReassembledByteForByte) {
    open({});
    const Bytes data = payload(3000);
    ASSERT_EQ(manager->queueTransfer(link, data, 1, "127.0.0.1", port()), 0);
    ASSERT_TRUE(log.waitFor(kNotifySent));
    EXPECT_TRUE(fake->inspect([&](const ControllerModel& m) { return m.completed.size() == 1 && m.completed[0] == data; }));
    EXPECT_EQ(fake->inspect([](const ControllerModel& m) { return m.announced; }), 3000);
    EXPECT_FALSE(log.withCode(kNotifySendProgress).empty());
    const auto sent = log.withCode(kNotifySent)[0].rec;
    EXPECT_EQ(sent.link.index, link);
    EXPECT_EQ(sent.link.type, record.type);
}

TEST_P(LinkTest, LostBlockIsResent) {
    Script s;
    s.dropBlocksOnce = {2};
    open(s);
    const Bytes data = payload(2500);
    manager->queueTransfer(link, data, 1, "127.0.0.1", port());
    // The end is refused while block 2 is missing; the sender resends from 2.
    ASSERT_TRUE(log.waitFor(kNotifySent));
    fake->inspect([&](const ControllerModel& m) {
        // Kind 2 is a data block, so this counts arrivals of block 2: the dropped one and at least
        // one resend. More are allowed, since later answers can trigger further sends of the same
        // block.
        EXPECT_GE(m.count(2, 2), 2u);
        EXPECT_EQ(m.completed.at(0), data);
        return 0;
    });
}

// A start is sent once and repeated eight times, 1800 ms apart, and the transfer is given up 1800
// ms after the ninth, which is 16200 ms on the fake clock.
TEST_P(LinkTest, SilentControllerSeesExactlyNineStarts) {
    Script s;
    s.silent = true;
    open(s);
    manager->queueTransfer(link, payload(10), 1, "127.0.0.1", port());
    for (size_t k = 1; k <= 9; ++k) {
        // The clock may move only after start k has reached the fake. Advancing earlier could let
        // the time pass before the worker has sent the start whose deadline is being tested.
        ASSERT_TRUE(fake->waitUntil([k](const ControllerModel& m) { return m.count(0) >= k; })) << k;
        EXPECT_TRUE(log.withCode(kNotifyNoAnswer).empty());
        clock.advance(1800);
    }
    ASSERT_TRUE(log.waitFor(kNotifyNoAnswer));
    // A total of nine packets of any kind shows that no data block leaves before a start has been
    // accepted.
    EXPECT_EQ(fake->inspect([](const ControllerModel& m) { return m.log.size(); }), 9u);
    const auto rec = log.withCode(kNotifyNoAnswer)[0].rec;
    EXPECT_EQ(rec.id, 1);
    EXPECT_STREQ(rec.ip, "127.0.0.1");
    EXPECT_EQ(rec.port, port());
}

// The first command is left unanswered and the second is answered with result 1 and value 7, which
// shows both outcomes and that the queue moves on after a timeout.
TEST_P(LinkTest, CommandsAreAnsweredOrTimeOut) {
    Script s;
    s.silentCommands = {kCmdGetPower};
    s.commandAnswers[kCmdSetPower] = {1, 7};
    open(s);
    manager->queueCommand(link, kCmdGetPower, 1, 0, "127.0.0.1", port());
    manager->queueCommand(link, kCmdSetPower, 1, 1, "127.0.0.1", port());
    ASSERT_TRUE(fake->waitUntil([](const ControllerModel& m) { return m.count(kCmdGetPower) == 1; }));
    // Commands go out one at a time: the second must stay back while the first still waits for its
    // answer.
    EXPECT_EQ(fake->inspect([](const ControllerModel& m) { return m.count(kCmdSetPower); }), 0u);
    clock.advance(1800);
    ASSERT_TRUE(log.waitFor(kNotifyNoAnswer));
    // The report carries the block of the command that was given up, which is how a caller learns
    // which one failed.
    EXPECT_EQ(log.withCode(kNotifyNoAnswer)[0].data, commandBlock(kCmdGetPower, 1, 0, nullptr));
    ASSERT_TRUE(log.waitFor(kNotifyAnswer));
    const auto n = log.withCode(kNotifyAnswer)[0].rec;
    EXPECT_EQ(n.command, kCmdSetPower);
    EXPECT_EQ(n.result, 1);
    EXPECT_EQ(n.value, 7);
    EXPECT_EQ(n.id, 1);
    // The sender's address is checked only where packets arrive as datagrams with a source; a
    // serial line supplies none.
    if (GetParam() == Line::Udp) {
        EXPECT_STREQ(n.ip, "127.0.0.1");
        EXPECT_EQ(n.port, fake->port());
    }
}

TEST_P(LinkTest, TransferFromTheControllerArrives) {
    open({});
    const Bytes data = payload(3000);
    // Header arguments are kind, source id, destination id and a 32-bit field. The field is the
    // length in a start, the block number in a data block, and the number after the last block in
    // an end, here 7.
    std::vector<Bytes> packets = {header(0, 1, 0, 3000)};
    for (int b = 1; b <= 6; ++b) {
        Bytes p = header(2, 1, 0, b);
        // Blocks count from 1, so block 6 starts at 2560 and the min cuts it at 3000, leaving 440
        // bytes.
        const size_t off = static_cast<size_t>(b - 1) * 512;
        p.insert(p.end(), data.begin() + static_cast<long>(off),
                 data.begin() + static_cast<long>(std::min<size_t>(off + 512, data.size())));
        packets.push_back(p);
    }
    packets.push_back(header(1, 1, 0, 7));
    if (GetParam() == Line::Udp) {
        for (size_t i = 0; i < packets.size(); ++i) {
            fake->sendPacket(packets[i], libraryPort);
            // Waiting for the answer to each datagram keeps a single packet under way, so the
            // order of arrival is fixed.
            ASSERT_TRUE(fake->waitAnswers(i + 1));
        }
    } else {
        // Start and block 1 merged in one write, noise between, the rest split.
        Bytes merged = fakeEncode(packets[0]);
        const Bytes b1 = fakeEncode(packets[1]);
        // These bytes lie between two frames, so the receiver has to skip them until the next
        // frame starts.
        merged.insert(merged.end(), {0x00, 0x11, 0x13});
        merged.insert(merged.end(), b1.begin(), b1.end());
        fake->writeRaw(merged);
        for (size_t i = 2; i < packets.size(); ++i) {
            const Bytes f = fakeEncode(packets[i]);
            // The cut after three bytes falls inside the packet header, so the receiver must hold
            // a partial frame until the rest comes.
            fake->writeRaw(Bytes(f.begin(), f.begin() + 3));
            fake->writeRaw(Bytes(f.begin() + 3, f.end()));
        }
    }
    ASSERT_TRUE(log.waitFor(kNotifyReceived));
    const auto done = log.withCode(kNotifyReceived)[0];
    EXPECT_EQ(done.rec.length, 3000);
    EXPECT_EQ(done.data, data);
    EXPECT_EQ(log.withCode(kNotifyReceiveProgress).size(), 6u);
    ASSERT_TRUE(fake->waitAnswers(8));
    // Offset 10 of an answer is its result, and 1 means accepted. The eight answers belong to the
    // start, six blocks and the end.
    for (auto& a : fake->answersReceived()) EXPECT_EQ(get16(a, 10), 1);
}

// A reopen with identical settings leaves the worker alone, while a new message number replaces it
// under the same index.
TEST_P(LinkTest, ReopenKeepsTheIndexAndRestartsOnlyForChanges) {
    open({});
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(manager->openLink(&record, 1, 42, 1025), link);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(manager->openLink(&record, 1, 42, 1026), link);
    EXPECT_EQ(opens, 2);
    LedLink stored{};
    ASSERT_TRUE(manager->findLink(link, &stored));
    EXPECT_EQ(stored.message, 1026);
    EXPECT_EQ(stored.index, link);
    EXPECT_EQ(stored.bufferSize, 8388608);
    EXPECT_EQ(stored.buffer, 0u);
    // The restarted worker still talks to the controller.
    manager->queueCommand(link, kCmdQuery, 1, 0, "127.0.0.1", port());
    ASSERT_TRUE(log.waitFor(kNotifyAnswer));
    EXPECT_EQ(log.withCode(kNotifyAnswer)[0].rec.link.message, 1026);
}

// The names returned here become test name suffixes, so they must be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Lines, LinkTest, ::testing::Values(Line::Udp, Line::Serial, Line::SerialHandshake),
                         [](const auto& info) {
                             switch (info.param) {
                             case Line::Udp: return std::string("Udp");
                             case Line::Serial: return std::string("Serial");
                             default: return std::string("SerialHandshake");
                             }
                         });

namespace {

// The real wait inside receive keeps a polling worker from spinning, and returning 0 means that
// nothing arrived.
class IdleTransport : public Transport {
public:
    void send(const uint8_t*, size_t, const Endpoint&) override {}
    size_t receive(uint8_t*, size_t, Endpoint&, int waitMs) override {
        ::poll(nullptr, 0, waitMs);  // a line that never carries anything
        return 0;
    }
    bool datagrams() const override { return true; }
};

}  // namespace

TEST(LinkTable, RefusesThe257thLinkAndUnknownTypes) {
    LinkManager::Options o;
    o.pollMs = 5;
    o.factory = [](const LedLink&) { return std::make_unique<IdleTransport>(); };
    LinkManager m(o);
    LedLink rec{};
    rec.type = 1;
    for (int i = 0; i < 256; ++i) {
        // A different port each time keeps every record from matching a link that is already open.
        rec.udpPort = static_cast<uint16_t>(20000 + i);
        ASSERT_EQ(m.openLink(&rec, 1, 1, 1), i);
    }
    rec.udpPort = 30000;
    EXPECT_EQ(m.openLink(&rec, 1, 1, 1), -1);
    EXPECT_EQ(lastError(), LedError::TooManyLinks);
    // Indexes are never reused.
    EXPECT_TRUE(m.closeLink(3));
    // Closing link 3 makes room for one more, yet the new link gets 256 and not 3: the limit
    // applies to open links, not to index values.
    EXPECT_EQ(m.openLink(&rec, 1, 1, 1), 256);
    rec.type = 2;
    EXPECT_EQ(m.openLink(&rec, 1, 1, 1), -1);
    EXPECT_EQ(m.openLink(nullptr, 1, 1, 1), -1);
}

// UDP links are matched by the 32-bit word at +16 (the port and the two
// bytes after it); a match with other notification settings restarts the
// worker under the same index, while a baud index means nothing to UDP.
TEST(LinkTable, UdpLinksMatchByTheirPortWord) {
    int opens = 0;
    LinkManager::Options o;
    o.pollMs = 5;
    o.factory = [&](const LedLink&) {
        ++opens;
        return std::make_unique<IdleTransport>();
    };
    LinkManager m(o);
    LedLink rec{};
    rec.type = 1;
    rec.udpPort = 20000;
    ASSERT_EQ(m.openLink(&rec, 1, 1, 1), 0);
    rec.baud = 3;
    EXPECT_EQ(m.openLink(&rec, 1, 1, 1), 0);
    EXPECT_EQ(opens, 1) << "same port word, same settings: nothing restarts";
    EXPECT_EQ(m.openLink(&rec, 0, 1, 1), 0);
    EXPECT_EQ(opens, 2) << "another notify flag restarts the worker";
    EXPECT_EQ(m.openLink(&rec, 0, 2, 1), 0);
    EXPECT_EQ(opens, 3) << "another window restarts the worker";
    // With the port at 20000 (0x4E20), a high half of 1 makes the word 0x00014E20, so this is
    // another link although udpPort is unchanged.
    rec.udpPortHigh = 1;
    EXPECT_EQ(m.openLink(&rec, 0, 2, 1), 1) << "the high half of the word differs";
    rec.type = 0;
    // The COM number repeats the UDP port's value on purpose, leaving the type as the deciding
    // difference.
    rec.com = 20000;
    rec.udpPortHigh = 0;
    EXPECT_EQ(m.openLink(&rec, 0, 2, 1), 2) << "a serial link never matches a UDP one";
    EXPECT_EQ(m.linkCount(), 3u);
}

namespace {

// A line that never answers and counts what it is given.
class CountingTransport : public IdleTransport {
public:
    // The manager owns the transport, so the count lives in the test and must outlive the manager.
    // It is atomic because the worker sends while the test thread reads.
    explicit CountingTransport(std::atomic<int>& sends) : sends_(sends) {}
    void send(const uint8_t*, size_t, const Endpoint&) override { ++sends_; }

private:
    std::atomic<int>& sends_;
};

}  // namespace

// A link opened with notify flag 0 reports nothing, not even "no answer".
TEST(LinkTable, NotifyFlagZeroSilencesTheLink) {
    FakeClock clock;
    std::atomic<int> sends{0};
    LinkManager::Options o;
    o.clock = &clock;
    o.pollMs = 2;
    o.factory = [&](const LedLink&) { return std::make_unique<CountingTransport>(sends); };
    LinkManager m(o);
    NoteLog log;
    m.setHandler(collect, &log);
    LedLink rec{};
    rec.type = 1;
    rec.udpPort = 20001;
    const int link = m.openLink(&rec, 0, 1, 1);
    ASSERT_GE(link, 0);
    ASSERT_EQ(m.queueCommand(link, kCmdQuery, 1, 0, "127.0.0.1", 9), 0);
    ASSERT_EQ(m.queueCommand(link, kCmdGetPower, 1, 0, "127.0.0.1", 9), 0);
    // Sleeps in real time, about five seconds at most, because the worker runs on its own thread;
    // the fake clock governs only the protocol's deadlines.
    auto waitForSends = [&](int n) {
        for (int i = 0; i < 5000 && sends < n; ++i) ::poll(nullptr, 0, 1);
        return sends >= n;
    };
    ASSERT_TRUE(waitForSends(1));
    clock.advance(1800);
    // The second command goes out only after the first was given up.
    ASSERT_TRUE(waitForSends(2));
    // Send 2 proves that the first command has already been given up, so an empty log here means
    // silence and not a report still to come.
    EXPECT_TRUE(log.all().empty());
    // The same link with notifications on reports the next one.
    ASSERT_EQ(m.openLink(&rec, 1, 1, 1), link);
    ASSERT_EQ(m.queueCommand(link, kCmdQuery, 1, 0, "127.0.0.1", 9), 0);
    ASSERT_TRUE(waitForSends(3));
    clock.advance(1800);
    EXPECT_TRUE(log.waitFor(kNotifyNoAnswer));
}

// A factory that returns null stands for a port that cannot be opened: the call yields -1 and no
// table entry stays behind.
TEST(LinkTable, FailedPortOpenKeepsNothing) {
    LinkManager::Options o;
    o.factory = [](const LedLink&) { return std::unique_ptr<Transport>(); };
    LinkManager m(o);
    LedLink rec{};
    rec.type = 0;
    rec.com = 3;
    EXPECT_EQ(m.openLink(&rec, 1, 1, 1), -1);
    EXPECT_EQ(lastError(), LedError::PortOpenFailed);
    EXPECT_EQ(m.linkCount(), 0u);
}

TEST(LinkTable, SerialPortIsExclusive) {
    auto fake = FakeController::serial({}, LineMode::Plain);
    ASSERT_TRUE(fake);
    auto first = SerialTransport::open(fake->devicePath(), 4, 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(SerialTransport::open(fake->devicePath(), 4, 0));
    // Destroying the first transport has to release the port, or the reopen below would fail as
    // well.
    first.reset();
    EXPECT_TRUE(SerialTransport::open(fake->devicePath(), 1, 0)) << "14400 through termios2";
}

TEST(SerialLine, LargeWritesDrainInOrder) {
    // More than a pseudo-terminal buffers at once: the transport keeps the
    // rest and writes it while the worker polls.
    int master = -1, slave = -1;
    char name[256] = {};
    termios t{};
    // Raw mode keeps the terminal layer from translating or interpreting any of the bytes.
    cfmakeraw(&t);
    ASSERT_EQ(::openpty(&master, &slave, name, &t, nullptr), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The master was just made non-blocking, so reading it in the loop below returns at once when
    // nothing is there.
    auto line = SerialTransport::open(name, 5, 0);
    ASSERT_TRUE(line);
    Bytes data(65536);
    // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each run, so byte 0 is 0 and byte
    // 256 is 1, and a lost or swapped run shows up.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    line->send(data.data(), data.size(), Endpoint{});
    EXPECT_FALSE(line->idle());
    Bytes got;
    uint8_t buf[4096];
    Endpoint from;
    for (int i = 0; i < 100000 && got.size() < data.size(); ++i) {
        // The call is made for its side effect: it pushes on the pending output. Nothing is
        // written to the master, so buf is free for the read that follows.
        line->receive(buf, sizeof buf, from, 1);
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    EXPECT_TRUE(line->idle());
    EXPECT_EQ(got, data);
    line.reset();
    ::close(master);
    ::close(slave);
}
