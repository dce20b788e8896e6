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
#include "db_error.h"
#include "dialogs.h"
#include "floor_dm.h"
#include "floor_startup.h"
#include "gbk.h"
#include "setup_duct.h"
#include "sql.h"
#include "station_route.h"
#include "test_db.h"
#include "work_flow.h"
#include "work_in_progress.h"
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

#include <algorithm>
#include <atomic>
#include <barrier>
#include <memory>
#include <mutex>
#include <vector>

using namespace mes;
using namespace mes::station;

namespace {

bool loginAs(station::TdmPublic& dm) {
    dm.run.CurUser = QStringLiteral("op");
    return true;
}

class PackingStation : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::DialogCapture log{Dialogs::Answer::Yes};  // every question answered Yes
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
        w->routingBox->setPlainText(QStringLiteral("0001"));
        QTest::keyClick(w->routingBox, Qt::Key_Return);
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    // What a station PC of LINE and STATION loads at start.
    static StationSetup setupAt(db::Database& db, int line, int station) {
        StationSetup s;
        s.lineId = line;
        s.stationId = QString::number(station);
        s.user = QStringLiteral("op");
        s.step = LoadStationRoute(db, line, s.stationId).step;
        s.product = LoadProduct(db, line, s.stationId, s.step).product;
        return s;
    }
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

// The packing station's failures say what was not done and what to do
// next, the server's one-line reason after it, as the check-in does.
TEST_P(PackingStation, AFailedLookupOrPackSaysWhatToDoNext) {
    const test::PackingLines p = test::PackingLines::build(t.db(), 100);
    const QStringList a = p.f.registerProducts(t.db(), "A", 2);
    auto* w = dynamic_cast<TfrmSetupDuct*>(startPc(p.f.line, p.packingStation()));
    ASSERT_NE(w, nullptr);
    w->CheAutoputup->setChecked(false);
    const auto firstLine = [&] { return log.takeAll().section('\n', 0, 0); };

    db::exec(t.db(), "ALTER TABLE tempEnter RENAME TO tempEnterGone");
    w->ScanProduct(a[0]);
    EXPECT_EQ(firstLine(), checkin_text::scanFailed);
    w->LoadDayList();
    EXPECT_EQ(firstLine(), checkin_text::packingListFailed);
    db::exec(t.db(), "ALTER TABLE tempEnterGone RENAME TO tempEnter");

    db::exec(
        t.db(),
        "INSERT INTO tempEnter (EnterDate, DuctID, DuctNO, Ductname, barcode, finFlag, PlaceID) "
        "VALUES ('2026-12-16', :d, 'P001', '智能电表', :b, 0, :p)",
        {{":d", p.f.product}, {":b", a[1]}, {":p", QStringLiteral("%1/%2").arg(p.f.line).arg(p.packingStation())}});
    db::exec(t.db(), "ALTER TABLE tabProEnter RENAME TO tabProEnterGone");
    EXPECT_FALSE(w->LbtnOKClick());
    EXPECT_EQ(firstLine(), checkin_text::packFailed);
    db::exec(t.db(), "ALTER TABLE tabProEnterGone RENAME TO tabProEnter");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 1) << "the list is kept for the next 包装";
}

// A product on the list that is in store already (the office booked it
// after the station listed it) never blocks the place: the pack at start
// takes it off the list with a word and books the rest, once.
TEST_P(PackingStation, AFullListLeftFromBeforePacksOnceAtStart) {
    const test::PackingLines p = test::PackingLines::build(t.db(), 100);
    const QStringList a = p.f.registerProducts(t.db(), "A", 3);
    for (const QString& c : a)
        db::exec(
            t.db(),
            "INSERT INTO tempEnter (EnterDate, DuctID, DuctNO, Ductname, barcode, finFlag, PlaceID) "
            "VALUES ('2026-12-16', :d, 'P001', '智能电表', :b, 0, :p)",
            {{":d", p.f.product}, {":b", c}, {":p", QStringLiteral("%1/%2").arg(p.f.line).arg(p.packingStation())}});
    db::exec(t.db(), "INSERT INTO tabProEnter (BarCode, FCode) VALUES (:b, 'OLD')", {{":b", a[1]}});
    auto* w = dynamic_cast<TfrmSetupDuct*>(startPc(p.f.line, p.packingStation()));
    ASSERT_NE(w, nullptr);
    w->PutupNum->setValue(3);
    w->LoadDayList();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.takeAll(), "以下产品已经入库，已从包装列表中删除：\n" + a[1] + "|数据保存保存完毕！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 1);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", p.task1}}), 2);
    EXPECT_EQ(db::scalar(t.db(), "SELECT FCode FROM tabProEnter WHERE BarCode = :b", {{":b", a[1]}}).toString(), "OLD");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter WHERE FCode = :c", {{":c", w->lastCode()}}), 2);
    EXPECT_TRUE(w->dayList().isEmpty());
    EXPECT_EQ(labels.prints(), 1);
    // Nothing is left to pack again.
    w->clearAction->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.takeAll(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2"), 1);
}

