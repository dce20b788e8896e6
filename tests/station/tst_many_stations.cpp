// Many station PCs at once on one PostgreSQL database, each with its own
// connection and thread: products pass a five-station route while several
// PCs serve each station (so the same product is scanned at two PCs at
// once, and a PC often saves a product another PC has just saved), some are
// sent back or on by routing codes, and finished products are packed and
// booked into store by several PCs at once. After the run every rule of the
// route records holds and every count is exact.
#include "check_in.h"
#include "db_error.h"
#include "station_fixture.h"
#include "station_route.h"

#include "procedures.h"
#include "sql.h"
#include "tally_recount.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QHash>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>

using namespace mes;
using namespace mes::station;

namespace {

constexpr int kSteps = 5;
constexpr int kPcsPerStation = 4;  // 20 station PCs
constexpr int kProducts = 1000;
constexpr int kNeed = 2;          // material per product at the second station; the stock holds exactly enough

// Routing codes on the way: every 20th product is sent back from the third
// station to the first once ("R901"); others go on with "转向下一工位"
// ("R902") at the fourth or the last station, which finishes them.
bool reworked(int product) { return product % 20 == 0; }
bool onwardAt(int product, int step) {
    return (step == 3 && product % 7 == 3) || (step == kSteps - 1 && product % 11 == 5);
}

const QString kCameBack = QStringLiteral("the product came back to this station since the scan");

class ManyStations : public ::testing::TestWithParam<std::string> {};

TEST_P(ManyStations, InvariantsHoldAndCountsAreExact) {
    if (GetParam() != "postgres") GTEST_SKIP() << "a factory of many PCs runs on PostgreSQL";
    test::TestDatabase t(GetParam());
    int reworks = 0, onwards = 0;
    for (int p = 0; p < kProducts; ++p) {
        reworks += reworked(p);
        for (int step = 0; step < kSteps; ++step) onwards += onwardAt(p, step);
    }
    // Reworked products pass the second station twice.
    const test::Factory f = test::Factory::build(
        t.db(), {.steps = kSteps, .sibling = true, .autoNeed = kNeed, .stock = {700, 0, 800, 500.0 + reworks * kNeed}});
    db::exec(t.db(), "INSERT INTO tabRouting (RoutNo, Routname, Remark, ToWork, toWorkID, iState) "
                     "VALUES ('R902', '让步', '轻微划痕', '转向下一工位', -1, 0)");
    const QStringList codes = f.registerProducts(t.db(), "MS", kProducts);
    const qint64 task1 = f.addTask(t.db(), kProducts / 3);
    const qint64 task2 = f.addTask(t.db(), kProducts - kProducts / 3);
    const double stockBefore = db::scalar(t.db(), "SELECT SUM(SNumber) FROM tabWorkshopDuct").toDouble();
    int expectedSaves[kSteps];
    for (int step = 0; step < kSteps; ++step) expectedSaves[step] = kProducts + (step <= 2 ? reworks : 0);
    auto place = [](int pc) { return QStringLiteral("BOX-%1").arg(pc); };

    std::atomic<int> saved[kSteps] = {};
    std::atomic<int> finished{0}, counted{0}, refusedSaves{0}, refusedScans{0}, booked{0};
    std::atomic<int> wrongStationTries{0}, wrongStationRefusals{0};
    std::atomic<bool> stop{false};
    // The step each product is at; only the PC that saves it moves it.
    std::vector<std::atomic<int>> stage(kProducts);
    std::vector<std::atomic<bool>> sentBack(kProducts);
    std::mutex m;
    QStringList errors;
    std::vector<std::thread> pcs;
    for (int step = 0; step < kSteps; ++step)
        for (int pc = 0; pc < kPcsPerStation; ++pc)
            pcs.emplace_back([&, step, pc] {
                try {
                    auto db = t.connect();
                    StationSetup s;
                    const RouteLoad load = LoadStationRoute(*db, f.line, QString::number(f.stations[step]));
                    s.lineId = f.line;
                    s.stationId = QString::number(f.stations[step]);
                    s.user = QStringLiteral("pc%1-%2").arg(step).arg(pc);
                    s.step = load.step;
                    const StationProduct p = LoadProduct(*db, f.line, s.stationId, s.step);
                    s.product = p.product;
                    s.siblings = p.siblings;
                    s.materials = p.materials;
                    CheckIn station(*db, s);
                    // A second window of the same station: it accepts a
                    // product with this one, then saves after this one has
                    // moved it on, a save at what is now a wrong station.
                    CheckIn twin(*db, s);
                    // A PC may hold a scan while its product goes round: a
                    // reworked product can be back at this station when the
                    // save lands, and the station rightly takes it. The run
                    // sends each product back once and counts the twin's
                    // saves as wrong, so under the record's lock (after the
                    // station's own check) such a save is turned away here:
                    // a second send-back, or the twin's save of a product
                    // whose latest step names this station again. Any other
                    // save the twin lands is a wrong-station save let through.
                    bool sendingBack = false;
                    station.setWithinSave([&](const QString& barcode) {
                        if (sendingBack && db::scalar(*db, "SELECT COUNT(*) FROM tabCodeBringSub s JOIN tabCodeBring r "
                                                           "ON r.ID = s.pID WHERE r.CrtCode = :b AND s.RoutNo = :r",
                                                      {{":b", barcode}, {":r", f.routingFail}})
                                                   .toInt() > 0)
                            throw db::DbError(db::DbError::Kind::Statement, kCameBack);
                    });
                    twin.setWithinSave([&](const QString& barcode) {
                        const QVariant next = db::scalar(
                            *db, "SELECT s.ToworkID FROM tabCodeBringSub s JOIN tabCodeBring r ON r.ID = s.pID "
                                 "WHERE r.CrtCode = :b ORDER BY s.ID DESC LIMIT 1",
                            {{":b", barcode}});
                        if (next.isValid() && next.toInt() == s.step.ID)
                            throw db::DbError(db::DbError::Kind::Statement, kCameBack);
                    });
                    auto cameBack = [](const SaveResult& r) {
                        return r.kind == SaveResult::Kind::Failed && r.message.contains(kCameBack);
                    };
                    std::mt19937 rng(step * 100 + pc);
                    while (!stop && saved[step].load() < expectedSaves[step]) {
                        // Each pass visits the products from another place,
                        // so PCs of a station meet on the same products.
                        const int start = static_cast<int>(rng() % kProducts);
                        bool worked = false;
                        for (int i = 0; i < kProducts && !stop && saved[step].load() < expectedSaves[step]; ++i) {
                            const int product = (start + i) % kProducts;
                            const QString code = codes[product];
                            const int at = stage[product].load();
                            if (at != step) {
                                // Now and then a product that has passed this
                                // station for good (beyond the rework point) is
                                // scanned again: it must be refused.
                                if (at > step && at > 2 && rng() % 50 == 0) {
                                    const ScanResult again = station.scan(code);
                                    if (again.kind != ScanResult::Kind::Refused || again.message.trimmed().endsWith(':'))
                                        throw std::runtime_error("a passed product was taken again");
                                    ++refusedScans;
                                }
                                continue;
                            }
                            worked = true;
                            const ScanResult sc = station.scan(code);
                            if (sc.kind == ScanResult::Kind::Failed) throw std::runtime_error(sc.message.toStdString());
                            if (sc.kind != ScanResult::Kind::Accepted) continue;  // another PC was quicker
                            const bool tryWrong = rng() % 25 == 0 && twin.scan(code).kind == ScanResult::Kind::Accepted;
                            QString routing = QStringLiteral("0001");
                            int next = step + 1;
                            if (step == 2 && reworked(product) && !sentBack[product]) {
                                routing = f.routingFail;
                                next = 0;
                            } else if (onwardAt(product, step)) {
                                routing = QStringLiteral("R902");
                            }
                            sendingBack = next == 0;
                            const SaveResult r = station.save(routing);
                            if (r.kind == SaveResult::Kind::Saved) {
                                if (next == 0) sentBack[product] = true;
                                stage[product] = next;
                                ++saved[step];
                                if (r.finished != (step == kSteps - 1))
                                    throw std::runtime_error("finished at the wrong station");
                                if (r.finished) {
                                    ++finished;
                                    // The packer puts it on this PC's packing list;
                                    // now and then a list is booked into store, by
                                    // its own PC or a neighbour's, at the same time.
                                    db::exec(*db, "INSERT INTO tempEnter (EnterDate, DuctID, DuctNO, Ductname, barcode, "
                                                  "finFlag, PlaceID) VALUES ('2026-12-17', :d, 'P001', '智能电表', :b, 0, :pl)",
                                             {{":d", f.product}, {":b", code}, {":pl", place(pc)}});
                                    if (rng() % 8 == 0)
                                        booked += int(db::addStore(*db, QStringLiteral("C%1").arg(pc),
                                                                   place(rng() % 2 ? pc : (pc + 1) % kPcsPerStation))
                                                          .size());
                                }
                                if (r.counted) ++counted;
                                // A double Enter after the save.
                                if (rng() % 4 == 0 && station.save("0001").kind != SaveResult::Kind::NoBarcode)
                                    throw std::runtime_error("a second Enter saved again");
                                if (tryWrong) {
                                    const SaveResult late = twin.save(QStringLiteral("0001"));
                                    if (cameBack(late)) continue;
                                    ++wrongStationTries;
                                    if (late.kind != SaveResult::Kind::Refused || late.message.trimmed().endsWith(':'))
                                        throw std::runtime_error("a save at a wrong station was not refused: " +
                                                                 late.message.toStdString());
                                    ++wrongStationRefusals;
                                }
                            } else if (r.kind == SaveResult::Kind::Refused || cameBack(r)) {
                                ++refusedSaves;
                                twin.clear();
                            } else {
                                throw std::runtime_error(r.message.toStdString());
                            }
                        }
                        // A PC with nothing at its station waits, as an operator
                        // does: twenty PCs spinning on two cores would starve
                        // the server they wait for.
                        if (!worked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(m);
                    errors << QString::fromUtf8(e.what());
                    stop = true;  // let the others end
                }
            });
    // A run that stops moving fails with where it stood, not by the test
    // runner's timeout: each station's saves, the products left behind and
    // what the server's sessions wait on; then their statements are
    // cancelled, so every PC returns.
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(doneMutex);
        if (doneChanged.wait_for(lock, std::chrono::minutes(4), [&] { return done; })) return;
        lock.unlock();
        QString where = QStringLiteral("the run stopped moving; saves per station:");
        for (int step = 0; step < kSteps; ++step)
            where += QStringLiteral(" %1/%2").arg(saved[step].load()).arg(expectedSaves[step]);
        for (int p = 0, shown = 0; p < kProducts && shown < 10; ++p)
            if (stage[p].load() < kSteps) {
                where += QStringLiteral("\n%1 at station %2").arg(codes[p]).arg(stage[p].load());
                ++shown;
            }
        try {
            auto admin = t.connect();
            const char* const others = " FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND pid <> pg_backend_pid()";
            const db::ResultSet s = db::query(
                *admin, QStringLiteral("SELECT pid, state, wait_event_type, wait_event, left(query, 160) AS q") + others);
            for (int i = 0; i < s.size(); ++i)
                where += QStringLiteral("\n%1 %2 %3/%4: %5")
                             .arg(s.text(i, "pid"), s.text(i, "state"), s.text(i, "wait_event_type"),
                                  s.text(i, "wait_event"), s.text(i, "q"));
            db::query(*admin, QStringLiteral("SELECT pg_cancel_backend(pid)") + others);
        } catch (const std::exception& e) {
            where += QStringLiteral("\nthe server could not be asked: ") + QString::fromUtf8(e.what());
        }
        stop = true;
        std::lock_guard<std::mutex> guard(m);
        errors.prepend(where);
    });
    for (auto& th : pcs) th.join();
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
    }
    doneChanged.notify_one();
    watchdog.join();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int step = 0; step < kSteps; ++step) EXPECT_EQ(saved[step].load(), expectedSaves[step]) << step;
    EXPECT_EQ(finished.load(), kProducts);
    EXPECT_EQ(counted.load(), kProducts);
    // Saves at a wrong station were tried, and every one was refused.
    EXPECT_GT(wrongStationTries.load(), 0);
    EXPECT_EQ(wrongStationRefusals.load(), wrongStationTries.load());

    db::Database& db = t.db();
    auto count = [&](const QString& sql) { return db::scalar(db, sql).toLongLong(); };
    // I1: one record per barcode.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), kProducts);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT CrtCode) FROM tabCodeBring"), kProducts);
    // I2: one latest step per record, the newest.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE isEnd = 1"), kProducts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub s WHERE isEnd = 1 AND ID <> "
                    "(SELECT MAX(ID) FROM tabCodeBringSub x WHERE x.pID = s.pID)"), 0);
    // I3, no step lost or doubled: each record's own steps are the route in
    // order, each pointing at the next; the sibling step before the second;
    // a reworked product's third step points back to the first, and the
    // route follows again from there.
    const db::ResultSet steps =
        db::query(db, "SELECT r.CrtCode, s.WorkID, s.ToworkID, s.RoutNo FROM tabCodeBringSub s "
                      "JOIN tabCodeBring r ON r.ID = s.pID ORDER BY s.pID, s.ID");
    QHash<QString, QList<std::tuple<int, int, QString>>> byCode;
    for (int i = 0; i < steps.size(); ++i)
        byCode[steps.text(i, "CrtCode")] << std::make_tuple(int(steps.integer(i, "WorkID")),
                                                            int(steps.integer(i, "ToworkID")), steps.text(i, "RoutNo"));
    ASSERT_EQ(byCode.size(), kProducts);
    for (int p = 0; p < kProducts; ++p) {
        QList<std::tuple<int, int, QString>> expected;
        auto walk = [&](int from, int to, bool back) {
            for (int i = from; i <= to; ++i) {
                if (i == 1) expected << std::make_tuple(f.siblingStep, -1, QStringLiteral("0001"));
                const bool sendBack = back && i == 2;
                const QString code = sendBack ? f.routingFail : onwardAt(p, i) ? QStringLiteral("R902") : QStringLiteral("0001");
                expected << std::make_tuple(f.steps[i], sendBack ? f.steps[0] : i + 1 < kSteps ? f.steps[i + 1] : 0, code);
            }
        };
        if (reworked(p)) walk(0, 2, true);
        walk(0, kSteps - 1, false);
        EXPECT_EQ(byCode.value(codes[p]), expected) << codes[p].toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE RoutNo = 'R901' AND iState = 0"), reworks);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE RoutNo = 'R902' AND iState = 0"), onwards);
    // Every product finished; none is left where no station takes it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE iType = 1"), kProducts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub s JOIN tabCodeBring r ON r.ID = s.pID "
                    "WHERE s.isEnd = 1 AND s.ToworkID <= 0 AND r.iType <> 1"), 0);
    // I4: done counts exact and within plan; both tasks closed.
    EXPECT_EQ(count(QStringLiteral("SELECT DoNumber FROM tabCurTask WHERE ID = %1").arg(task1)), kProducts / 3);
    EXPECT_EQ(count(QStringLiteral("SELECT DoNumber FROM tabCurTask WHERE ID = %1").arg(task2)), kProducts - kProducts / 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCurTask WHERE DoNumber > sNumber"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCurTask WHERE finish = 1"), 2);
    // I5: stock never below zero and conserved: what is gone is what was
    // used. Every product is bound to the batches it drew from, never to
    // the empty one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabWorkshopDuct WHERE SNumber < 0"), 0);
    const double stockAfter = db::scalar(db, "SELECT SUM(SNumber) FROM tabWorkshopDuct").toDouble();
    EXPECT_DOUBLE_EQ(stockBefore - stockAfter, double((kProducts + reworks) * kNeed));
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ptCode) FROM tabCodeRelation"), kProducts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation WHERE cldCode = 'BATCH-2'"), 0);
    // I6: the packing lists booked into store concurrently: each finished
    // product is in store exactly once, and no list row is left behind.
    for (int pc = 0; pc < kPcsPerStation; ++pc) booked += int(db::addStore(db, "END", place(pc)).size());
    EXPECT_EQ(booked.load(), kProducts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), kProducts);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT BarCode) FROM tabProEnter"), kProducts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE Instore = 1 AND iType = 1"), kProducts);
    // I7: registered codes are unique.
    EXPECT_EQ(count("SELECT COUNT(*) - COUNT(DISTINCT TmpCode) FROM tabCrtCode"), 0);
    // The pass-rate counts kept with the steps are those of the records.
    const QStringList tallies = test::talliesAgainstRecount(db);
    EXPECT_TRUE(tallies.isEmpty()) << tallies.join('\n').toStdString();
    RecordProperty("refused_saves", refusedSaves.load());
    RecordProperty("refused_scans", refusedScans.load());
    RecordProperty("wrong_station_saves", wrongStationTries.load());
}

}  // namespace

MES_INSTANTIATE_ENGINES(ManyStations);
