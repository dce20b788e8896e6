// The measuring stations, offscreen, on every engine: the real start-up
// opens the station window, which opens a pseudo-terminal as its serial
// port; a fake instrument on the other end sends readings (framed, noisy,
// split, doubled) and answers polls. Readings are judged against the step's
// limits at the edges, saved with the step, and a failure starts the alarm.
#include "dialog_capture.h"
#include "fake_instrument.h"
#include "floorpost_home.h"
#include "qt_print.h"
#include "station_fixture.h"

#include "dialogs.h"
#include "floor_dm.h"
#include "floor_startup.h"
#include "measure_base.h"
#include "comm_dialog.h"
#include "measure_double.h"
#include "port_line.h"
#include "sql.h"
#include "test_db.h"
#include "action.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <vector>

using namespace mes;
using namespace mes::station;

namespace {

// Counts what the alarm plays.
struct CountingSound : AlarmSound {
    int* plays;
    int* stops;
    CountingSound(int* p, int* s) : plays(p), stops(s) {}
    void play() override { ++*plays; }
    void stop() override { ++*stops; }
};

bool loginAs(station::TdmPublic& dm) {
    dm.run.CurUser = QStringLiteral("op");
    return true;
}

class MeasureStations : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::DialogCapture log{Dialogs::Answer::Yes};  // every question answered Yes
    test::FakeInstrument meter;
    test::Factory f;
    bool built = false;
    QStringList codes;
    int plays = 0, stops = 0, blocks = 0;
    struct Pc {
        std::unique_ptr<test::FloorpostHome> home;
        std::unique_ptr<station::TdmPublic> dm;
        Start start;
    };
    std::vector<Pc> pcs;  // destroyed before the instrument and the database

    void SetUp() override { ASSERT_TRUE(meter.ok()); }
    void TearDown() override { pcs.clear(); }

    QString portLine() const {
        return QStringLiteral("ComName=%1,BaudRate=9600,Parity=None,ByteSize=8,StopBits=1").arg(meter.device());
    }
    void build(int steps) {
        if (built) return;
        built = true;
        f = test::Factory::build(t.db(), {.steps = steps});
        codes = f.registerProducts(t.db(), "SN", 8);
        db::exec(t.db(), "INSERT INTO tabPower (Acct, Pwd, Qx) VALUES ('op', '', '1,110001,100012,')");
    }
    void limits(int step, double min, double max) {
        db::exec(t.db(), "UPDATE tabWorkFlow SET MinNum = :a, MaxNum = :b WHERE ID = :id",
                 {{":a", min}, {":b", max}, {":id", f.steps[step]}});
    }
    // Starts the first station as station FUNCTION with port file LINE
    // (none when null); returns the start.
    Start& startAs(int function, const QString* line) {
        db::exec(t.db(), "UPDATE tabWorkFlow SET modelNO = :m WHERE ID = :id", {{":m", function}, {":id", f.steps[0]}});
        Pc pc;
        pc.home = std::make_unique<test::FloorpostHome>(t.settings(), f.line, f.stations[0]);
        if (line) WritePortLine(pc.home->path(), *line);
        pc.dm = std::make_unique<station::TdmPublic>(pc.home->path());
        pc.start = startFloorpost(*pc.dm, loginAs);
        pcs.push_back(std::move(pc));
        return pcs.back().start;
    }
    template <class W = TfrmMeasureBase>
    W* open(int function) {
        const QString line = portLine();
        Start& s = startAs(function, &line);
        auto* w = dynamic_cast<W*>(s.window.get());
        if (!w) return nullptr;
        w->setAlarmSound(std::make_unique<CountingSound>(&plays, &stops));
        auto deliver = w->port().onBlock;
        w->port().onBlock = [this, deliver](const QByteArray& b) {
            ++blocks;
            deliver(b);
        };
        w->show();
        return w;
    }
    // The instrument sends BYTES; returns once the station took them as one block.
    void send(const QByteArray& bytes, int times = 1) {
        for (int i = 0; i < times; ++i) {
            const int before = blocks;
            meter.write(bytes);
            ASSERT_TRUE(QTest::qWaitFor([&] { return blocks > before; }, 5000)) << bytes.toStdString();
        }
    }
    static void scan(TfrmMeasureBase* w, const QString& code) {
        w->scanBox->setText(code);
        QTest::keyClick(w->scanBox, Qt::Key_Return);
    }
    static void route(TfrmMeasureBase* w, const QString& routing) {
        w->routingBox->setPlainText(routing);
        QTest::keyClick(w->routingBox, Qt::Key_Return);
    }
    static bool lit(QLabel* lamp) { return !lamp->isHidden(); }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    // Steps saved for CODE with VALUE (to a millionth).
    qint64 saved(const QString& code, double value) {
        return count("SELECT COUNT(*) FROM tabCodeBringSub s JOIN tabCodeBring b ON b.ID = s.pID "
                     "WHERE b.CrtCode = :c AND ABS(s.nValue - :v) < 0.000001",
                     {{":c", code}, {":v", value}});
    }
    qint64 steps(const QString& code) {
        return count("SELECT COUNT(*) FROM tabCodeBringSub s JOIN tabCodeBring b ON b.ID = s.pID WHERE b.CrtCode = :c",
                     {{":c", code}});
    }
};

