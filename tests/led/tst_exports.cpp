// The C exports as the main program uses them: a program built, sent over
// loopback UDP to a fake controller and reassembled; commands; font sets;
// movies; argument checks; the exported symbols; closing with handlers.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "avi_writer.h"
#include "lumacast_errors.h"
#include "fake_controller.h"
#include "fakes.h"
#include "link_manager.h"
#include "lumacast.h"
#include "program_state.h"

using namespace lumacast;
using namespace ledtest;

namespace {

// USER must point to a NoteLog that lives until the handler is removed or the link is closed.
void collect(int32_t, int32_t, const LedNotify* rec, const void* data, void* user) {
    static_cast<NoteLog*>(user)->notify(*rec, data);
}

// A UDP link opened through LED_Open to a fake controller.
struct ApiLink {
    // Without a USER the handler is given this fixture's own log. A USER passed in must outlive
    // the fixture, so tests declare it first.
    explicit ApiLink(Script s = {}, LedNotifyHandler handler = collect, void* user = nullptr) {
        fake = FakeController::udp(std::move(s));
        // Set before the link is opened, so that no notification can come before its handler.
        LED_SetNotifyHandler(handler, user ? user : &log);
        // Type 1 is UDP. This port belongs to the link itself; the controller's port is passed
        // with each call instead.
        rec.type = 1;
        rec.udpPort = static_cast<uint16_t>(FakeController::freePort());
        // The 7 and 1025 come back as link.window and link.message in each notification checked
        // for them. A failed open gives -1, hence the index checks at the start of tests.
        index = LED_Open(&rec, 1, 7, 1025);
    }
    ~ApiLink() {
        // The order matters: closing waits for a handler that is still running, so afterwards
        // nothing can touch the log or the probe, and only then is the handler removed. A test may
        // have closed the link already; the second close then finds an unknown index and changes
        // nothing but the last error.
        LED_Close(index);
        LED_SetNotifyHandler(nullptr, nullptr);
    }
    int port() const { return fake->port(); }

    NoteLog log;
    std::unique_ptr<FakeController> fake;
    LedLink rec{};
    int index = -1;
};

// The program being built belongs to the process, not to a link. This copies its present bytes and
// fails the test when none has been built.
Bytes program() {
    std::vector<uint8_t> s;
    EXPECT_TRUE(programSnapshot(s));
    return s;
}

// How many descriptors of this process have PATH open (a pseudo-terminal
// whose far end is gone shows as "PATH (deleted)").
int openCount(const std::string& path) {
    int n = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code rl;
        // With an error code, a descriptor that has gone since it was listed gives an empty
        // target, which matches nothing, rather than an exception.
        const std::string target = std::filesystem::read_symlink(fd.path(), rl).string();
        if (target == path || target == path + " (deleted)") ++n;
    }
    return n;
}

// The CPU time this process spends while the calling thread sleeps for MS.
double cpuSecondsOver(int ms) {
    // User and system time of all threads together, so a library thread that spins shows up
    // although the caller sleeps. One such thread would add about 1.0 over 1000 ms.
    auto used = [] {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = used();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return used() - before;
}

// The process id keeps test programs that run at the same time from sharing files. Only the name
// is made here, not the file.
std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("lumacast-" + std::to_string(::getpid()) + "-" + name)).string();
}

}  // namespace

// First in the file: in one process nothing has built a program yet.
TEST(Exports, NothingIsSentBeforeAProgramIsBuilt) {
    ApiLink l;
    ASSERT_GE(l.index, 0);
    std::vector<uint8_t> s;
    // The order of tests can be changed from the command line, and the program is shared by the
    // whole process, so an earlier build makes this check meaningless.
    if (programSnapshot(s)) GTEST_SKIP() << "another test in this process built a program";
    LED_SendToScreen(l.index, 1, "127.0.0.1", l.port());
    EXPECT_EQ(lastError(), LedError::NoProgram);
}

TEST(Exports, ProgramIsSentAsACopyAndReassembledByteForByte) {
    ApiLink l;
    ASSERT_GE(l.index, 0);
    const LedRect r{1, 2, 3, 4};
    // The program is built in a fixed order: the root, then a page, then items, each going into
    // the page added last. MakeRoot starts over.
    ASSERT_EQ(MakeRoot(17, 1), 1);
    ASSERT_EQ(AddLeaf(20000), 1);
    ASSERT_EQ(AddString("ABCDE", &r, 5, 6, 7, 8, 9), 1);
    LED_SendToScreen(l.index, 1, "127.0.0.1", l.port());
    // A new program right away must not change what was queued.
    ASSERT_EQ(MakeRoot(18, 2), 1);
    ASSERT_TRUE(l.log.waitFor(kNotifySent));
    // The sizes are nested: the item has 28 bytes of header and 16 of text, 44 (2C); the page adds
    // 16 for 60 (3C); the root adds 12 for 72 (48). "ABCDE" is padded with zeros to 8 bytes, and 8
    // is also the length stored before it.
    const Bytes want = hex("11 00 01 00 48 00 00 00 01 00 00 00 "
                           "30 00 01 00 20 4E 00 00 00 00 00 00 3C 00 00 00 "
                           "33 00 07 00 2C 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 00 00 00 00 00 00 00 00 "
                           "09 00 00 00 08 00 00 00 41 42 43 44 45 00 00 00");
    l.fake->inspect([&](const ControllerModel& m) {
        EXPECT_EQ(m.completed.at(0), want);
        // The size told to the controller is that of the whole program, 48 hex in its root record.
        EXPECT_EQ(m.announced, 72);
        return 0;
    });
    EXPECT_TRUE(l.fake->errors().empty());
}

