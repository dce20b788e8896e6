// In-memory transport, clock and notification sink for the protocol tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "link_protocol.h"
#include "test_support.h"

namespace ledtest {

// Stands in for the wire, the time and the notification handler, so a test can drive the protocol
// from memory. The test queues raw bytes in inbox and reads decoded bodies from sent, moves the
// clock by hand, and looks up notifications in NoteLog. Only the clock and NoteLog are made for
// use across threads; the transport's queues have no lock.
struct Sent {
    Bytes body;
    lumacast::Endpoint to;
};

class FakeTransport : public lumacast::Transport {
public:
    explicit FakeTransport(bool datagrams = true) : datagrams_(datagrams) {}
    void send(const uint8_t* data, size_t n, const lumacast::Endpoint& to) override {
        Bytes body;
        // A frame that fails to decode marks the test as failed but does not stop it, and an entry
        // is still added to sent.
        EXPECT_TRUE(fakeDecode(Bytes(data, data + n), body)) << "the library sent a malformed frame";
        sent.push_back(Sent{body, to});
    }
    // Never waits: an empty inbox gives 0 at once, whatever the timeout. Each call takes one whole
    // entry, and bytes beyond cap are lost, as with a datagram.
    size_t receive(uint8_t* buf, size_t cap, lumacast::Endpoint& from, int) override {
        if (inbox.empty()) return 0;
        auto [bytes, peer] = inbox.front();
        inbox.pop_front();
        const size_t n = std::min(cap, bytes.size());
        std::copy(bytes.begin(), bytes.begin() + static_cast<long>(n), buf);
        from = peer;
        return n;
    }
    bool datagrams() const override { return datagrams_; }

    std::deque<std::pair<Bytes, lumacast::Endpoint>> inbox;
    std::vector<Sent> sent;

private:
    bool datagrams_;
};

// Time stands still until a test moves it, so timeouts can be tested without sleeping.
class FakeClock : public lumacast::Clock {
public:
    int64_t nowMs() override { return now.load(); }
    void advance(int64_t ms) { now += ms; }
    std::atomic<int64_t> now{1000000};
};

struct Note {
    LedNotify rec;
    Bytes data;
    bool pointer = false;  // the handler was given a data pointer
};

// Keeps copies of notifications; tests on other threads wait on it.
class NoteLog : public lumacast::NotifySink {
public:
    // Bytes of `data` to copy for a record (the sink cannot know otherwise).
    static size_t dataLength(const LedNotify& rec) {
        switch (rec.code) {
        case 1: return static_cast<size_t>(rec.length);
        case 3: return static_cast<size_t>(rec.length);
        case 4: return 8;
        default: return 0;
        }
    }
    // The data is copied during the call, so a Note does not depend on the sender's buffer
    // afterwards. For a code dataLength does not know, data stays empty while pointer still tells
    // that one was given.
    void notify(const LedNotify& rec, const void* data) override {
        Note n{rec, {}, data != nullptr};
        if (data) {
            auto p = static_cast<const uint8_t*>(data);
            n.data.assign(p, p + dataLength(rec));
        }
        std::lock_guard<std::mutex> g(m_);
        notes_.push_back(std::move(n));
        cv_.notify_all();
    }
    std::vector<Note> all() {
        std::lock_guard<std::mutex> g(m_);
        return notes_;
    }
    std::vector<Note> withCode(int code) {
        std::vector<Note> out;
        // Works on the copy from all(), so the lock is not held while filtering.
        for (auto& n : all())
            if (n.rec.code == code) out.push_back(n);
        return out;
    }
    // Waits until `count` notifications of `code` arrived; false after 10 s.
    bool waitFor(int code, size_t count = 1) {
        std::unique_lock<std::mutex> g(m_);
        // Counts from the start of the log, which is never emptied: to wait for a second
        // notification of the same code, pass a count of 2.
        return cv_.wait_for(g, std::chrono::seconds(10), [&] {
            size_t c = 0;
            for (auto& n : notes_)
                if (n.rec.code == code) ++c;
            return c >= count;
        });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Note> notes_;
};

// The 8 bytes that open a packet body: kind, source, destination and value.
inline Bytes header(uint16_t kind, uint8_t src, uint8_t dst, int32_t value) {
    Bytes b;
    put16(b, kind);
    b.push_back(src);
    b.push_back(dst);
    put32(b, static_cast<uint32_t>(value));
    return b;
}

// An answer is a kind 3 header to destination 0, followed by the kind it answers and the result:
// 12 bytes before extra.
inline Bytes answer(uint8_t src, int32_t field, uint16_t kind, uint16_t result, const Bytes& extra = {}) {
    Bytes b = header(3, src, 0, field);
    put16(b, kind);
    put16(b, result);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

inline lumacast::Endpoint endpoint(const char* ip, int port) {
    lumacast::Endpoint e;
    // snprintf cuts an address that is too long and still ends it with a zero byte.
    std::snprintf(e.ip, sizeof e.ip, "%s", ip);
    e.port = port;
    return e;
}

}  // namespace ledtest
