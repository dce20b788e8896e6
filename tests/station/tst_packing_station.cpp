// The packing station of Floorpost through its real window, offscreen, on
// every engine: products finished on two lines are packed at the packing
// place of their own line, booked once and counted once on their line; and
// many packing PCs at once through the station's own service.
#include "dialog_capture.h"
#include "floorpost_home.h"
#include "label_recorder.h"
#include "packing_service.h"
#include "qt_print.h"
#include "route_store.h"
#include "packing_fixture.h"

#include "barcode_text.h"
#include "check_in.h"
#include "dialogs.h"
#include "gbk.h"
#include "floor_dm.h"
#include "setup_duct.h"
#include "sql.h"
#include "floor_startup.h"
#include "station_route.h"
#include "test_db.h"
#include "work_flow.h"
#include "zvteclib.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include <vector>

using namespace mes;
using namespace mes::station;

namespace {

struct MessageLog : test::DialogCapture {
    MessageLog() : DialogCapture(Dialogs::Answer::Yes) {}
};

bool loginAs(station::TdmPublic& dm) {
    dm.run.CurUser = QStringLiteral("op");
    return true;
}

class PackingStation : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    MessageLog log;
    std::unique_ptr<test::LabelRecorder> recorder = std::make_unique<test::LabelRecorder>();
    test::LabelRecorder& labels = *recorder;

    struct Pc {
        std::unique_ptr<test::FloorpostHome> home;
        std::unique_ptr<station::TdmPublic> dm;
        Start start;
    };
    std::vector<Pc> pcs;

    QWidget* startPc(int line, int station) {
        Pc pc;
        pc.home = std::make_unique<test::FloorpostHome>(t.settings(), line, station);
        pc.dm = std::make_unique<station::TdmPublic>(pc.home->path());
        pc.start = startFloorpost(*pc.dm, loginAs);
        pcs.push_back(std::move(pc));
        return pcs.back().start.window.get();
    }
    static void scan(QLineEdit* box, const QString& code) {
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Walks CODE through the first station of window W.
    static void pass(TfrmWorkFlow* w, const QString& code) {
        scan(w->scanBox, code);
        w->moCurRout->setPlainText(QStringLiteral("0001"));
        QTest::keyClick(w->moCurRout, Qt::Key_Return);
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
};

TEST_P(PackingStation, TwoLinesPackTheirOwnProducts) {
    const test::PackingLines p = test::PackingLines::build(t.db(), 100);
    const QStringList a = p.f.registerProducts(t.db(), "A", 6);
    const QStringList b = p.f.registerProducts(t.db(), "B", 3);
    auto* first1 = dynamic_cast<TfrmWorkFlow*>(startPc(p.f.line, p.firstStation()));
    auto* first2 = dynamic_cast<TfrmWorkFlow*>(startPc(p.line2, p.firstStation()));
    auto* pack1 = dynamic_cast<TfrmSetupDuct*>(startPc(p.f.line, p.packingStation()));
    auto* pack2 = dynamic_cast<TfrmSetupDuct*>(startPc(p.line2, p.packingStation()));
    ASSERT_TRUE(first1 && first2 && pack1 && pack2) << log.takeAll().toStdString();
    EXPECT_EQ(pack1->windowTitle(), "包装入库--工序2");
    EXPECT_EQ(pack1->saveAction->text(), "包  装 ");
    EXPECT_EQ(pack1->PutupNum->value(), 40);
    EXPECT_TRUE(pack1->CheAutoputup->isChecked());
    pack1->PutupNum->setValue(3);
    pack2->PutupNum->setValue(3);
    for (const QString& c : a) pass(first1, c);
    for (const QString& c : b) pass(first2, c);
    EXPECT_EQ(log.takeAll(), "");

    // A product that skipped the first station is refused by the route.
    const QStringList stray = p.f.registerProducts(t.db(), "C", 1);
    scan(pack1->scanBox, stray[0]);
    EXPECT_EQ(log.takeAll(), "正确工位是: G1");

    // Interleaved scans at both places; a trailing blank is the same code.
    for (int i = 0; i < 3; ++i) {
        scan(pack1->scanBox, a[i] + QStringLiteral(" "));
        scan(pack2->scanBox, b[i]);
        if (i == 0) {
            scan(pack1->scanBox, a[0]);  // listed already: refused silently
            EXPECT_EQ(pack1->dayList().size(), 1);
        }
    }
    EXPECT_EQ(pack1->dayList().size(), 3);
    EXPECT_EQ(pack1->finishedList->topLevelItemCount(), 3);
    QCoreApplication::processEvents();  // the queued automatic packs
    EXPECT_EQ(log.takeAll(), "数据保存保存完毕！|数据保存保存完毕！");
    const QString code1 = pack1->lastCode(), code2 = pack2->lastCode();
    ASSERT_EQ(code1.size(), 15);
    // "BZ", the product's own code ("000001" when it has none) in five
    // places, the year letter, the day of the year and a fresh serial.
    EXPECT_EQ(code1, productBarcode("BZ", "000001", QDate::currentDate(), code1.right(4).toInt()));
    EXPECT_NE(code1, code2);
    EXPECT_TRUE(pack1->dayList().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2 AND ClientNo IS NULL"), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db::scalar(t.db(), "SELECT FCode FROM tabProEnter WHERE BarCode = :b", {{":b", a[i]}}).toString(), code1);
        EXPECT_EQ(db::scalar(t.db(), "SELECT FCode FROM tabProEnter WHERE BarCode = :b", {{":b", b[i]}}).toString(), code2);
    }
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task1}}), 3);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task2}}), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE Instore = 1"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE ToWork = '包装完成待入库' AND ToworkID = -1 "
                    "AND Remark = '工序2完成'"), 6);
    EXPECT_EQ(labels.calls.mid(0, 5), (QStringList{"load ZvTecPutUp.ini", "field 1=" + code1, "field 2=" + code1,
                                                   "field 3=合格", "print 1"}));
    EXPECT_EQ(labels.prints(), 2);

    // Stored products are refused with the message.
    scan(pack1->scanBox, a[0]);
    EXPECT_EQ(log.takeAll(), "该产品已经入库！");

    // Without automatic packing the list grows past the quantity until
    // "包  装 " is pressed; an empty list is refused.
    pack1->CheAutoputup->setChecked(false);
    for (int i = 3; i < 6; ++i) scan(pack1->scanBox, a[i]);
    QCoreApplication::processEvents();
    EXPECT_EQ(pack1->dayList().size(), 3);
    EXPECT_EQ(log.takeAll(), "");
    pack1->saveAction->trigger();
    EXPECT_EQ(log.takeAll(), "数据保存保存完毕！");
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task1}}), 6);
    pack1->saveAction->trigger();
    EXPECT_EQ(log.takeAll(), "没有产品可以入库！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 3);
}

