// Many station PCs at once on one PostgreSQL database, each with its own
// connection and thread: products pass a five-station route while several
// PCs serve each station (so the same product is scanned at two PCs at
// once, and a PC often saves a product another PC has just saved). After the
// run every rule of the route records holds and every count is exact.
#include "check_in.h"
#include "station_fixture.h"
#include "station_route.h"

#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QHash>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

using namespace mes;
using namespace mes::station;

namespace {

constexpr int kSteps = 5;
constexpr int kPcsPerStation = 4;  // 20 station PCs
constexpr int kProducts = 1000;
constexpr int kNeed = 2;          // material per product at the second station; the stock holds exactly enough

class ManyStations : public ::testing::TestWithParam<std::string> {};

TEST_P(ManyStations, InvariantsHoldAndCountsAreExact) {
    if (GetParam() != "postgres") GTEST_SKIP() << "a factory of many PCs runs on PostgreSQL";
    test::TestDatabase t(GetParam());
    const test::Factory f = test::Factory::build(t.db(), {.steps = kSteps, .sibling = true, .autoNeed = kNeed, .stock = {700, 0, 800, 500}});
    const QStringList codes = f.registerProducts(t.db(), "MS", kProducts);
    const qint64 task1 = f.addTask(t.db(), kProducts / 3);
    const qint64 task2 = f.addTask(t.db(), kProducts - kProducts / 3);
    const double stockBefore = db::scalar(t.db(), "SELECT SUM(SNumber) FROM tabWorkshopDuct").toDouble();

    std::atomic<int> saved[kSteps] = {};
    std::atomic<int> finished{0}, counted{0}, refusedSaves{0}, refusedScans{0};
    // Steps each product has passed; only one PC can raise it per step.
    std::vector<std::atomic<int>> stage(kProducts);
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
                    std::mt19937 rng(step * 100 + pc);
                    while (saved[step].load() < kProducts) {
                        // Each pass visits the products from another place,
                        // so PCs of a station meet on the same products.
                        const int start = static_cast<int>(rng() % kProducts);
                        for (int i = 0; i < kProducts && saved[step].load() < kProducts; ++i) {
                            const int product = (start + i) % kProducts;
                            const QString code = codes[product];
                            const int at = stage[product].load();
                            if (at != step) {
                                // Now and then a product that has passed this
                                // station is scanned again: it must be refused.
                                if (at > step && rng() % 50 == 0) {
                                    const ScanResult again = station.scan(code);
                                    if (again.kind != ScanResult::Kind::Refused)
                                        throw std::runtime_error("a passed product was taken again");
                                    ++refusedScans;
                                }
                                continue;
                            }
                            const ScanResult sc = station.scan(code);
                            if (sc.kind == ScanResult::Kind::Failed) throw std::runtime_error(sc.message.toStdString());
                            if (sc.kind != ScanResult::Kind::Accepted) continue;  // another PC was quicker
                            const SaveResult r = station.save("0001");
                            if (r.kind == SaveResult::Kind::Saved) {
                                ++stage[product];
                                ++saved[step];
                                if (r.finished) ++finished;
                                if (r.counted) ++counted;
                                // A double Enter after the save.
                                if (rng() % 4 == 0 && station.save("0001").kind != SaveResult::Kind::NoBarcode)
                                    throw std::runtime_error("a second Enter saved again");
                            } else if (r.kind == SaveResult::Kind::Refused) {
                                ++refusedSaves;
                            } else {
                                throw std::runtime_error(r.message.toStdString());
                            }
                        }
                        std::this_thread::yield();
                    }
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(m);
                    errors << QString::fromUtf8(e.what());
                    for (auto& s : saved) s = kProducts;  // let the others end
                }
            });
    for (auto& th : pcs) th.join();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int step = 0; step < kSteps; ++step) EXPECT_EQ(saved[step].load(), kProducts) << step;
    EXPECT_EQ(finished.load(), kProducts);
    EXPECT_EQ(counted.load(), kProducts);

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
    // order, each pointing at the next; the sibling step once, before the second.
    const db::ResultSet steps = db::query(db, "SELECT pID, WorkID, ToworkID FROM tabCodeBringSub ORDER BY pID, ID");
    QHash<qint64, QList<QPair<int, int>>> byRecord;
    for (int i = 0; i < steps.size(); ++i)
        byRecord[steps.integer(i, "pID")] << qMakePair(int(steps.integer(i, "WorkID")), int(steps.integer(i, "ToworkID")));
    ASSERT_EQ(byRecord.size(), kProducts);
    QList<QPair<int, int>> expected;
    for (int i = 0; i < kSteps; ++i) {
        if (i == 1) expected << qMakePair(f.siblingStep, -1);
        expected << qMakePair(f.steps[i], i + 1 < kSteps ? f.steps[i + 1] : 0);
    }
    for (auto it = byRecord.begin(); it != byRecord.end(); ++it) EXPECT_EQ(it.value(), expected) << it.key();
    // Every product finished.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE iType = 1"), kProducts);
    // I4: done counts exact and within plan; both tasks closed.
    EXPECT_EQ(count(QStringLiteral("SELECT DoNumber FROM tabCurTask WHERE ID = %1").arg(task1)), kProducts / 3);
    EXPECT_EQ(count(QStringLiteral("SELECT DoNumber FROM tabCurTask WHERE ID = %1").arg(task2)), kProducts - kProducts / 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCurTask WHERE DoNumber > sNumber"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCurTask WHERE finish = 1"), 2);
    // I5: stock never below zero and conserved: what is gone is what was used.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabWorkshopDuct WHERE SNumber < 0"), 0);
    const double stockAfter = db::scalar(db, "SELECT SUM(SNumber) FROM tabWorkshopDuct").toDouble();
    EXPECT_DOUBLE_EQ(stockBefore - stockAfter, double(kProducts * kNeed));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeRelation"), kProducts);
    // I6: nothing was booked into store twice (no packing on this route).
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT BarCode FROM tabProEnter GROUP BY BarCode HAVING COUNT(*) > 1) d"), 0);
    // I7: registered codes are unique.
    EXPECT_EQ(count("SELECT COUNT(*) - COUNT(DISTINCT TmpCode) FROM tabCrtCode"), 0);
    RecordProperty("refused_saves", refusedSaves.load());
    RecordProperty("refused_scans", refusedScans.load());
}

}  // namespace

MES_INSTANTIATE_ENGINES(ManyStations);