TEST(Exports, BoardPageAsTheMainProgramBuildsIt) {
    ApiLink l;
    ASSERT_GE(l.index, 0);
    LED_SetPower(l.index, 1, "127.0.0.1", l.port(), 1);
    // The call itself returns nothing; the controller's answer arrives later as a notification, so
    // the test has to wait before it reads the log.
    ASSERT_TRUE(l.log.waitFor(kNotifyAnswer));
    EXPECT_EQ(l.log.withCode(kNotifyAnswer)[0].rec.command, kCmdSetPower);
    EXPECT_EQ(l.log.withCode(kNotifyAnswer)[0].rec.value, 1);
    EXPECT_EQ(l.log.withCode(kNotifyAnswer)[0].rec.link.window, 7);
    EXPECT_EQ(l.log.withCode(kNotifyAnswer)[0].rec.link.message, 1025);
    // The answer carries no bytes after its result: the handler gets no data pointer.
    EXPECT_EQ(l.log.withCode(kNotifyAnswer)[0].rec.length, 0);
    EXPECT_FALSE(l.log.withCode(kNotifyAnswer)[0].pointer);

    const LedRect r{0, 0, 127, 15};
    ASSERT_EQ(MakeRoot(17, 1), 1);
    ASSERT_EQ(AddLeaf(20000), 1);
    // "中文" in the font "宋体", both GBK, 12 points, red.
    ASSERT_EQ(AddText("\xD6\xD0\xCE\xC4", &r, 1, 2, 3, "\xCB\xCE\xCC\xE5", 12, 0x0000FF), 1);
    // Taken before sending, as the reference for what the controller puts together. The bytes
    // depend on the fonts installed, so they cannot be written out here.
    const Bytes s = program();
    LED_SendToScreen(l.index, 1, "127.0.0.1", l.port());
    ASSERT_TRUE(l.log.waitFor(kNotifySent));
    l.fake->inspect([&](const ControllerModel& m) {
        EXPECT_EQ(m.completed.at(0), s);
        return 0;
    });
    // One page, one picture item whose mode 1 bitmap is 32 columns by 32 rows.
    EXPECT_EQ(get16(s, 28), 49);
    // Byte 28 is the first item: 12 bytes of root and 16 of page come before it. The arguments 1,
    // 2, 3 of AddText are found at offsets 16, 18 and 2 of the item.
    EXPECT_EQ(get16(s, 28 + 2), 3);
    EXPECT_EQ(get16(s, 28 + 16), 1);
    EXPECT_EQ(get16(s, 28 + 18), 2);
    EXPECT_EQ(get16(s, 56), 54);
    // The picture record follows the 28 byte item header, at 56. Its own header is 12 bytes, so
    // the bitmap starts at 68.
    EXPECT_EQ(get16(s, 56 + 2), 32);
    EXPECT_EQ(get16(s, 56 + 4), 32);
    // One bit per pixel: 32 columns take 4 bytes a row, 32 rows take 128, and with the header the
    // record is 140 bytes.
    EXPECT_EQ(get32(s, 56 + 8), 12u + 32 * 4);
    size_t lit = 0;
    // Counting set bits shows that glyphs were drawn without tying the test to the exact shapes of
    // one font.
    for (size_t i = 68; i < s.size(); ++i) lit += __builtin_popcount(s[i]);
    EXPECT_GT(lit, 40u);
}

TEST(Exports, ClockCommandCarriesTheLocalTime) {
    ApiLink l;
    LED_AdjustTime(l.index, 3, "127.0.0.1", l.port());
    // No notification is awaited: the test looks at what the controller itself has received.
    ASSERT_TRUE(l.fake->waitUntil([](const ControllerModel& m) { return m.count(kCmdSetClock) == 1; }));
    const Bytes cmd = l.fake->inspect([](const ControllerModel& m) { return m.log.at(0); });
    // 8 bytes of command header, with the screen number in byte 3, and 16 bytes for the eight 16
    // bit fields of a SYSTEMTIME.
    ASSERT_EQ(cmd.size(), 24u);
    EXPECT_EQ(cmd[3], 3);
    const time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    // SYSTEMTIME: year, month 1..12, weekday (Sunday 0), day.
    EXPECT_NEAR(get16(cmd, 8), t.tm_year + 1900, 1);
    // tm_mon counts January as 0 and needs the 1 added; tm_wday already counts from Sunday as 0.
    EXPECT_EQ(get16(cmd, 10), t.tm_mon + 1);
    EXPECT_EQ(get16(cmd, 12), t.tm_wday);
    EXPECT_EQ(get16(cmd, 14), t.tm_mday);
}