TEST_P(PackingStation, AFullListLeftFromBeforePacksOnceAtStart) {
    const test::PackingLines p = test::PackingLines::build(t.db(), 100);
    const QStringList a = p.f.registerProducts(t.db(), "A", 2);
    for (const QString& c : a)
        db::exec(t.db(), "INSERT INTO tempEnter (EnterDate, DuctID, DuctNO, Ductname, barcode, finFlag, PlaceID) "
                         "VALUES ('2026-12-16', :d, 'P001', '智能电表', :b, 0, :p)",
                 {{":d", p.f.product}, {":b", c}, {":p", QStringLiteral("%1/%2").arg(p.f.line).arg(p.packingStation())}});
    // A failing store entry (one product already booked) must not loop.
    db::exec(t.db(), "INSERT INTO tabProEnter (BarCode, FCode) VALUES (:b, 'OLD')", {{":b", a[1]}});
    auto* w = dynamic_cast<TfrmSetupDuct*>(startPc(p.f.line, p.packingStation()));
    ASSERT_NE(w, nullptr);
    w->PutupNum->setValue(2);
    w->LoadDayList();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QString shown = log.takeAll();
    EXPECT_EQ(shown.count("包装入库失败"), 1) << shown.toStdString();
    // Nothing of the failed pack stands: no code, no count, the list kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 0);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task1}}), 0);
    EXPECT_EQ(w->dayList().size(), 2);
    EXPECT_EQ(labels.prints(), 0);
    // Once the conflict is gone, the next reload packs once.
    db::exec(t.db(), "DELETE FROM tabProEnter");
    w->clearAction->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.takeAll(), "数据保存保存完毕！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task1}}), 2);
}

