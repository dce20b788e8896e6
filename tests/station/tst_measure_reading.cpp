// The measuring stations' reading side without a window or a port: block
// cutting on a given clock, the reading of each station kind, judging
// against four-decimal limits, the interpreter's rules per station, the port
// line and the alarm's ticks.
#include "block_assembler.h"
#include "measure_alarm.h"
#include "measure_reading.h"
#include "qt_print.h"
#include "serial_link.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <limits>
#include <vector>

using namespace mes::station;

namespace {

// Drives the reading classes directly with literal bytes, so no port is needed and each
// expectation follows from a value in the tests. Single readings are checked in tables against
// parseBlock and the limit functions. The interpreter tests go through play(), where a
// ReadingInterpreter carries its counter, last reading and judgement from block to block, so the
// order of the feeds is part of each test. GapFramer is given its clock as a number, while
// BlockAssembler runs in real time and needs an event loop. A block holding NUL bytes is built
// with an explicit length instead of this helper, which stops at the first NUL.
QByteArray bytes(const char* s) { return QByteArray(s); }

}  // namespace

TEST(MeasureLimits, ReadingsEqualToALimitAreInside) {
    // min and max are in ten-thousandths while v is in the unit itself. The row with 1e15 scales
    // to 1e19, past the largest qint64 (about 9.22e18), so it cannot be compared by converting it
    // to an integer.
    struct Row { double v; qint64 min, max; bool in; const char* why; };
    const Row rows[] = {
        {1.0009, 10009, 20000, true, "1.0009 x 10000 is 10008.999... in doubles"},
        {12.3457, 10000, 123457, true, "12.3457 x 10000 is 123457.00000000001 in doubles"},
        {2.5, 15000, 25000, true, "the upper limit itself"},
        {1.5, 15000, 25000, true, "the lower limit itself"},
        {2.50004, 15000, 25000, false, "not rounded to four decimals"},
        {1.49999, 15000, 25000, false, "just below"},
        {0, 0, 0, true, "both limits zero"},
        {0.000012, 0, 0, false, "a tiny resistance above zero"},
        {-0.5, -10000, 0, true, "negative limits"},
        {-1.00001, -10000, 0, false, "below a negative limit"},
        {-1, -10000, 0, true, "a negative limit itself"},
        {1e15, 0, 1000000000000000000, false, "beyond every limit's digits: compared as doubles"},
        {std::numeric_limits<double>::infinity(), 0, 10000, false, "not finite"},
        {std::nan(""), 0, 10000, false, "not a number"},
    };
    for (const Row& r : rows) EXPECT_EQ(withinLimits(r.v, r.min, r.max), r.in) << r.why;
    // 5e-324 is the smallest positive double: a tolerance or a rounding step would turn it into
    // zero and lose its sign. Negative zero must still count as equal to a zero limit.
    EXPECT_EQ(compareTenThousandths(5e-324, 0), 1);
    EXPECT_EQ(compareTenThousandths(-5e-324, 0), -1);
    EXPECT_EQ(compareTenThousandths(-0.0, 0), 0);
}

// Limits print without trailing zeros, so 15000 gives "1.5" and 10000 gives "1". For -5 the whole
// part is 0, which has no sign of its own, so the minus must be carried separately to give
// "-0.0005".
TEST(MeasureLimits, Texts) {
    EXPECT_EQ(limitText(15000), "1.5");
    EXPECT_EQ(limitText(123457), "12.3457");
    EXPECT_EQ(limitText(10000), "1");
    EXPECT_EQ(limitText(0), "0");
    EXPECT_EQ(limitText(-5), "-0.0005");
    EXPECT_EQ(readingText(12.5), "12.5");
    EXPECT_EQ(readingText(12500), "12500");
    EXPECT_EQ(parseTypedValue(" 12.5 "), std::optional<double>(12.5));
    EXPECT_EQ(parseTypedValue("-1"), std::optional<double>(-1));
    for (const char* bad : {"", "abc", "1,5", "1e3", "inf", "nan", "1.2.3", "+", "12 5"})
        EXPECT_FALSE(parseTypedValue(bad).has_value()) << bad;
}