// Issue 43: the office books a product between the packing station's scan
// and its save. The save lists nothing and saves no step: it says the
// product is in store. The office's listing re-checks the same way.
TEST_P(PackingStation, AProductStoredSinceTheScanIsNotListed) {
    const test::PackingLines p = test::PackingLines::build(t.db(), 100);
    const QStringList a = p.f.registerProducts(t.db(), "A", 2);
    CheckIn first(t.db(), setupAt(t.db(), p.f.line, p.firstStation()));
    for (const QString& c : a) {
        ASSERT_EQ(first.scan(c).kind, ScanResult::Kind::Accepted);
        ASSERT_EQ(first.save(QStringLiteral("0001")).kind, SaveResult::Kind::Saved);
    }
    CheckIn packer(t.db(), setupAt(t.db(), p.f.line, p.packingStation()));
    packing::PackingService station(t.db(), packing::stationPlace(p.f.line, QString::number(p.packingStation())),
                                    p.f.line);
    packing::PackingService office(t.db(), packing::officePlace(), 1);
    ASSERT_EQ(station.standing(a[0]), packing::Standing::Free);
    ASSERT_EQ(packer.scan(a[0]).kind, ScanResult::Kind::Accepted);
    office.addEntry(a[0], *office.lookup(a[0]));
    ASSERT_EQ(office.storeEntry(QStringLiteral("LOT")).booked, QStringList{a[0]});
    const SaveResult r = savePackingStep(packer, station);
    EXPECT_EQ(r.kind, SaveResult::Kind::Refused);
    EXPECT_EQ(r.message, packing::packing_text::stored);
    EXPECT_TRUE(station.list().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE ToWork = '包装完成待入库'"), 0);
    EXPECT_TRUE(station.pack(p.f.product, QStringLiteral("000001")).isEmpty());

    // The office lists a product that a station booked since its check.
    ASSERT_EQ(packer.scan(a[1]).kind, ScanResult::Kind::Accepted);
    ASSERT_EQ(savePackingStep(packer, station).kind, SaveResult::Kind::Saved);
    ASSERT_FALSE(station.pack(p.f.product, QStringLiteral("000001")).isEmpty());
    office.addEntry(a[1], *office.lookup(a[1]));
    EXPECT_TRUE(office.list().isEmpty());
    EXPECT_EQ(count("SELECT SUM(DoNumber) FROM tabCurTask"), 2);
}

// Several packing PCs per line at once, each scanning every product of its
// line in its own order: each product is packed and stored once, each
// package holds products of one line only, and the done counts are exact.
TEST_P(PackingStation, ManyPackingPcsAtOnce) {
    const int perLine = 24;
    const test::PackingLines p = test::PackingLines::build(t.db(), 1000);
    const QStringList a = p.f.registerProducts(t.db(), "A", perLine);
    const QStringList b = p.f.registerProducts(t.db(), "B", perLine);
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

// Issue 43: on a wide screen the packing list takes its share of the
// window: a 25-character code shows whole, not cut.
TEST_P(PackingStation, ThePackingListShowsWholeCodesOnAWideWindow) {
    const test::PackingLines p = test::PackingLines::build(t.db(), 100);
    const QString code = p.f.registerProducts(t.db(), "PACKWIDE-2026-12-17-A", 1)[0];
    ASSERT_EQ(code.size(), 25);
    auto* first = dynamic_cast<TfrmWorkFlow*>(startPc(p.f.line, p.firstStation()));
    auto* pack = dynamic_cast<TfrmSetupDuct*>(startPc(p.f.line, p.packingStation()));
    ASSERT_TRUE(first && pack);
    pass(first, code);
    pack->showNormal();
    pack->setWindowState(Qt::WindowNoState);
    pack->resize(1600, 1000);
    scan(pack->scanBox, code);
    QCoreApplication::processEvents();
    ASSERT_EQ(pack->width(), 1600);
    ASSERT_EQ(pack->finishedList->topLevelItemCount(), 1);
    QTreeWidget* list = pack->finishedList;
    const int column = 3;  // "条码"
    ASSERT_EQ(list->headerItem()->text(column), "条码");
    // The text and the item's margins on both sides fit the column, and the
    // column lies inside the list's view.
    const int need = list->fontMetrics().horizontalAdvance(code) + 12;
    EXPECT_GE(list->header()->sectionSize(column), need) << "list width " << list->width();
    EXPECT_LE(list->header()->sectionViewportPosition(column) + need, list->viewport()->width());
    EXPECT_GE(pack->finishedPanel->width(), 1600 / 4);
    QDir().mkpath(MES_TEST_OUTPUT_DIR);
    pack->grab().save(
        QStringLiteral(MES_TEST_OUTPUT_DIR "/packing_station_wide_%1.png").arg(QString::fromStdString(GetParam())));
}

// Issue 43: two packing PCs of one place and an office PC work on the same
// products at once, round after round, each in its own order, as operators
// do. Whoever comes second sees what the first did: no pack or store entry
// ever fails (no place is left blocked), every list ends empty, and each
// product is booked once and counted once.
TEST_P(PackingStation, PackingPcsAndTheOfficeOnTheSameProductsLeaveNoPlaceBlocked) {
    const bool pg = GetParam() == "postgres";
    const int rounds = pg ? 30 : 12, perRound = 8;
    const test::PackingLines p = test::PackingLines::build(t.db(), 1000000);
    CheckIn first(t.db(), setupAt(t.db(), p.f.line, p.firstStation()));
    const QString place = packing::stationPlace(p.f.line, QString::number(p.packingStation()));
    packing::PackingService station(t.db(), place, p.f.line);
    packing::PackingService office(t.db(), packing::officePlace(), p.f.line);
    QStringList failures;
    int total = 0;
    for (int round = 0; round < rounds; ++round) {
        const QStringList codes = p.f.registerProducts(t.db(), QStringLiteral("R%1-").arg(round), perRound);
        for (const QString& c : codes) {
            ASSERT_EQ(first.scan(c).kind, ScanResult::Kind::Accepted);
            ASSERT_EQ(first.save(QStringLiteral("0001")).kind, SaveResult::Kind::Saved);
        }
        total += perRound;
        std::barrier start(3);
        failures << test::onEveryPc(t, 3, [&](int pc, db::Database& db) {
            start.arrive_and_wait();
            QStringList mine = codes;
            if (pc == 1) std::reverse(mine.begin(), mine.end());
            if (pc == 2) std::rotate(mine.begin(), mine.begin() + perRound / 2, mine.end());
            int n = 0;
            if (pc < 2) {
                CheckIn packer(db, setupAt(db, p.f.line, p.packingStation()));
                packing::PackingService service(db, place, p.f.line);
                for (const QString& c : mine) {
                    if (service.standing(c) != packing::Standing::Free) continue;
                    if (packer.scan(c).kind != ScanResult::Kind::Accepted) continue;
                    const SaveResult r = savePackingStep(packer, service);
                    if (r.kind == SaveResult::Kind::Failed) throw std::runtime_error(r.message.toStdString());
                    if (++n % 3 == 0) service.pack(p.f.product, QStringLiteral("000001"));
                }
                return;
            }
            packing::PackingService service(db, packing::officePlace(), p.f.line);
            for (const QString& c : mine) {
                if (service.standing(c) != packing::Standing::Free) continue;
                if (const auto info = service.lookup(c)) service.addEntry(c, *info);
                if (++n % 2 == 0) service.storeEntry(QStringLiteral("LOT"));
            }
        });
        // Both places take what is left: neither may be stopped.
        try {
            station.pack(p.f.product, QStringLiteral("000001"));
            office.storeEntry(QStringLiteral("LOT"));
        } catch (const db::DbError& e) {
            failures << QStringLiteral("round %1: %2").arg(round).arg(e.text());
        }
        if (!station.list().isEmpty() || !office.list().isEmpty())
            failures << QStringLiteral("round %1: a list left with products").arg(round);
        if (failures.size() > 3) break;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), total);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT BarCode) FROM tabProEnter"), total);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE Instore = 1"), total);
    EXPECT_EQ(count("SELECT SUM(DoNumber) FROM tabCurTask"), total);
    // No package registered empty.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM tabCrtCode WHERE iflag = 2 AND TmpCode NOT IN (SELECT FCode FROM tabProEnter)"), 0);
}