TEST_P(MeasureStations, WeighingOnEveryThirdBlockLimitsAtTheEdgesAndTheAlarm) {
    build(3);
    limits(0, 10.0009, 12.5);
    auto* w = open<TfrmMeasureWei>(4);
    ASSERT_NE(w, nullptr) << log.takeAll().toStdString();
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(w->minBox->text(), "10.0009");
    EXPECT_EQ(w->maxBox->text(), "12.5");
    EXPECT_EQ(w->stepLabel->text(), "    本次工序为：工序1");
    EXPECT_EQ(w->moduleLabel->text(), "功能4");
    EXPECT_TRUE(w->port().isOpen()) << w->portProblem().toStdString();
    EXPECT_FALSE(w->portSettingsAction->isVisible());  // "110001," and "100012," hold no 10001

    // Without a product nothing counts.
    send("+  12.50 g\r\n", 3);
    EXPECT_FALSE(lit(w->greenLamp));
    scan(w, codes[0]);
    send("\x02+  12.50 g\r\n\x03", 2);
    EXPECT_FALSE(lit(w->greenLamp));
    send(QByteArray("\0\xff noise", 8));  // the third block is junk: the yellow lamp
    EXPECT_TRUE(lit(w->yellowLamp));
    send("\x02+  12.50 g\r\n\x03", 3);  // the upper limit itself
    EXPECT_TRUE(lit(w->greenLamp));
    EXPECT_FALSE(lit(w->redLamp));
    EXPECT_EQ(w->valueBox->text(), "12.5g");
    scan(w, "Save");  // a command text scans nothing: the product and its reading stay
    EXPECT_EQ(w->scanBox->text(), codes[0]);
    EXPECT_TRUE(w->reading().judged());
    w->resize(1100, 700);
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    EXPECT_TRUE(w->grab().save(QStringLiteral(MES_TEST_OUTPUT_DIR "/floorpost_measure_%1.png")
                                   .arg(QString::fromStdString(GetParam()))));
    route(w, "0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(saved(codes[0], 12.5), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE Remark = '工序1 测量值:12.5' AND iState = 1"), 1);
    EXPECT_EQ(w->finishedList->topLevelItemCount(), 1);
    EXPECT_EQ(w->valueBox->text(), "0.00g");
    EXPECT_FALSE(lit(w->greenLamp));
    EXPECT_TRUE(w->scanBox->text().isEmpty());

    // The lower limit itself is inside.
    scan(w, codes[1]);
    send("+ 10.0009 g\r\n", 3);
    EXPECT_TRUE(lit(w->greenLamp));
    route(w, "0001");
    EXPECT_EQ(saved(codes[1], 10.0009), 1);

    // Just above the upper limit: red, and the save starts the alarm.
    scan(w, codes[2]);
    send("+ 12.50004 g\r\n", 3);
    EXPECT_TRUE(lit(w->redLamp));
    EXPECT_EQ(w->valueBox->text(), "12.50004g");
    route(w, "0001");
    EXPECT_EQ(steps(codes[2]), 0);
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(w->alarmTimer->isActive());
    for (int i = 0; i < 21; ++i) w->alarmTick();
    EXPECT_EQ(plays, 5);  // again at ticks 4, 9, 14, 19
    EXPECT_FALSE(w->alarmTimer->isActive());
    EXPECT_GE(stops, 1);
    EXPECT_TRUE(lit(w->redLamp));  // toggled twenty times
    // Even with an empty routing box.
    route(w, "");
    EXPECT_EQ(plays, 6);

    // No reading since the scan: nothing is saved, whatever was read before.
    scan(w, codes[3]);
    route(w, "0001");
    EXPECT_EQ(w->warningLabel->text(), measure_text::noReading);
    EXPECT_EQ(steps(codes[3]), 0);
    EXPECT_EQ(log.takeAll(), "");
}