// An address the socket cannot send to is not dropped in silence: the
// command or program is answered "no answer" (code 4) with what was given.
TEST(Exports, RefusedAddressIsReportedAsNoAnswer) {
    ApiLink l;
    ASSERT_GE(l.index, 0);
    const LedRect r{0, 0, 8, 8};
    ASSERT_EQ(MakeRoot(17, 1), 1);
    ASSERT_EQ(AddLeaf(20000), 1);
    ASSERT_EQ(AddString("A", &r, 0, 0, 0, 0, 0), 1);
    // A host name is not looked up: only a dotted address is accepted. The error is set before the
    // call returns, while the notification comes later.
    LED_SetBrightness(l.index, 5, "localhost", 6000, 9);
    EXPECT_EQ(lastError(), LedError::BadAddress);
    // The trailing space alone makes this address invalid, and it must come back unchanged in the
    // notification.
    LED_SendToScreen(l.index, 6, "10.0.0.1 ", 6001);
    EXPECT_EQ(lastError(), LedError::BadAddress);
    // Waits until two notes with code 4 are in the log, one for the command and one for the
    // program.
    ASSERT_TRUE(l.log.waitFor(4, 2));
    std::vector<Note> notes = l.log.withCode(4);
    ASSERT_EQ(notes.size(), 2u);
    // The two queues are served apart: either may report first.
    if (notes[0].rec.id != 6) std::swap(notes[0], notes[1]);
    EXPECT_EQ(notes[0].rec.id, 6);
    EXPECT_STREQ(notes[0].rec.ip, "10.0.0.1 ");
    EXPECT_EQ(notes[0].rec.port, 6001);
    // A program is reported without data; a command, below, comes back with its bytes.
    EXPECT_TRUE(notes[0].data.empty());
    EXPECT_EQ(notes[1].rec.id, 5);
    EXPECT_STREQ(notes[1].rec.ip, "localhost");
    EXPECT_EQ(notes[1].rec.port, 6000);
    // The command as it would have been sent: screen 5 in byte 3 and brightness 9 in byte 4.
    EXPECT_EQ(notes[1].data, hex("0C 00 00 05 09 00 00 00"));
    // The font set says so in its result instead.
    EXPECT_EQ(LED_DownLoadFontSet(l.index, 1, "localhost", 6000, "/nonexistent"), -1);
    // Neither the command, nor the program, nor the font set reached the controller.
    EXPECT_EQ(l.fake->inspect([](const ControllerModel& m) { return m.log.size(); }), 0u);
}

TEST(Exports, FontSetIsSentWithItsHeader) {
    ApiLink l;
    const std::string good = tempPath("font.bin"), bad = tempPath("bad.bin");
    // A font file is recognised by its first two bytes, EE 00; the rest is filler that must arrive
    // unchanged.
    Bytes file(100, 0x5A);
    file[0] = 0xEE;
    file[1] = 0x00;
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 100);
    std::ofstream(bad, std::ios::binary) << "XX";
    // The result is -1 for each failure, so lastError is what tells them apart: link, header,
    // missing file and size.
    EXPECT_EQ(LED_DownLoadFontSet(l.index + 1000, 1, "127.0.0.1", l.port(), good.c_str()), -1);
    EXPECT_EQ(lastError(), LedError::UnknownLink);
    EXPECT_EQ(LED_DownLoadFontSet(l.index, 1, "127.0.0.1", l.port(), bad.c_str()), -1);
    EXPECT_EQ(lastError(), LedError::FontBadHeader);
    EXPECT_EQ(LED_DownLoadFontSet(l.index, 1, "127.0.0.1", l.port(), "/nonexistent/font"), -1);
    EXPECT_EQ(lastError(), LedError::FileUnreadable);
    // One byte more than a receive buffer holds with the header (a sparse file).
    const std::string big = tempPath("big.bin");
    std::ofstream(big, std::ios::binary).write("î", 2);
    // 8388597 bytes of file and 12 of header make 8388609, one more than 8 MiB.
    std::filesystem::resize_file(big, 8388608 - 12 + 1);
    EXPECT_EQ(LED_DownLoadFontSet(l.index, 1, "127.0.0.1", l.port(), big.c_str()), -1);
    EXPECT_EQ(lastError(), LedError::FileTooLarge);
    std::filesystem::remove(big);
    ASSERT_EQ(LED_DownLoadFontSet(l.index, 1, "127.0.0.1", l.port(), good.c_str()), 1);
    ASSERT_TRUE(l.log.waitFor(kNotifySent));
    l.fake->inspect([&](const ControllerModel& m) {
        // The header put before the file holds the total size: 12 + 100 = 112, or 70 hex. The file
        // follows whole, its own first two bytes included.
        EXPECT_EQ(m.completed.at(0), hex("14 00 00 00 70 00 00 00 00 00 00 00") + file);
        return 0;
    });
    std::filesystem::remove(good);
    std::filesystem::remove(bad);
}

