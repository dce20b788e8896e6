// Frames, CRC and the stream assembler against vectors computed independently.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "frame.h"
#include "queue.h"
#include "test_support.h"

using namespace lumacast;
using ledtest::Bytes;
using ledtest::hex;

// Both CRCs are held against the known check value of this CRC, so that their agreement in later
// tests is not merely that of two equal mistakes.
TEST(Crc, CheckValueOf123456789) {
    const Bytes s = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc16(s.data(), s.size()), 0x4B37);
    EXPECT_EQ(ledtest::bitwiseCrc(s), 0x4B37);
}

struct FrameRow {
    const char* name;
    const char* body;
    const char* frame;
};

// Frame vectors; the third escapes a CRC byte.
const FrameRow kFrameRows[] = {
    {"ascii", "31 32 33 34 35 36 37 38 39", "55 31 32 33 34 35 36 37 38 39 4B 37 AA"},
    {"escapes every special byte", "55 AA BB 00", "55 BB 56 BB AB BB BC 00 38 43 AA"},
    {"escaped crc byte", "04 00 00 01 80 00 00 00", "55 04 00 00 01 80 00 00 00 F8 BB 56 AA"},
    {"query command", "04 00 00 01 00 00 00 00", "55 04 00 00 01 00 00 00 00 38 7C AA"},
};

// Each vector is checked in three ways: against the bytes written out above, against the
// independent encoder, and by decoding it back.
TEST(Frame, EncodesAndDecodesTheVectors) {
    for (const auto& row : kFrameRows) {
        SCOPED_TRACE(row.name);
        const Bytes body = hex(row.body);
        // frameCapacity gives room for the worst case; encodeFrame returns the length really used,
        // to which the buffer is cut.
        Bytes out(frameCapacity(body.size()));
        out.resize(encodeFrame(body.data(), body.size(), out.data()));
        EXPECT_EQ(out, hex(row.frame));
        EXPECT_EQ(ledtest::fakeEncode(body), out);
        // decodeFrame is not told how large its output is, so the buffer must have the full
        // kMaxDecoded bytes. The length it returns leaves out the CRC.
        Bytes dec(kMaxDecoded);
        ASSERT_EQ(decodeFrame(out.data(), out.size(), dec.data()), body.size());
        dec.resize(body.size());
        EXPECT_EQ(dec, body);
    }
}

TEST(Frame, HeaderAndDataShareOneCrc) {
    const Bytes h = hex("02 00 00 01 01 00 00 00"), d = hex("41 42 43");
    Bytes out(frameCapacity(h.size() + d.size()));
    // The two pieces must give the same frame as one body of 11 bytes: a single CRC, 15 FD, after
    // the data and none between header and data.
    out.resize(encodeFrame2(h.data(), h.size(), d.data(), d.size(), out.data()));
    EXPECT_EQ(out, hex("55 02 00 00 01 01 00 00 00 41 42 43 15 FD AA"));
}

struct BadFrameRow {
    const char* name;
    const char* frame;
};

// Each is not a frame: decoding gives 0.
const BadFrameRow kBadFrames[] = {
    {"crc bit flipped", "55 31 32 33 34 35 36 37 38 39 4B 36 AA"},
    {"crc high byte bit flipped", "55 31 32 33 34 35 36 37 38 39 4A 37 AA"},
    {"no start byte", "54 31 32 33 34 35 36 37 38 39 4B 37 AA"},
    {"no end byte", "55 31 32 33 34 35 36 37 38 39 4B 37 AB"},
    {"too short", "55 4B 37 AA"},
    {"escape before the end byte", "55 31 32 33 34 35 36 37 38 39 4B 37 BB AA"},
    // 60 36 has the CRC A6 A9: read as an escape of the end byte (AA - 1)
    // the CRC would match, so only the escape rule refuses it.
    {"escape before the end byte, crc matching", "55 60 36 A6 BB AA"},
    {"single byte", "55"},
    {"empty content", "55 AA"},
};

// A length of 0 is how the decoder refuses a frame.
TEST(Frame, RejectsMalformedFrames) {
    for (const auto& row : kBadFrames) {
        SCOPED_TRACE(row.name);
        const Bytes f = hex(row.frame);
        Bytes dec(kMaxDecoded);
        EXPECT_EQ(decodeFrame(f.data(), f.size(), dec.data()), 0u);
    }
}

TEST(Frame, EscapeOfFFDecodesAndStrayBytesAreCopied) {
    // BB 00 gives FF; a 55 inside the content is copied as it stands.
    Bytes body = hex("FF 55 01");
    const uint16_t crc = ledtest::bitwiseCrc(body);
    // Put together by hand, because fakeEncode would leave FF plain and escape the 55. fakeDecode
    // is stricter as well and would refuse both.
    Bytes f = hex("55 BB 00 55 01");
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc));
    f.push_back(0xAA);
    // The CRC bytes were added without escaping, so the test only holds while neither of them is a
    // special byte.
    ASSERT_FALSE(f[f.size() - 3] == 0x55 || f[f.size() - 3] == 0xAA || f[f.size() - 3] == 0xBB ||
                 f[f.size() - 2] == 0x55 || f[f.size() - 2] == 0xAA || f[f.size() - 2] == 0xBB);
    Bytes dec(kMaxDecoded);
    ASSERT_EQ(decodeFrame(f.data(), f.size(), dec.data()), 3u);
    dec.resize(3);
    EXPECT_EQ(dec, body);
}