TEST_P(MeasureStations, HeightGaugesJudgeARepeatedReadingOfTheirSign) {
    build(3);
    limits(0, 12.34, 12.34);
    struct Row { int function; const char* reading; const char* other; };
    const Row rows[] = {{5, "\x02+12.34\x03\r\n", "-12.34\r\n"}, {6, "-12.34\r\n", "+12.34\r\n"}};
    int product = 0;
    for (const Row& r : rows) {
        auto* w = open(r.function);
        ASSERT_NE(w, nullptr) << r.function;
        // An unregistered code: the red warning, no message box.
        scan(w, "NOPE");
        EXPECT_EQ(w->warningLabel->text(), checkin_text::notRegisteredLabel);
        EXPECT_EQ(log.takeAll(), "");
        const QString code = codes[product++];
        scan(w, code);
        send(r.reading, 3);  // the first reading is stored: yellow
        EXPECT_TRUE(lit(w->yellowLamp)) << r.function;
        EXPECT_FALSE(lit(w->greenLamp)) << r.function;
        send(r.reading, 3);  // again: judged, equal to both limits
        EXPECT_TRUE(lit(w->greenLamp)) << r.function;
        EXPECT_EQ(w->valueBox->text(), "12.34mm") << r.function;
        send(r.other, 3);  // the other gauge's sign: nothing changes
        EXPECT_TRUE(lit(w->yellowLamp)) << r.function;
        send("+12.3mm\r\n", 3);  // unreadable: yellow toggles, the judged value stays
        EXPECT_FALSE(lit(w->yellowLamp)) << r.function;
        route(w, "0001");
        EXPECT_EQ(saved(code, 12.34), 1) << r.function;
        pcs.clear();
    }
}