TEST(Exports, WindowPictureIsCopiedWithBlackBeyondTheImage) {
    // The EE bytes fill the 6 bytes of pixels up to the row length of 8. They would show in the
    // result if the copy read past the image's width.
    const uint8_t bgr[] = {0, 0, 255, 0, 255, 0, 0xEE, 0xEE};  // red, green, row padding
    const LedImage img{2, 1, 8, bgr};
    const LedRect r{0, 0, 2, 0};
    // Mode 3 stores 16 bits per pixel, 5 red, 6 green and 5 blue, low byte first: red F800 is
    // written 00 F8 and green 07E0 is written E0 07.
    ASSERT_EQ(MakeRoot(17, 3), 1);
    ASSERT_EQ(AddLeaf(0), 1);
    // The window is 3 pixels wide and the image only 2, so the third pixel has no source and must
    // be black.
    ASSERT_EQ(AddWindow(&img, 3, 1, &r, 5, 6, 7), 1);
    const Bytes s = program();
    // Three pixels take 6 bytes and are padded to 8; with 12 of header the picture record is 20
    // (14), and with 28 of item header the item is 48 (30).
    EXPECT_EQ(Bytes(s.begin() + 28, s.end()),
              hex("31 00 07 00 30 00 00 00 00 00 00 00 02 00 00 00 05 00 06 00 00 00 00 00 00 00 00 00 "
                  "36 00 03 00 01 00 05 00 14 00 00 00 00 F8 E0 07 00 00 00 00"));
}

// One movie to write and what AddMovie must make of it. When the result is 0, the last three
// numbers are not looked at: the program must merely be unchanged.
struct MovieRow {
    const char* name;
    std::string compression;
    int mode;
    LedRect rect;
    // 0 cuts the frame to the rectangle at its own scale; 1 stretches it to fill the rectangle.
    uint8_t fit;
    int frames;      // frames written
    int32_t result;
    int recordWidth, recordHeight, framesInItem;
};

TEST(Exports, MoviesOfEveryKind) {
    // The pixels are listed from the top row down, four to a row.
    RgbFrame a{4, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255},
                      {0, 0, 0}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}}};
    // JPEG blurs colours across pixels: its frames are one colour.
    const RgbFrame red{4, 2, std::vector<std::array<uint8_t, 3>>(8, {255, 0, 0})};
    const MovieRow rows[] = {
        {"uncompressed, unscaled", "DIB ", 3, {0, 0, 4, 2}, 0, 2, 1, 4, 2, 2},
        {"uncompressed, cut to the rectangle", "DIB ", 4, {0, 0, 3, 1}, 0, 2, 1, 3, 1, 2},
        {"uncompressed, stretched", "DIB ", 3, {0, 0, 8, 4}, 1, 1, 1, 8, 4, 1},
        {"mjpeg", "MJPG", 3, {0, 0, 4, 2}, 0, 2, 1, 4, 2, 2},
        {"no frames: an empty item", "DIB ", 3, {0, 0, 4, 2}, 0, 0, 1, 0, 0, 0},
        {"another codec is refused", "XVID", 3, {0, 0, 4, 2}, 0, 1, 0, 0, 0, 0},
        {"colour mode 1 is refused", "DIB ", 1, {0, 0, 4, 2}, 0, 1, 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = tempPath("movie.avi");
        std::vector<Bytes> frames;
        for (int i = 0; i < row.frames; ++i) frames.push_back(row.compression == "MJPG" ? jpegOf(red) : dibOf(a));
        writeAvi(path, 4, 2, row.compression, frames);
        // A fresh root and page for each row, so that the movie is always the first item and
        // starts at byte 28.
        ASSERT_EQ(MakeRoot(17, row.mode), 1);
        ASSERT_EQ(AddLeaf(0), 1);
        // Kept so that a refused movie can be shown to leave nothing half added to the program.
        const Bytes before = program();
        EXPECT_EQ(AddMovie(path.c_str(), &row.rect, row.fit), row.result);
        const Bytes s = program();
        std::filesystem::remove(path);
        if (row.result == 0) {
            EXPECT_EQ(s, before);
            continue;
        }
        EXPECT_EQ(get16(s, 28), 56);
        EXPECT_EQ(get16(s, 28 + 18), row.framesInItem);
        // The movie is the last thing in the program, so its size covers everything from its
        // header to the end, all frame records included.
        EXPECT_EQ(get32(s, 28 + 4), s.size() - 28);
        // An empty item has no frame record, so there is nothing to read from byte 56 on.
        if (row.framesInItem == 0) continue;
        // The first frame record. When a frame is cut or stretched, its size here is that of the
        // result, not the 4 by 2 of the file.
        EXPECT_EQ(get16(s, 56 + 2), row.recordWidth);
        EXPECT_EQ(get16(s, 56 + 4), row.recordHeight);
        // Black and full colours come out as plain 5-6-5 values, but grey 128 gives 31A6, that is
        // 6, 13, 6, where a plain conversion would give 8410, or 16, 32, 16. Mode 3 therefore
        // darkens middle tones, and a change to that curve shows here.
        if (row.compression == "DIB " && row.mode == 3 && !row.fit) {
            // Red, green, blue, white; black, grey, red, green (mode 3 pixels).
            EXPECT_EQ(Bytes(s.begin() + 68, s.begin() + 84),
                      hex("00 F8 E0 07 1F 00 FF FF 00 00 A6 31 00 F8 E0 07"));
        }
        if (row.fit) {
            // Nearest source pixel: each source pixel covers 2 x 2.
            EXPECT_EQ(get16(s, 68), 0xF800);
            EXPECT_EQ(get16(s, 70), 0xF800);
            // The third output pixel is the first one taken from source column 1, which is green.
            EXPECT_EQ(get16(s, 72), 0x07E0);
        }
        if (row.compression == "MJPG") {
            // The top five bits are red, 31 at most. JPEG loses some precision, so 29 and more are
            // accepted.
            EXPECT_GT(get16(s, 68) >> 11, 28) << "first pixel stays red";
        }
    }
}