TEST(Frame, LargestFrameRoundTrips) {
    // The worst case: each 55 becomes two bytes, 1040 in all. Two markers and a CRC of two bytes,
    // or four if both are escaped, make 1046 at most.
    const Bytes body(520, 0x55);
    Bytes out(frameCapacity(body.size()));
    out.resize(encodeFrame(body.data(), body.size(), out.data()));
    EXPECT_LE(out.size(), kMaxFrame);
    Bytes dec(kMaxDecoded);
    ASSERT_EQ(decodeFrame(out.data(), out.size(), dec.data()), 520u);
    dec.resize(520);
    EXPECT_EQ(dec, body);
}

TEST(Frame, RandomBodiesRoundTripAndNeverShowRawFrameBytes) {
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        // Lengths run from 1 to 520, the largest body.
        Bytes body(1 + rng() % 520);
        for (auto& b : body) b = static_cast<uint8_t>(rng());
        Bytes out(frameCapacity(body.size()));
        out.resize(encodeFrame(body.data(), body.size(), out.data()));
        ASSERT_EQ(out, ledtest::fakeEncode(body));
        // Skips the two markers at the ends. BB is allowed inside, as it starts each escape.
        for (size_t i = 1; i + 1 < out.size(); ++i) ASSERT_TRUE(out[i] != 0x55 && out[i] != 0xAA);
        Bytes dec(kMaxDecoded);
        ASSERT_EQ(decodeFrame(out.data(), out.size(), dec.data()), body.size());
        dec.resize(body.size());
        ASSERT_EQ(dec, body);
    }
}

TEST(Frame, DecodingStopsAtTheLimit) {
    // 1100 content bytes without escapes: only 1046 are unescaped, so the
    // CRC is taken at the limit and the frame is refused rather than overrun.
    Bytes f(1102, 0x01);
    f.front() = 0x55;
    f.back() = 0xAA;
    Bytes dec(kMaxDecoded);
    EXPECT_EQ(decodeFrame(f.data(), f.size(), dec.data()), 0u);
}

// Each chunk is one call of feed on the same assembler, so a frame may begin in one and end in the
// next.
struct AssemblerRow {
    const char* name;
    std::vector<const char*> chunks;
    std::vector<const char*> frames;
};

// These frames have no valid CRC: the assembler cuts at the markers alone and leaves checking to
// the decoder.
const AssemblerRow kAssemblerRows[] = {
    {"noise around a frame", {"00 11 55 01 02 AA 13 0D"}, {"55 01 02 AA"}},
    {"frame split over two reads", {"55 01", "02 AA"}, {"55 01 02 AA"}},
    {"two frames in one read", {"55 01 AA 55 02 AA"}, {"55 01 AA", "55 02 AA"}},
    {"partial frame cut by a new start", {"55 01 02 55 03 AA"}, {"55 03 AA"}},
    {"end byte outside a frame", {"AA 55 04 AA"}, {"55 04 AA"}},
};

TEST(Assembler, CutsStreamsIntoFrames) {
    for (const auto& row : kAssemblerRows) {
        SCOPED_TRACE(row.name);
        // A new one for each row, so an unfinished frame cannot leak into the next.
        FrameAssembler a;
        std::vector<Bytes> got;
        for (const char* c : row.chunks) {
            const Bytes b = hex(c);
            a.feed(b.data(), b.size(), [&](const uint8_t* f, size_t n) { got.emplace_back(f, f + n); });
        }
        std::vector<Bytes> want;
        for (const char* f : row.frames) want.push_back(hex(f));
        EXPECT_EQ(got, want);
    }
}

// The lengths include both markers: 1046 is 55, 1044 bytes of content and AA.
TEST(Assembler, FrameOfExactly1046BytesIsKeptAnd1047Dropped) {
    for (size_t len : {size_t{1046}, size_t{1047}}) {
        SCOPED_TRACE(len);
        Bytes s(len, 0x01);
        s.front() = 0x55;
        s.back() = 0xAA;
        FrameAssembler a;
        int frames = 0;
        a.feed(s.data(), s.size(), [&](const uint8_t*, size_t n) { ++frames; EXPECT_EQ(n, len); });
        EXPECT_EQ(frames, len == 1046 ? 1 : 0);
        // The assembler recovers for the next frame.
        const Bytes next = hex("55 01 AA");
        a.feed(next.data(), next.size(), [&](const uint8_t*, size_t) { ++frames; });
        // The short frame is delivered in both cases, so after the dropped one it is the only one
        // counted.
        EXPECT_EQ(frames, len == 1046 ? 2 : 1);
    }
}

TEST(Queue, AppendGivesIndexesAndRemoveHeadOnEmptyDoesNothing) {
    Queue<int> q;
    q.removeHead();
    EXPECT_EQ(q.count(), 0u);
    // append returns the position the element gets, which is the count before the call.
    EXPECT_EQ(q.append(10), 0);
    EXPECT_EQ(q.append(11), 1);
    EXPECT_EQ(q.append(12), 2);
    EXPECT_EQ(q.append(13), 3);
    // Takes out 11. Position 9 does not exist and changes nothing, then removeHead drops 10, which
    // leaves 12 and 13.
    EXPECT_TRUE(q.removeAt(1));
    EXPECT_FALSE(q.removeAt(9));
    q.removeHead();
    EXPECT_EQ(q.count(), 2u);
    EXPECT_EQ(q.front(), 12);
}