TEST_P(MeasureStations, ResistanceTakesOnlyRepliesToItsPoll) {
    build(3);
    limits(0, 12000, 13000);
    auto* w = open<TfrmMeasureDianzhu>(7);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->valueBox->isReadOnly());
    scan(w, codes[0]);
    // The timer polls while a product is in the box.
    QByteArray asked;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (asked += meter.take()).contains("?\n"); }, 5000));
    w->pollTimer->stop();
    send("+12.5 KO\r\n");  // the reply: stored
    EXPECT_TRUE(lit(w->yellowLamp));
    send("+12.5 KO\r\n");  // unasked: ignored, so not judged
    EXPECT_FALSE(lit(w->greenLamp));
    EXPECT_TRUE(lit(w->yellowLamp));
    // The next reply, split in two writes within the gap, is one block.
    meter.take();
    w->poll();
    QByteArray polled;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (polled += meter.take()) == "?\n"; }, 5000)) << polled.toStdString();
    const int before = blocks;
    meter.write("+12.5");
    QTest::qWait(5);
    meter.write(" KO\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks > before; }, 5000));
    QTest::qWait(250);
    EXPECT_EQ(blocks, before + 1);
    EXPECT_TRUE(lit(w->greenLamp));
    EXPECT_EQ(w->valueBox->text(), "12500Ω");
    route(w, "0001");
    EXPECT_EQ(saved(codes[0], 12500), 1);

    // A typed value: outside empties the box and alarms at the save;
    // inside is saved and marked as typed.
    scan(w, codes[1]);
    w->valueBox->setText("20000");
    QTest::keyClick(w->valueBox, Qt::Key_Return);
    EXPECT_TRUE(lit(w->redLamp));
    EXPECT_TRUE(w->valueBox->text().isEmpty());
    route(w, "0001");
    EXPECT_EQ(plays, 1);
    w->valueBox->setText("12345");
    QTest::keyClick(w->valueBox, Qt::Key_Return);
    EXPECT_TRUE(lit(w->greenLamp));
    route(w, "0001");
    EXPECT_EQ(saved(codes[1], 12345), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE Remark = '工序1 测量值:12345 (手工输入)'"), 1);
    EXPECT_EQ(log.takeAll(), "");
}

TEST_P(MeasureStations, TwoStepStationSavesBothStepsAndFinishesTheProduct) {
    build(2);
    limits(0, 0, 1);
    limits(1, 10, 20);
    const qint64 task = f.addTask(t.db(), 1);
    auto* w = open<TfrmMeasureDoubleDZ>(8);
    ASSERT_NE(w, nullptr) << log.takeAll().toStdString();
    EXPECT_EQ(w->windowTitle(), "功能8--工序1");
    EXPECT_EQ(w->valueBox->text(), "0 Ω");
    // Polled always, product or not.
    QByteArray asked;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (asked += meter.take()).contains("?\n"); }, 5000));
    w->pollTimer->stop();
    scan(w, codes[0]);
    send("\x02+0.5 O\x03\r\n");
    send("+0.5 O\r\n+0.6 O\r\n");  // two replies in one block: unreadable
    EXPECT_FALSE(lit(w->yellowLamp));
    EXPECT_FALSE(lit(w->greenLamp));
    send("+0.5 O\r\n");
    EXPECT_TRUE(lit(w->greenLamp));
    route(w, "0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(saved(codes[0], 0.5), 1);
    // On to the second step with the product kept and its own limits.
    EXPECT_TRUE(w->secondTest->isChecked());
    EXPECT_EQ(w->minBox->text(), "10");
    EXPECT_EQ(w->windowTitle(), "功能8--工序2");
    EXPECT_TRUE(w->routingBox->isEnabled());
    EXPECT_EQ(w->scanBox->text(), codes[0]);
    route(w, "0001");  // nothing read for the second step yet
    EXPECT_EQ(steps(codes[0]), 1);
    send("+15 O\r\n", 2);
    EXPECT_EQ(w->valueBox->text(), "15Ω");
    route(w, "0001");
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(saved(codes[0], 15), 1);
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE CrtCode = :c", {{":c", codes[0]}}), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", task}}), 1);
    EXPECT_TRUE(w->firstTest->isChecked());
    EXPECT_TRUE(w->scanBox->text().isEmpty());
    EXPECT_EQ(w->finishedList->topLevelItemCount(), 1);  // the product, once
}