// One call with the result and the last error it must leave. Exports that return nothing are
// wrapped to give 0, so for them only the error tells.
struct ArgRow {
    const char* name;
    std::function<int32_t()> call;
    int32_t result;
    LedError error;
};

TEST(Exports, EveryExportChecksItsArguments) {
    ApiLink l;
    ASSERT_GE(l.index, 0);
    const LedRect r{0, 0, 10, 10};
    const LedImage noPixels{4, 4, 12, nullptr};
    // One black pixel with a row length of 3. The oversized windows below ask for far more than it
    // holds and must be refused by their size alone.
    const LedImage tiny{1, 1, 3, reinterpret_cast<const uint8_t*>("\0\0\0")};
    const int link = l.index, port = l.port();
    // Turns a call without a result into one that returns 0, to fit ArgRow. The inner lambda keeps
    // its own copy of f, because run's argument is gone when the row is called.
    auto run = [](auto f) {
        return [f] {
            f();
            return 0;
        };
    };
    // Types 0 (serial) and 1 (UDP) are the ones these tests open; 2 and -1 lie just outside on
    // either side.
    LedLink bad{};
    bad.type = 2;
    LedLink negative{};
    negative.type = -1;
    std::string ideographs49;
    // Each is two bytes in GBK, so the text has 98 bytes; it is the font size that makes the
    // picture huge.
    for (int i = 0; i < 49; ++i) ideographs49 += "\xD6\xD0";  // 中
    // The rows run in order and build on one shared program, so they cannot be moved freely.
    // "string before a page" needs the root just made without a page, the items after it need the
    // page, "movie in mode 2" relies on that first root, and the missing file is only reached
    // after the root in mode 3.
    const std::vector<ArgRow> rows = {
        {"open null record", [&] { return LED_Open(nullptr, 1, 1, 1); }, -1, LedError::NullArgument},
        {"open type 2", [&] { return LED_Open(&bad, 1, 1, 1); }, -1, LedError::BadLinkType},
        {"open type -1", [&] { return LED_Open(&negative, 1, 1, 1); }, -1, LedError::BadLinkType},
        {"close unknown", run([] { LED_Close(-1); }), 0, LedError::UnknownLink},
        {"close huge", run([] { LED_Close(0x7FFFFFFF); }), 0, LedError::UnknownLink},
        {"query unknown link", run([&] { LED_Query(-7, 1, "127.0.0.1", port); }), 0, LedError::UnknownLink},
        {"query null ip", run([&] { LED_Query(link, 1, nullptr, port); }), 0, LedError::BadAddress},
        {"query bad ip", run([&] { LED_GetPower(link, 1, "999.1.1.1", port); }), 0, LedError::BadAddress},
        {"query long ip", run([&] { LED_GetBrightness(link, 1, "127.000.000.0001", port); }), 0, LedError::BadAddress},
        {"set brightness bad ip", run([&] { LED_SetBrightness(link, 1, "localhost", port, 5); }), 0, LedError::BadAddress},
        {"adjust time unknown", run([&] { LED_AdjustTime(99999, 1, "127.0.0.1", port); }), 0, LedError::UnknownLink},
        {"font null file", [&] { return LED_DownLoadFontSet(link, 1, "127.0.0.1", port, nullptr); }, -1,
         LedError::NullArgument},
        {"root type 0", [] { return MakeRoot(0, 1); }, 0, LedError::BadProgramType},
        {"root type -17", [] { return MakeRoot(-17, 1); }, 0, LedError::BadProgramType},
        {"root", [] { return MakeRoot(17, 2); }, 1, LedError::Ok},
        {"send unknown link", run([&] { LED_SendToScreen(-1, 1, "127.0.0.1", port); }), 0, LedError::UnknownLink},
        {"string before a page", [&] { return AddString("A", &r, 0, 0, 0, 0, 0); }, 0, LedError::NoPage},
        {"page", [] { return AddLeaf(-1); }, 1, LedError::Ok},
        {"string null text", [&] { return AddString(nullptr, &r, 0, 0, 0, 0, 0); }, 0, LedError::NullArgument},
        {"string null rect", [&] { return AddString("A", nullptr, 0, 0, 0, 0, 0); }, 0, LedError::NullArgument},
        {"text null text", [&] { return AddText(nullptr, &r, 0, 0, 0, "", 12, 0); }, 0, LedError::NullArgument},
        {"text size 0", [&] { return AddText("A", &r, 0, 0, 0, nullptr, 0, 0xFF); }, 0, LedError::TextRenderFailed},
        {"text size -5", [&] { return AddText("A", &r, 0, 0, 0, nullptr, -5, 0xFF); }, 0, LedError::TextRenderFailed},
        {"text size 100000", [&] { return AddText("A", &r, 0, 0, 0, nullptr, 100000, 0xFF); }, 0,
         LedError::TextRenderFailed},
        {"text, null font name", [&] { return AddText("A", &r, 0, 0, 0, nullptr, 9, 0xFF); }, 1, LedError::Ok},
        {"text not GBK", [&] { return AddText("\xFF\xFF", &r, 0, 0, 0, nullptr, 9, 0xFF); }, 1, LedError::Ok},
        // 49 ideographs at 1000 pt would be a picture of about 110 M pixels.
        {"text beyond the pixel cap", [&] { return AddText(ideographs49.c_str(), &r, 0, 0, 0, nullptr, 1000, 0xFF); }, 0,
         LedError::PictureTooLarge},
        {"window null image", [&] { return AddWindow(nullptr, 1, 1, &r, 0, 0, 0); }, 0, LedError::NullArgument},
        {"window null pixels", [&] { return AddWindow(&noPixels, 4, 4, &r, 0, 0, 0); }, 0, LedError::NullArgument},
        {"window width -1", [&] { return AddWindow(&tiny, -1, 1, &r, 0, 0, 0); }, 0, LedError::NullArgument},
        {"window width 70000", [&] { return AddWindow(&tiny, 70000, 1, &r, 0, 0, 0); }, 0, LedError::PictureTooLarge},
        {"window 5000 x 5000", [&] { return AddWindow(&tiny, 5000, 5000, &r, 0, 0, 0); }, 0, LedError::PictureTooLarge},
        {"window 0 x 0", [&] { return AddWindow(&tiny, 0, 0, &r, 0, 0, 0); }, 1, LedError::Ok},
        {"clock null rect", [&] { return AddDateTime(nullptr, 0, "", 9, 0, 1); }, 0, LedError::NullArgument},
        {"clock format -1", [&] { return AddDateTime(&r, 0, "", 9, 0, -1); }, 0, LedError::BadClockFormat},
        {"count null time", [&] { return AddCountUp(&r, 0, "", 9, 0, 0, nullptr); }, 0, LedError::NullArgument},
        {"count down null rect", [&] {
             // The time is valid here, so the null rectangle alone must cause the refusal.
             const LedSystemTime t{};
             return AddCountDown(nullptr, 0, "", 9, 0, 0, &t);
         }, 0, LedError::NullArgument},
        {"movie null name", [&] { return AddMovie(nullptr, &r, 0); }, 0, LedError::NullArgument},
        {"movie in mode 2", [&] { return AddMovie("/nonexistent.avi", &r, 1); }, 0, LedError::BadColourMode},
        {"root mode 3", [] { return MakeRoot(18, 3); }, 1, LedError::Ok},
        {"page 2", [] { return AddLeaf(0); }, 1, LedError::Ok},
        {"movie missing file", [&] { return AddMovie("/nonexistent.avi", &r, 1); }, 0, LedError::MovieUnsupported},
        {"movie not AVI", [&] { return AddMovie("/etc/hostname", &r, 1); }, 0, LedError::MovieUnsupported},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared first, so that an error left by the row before cannot pass for this row's, and a
        // row expecting Ok shows that its call set none.
        setLastError(LedError::Ok);
        EXPECT_EQ(row.call(), row.result);
        EXPECT_EQ(lastError(), row.error) << errorText(lastError());
    }
}

