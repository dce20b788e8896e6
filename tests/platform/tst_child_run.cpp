// runInChild with real child processes: the reader sees the same blocks
// however the child writes, the child's status comes back, and no child is
// left behind when the reader gives up or throws. (Hangs, processor time,
// memory and crashes are driven through the .xls reader in
// tests/core/tst_workbook_reader.cpp.)
#include "child_run.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace mes::platform;

namespace {

// True when this process has no child left, not even one to reap.
bool noChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

ChildLimits shortWait() {
    ChildLimits l;
    l.waitMilliseconds = 20000;
    return l;
}

// 150,000 bytes written 7 at a time, each piece sent on its own: the reader
// gets two whole blocks and the rest, in order.
TEST(ChildRun, TheReaderGetsWholeBlocksHoweverTheChildWrites) {
    std::string expected;
    for (int i = 0; i < 150000; ++i) expected += char('a' + i % 26);
    std::vector<std::size_t> sizes;
    std::string got;
    const ChildResult r = runInChild(
        [&](ChildWriter& out) {
            for (std::size_t at = 0; at < expected.size(); at += 7) {
                if (!out.write(expected.data() + at, std::min<std::size_t>(7, expected.size() - at)) || !out.flush())
                    return 1;
            }
            return 3;
        },
        [&](std::string_view bytes) {
            sizes.push_back(bytes.size());
            got += bytes;
            return true;
        },
        shortWait());
    EXPECT_EQ(r.end, ChildEnd::Exited);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{kChildBlockBytes, kChildBlockBytes, 150000 - 2 * kChildBlockBytes}));
    EXPECT_TRUE(got == expected);
    EXPECT_GT(r.peakResidentBytes, 0);
    EXPECT_TRUE(noChildLeft());
}

// A child that ends by a signal, and readers that refuse or throw while the
// child still writes: each child is ended and reaped.
TEST(ChildRun, EveryChildIsEndedAndReaped) {
    const auto endless = [](ChildWriter& out) {
        const char piece[4096] = {};
        while (out.write(piece, sizeof piece)) {}
        return 0;
    };
    ChildResult r =
        runInChild([](ChildWriter&) -> int { std::abort(); }, [](std::string_view) { return true; }, shortWait());
    EXPECT_EQ(r.end, ChildEnd::Signalled);
    EXPECT_EQ(r.code, SIGABRT);
    EXPECT_TRUE(noChildLeft());

    r = runInChild(
        endless, [](std::string_view) { return false; }, shortWait());
    EXPECT_EQ(r.end, ChildEnd::Stopped);
    EXPECT_TRUE(noChildLeft());

    EXPECT_THROW(runInChild(
                     endless, [](std::string_view) -> bool { throw std::runtime_error("reader"); }, shortWait()),
                 std::runtime_error);
    EXPECT_TRUE(noChildLeft());
}

}  // namespace