// A reading that changed after a good one withdraws it: the save judges
// the latest reading (outside: the alarm, nothing saved; inside but not yet
// repeated: wait for it), and saves only the latest once it holds. After a
// save the value box shows nothing measured in the station's own unit.
TEST_P(MeasureStations, ASupersededReadingIsNeitherJudgedNorSaved) {
    build(3);
    struct Row {
        int function;
        double min, max;
        const char *good, *bad, *near;
        double nearValue;
        const char* shown;    // the good reading in the value box
        const char* badShown;  // the bad one, shown as soon as it comes (issue 43)
        const char* cleared;  // the value box after the save
    };
    const Row rows[] = {
        {5, 12.3, 12.4, "+12.34\r\n", "+12.90\r\n", "+12.36\r\n", 12.36, "12.34mm", "12.9mm", "0.00mm"},
        {6, 12.3, 12.4, "-12.34\r\n", "-12.90\r\n", "-12.36\r\n", 12.36, "12.34mm", "12.9mm", "0.00mm"},
        {7, 12000, 13000, "+12.5 KO\r\n", "+20 KO\r\n", "+12.6 KO\r\n", 12600, "12500Ω", "20000Ω", "0.00Ω"},
    };
    int product = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.function);
        limits(0, r.min, r.max);
        auto* w = open(r.function);
        ASSERT_NE(w, nullptr);
        w->pollTimer->stop();
        // One reading of the instrument, as the station counts it.
        const auto reading = [&](const char* bytes) {
            if (r.function == 7) {
                w->poll();
                send(bytes);
            } else {
                send(bytes, 3);
            }
        };
        const QString code = codes[product++];
        scan(w, code);
        reading(r.good);
        reading(r.good);
        ASSERT_TRUE(lit(w->greenLamp));
        EXPECT_EQ(w->valueBox->text(), QString::fromUtf8(r.shown));
        // Outside the limits, not yet repeated: the good reading is gone,
        // and the box shows the reading the alarm is about.
        reading(r.bad);
        EXPECT_FALSE(lit(w->greenLamp));
        EXPECT_EQ(w->valueBox->text(), QString::fromUtf8(r.badShown));
        const int before = plays;
        route(w, "0001");
        EXPECT_EQ(plays, before + 1);
        EXPECT_EQ(steps(code), 0);
        EXPECT_EQ(w->valueBox->text(), QString::fromUtf8(r.badShown));
        // Inside the limits, not yet repeated: the station waits for it.
        reading(r.near);
        route(w, "0001");
        EXPECT_EQ(w->warningLabel->text(), measure_text::unsteadyReading);
        EXPECT_EQ(steps(code), 0);
        reading(r.near);
        EXPECT_TRUE(lit(w->greenLamp));
        route(w, "0001");
        EXPECT_EQ(saved(code, r.nearValue), 1);
        EXPECT_EQ(steps(code), 1);
        EXPECT_EQ(w->valueBox->text(), QString::fromUtf8(r.cleared));
        EXPECT_EQ(log.takeAll(), "");
        pcs.clear();
    }
}

// The instrument's device goes away under an open port: the port is
// closed at once (no read loop), shown closed, and the operator is told
// once; "打开端口" opens it again when the device is back.
TEST_P(MeasureStations, ALostPortIsClosedToldOnceAndOpensAgain) {
    build(3);
    limits(0, 12, 13);
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyMETER");
    ASSERT_TRUE(QFile::link(meter.device(), link));
    const QString line = QStringLiteral("ComName=%1,BaudRate=9600,Parity=None,ByteSize=8,StopBits=1").arg(link);
    Start& s = startAs(4, &line);
    auto* w = dynamic_cast<TfrmMeasureBase*>(s.window.get());
    ASSERT_NE(w, nullptr) << log.takeAll().toStdString();
    w->show();
    ASSERT_TRUE(w->port().isOpen()) << w->portProblem().toStdString();
    EXPECT_TRUE(lit(w->portOnImage));

    meter.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->port().isOpen(); }, 5000));
    EXPECT_TRUE(lit(w->portOffImage));
    EXPECT_FALSE(lit(w->portOnImage));
    EXPECT_TRUE(w->portProblem().startsWith(link)) << w->portProblem().toStdString();
    const QString told = log.takeAll();
    EXPECT_TRUE(told.startsWith("串口 " + link + " 已断开")) << told.toStdString();
    EXPECT_EQ(told.count("已断开"), 1);
    // Nothing more comes of the lost device.
    QTest::qWait(300);
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_FALSE(w->port().isOpen());

    // The adapter is plugged in again under the same name.
    test::FakeInstrument again;
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(again.device(), link));
    w->openPortAction->trigger();
    ASSERT_TRUE(w->port().isOpen()) << w->portProblem().toStdString();
    EXPECT_TRUE(lit(w->portOnImage));
    int got = 0;
    auto deliver = w->port().onBlock;
    w->port().onBlock = [&](const QByteArray& b) {
        ++got;
        deliver(b);
    };
    scan(w, codes[0]);
    for (int i = 0; i < 3; ++i) {
        const int before = got;
        again.write("+  12.50 g\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return got > before; }, 5000));
    }
    EXPECT_EQ(w->valueBox->text(), "12.5g");
    EXPECT_EQ(log.takeAll(), "");
    pcs.clear();
}

