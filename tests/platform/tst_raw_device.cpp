// RawDevice on real files and pseudo-terminals: open modes, raw mode at the
// terminal's own speed, and a write deadline when the device takes nothing.
#include "raw_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using mes::platform::RawDevice;

namespace {

// Drives RawDevice on scratch files and on the slave end of pseudo-terminals, then checks the
// outcome from outside: by reading the file back, reading the master end, or querying the
// terminal's settings. ScratchDir and Pty own what a test needs and release it in their
// destructors, even when an ASSERT leaves the test early. Each is declared before the device, so
// the device is destroyed first.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string of its
        // own.
        std::string t = (std::filesystem::temp_directory_path() / "rawdev.XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string path;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

TEST(RawDevice, OpenModes) {
    ScratchDir dir;
    const std::string file = dir.path + "/out.prn";
    RawDevice dev;
    EXPECT_FALSE(dev.open(file, RawDevice::OpenMode::ExistingOnly));
    EXPECT_NE(dev.errorText().find(file), std::string::npos) << dev.errorText();
    EXPECT_FALSE(std::filesystem::exists(file));

    std::ofstream(file) << "old contents that are longer";
    ASSERT_TRUE(dev.open(file, RawDevice::OpenMode::CreateOrTruncate));
    ASSERT_TRUE(dev.write(allBytes()));
    dev.close();
    EXPECT_EQ(readFile(file), allBytes());

    // Existing-only writes from the start and truncates nothing, like the
    // port it stands for.
    ASSERT_TRUE(dev.open(file, RawDevice::OpenMode::ExistingOnly));
    // Only bytes 0 and 1 change; the other 254 must still be those of the previous write.
    ASSERT_TRUE(dev.write("AB"));
    dev.close();
    EXPECT_EQ(readFile(file), "AB" + allBytes().substr(2));

    EXPECT_FALSE(dev.write("x"));
    EXPECT_FALSE(dev.open(dir.path + "/no/such/folder/out.prn",
                          RawDevice::OpenMode::CreateOrTruncate));
}

struct Pty {
    Pty() {
        char n[128];
        ok = ::openpty(&master, &slave, n, nullptr, nullptr) == 0;
        name = n;
    }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    bool ok = false;
    int master = -1, slave = -1;
    std::string name;
};

TEST(RawDevice, TerminalInRawModeAtItsSpeed) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    // Start from settings that raw mode has to undo: with OPOST and ONLCR each 0x0A goes out as
    // 0x0D 0x0A, turning 256 bytes into 257.
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_iflag |= IXON;
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    ASSERT_EQ(::tcsetattr(pty.slave, TCSANOW, &tio), 0);

    RawDevice dev;
    ASSERT_TRUE(dev.open(pty.name, RawDevice::OpenMode::ExistingOnly)) << dev.errorText();
    EXPECT_TRUE(dev.isTerminal());
    const std::string bytes = allBytes();
    ASSERT_TRUE(dev.write(bytes));

    std::string got;
    char buf[512];
    // The master may hand over the bytes in pieces. A poll that stays empty for 10 seconds ends
    // the loop, so a loss shows as a short string and not as a hang.
    while (got.size() < bytes.size()) {
        pollfd p{pty.master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::read(pty.master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, bytes) << "0x0A and the control bytes arrive unchanged";

    // Settings belong to the terminal and not to a descriptor, so the slave opened by Pty shows
    // what the device set. Query it while the device is still open.
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_iflag & IXON, 0u);
}

TEST(RawDevice, WriteGivesUpWhenTheDeviceTakesNothing) {
    Pty pty;
    ASSERT_TRUE(pty.ok);
    RawDevice dev;
    ASSERT_TRUE(dev.open(pty.name, RawDevice::OpenMode::ExistingOnly));
    // Nobody reads the master: the terminal's buffer fills and stays full.
    const std::string block(1 << 20, 'x');
    // The block is 1,048,576 bytes, far more than a pseudo-terminal buffers, so the write cannot
    // complete.
    EXPECT_FALSE(dev.write(block, 50));
    EXPECT_NE(dev.errorText().find("timed out"), std::string::npos) << dev.errorText();
}

}  // namespace