// OtherSign is kept apart from Malformed because the interpreter treats them differently: a height
// with the other sign is ignored, a malformed block toggles the yellow lamp. Resistances come out
// in ohms: "12.5 KO" is multiplied by 1000 to 12500, and "12.5 mO" is upper-cased to MO and
// divided by 1000 to 0.0125.
TEST(MeasureReadings, EachStationKindReadsItsLines) {
    using V = LineReading::Verdict;
    // value is compared only where the verdict is Value; the 0 in the other rows is a filler and
    // checks nothing.
    struct Row { MeasureKind kind; QByteArray block; V verdict; double value; const char* why; };
    const Row rows[] = {
        {MeasureKind::Weight, bytes("+  12.50 g\r\n"), V::Value, 12.5, "a balance line"},
        {MeasureKind::Weight, bytes("\x02+  12.50 g\r\n\x03"), V::Value, 12.5, "STX/ETX framing is trimmed"},
        {MeasureKind::Weight, bytes("-  0.20 g\r\n"), V::Malformed, 0, "a negative weight"},
        {MeasureKind::Weight, bytes("ST,+0012.50 g"), V::Malformed, 0, "a status prefix"},
        {MeasureKind::Weight, bytes("+ ---- g"), V::Malformed, 0, "no digits"},
        {MeasureKind::Weight, bytes("+1e999 g"), V::Malformed, 0, "not finite"},
        {MeasureKind::Weight, bytes("+ 12.50 g\r\n+ 12.60 g\r\n"), V::Malformed, 0, "two readings in one block"},
        {MeasureKind::Weight, QByteArray("\0\0\r\n", 4), V::Malformed, 0, "noise only"},
        {MeasureKind::Height, QByteArray::fromHex("2B31322E33340D0A"), V::Value, 12.34, "a gauge line"},
        {MeasureKind::Height, bytes("\x02+12.34\x03\r\n"), V::Value, 12.34, "framed"},
        {MeasureKind::Height, bytes("-12.34\r"), V::OtherSign, 0, "the other gauge's sign"},
        {MeasureKind::Height, bytes("+12.3mm"), V::Malformed, 0, "a unit"},
        {MeasureKind::Height, bytes("+1,23"), V::Malformed, 0, "a decimal comma"},
        {MeasureKind::Height, bytes("+"), V::Malformed, 0, "a sign alone"},
        {MeasureKind::Height, bytes("+-12"), V::Malformed, 0, "two signs"},
        {MeasureKind::Height, bytes("+12.34\r\n+12.35\r\n"), V::Malformed, 0, "two readings"},
        {MeasureKind::HeightMinus, bytes("-12.34\r\n"), V::Value, 12.34, "the value stays positive"},
        {MeasureKind::HeightMinus, bytes("+12.34\r\n"), V::OtherSign, 0, "the other gauge's sign"},
        {MeasureKind::Resistance, bytes("+12.5 KO\r\n"), V::Value, 12500, "kilo-ohms"},
        {MeasureKind::Resistance, bytes("+12.5 O"), V::Value, 12.5, "ohms"},
        {MeasureKind::Resistance, bytes("+12.5 mO"), V::Value, 0.0125, "the unit upper-cased"},
        {MeasureKind::Resistance, bytes("+0.012 MO"), V::Value, 0.000012, "MO divides"},
        {MeasureKind::Resistance, bytes("+12.5 GO"), V::Malformed, 0, "a unit the meter does not send"},
        {MeasureKind::Resistance, bytes("+12.5"), V::Malformed, 0, "no unit"},
        {MeasureKind::Resistance, bytes("+12.5 KO\r\n+12.6 KO"), V::Malformed, 0, "two replies"},
        {MeasureKind::TwoStepResistance, bytes("\x02+1 KO\x03"), V::Value, 1000, "framed"},
    };
    for (const Row& r : rows) {
        const LineReading l = parseBlock(r.kind, r.block);
        EXPECT_EQ(l.verdict, r.verdict) << r.why;
        if (l.verdict == V::Value) {
            EXPECT_DOUBLE_EQ(l.value, r.value) << r.why;
        }
    }
    // The explicit length of 8 takes in the closing NUL, which a plain literal would lose. Control
    // characters and spaces must go from both ends, in whatever mix they come.
    EXPECT_EQ(trimCtl(QByteArray("\x02\x11 +1 \x13\0", 8)), "+1");
}

// A block fed to an interpreter, and what it must show.
struct Feed {
    QByteArray block;
    // Whether a product's barcode is present when the block arrives; without one the block must
    // leave no trace in the interpreter.
    bool barcode;
    // Expected flags of the returned step. in and shown are compared only when judged is true, so
    // rows without a judgement leave them false and empty.
    bool yellow, judged, in;
    const char* shown;
};