struct PortRow {
    const char* name;
    int lineKind;  // 0: good, 1: no file, 2: bad baud, 3: no such device, 4: 1.5 stop bits
    const char* message;
};

TEST_P(MeasureStations, APortFileProblemIsToldAndTheWindowStaysWithThePortClosed) {
    build(3);
    const PortRow rows[] = {
        {"good", 0, ""},
        {"no file", 1, "串口设置文件 DB/IniCom.ini 不存在或是空的"},
        {"bad baud", 2, "串口设置文件 DB/IniCom.ini 的波特率不是数字: fast"},
        {"no device", 3, ""},
    };
    for (const PortRow& r : rows) {
        QString line = portLine();
        if (r.lineKind == 2) line.replace("9600", "fast");
        if (r.lineKind == 3) line = "ComName=/nonexistent/ttyX,BaudRate=9600,Parity=None,ByteSize=8,StopBits=1";
        Start& s = startAs(4, r.lineKind == 1 ? nullptr : &line);
        EXPECT_EQ(s.outcome, Start::Outcome::Window) << r.name;
        auto* w = dynamic_cast<TfrmMeasureBase*>(s.window.get());
        ASSERT_NE(w, nullptr) << r.name;
        EXPECT_EQ(log.takeAll(), QString::fromUtf8(r.message)) << r.name;
        EXPECT_EQ(w->port().isOpen(), r.lineKind == 0) << r.name;
        EXPECT_EQ(w->portOffImage->isHidden(), r.lineKind == 0) << r.name;
        if (r.lineKind == 3) {
            // Issue 43: "打开端口" with the instrument still missing says so in
            // words, with the port and the system's reason.
            w->openPortAction->trigger();
            const QString told = log.takeAll();
            EXPECT_TRUE(told.startsWith("打开端口失败：/nonexistent/ttyX: ")) << told.toStdString();
            EXPECT_GT(told.section('\n', 0, 0).size(), QString("打开端口失败：/nonexistent/ttyX: ").size())
                << told.toStdString();
            EXPECT_FALSE(w->port().isOpen());
        }
        pcs.clear();
    }
    // The right is a whole number of the list.
    db::exec(t.db(), "UPDATE tabPower SET Qx = '1,10001,' WHERE Acct = 'op'");
    const QString line = portLine();
    auto* w = dynamic_cast<TfrmMeasureBase*>(startAs(4, &line).window.get());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->CheckPortRight());
    EXPECT_TRUE(w->portSettingsAction->isVisible());
}