// Issue 43: the office books products that have no route record yet while
// the only station of a one-step route checks them in, each product at the
// same moment on both, round after round. Each product is counted once, and
// each route record says the product is in store (no product stays in the
// work in progress).
TEST_P(PackingStation, OfficeStoreAgainstAOneStepStationCountsEachProductOnce) {
    const bool pg = GetParam() == "postgres";
    const int rounds = pg ? 40 : 10, perRound = 5;
    const test::Factory f = test::Factory::build(t.db(), {.steps = 1});
    f.addTask(t.db(), 1000000);
    std::mutex m;
    QStringList failures;
    auto fail = [&](const QString& why) {
        std::lock_guard<std::mutex> g(m);
        failures << why;
    };
    int total = 0;
    for (int round = 0; round < rounds; ++round) {
        const QStringList codes = f.registerProducts(t.db(), QStringLiteral("N%1-").arg(round), perRound);
        total += perRound;
        std::barrier sync(2);
        failures << test::onEveryPc(t, 2, [&](int pc, db::Database& db) {
            // Nothing throws out of the loop: the other PC waits at the barrier.
            std::unique_ptr<CheckIn> only;
            std::unique_ptr<packing::PackingService> office;
            try {
                if (pc == 0)
                    only = std::make_unique<CheckIn>(db, setupAt(db, f.line, f.stations[0]));
                else
                    office = std::make_unique<packing::PackingService>(db, packing::officePlace(), f.line);
            } catch (const std::exception& e) {
                fail(QString::fromStdString(e.what()));
            }
            for (const QString& c : codes) {
                sync.arrive_and_wait();
                try {
                    if (only) {
                        if (only->scan(c).kind != ScanResult::Kind::Accepted)
                            fail(c + QStringLiteral(": scan refused"));
                        else if (const SaveResult r = only->save(QStringLiteral("0001"));
                                 r.kind != SaveResult::Kind::Saved)
                            fail(c + QStringLiteral(": ") + r.message);
                    } else if (office) {
                        office->addEntry(c, *office->lookup(c));
                        if (office->storeEntry(QStringLiteral("LOT")).booked != QStringList{c})
                            fail(c + QStringLiteral(": not booked"));
                    }
                } catch (const std::exception& e) {
                    fail(c + QStringLiteral(": ") + QString::fromStdString(e.what()));
                }
            }
        });
        if (count("SELECT SUM(DoNumber) FROM tabCurTask") != total) {
            failures << QStringLiteral("round %1: %2 counts for %3 products")
                            .arg(round)
                            .arg(count("SELECT SUM(DoNumber) FROM tabCurTask"))
                            .arg(total);
            break;
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_EQ(count("SELECT SUM(DoNumber) FROM tabCurTask"), total);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), total);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE iType = 1 AND Instore = 1"), total);
}