// The interpreter is passed by reference and not reset, so a second call continues where the first
// ended. Only the block number in the failure messages starts again from 0.
void play(ReadingInterpreter& r, const std::vector<Feed>& feeds, const char* name) {
    int i = 0;
    for (const Feed& f : feeds) {
        const ReadingStep s = r.onBlock(f.block, f.barcode);
        EXPECT_EQ(s.toggleYellow, f.yellow) << name << " block " << i;
        EXPECT_EQ(s.judged, f.judged) << name << " block " << i;
        if (s.judged) {
            EXPECT_EQ(s.inLimits, f.in) << name << " block " << i;
            EXPECT_EQ(s.shown, QString::fromUtf8(f.shown)) << name << " block " << i;
        }
        ++i;
    }
}

// Only blocks with a barcode are counted, and only each third one is read. Here the 3rd is judged
// at 12.5 g, the 6th repeats that value and gives nothing, the 9th is judged at 14 g (140000
// against an upper limit of 130000), and the 12th is malformed. The junk in the 10th and 11th
// blocks is not read, so it does not touch the lamp.
TEST(MeasureInterpreter, WeightJudgesEveryThirdBlockWhenTheValueChanges) {
    ReadingInterpreter r(MeasureKind::Weight);
    r.setLimits(120000, 130000);
    const QByteArray w12 = "+  12.50 g\r\n", w14 = "+  14.00 g\r\n";
    play(r, {
        {w12, false, false, false, false, ""},  // no barcode: not even counted
        {w12, false, false, false, false, ""},
        {w12, true, false, false, false, ""},
        {w12, true, false, false, false, ""},
        {w12, true, false, true, true, "12.5g"},   // the third with a barcode
        {w12, true, false, false, false, ""},
        {w12, true, false, false, false, ""},
        {w12, true, false, false, false, ""},      // the same value: nothing
        {w14, true, false, false, false, ""},
        {w14, true, false, false, false, ""},
        {w14, true, false, true, false, "14g"},    // outside
        {"junk", true, false, false, false, ""},
        {"junk", true, false, false, false, ""},
        {"junk", true, true, false, false, ""},    // malformed: yellow
    }, "weight");
    // The malformed 12th block only toggled the lamp: the judgement of 14 g from the 9th block
    // still stands.
    EXPECT_TRUE(r.judged());
    EXPECT_FALSE(r.judgedInLimits());
    EXPECT_DOUBLE_EQ(r.judgedValue(), 14);
    // A new product: nothing judged; the counter runs on, and a first
    // reading of zero is judged although the stored value was zero.
    r.restart();
    EXPECT_FALSE(r.judged());
    // Twelve blocks with a barcode came before, a multiple of three, so the third block here is
    // again the one that is read. 0 g is below the lower limit of 120000 and is judged outside.
    play(r, {{"+ 0.00 g", true, false, false, false, ""},
             {"+ 0.00 g", true, false, false, false, ""},
             {"+ 0.00 g", true, false, true, false, "0g"}}, "weight after restart");
}

// A height needs two equal readings, and only every third block is read: the 3rd block stores
// 12.34 and the 6th confirms it. With both limits at 123400 nothing but exactly 12.34 is inside.
// The 9th block has the other sign and the 12th a unit, and neither withdraws the judgement.
TEST(MeasureInterpreter, HeightJudgesAReadingThatRepeats) {
    ReadingInterpreter r(MeasureKind::Height);
    r.setLimits(123400, 123400);
    const QByteArray h = "+12.34\r\n", other = "-12.34\r\n";
    play(r, {
        {h, true, false, false, false, ""}, {h, true, false, false, false, ""},
        {h, true, true, false, false, ""},       // first reading: stored, yellow
        {h, true, false, false, false, ""}, {h, true, false, false, false, ""},
        {h, true, false, true, true, "12.34mm"},  // again: judged, equal to both limits
        {h, true, false, false, false, ""}, {h, true, false, false, false, ""},
        {other, true, false, false, false, ""},  // the other sign: ignored, no lamp
        {h, true, false, false, false, ""}, {h, true, false, false, false, ""},
        {"+12.3mm", true, true, false, false, ""},
    }, "height");
    // A changed reading withdraws the judgement of the earlier one: the
    // latest counts, outside the limits here, until it repeats.
    EXPECT_TRUE(r.judged());
    // Three blocks are fed because only the third, the 15th in all, is read; its step is the one
    // returned.
    const ReadingStep changed = [&] {
        r.onBlock("+12.90\r\n", true);
        r.onBlock("+12.90\r\n", true);
        return r.onBlock("+12.90\r\n", true);
    }();
    EXPECT_TRUE(changed.toggleYellow);
    EXPECT_TRUE(changed.unjudged);
    EXPECT_FALSE(r.judged());
    // The new reading of 12.90 is held although it is not judged yet, and latestInLimits() already
    // answers for it: 129000 is above 123400.
    EXPECT_TRUE(r.hasReading());
    EXPECT_FALSE(r.latestInLimits());
}