// Several packing PCs per line at once, each scanning every product of its
// line in its own order: each product is packed and stored once, each
// package holds products of one line only, and the done counts are exact.
TEST_P(PackingStation, ManyPackingPcsAtOnce) {
    const int perLine = 24;
    const test::PackingLines p = test::PackingLines::build(t.db(), 1000);
    const QStringList a = p.f.registerProducts(t.db(), "A", perLine);
    const QStringList b = p.f.registerProducts(t.db(), "B", perLine);
    auto setupAt = [&](db::Database& db, int line, int station) {
        StationSetup s;
        s.lineId = line;
        s.stationId = QString::number(station);
        s.user = QStringLiteral("op");
        s.step = LoadStationRoute(db, line, s.stationId).step;
        const StationProduct sp = LoadProduct(db, line, s.stationId, s.step);
        s.product = sp.product;
        return s;
    };
    for (int line : {p.f.line, p.line2}) {
        CheckIn first(t.db(), setupAt(t.db(), line, p.firstStation()));
        for (const QString& c : line == p.f.line ? a : b) {
            ASSERT_EQ(first.scan(c).kind, ScanResult::Kind::Accepted);
            ASSERT_EQ(first.save(QStringLiteral("0001")).kind, SaveResult::Kind::Saved);
        }
    }
    const int pcs = 4;
    std::atomic<int> emptyPacks{0};
    auto pack = [&](packing::PackingService& service) {
        packing::StoreOutcome o;
        const QString code = service.pack(p.f.product, QStringLiteral("000001"), &o);
        if (!code.isEmpty() && o.booked.isEmpty()) ++emptyPacks;
    };
    const QStringList errors = test::onEveryPc(t, pcs, [&](int pc, db::Database& db) {
        const int line = pc % 2 ? p.line2 : p.f.line;
        CheckIn checkIn(db, setupAt(db, line, p.packingStation()));
        packing::PackingService service(db, packing::stationPlace(line, QString::number(p.packingStation())), line);
        QStringList mine = line == p.f.line ? a : b;
        if (pc >= 2) std::reverse(mine.begin(), mine.end());
        for (const QString& c : mine) {
            if (service.standing(c) != packing::Standing::Free) continue;
            if (checkIn.scan(c).kind != ScanResult::Kind::Accepted) continue;
            const SaveResult r = savePackingStep(checkIn, service);
            if (r.kind == SaveResult::Kind::Failed) throw std::runtime_error(r.message.toStdString());
            if (service.list().size() >= 5) pack(service);
        }
        pack(service);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), 2 * perLine);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT BarCode) FROM tabProEnter"), 2 * perLine);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE ToWork = '包装完成待入库'"), 2 * perLine);
    // Each package is one line's: its products all start with that line's letter.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT FCode FROM tabProEnter GROUP BY FCode "
                    "HAVING COUNT(DISTINCT substr(BarCode, 1, 1)) <> 1) x"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode NOT IN (SELECT TmpCode FROM tabCrtCode WHERE iflag = 2)"), 0);
    // No package is registered empty, and no product is in two packages.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2 AND TmpCode NOT IN (SELECT FCode FROM tabProEnter)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT BarCode FROM tabProEnter GROUP BY BarCode "
                    "HAVING COUNT(DISTINCT FCode) > 1) x"), 0);
    EXPECT_EQ(emptyPacks.load(), 0) << "packs that returned a code and booked nothing";
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task1}}), perLine);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task2}}), perLine);
}

// A product holds one count in its task whichever of the office's store
// entry and its route's last station comes first, also when the finishing
// step is undone after; a scrapped product is never counted.
TEST_P(PackingStation, AProductIsCountedOnceWhateverTheOrder) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    auto checkInAt = [&](int index) {
        StationSetup s;
        s.lineId = f.line;
        s.stationId = QString::number(f.stations[index]);
        s.user = QStringLiteral("op");
        s.step = LoadStationRoute(t.db(), f.line, s.stationId).step;
        s.product = LoadProduct(t.db(), f.line, s.stationId, s.step).product;
        return std::make_unique<CheckIn>(t.db(), s);
    };
    const auto first = checkInAt(0), last = checkInAt(1);
    packing::PackingService office(t.db(), packing::officePlace(), 1);
    route::RouteStore routes(t.db());
    enum Act { Finish, Store, Scrap, Undo };
    struct Case {
        const char* name;
        QList<Act> acts;
        int counted;
    };
    const Case cases[] = {
        {"finished, then stored", {Finish, Store}, 1},
        {"stored, then finished", {Store, Finish}, 1},
        {"stored, finished, finish undone", {Store, Finish, Undo}, 1},
        {"finished, stored, finish undone", {Finish, Store, Undo}, 1},
        {"finished, finish undone", {Finish, Undo}, 0},
        {"scrapped, then stored", {Scrap, Store}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = f.registerProducts(t.db(), QStringLiteral("C%1-").arg(++n), 1)[0];
        const qint64 task = f.addTask(t.db(), 10);
        ASSERT_EQ(first->scan(code).kind, ScanResult::Kind::Accepted);
        ASSERT_EQ(first->save(QStringLiteral("0001")).kind, SaveResult::Kind::Saved);
        const qint64 record = routes.findRecord(code);
        for (Act a : c.acts) {
            switch (a) {
            case Finish:
                ASSERT_EQ(last->scan(code).kind, ScanResult::Kind::Accepted);
                ASSERT_EQ(last->save(QStringLiteral("0001")).kind, SaveResult::Kind::Saved);
                break;
            case Store:
                ASSERT_TRUE(office.addEntry(code, *office.lookup(code)));
                ASSERT_EQ(office.storeEntry(QStringLiteral("LOT")).booked, QStringList{code});
                break;
            case Scrap:
                routes.scrap(record);
                break;
            case Undo:
                ASSERT_TRUE(routes.undoStep(
                    count("SELECT ID FROM tabCodeBringSub WHERE pID = :p AND isEnd = 1", {{":p", record}})));
                break;
            }
        }
        EXPECT_EQ(count("SELECT SUM(DoNumber) FROM tabCurTask"), c.counted);
        db::exec(t.db(), "DELETE FROM tabCurTask WHERE ID = :id", {{":id", task}});
    }
}