// Issue 43: a product booked into store before its first station made its
// route record leaves the work in progress: the record starts as stored, and
// the route's last station does not count it again.
TEST_P(PackingStation, AProductStoredBeforeItsFirstStationIsNoWorkInProgress) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const qint64 task = f.addTask(t.db(), 10);
    const QStringList codes = f.registerProducts(t.db(), "W", 2);
    packing::PackingService office(t.db(), packing::officePlace(), f.line);
    office.addEntry(codes[0], *office.lookup(codes[0]));
    ASSERT_EQ(office.storeEntry(QStringLiteral("LOT")).booked, QStringList{codes[0]});
    CheckIn first(t.db(), setupAt(t.db(), f.line, f.stations[0]));
    CheckIn last(t.db(), setupAt(t.db(), f.line, f.stations[1]));
    for (const QString& c : codes) {
        ASSERT_EQ(first.scan(c).kind, ScanResult::Kind::Accepted);
        ASSERT_EQ(first.save(QStringLiteral("0001")).kind, SaveResult::Kind::Saved);
    }
    EXPECT_EQ(count("SELECT Instore FROM tabCodeBring WHERE CrtCode = :c", {{":c", codes[0]}}), 1);
    EXPECT_EQ(count("SELECT Instore FROM tabCodeBring WHERE CrtCode = :c", {{":c", codes[1]}}), 0);
    QStringList inProgress;
    for (const quality::WipRow& r : quality::wipRows(quality::loadWorkInProgress(t.db()))) inProgress << r.code;
    EXPECT_EQ(inProgress, QStringList{codes[1]});
    ASSERT_EQ(last.scan(codes[0]).kind, ScanResult::Kind::Accepted);
    const SaveResult r = last.save(QStringLiteral("0001"));
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.counted);
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :id", {{":id", task}}), 1);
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
        {"scrapped, then refused by the office packing", {Scrap, Store}, 0},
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
                if (office.addEntry(code, *office.lookup(code)) == packing::Listing::Scrapped) {
                    // Never listed, so never stored: the stations' rule.
                    EXPECT_EQ(office.standing(code), packing::Standing::Free);
                    break;
                }
                ASSERT_EQ(office.standing(code), packing::Standing::Listed);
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