// No blocks are counted off here; polled() lets exactly one reply through. The first reply after a
// poll is stored, a second one without a new poll is dropped, and the reply to the next poll
// confirms the value. 12500 ohms is 125000000 in ten-thousandths, within the limits.
TEST(MeasureInterpreter, ResistanceUsesOnlyTheReplyToAPoll) {
    ReadingInterpreter r(MeasureKind::Resistance);
    r.setLimits(120000000, 130000000);  // 12 kΩ to 13 kΩ
    const QByteArray k = "+12.5 KO\r\n";
    play(r, {{k, true, false, false, false, ""}}, "unsolicited");
    r.polled();
    play(r, {{k, true, true, false, false, ""}, {k, true, false, false, false, ""}}, "first reply only");
    r.polled();
    play(r, {{k, true, false, true, true, "12500Ω"}}, "confirmed");
    // A typed value is judged at once and marked as typed.
    EXPECT_TRUE(r.typed("abc").toggleYellow);
    // A typed value needs neither a poll nor a repeat. 20000 is 200000000 in ten-thousandths,
    // above the upper limit of 130000000.
    const ReadingStep t = r.typed("20000");
    EXPECT_TRUE(t.judged);
    EXPECT_FALSE(t.inLimits);
    EXPECT_TRUE(r.judgedByHand());
}

// Needs no poll and skips no block, but still asks for a barcode and a repeat. The first block has
// no barcode and must not be stored, or the second would already count as its repeat and be
// judged. The upper limit of 10000 is 1 ohm, so 0.5 is inside and 2 outside.
TEST(MeasureInterpreter, TwoStepUsesEveryBlock) {
    ReadingInterpreter r(MeasureKind::TwoStepResistance);
    r.setLimits(0, 10000);
    play(r, {{"+0.5 O", false, false, false, false, ""},
             {"+0.5 O", true, true, false, false, ""},
             {"+0.5 O", true, false, true, true, "0.5Ω"},
             {"+2 O", true, true, false, false, ""},
             {"+2 O", true, false, true, false, "2Ω"}}, "two-step");
}

TEST(BlockCutting, BlocksEndAtTheGap) {
    GapFramer f(40);
    EXPECT_TRUE(f.push("+12.", 0).isEmpty());
    EXPECT_TRUE(f.push("34\r\n", 10).isEmpty());  // 10 ms later: the same block
    // The deadline moves with each piece: the last one came at 10, and 10 + 40 gives 50. At 49 the
    // block is still open; at exactly 50 it is complete.
    EXPECT_EQ(f.deadline(), 50);
    EXPECT_TRUE(f.due(49).isEmpty());
    EXPECT_EQ(f.due(50), QList<QByteArray>{"+12.34\r\n"});
    // -1 means that nothing is held and there is no deadline to wait for.
    EXPECT_EQ(f.deadline(), -1);
    EXPECT_TRUE(f.push("A", 100).isEmpty());
    // A was due at 140, so a push at 160 hands it over even though due() was not called in
    // between. B then starts its own block, due at 160 + 40 = 200.
    EXPECT_EQ(f.push("B", 160), QList<QByteArray>{"A"});  // the pause ended A before B came
    EXPECT_EQ(f.due(200), QList<QByteArray>{"B"});
    // An endless stream without a pause keeps its first bytes only.
    for (int t = 0; t < 10; ++t) EXPECT_TRUE(f.push(QByteArray(1000, 'x'), 1000 + t).isEmpty());
    // The ten pieces come 1 ms apart, so no gap ever closes the block and 10000 bytes arrive in
    // all. The cut at kMaxBlock keeps such a stream from growing the buffer without end.
    const QList<QByteArray> big = f.due(2000);
    ASSERT_EQ(big.size(), 1);
    EXPECT_EQ(big[0].size(), GapFramer::kMaxBlock);
}