TEST_P(MeasureStations, ATwoStepStationNeedsAStepAfterItsOwn) {
    build(2);
    db::exec(t.db(), "UPDATE tabWorkFlow SET modelNO = 8 WHERE ID = :id", {{":id", f.steps[1]}});
    Pc pc;
    pc.home = std::make_unique<test::FloorpostHome>(t.settings(), f.line, f.stations[1]);
    const QString line = portLine();
    WritePortLine(pc.home->path(), line);
    pc.dm = std::make_unique<station::TdmPublic>(pc.home->path());
    pc.start = startFloorpost(*pc.dm, loginAs);
    EXPECT_EQ(pc.start.outcome, Start::Outcome::Exit);
    EXPECT_EQ(log.takeAll(), "请选择单电阻测量程序!");
}

TEST_P(MeasureStations, PortSettingsDialogWritesAndAppliesAllFiveSettings) {
    build(3);
    db::exec(t.db(), "UPDATE tabPower SET Qx = '10001,' WHERE Acct = 'op'");
    auto* w = open(4);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->portSettingsAction->isVisible());
    QStringList seen;
    log.onDialog([&](QDialog& d) {
        auto* c = dynamic_cast<TfrmComm*>(&d);
        if (!c) return int(QDialog::Rejected);
        seen << c->windowTitle() << c->portBox->currentText() << c->baudBox->currentText();
        c->baudBox->setCurrentText("19200");
        c->parityBox->setCurrentText("Even");
        c->dataBitsBox->setCurrentText("7");
        c->stopBitsBox->setCurrentText("2");
        c->switchButton->click();  // the first click opens
        seen << c->switchButton->text() << c->windowTitle();
        c->switchButton->click();
        seen << c->switchButton->text();
        c->okButton->click();
        return c->result();
    });
    w->portSettingsAction->trigger();
    Dialogs::setRunner({});
    EXPECT_EQ(seen, QStringList({"通讯端口设置 STATUS: COM Port Closed", meter.device(), "9600", "关闭串口",
                                 "通讯端口设置 STATUS: " + meter.device() + " Opened 19200 Even 7 2", "打开串口"}));
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(ReadPortLine(pcs.back().home->path()),
              "ComName=" + meter.device() + ",BaudRate=19200,Parity=Even,ByteSize=7,StopBits=2");
    // The station opened its port again, with all five settings and XON/XOFF.
    ASSERT_TRUE(w->port().isOpen());
    const termios s = meter.lineSettings();
    EXPECT_EQ(cfgetospeed(&s), speed_t(B19200));
    // A pseudo-terminal keeps eight bits without parity whatever it is
    // told; the port says what it asked the driver for.
    const PortSettings asked = w->port().applied();
    EXPECT_EQ(QStringList({QString::number(asked.baud), asked.parity, asked.dataBits, asked.stopBits}),
              QStringList({"19200", "Even", "7", "2"}));
    EXPECT_TRUE(s.c_cflag & CSTOPB);
    EXPECT_TRUE((s.c_iflag & IXON) && (s.c_iflag & IXOFF));
    EXPECT_FALSE(s.c_cflag & CRTSCTS);
    // The readings still arrive.
    scan(w, codes[0]);
    send("+ 1 g\r\n", 3);
    EXPECT_EQ(w->valueBox->text(), "1g");

    // A baud rate that is no number is refused by the test button and by "确定".
    log.onDialog([&](QDialog& d) {
        auto* c = dynamic_cast<TfrmComm*>(&d);
        c->baudBox->setCurrentIndex(0);  // "Custom"
        c->baudBox->setEditable(true);
        c->baudBox->setEditText("fast");
        c->switchButton->click();
        c->okButton->click();
        return c->result();
    });
    w->portSettingsAction->trigger();
    Dialogs::setRunner({});
    EXPECT_EQ(log.takeAll(), "波特率设定有误\r 请重新输入|串口设置文件 DB/IniCom.ini 的波特率不是数字: fast");
    EXPECT_TRUE(ReadPortLine(pcs.back().home->path()).contains("BaudRate=19200"));
}

}  // namespace

MES_INSTANTIATE_ENGINES(MeasureStations);