// The packing label through the real label library to a file printer: the
// job is byte for byte the TEC commands of the demo packing label with the
// packing code in the barcode and the text, and the fixed text of Config.ini.
TEST_P(PackingStation, PackingLabelJobIsExact) {
    recorder.reset();  // the real ZvTecLib
    const test::PackingLines p = test::PackingLines::build(t.db(), 100);
    const QStringList a = p.f.registerProducts(t.db(), "A", 1);
    auto* first = dynamic_cast<TfrmWorkFlow*>(startPc(p.f.line, p.firstStation()));
    auto* pack = dynamic_cast<TfrmSetupDuct*>(startPc(p.f.line, p.packingStation()));
    ASSERT_TRUE(first && pack);
    // The label files of the demo, their printer a file in this PC's home.
    const QString home = pcs.back().home->path();
    QFile config(QDir(home).filePath("Config.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray line = config.readAll().trimmed();
    config.close();
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(line + ",PutupText=" + toGbk(QStringLiteral("合格品")) + "\r\n");  // joins the first line
    config.close();
    const QDir demo(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB"));
    QFile in(demo.filePath("ZvTecPutUp.ini"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    text.replace("@HOME@", QFile::encodeName(home));
    QFile out(QDir(home).filePath("DB/ZvTecPutUp.ini"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    qputenv("TOVIC_HOME", QFile::encodeName(home));
    pass(first, a[0]);
    scan(pack->scanBox, a[0]);
    pack->saveAction->trigger();
    qunsetenv("TOVIC_HOME");
    EXPECT_EQ(log.takeAll(), "数据保存保存完毕！");
    const QString code = pack->lastCode();
    ASSERT_EQ(code.size(), 15);
    QFile job(QDir(home).filePath("tec-label.prn"));
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QByteArray printed = job.readAll();
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    QFile keep(QStringLiteral(MES_TEST_OUTPUT_DIR "/packing_label_%1.prn").arg(QString::fromStdString(GetParam())));
    if (keep.open(QIODevice::WriteOnly)) keep.write(QByteArray(printed).replace(code.toLatin1(), "@CODE@"));
    // The commands that carry the code, and one copy.
    const QByteArray c = code.toLatin1();
    EXPECT_TRUE(printed.startsWith("{D0630,0800,0600|}\r\n{AX;+000,+000,+00|}\r\n{AY;+00,0|}\r\n{C|}\r\n"
                                   "{XB00;0060,0120,9,1,03,0,0200=" + c + "|}\r\n{SG;0060,0030,"));
    EXPECT_TRUE(printed.endsWith("|}\r\n{LC;0020,0020,0780,0580,1,2|}\r\n{PC000;0060,0360,1,1,C,00,B=" + c +
                                 "|}\r\n{XS;I,0001,0000C4201|}\r\nTEC BARCODE PRINTER PAGE END\r\n"
                                 "TEC BARCODE PRINTER JOB END\r\n"));
    // Byte for byte the library's own job of that file with the code in
    // fields 1 and 2 and the text in field 3 (its rendered picture included).
    const QString direct = QDir(home).filePath("direct.prn");
    ASSERT_EQ(ZV_LoadFormatFile(QFile::encodeName(QDir(home).filePath("DB/ZvTecPutUp.ini")).constData()), 1);
    ZV_SetFieldValue(1, c.constData());
    ZV_SetFieldValue(2, c.constData());
    ZV_SetFieldValue(3, toGbk(QStringLiteral("合格品")).constData());
    ZV_SetPrinterName(QByteArray("file:" + QFile::encodeName(direct)).constData());
    ZV_PrintLabel(1);
    QFile directJob(direct);
    ASSERT_TRUE(directJob.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed, directJob.readAll());
}

MES_INSTANTIATE_ENGINES(PackingStation);

}  // namespace