// A port lost mid-line: the half block is forgotten, so the next line after
// the gap arrives alone and is not preceded by a stale "+12.5".
TEST(BlockCutting, ResetForgetsTheHalfBlock) {
    // QCoreApplication keeps referring to argc and argv, so they are locals that outlive it. The
    // application object must exist before events can be processed in waitFor.
    int argc = 1;
    char name[] = "reading_parsers_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    BlockAssembler a(40);
    QList<QByteArray> blocks;
    a.onBlock = [&](const QByteArray& b) { blocks << b; };
    // Returns as soon as count blocks have arrived, or after ms at the latest, so a long limit
    // costs time only when the test is about to fail.
    const auto waitFor = [&](int ms, qsizetype count) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && blocks.size() < count) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    a.feed("+12.5");
    a.reset();
    // 100 ms is well over the 40 ms gap, so a half block that survived the reset would have come
    // out by now.
    waitFor(100, 1);
    EXPECT_TRUE(blocks.isEmpty());
    a.feed("+13.2\r\n");
    waitFor(5000, 1);
    waitFor(100, 2);  // and nothing after it
    EXPECT_EQ(blocks, QList<QByteArray>{"+13.2\r\n"});
}

// line() must give back the very text that parse() read, with the keys in the same order.
TEST(PortLine, FiveSettingsRoundTrip) {
    QString error;
    const auto s = PortSettings::parse("ComName=/tmp/ttyST0,BaudRate=43000,Parity=Even,ByteSize=7,StopBits=2", &error);
    ASSERT_TRUE(s.has_value()) << error.toStdString();
    EXPECT_EQ(s->name, "/tmp/ttyST0");
    EXPECT_EQ(s->baud, 43000);
    EXPECT_EQ(s->parity, "Even");
    EXPECT_EQ(s->dataBits, "7");
    EXPECT_EQ(s->stopBits, "2");
    EXPECT_EQ(s->line(), "ComName=/tmp/ttyST0,BaudRate=43000,Parity=Even,ByteSize=7,StopBits=2");
    struct Row { const char* line; const char* error; };
    // error is a fragment that the message must contain, not the whole message. A missing ComName
    // and an empty one are told apart, and a line without any keys is reported as missing ComName.
    const Row bad[] = {
        {"", "不存在或是空的"},
        {"COM3,9600,N,8,1", "缺少 ComName"},
        {"ComName=COM1,BaudRate=fast,Parity=None,ByteSize=8,StopBits=1", "波特率不是数字: fast"},
        {"ComName=COM1,BaudRate=9600,Parity=Foo,ByteSize=8,StopBits=1", "校验位不正确: Foo"},
        {"ComName=COM1,BaudRate=9600,Parity=None,ByteSize=9,StopBits=1", "数据位不正确: 9"},
        {"ComName=COM1,BaudRate=9600,Parity=None,ByteSize=8,StopBits=3", "停止位不正确: 3"},
        {"ComName=COM1,BaudRate=9600,Parity=None,ByteSize=8", "缺少 StopBits"},
        {"ComName=,BaudRate=9600,Parity=None,ByteSize=8,StopBits=1", "没有端口名"},
    };
    for (const Row& r : bad) {
        // Cleared so that a message left by the row before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(PortSettings::parse(QString::fromUtf8(r.line), &error).has_value()) << r.line;
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.error))) << r.line << ": " << error.toStdString();
    }
}

// The tick that reports stop is not one of the twenty: the loop breaks before counting it. Ticks
// are numbered from 0, so every fifth one is 4, 9, 14 and 19. Twenty toggles is an even number,
// which leaves the red lamp as it was before the alarm.
TEST(Alarm, BlinksTwentyTicksAndPlaysAgainEveryFifth) {
    AlarmBlink a;
    EXPECT_FALSE(a.tick().toggleRed);  // not started
    a.start();
    std::vector<int> again;
    int toggles = 0, ticks = 0;
    for (;; ++ticks) {
        const AlarmBlink::Tick t = a.tick();
        if (t.stop) break;
        if (t.playAgain) again.push_back(ticks);
        toggles += t.toggleRed;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(toggles, 20);
    EXPECT_EQ(again, (std::vector<int>{4, 9, 14, 19}));
    EXPECT_FALSE(a.running());
}