TEST(Errors, EveryCodeHasOneNumberedText) {
    std::set<std::string> numbers;
    // Runs over the whole enum up to Count, so a code added without a text of its own is caught
    // here.
    for (int i = 0; i < static_cast<int>(LedError::Count); ++i) {
        const std::string t = errorText(static_cast<LedError>(i));
        ASSERT_EQ(t.substr(0, 2), "LC") << i;
        // LC999 is the text for values outside the enum; getting it for a real code means that the
        // code has no text.
        EXPECT_NE(t.substr(0, 5), "LC999") << i;
        // insert reports false when the number is already there, so two codes sharing a number
        // fail.
        EXPECT_TRUE(numbers.insert(t.substr(0, 5)).second) << t;
    }
    EXPECT_EQ(std::string(errorText(static_cast<LedError>(999))).substr(0, 5), "LC999");
}

TEST(Exports, LibraryExportsExactlyItsFunctions) {
    // Lists the dynamic symbols which the built library defines, leaving out those it imports.
    const std::string cmd = std::string("nm -D --defined-only ") + LUMACAST_SO_PATH;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        s.erase(s.find_last_not_of("\r\n") + 1);
        // The name is the last word of a line of nm. A line without a space is taken whole,
        // because npos + 1 is 0.
        names.insert(s.substr(s.rfind(' ') + 1));
    }
    // A missing tool or library shows up here as a failed command rather than as an odd set of
    // names.
    ASSERT_EQ(::pclose(p), 0);
    // The comparison goes both ways: a missing export fails, and so does an internal symbol that
    // becomes visible. A new export must be added to this list.
    const std::set<std::string> want = {
        "LED_SetNotifyHandler", "LED_Open", "LED_Close", "LED_Query", "LED_AdjustTime", "LED_GetPower",
        "LED_SetPower", "LED_GetBrightness", "LED_SetBrightness", "LED_SendToScreen", "LED_DownLoadFontSet",
        "MakeRoot", "AddLeaf", "AddWindow", "AddText", "AddString", "AddDateTime", "AddCountUp", "AddCountDown",
        "AddMovie"};
    EXPECT_EQ(names, want);
}

namespace {

// Shared by the test and a handler running on another thread. The mutex guards the flags and
// results; link is the exception, written before the query that sets off the handler.
struct CloseProbe {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool left = false;
    bool sawCloseUnderway = false;
    int link = -1;
    int32_t openResult = 0;
    LedError closeError = LedError::Ok;
};

// Stays inside the notification until the close has taken the link out of
// the table, so the close must wait for this handler to return.
void slowHandler(int32_t, int32_t, const LedNotify*, const void*, void* user) {
    auto* probe = static_cast<CloseProbe*>(user);
    {
        std::lock_guard<std::mutex> g(probe->m);
        // Tells the test that a notification is now in progress, which is when closing becomes
        // interesting.
        probe->entered = true;
    }
    probe->cv.notify_all();
    std::unique_lock<std::mutex> g(probe->m);
    // The link count changes without anybody signalling cv, so the test's waker thread has to keep
    // notifying for the condition to be looked at again. After 10 seconds the wait gives up with
    // false, which makes the test fail instead of hanging.
    probe->sawCloseUnderway =
        probe->cv.wait_for(g, std::chrono::seconds(10), [] { return linkManager().linkCount() == 0; });
    // Set as the last step and under the lock, so the test can tell whether LED_Close returned
    // before the handler was done.
    probe->left = true;
}

// Tries to close and reopen links from inside a notification.
void reentrantHandler(int32_t, int32_t, const LedNotify*, const void*, void* user) {
    auto* probe = static_cast<CloseProbe*>(user);
    // Waiting here would never end: closing waits for running handlers, and this is one. The call
    // must be refused at once.
    LED_Close(probe->link);
    // Read before LED_Open below, which sets an error of its own.
    const LedError e = lastError();
    LedLink rec{};
    rec.type = 1;
    rec.udpPort = static_cast<uint16_t>(FakeController::freePort());
    const int32_t opened = LED_Open(&rec, 1, 1, 1);
    // Locked only once both calls are over, so the probe's mutex is never held while inside the
    // library. entered is set together with the results, so a test that sees it can read them.
    std::lock_guard<std::mutex> g(probe->m);
    probe->closeError = e;
    probe->openResult = opened;
    probe->entered = true;
    probe->cv.notify_all();
}

}  // namespace

// Issue 43: the serial line of a link goes away (the far end of its
// pseudo-terminal closes, as an unplugged adapter does). The link closes its
// port once and says so (code 9), and reads no more: the device is no longer
// open and the process idles. Commands are refused rather than queued for
// nobody, and LED_Open, as "建立通讯" calls it, opens the device afresh.
TEST(Exports, ALostSerialLineIsClosedOnceToldAndOpensAfresh) {
    NoteLog log;
    LED_SetNotifyHandler(collect, &log);
    auto fake = FakeController::serial({}, LineMode::Plain);
    ASSERT_TRUE(fake);
    const std::string device = fake->devicePath();
    ::setenv("LUMACAST_COM9", device.c_str(), 1);
    LedLink rec{};
    // Type 0 is a serial link. COM number 9 is mapped to the fake's pseudo-terminal by the
    // environment variable set above, which must be in place before the open.
    rec.type = 0;
    rec.com = 9;
    rec.baud = 4;
    const int index = LED_Open(&rec, 1, 7, 1025);
    ASSERT_GE(index, 0);
    // A serial line needs no address, hence the empty one. The answer proves that the line worked
    // before it is taken away.
    LED_Query(index, 1, "", 6666);
    ASSERT_TRUE(log.waitFor(kNotifyAnswer));

    fake.reset();  // the far end closes
    EXPECT_TRUE(log.waitFor(kNotifyLinkLost));
    // Measured whether or not it was told: nothing keeps reading the line.
    EXPECT_EQ(openCount(device), 0) << "the lost device is still open";
    // Reading a line whose far end is closed returns at once, so a link that kept trying would use
    // close to a full second of CPU time here.
    const double cpu = cpuSecondsOver(1000);
    EXPECT_LT(cpu, 0.1) << "CPU seconds in one second after the loss";
    // Counted after that second, which gives repeated notices time to show up.
    ASSERT_EQ(log.withCode(kNotifyLinkLost).size(), 1u);
    const LedNotify lost = log.withCode(kNotifyLinkLost)[0].rec;
    // The record still describes the link as it was opened, so the host program can tell which one
    // was lost.
    EXPECT_EQ(lost.link.index, index);
    EXPECT_EQ(lost.link.com, 9);
    EXPECT_EQ(lost.link.window, 7);
    EXPECT_EQ(lost.link.message, 1025);
    // The link stays in the table after the loss: its index is answered with LinkLost, not with
    // UnknownLink.
    LED_Query(index, 1, "", 6666);
    EXPECT_EQ(lastError(), LedError::LinkLost);

    // The adapter is back under the same COM number: the same call opens it.
    auto again = FakeController::serial({}, LineMode::Plain);
    ASSERT_TRUE(again);
    ::setenv("LUMACAST_COM9", again->devicePath().c_str(), 1);
    // Opening the same COM number again revives the lost entry and gives back its index, so an
    // index kept by the host program stays valid.
    EXPECT_EQ(LED_Open(&rec, 1, 7, 1025), index);
    LED_Query(index, 1, "", 6666);
    // The log still holds the answer from before the loss, so a second one is needed to show that
    // the new line works.
    EXPECT_TRUE(log.waitFor(kNotifyAnswer, 2));
    // Neither the refused query nor the new open may report the loss again.
    EXPECT_EQ(log.withCode(kNotifyLinkLost).size(), 1u);
    // Closed before the handler is removed and the log goes out of scope, as in ApiLink.
    LED_Close(index);
    LED_SetNotifyHandler(nullptr, nullptr);
    ::unsetenv("LUMACAST_COM9");
}

TEST(Exports, CloseWaitsForAPendingNotificationWithoutDeadlock) {
    // Declared before the link so that it is destroyed after it; the handler keeps a pointer to
    // it.
    CloseProbe probe;
    ApiLink l({}, slowHandler, &probe);
    ASSERT_GE(l.index, 0);
    LED_Query(l.index, 1, "127.0.0.1", l.port());
    {
        std::unique_lock<std::mutex> g(probe.m);
        // The close must start while the handler is inside; begun earlier, it might find no
        // notification to wait for.
        ASSERT_TRUE(probe.cv.wait_for(g, std::chrono::seconds(10), [&] { return probe.entered; }));
    }
    std::thread waker([&] {
        // Wakes the handler's wait once the close has started.
        std::unique_lock<std::mutex> g(probe.m);
        // Lets go of the lock in each round, since the handler needs it to test its condition and
        // to set left. The loop ends when the handler is about to return.
        while (!probe.left) {
            probe.cv.notify_all();
            g.unlock();
            std::this_thread::yield();
            g.lock();
        }
    });
    // Must take the link out of the table first and wait for the handler afterwards. The other way
    // round each would wait for the other until the handler's 10 seconds ran out.
    LED_Close(l.index);
    waker.join();
    EXPECT_TRUE(probe.left);
    EXPECT_TRUE(probe.sawCloseUnderway);
    // The index is no longer known after the close.
    LED_Query(l.index, 1, "127.0.0.1", l.port());
    EXPECT_EQ(lastError(), LedError::UnknownLink);
}

TEST(Exports, HandlersCannotCloseOrOpenLinks) {
    CloseProbe probe;
    ApiLink l({}, reentrantHandler, &probe);
    ASSERT_GE(l.index, 0);
    // Written before the query, so the handler finds it without taking the lock.
    probe.link = l.index;
    LED_Query(l.index, 1, "127.0.0.1", l.port());
    // Declared after l and therefore released before the fixture's destructor closes the link,
    // which may still have to wait for a handler.
    std::unique_lock<std::mutex> g(probe.m);
    ASSERT_TRUE(probe.cv.wait_for(g, std::chrono::seconds(10), [&] { return probe.entered; }));
    EXPECT_EQ(probe.closeError, LedError::InsideNotification);
    EXPECT_EQ(probe.openResult, -1);
    // The link is still open and no second one was added.
    EXPECT_EQ(linkManager().linkCount(), 1u);
}
