// Loading, return and a station's consumption through the Floorpost save
// work on the same stock rows: on every engine the stock and the registers
// agree at each point, and on many PCs at once returns racing the stations'
// consumption never take a batch below zero.
#include "check_in.h"
#include "material_service.h"
#include "station_fixture.h"
#include "station_route.h"

#include "pc_rounds.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <optional>
#include <stdexcept>

using namespace mes;
using namespace mes::station;
using production::LoadRow;
using production::MaterialRegister;

namespace {

const QString kLot = QStringLiteral("LOT-1");

// The check-in of the station of step INDEX over DB, as the window loads it.
CheckIn stationOf(db::Database& db, const test::Factory& f, int index) {
    const RouteLoad load = LoadStationRoute(db, f.line, QString::number(f.stations[index]));
    StationSetup s;
    s.lineId = f.line;
    s.stationId = QString::number(f.stations[index]);
    s.user = QStringLiteral("op");
    s.step = load.step;
    const StationProduct p = LoadProduct(db, f.line, s.stationId, s.step);
    s.product = p.product;
    s.siblings = p.siblings;
    s.materials = p.materials;
    return CheckIn(db, s);
}

class StationStock : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::Factory f;
    QStringList products;

    void SetUp() override {
        // Two stations; the second takes one material per product.
        f = test::Factory::build(t.db(), {.steps = 2, .autoNeed = 1});
        products = f.registerProducts(t.db(), "SN", 24);
        db::exec(t.db(), "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) VALUES (:c, '2026-12-17', :m, 0)",
                 {{":c", kLot}, {":m", f.material}});
    }
    double stock() {
        return db::scalar(t.db(), "SELECT COALESCE(SUM(SNumber), 0) FROM tabWorkshopDuct").toDouble();
    }
    double moved() {
        return db::scalar(t.db(), "SELECT COALESCE(SUM(SNumber), 0) FROM tabAddMaterial").toDouble();
    }
    void load(double quantity) {
        const production::ScanOutcome o = production::buildRows(t.db(), f.line, f.product, 10, kLot, {});
        ASSERT_EQ(o.kind, production::ScanOutcome::Kind::Added);
        QList<LoadRow> rows = o.rows;
        rows[0].load = quantity;
        EXPECT_EQ(production::saveLoading(t.db(), f.line, f.product, rows, "store"), "");
    }
    production::ReturnResult giveBack(db::Database& db, double quantity) {
        const production::BatchStock b = production::batchStock(db, f.line, f.stations[1], kLot);
        return production::returnMaterial(db, f.line, f.stations[1], b, kLot, quantity, "store");
    }
    // Loaded minus returned minus consumed is what the rows hold, and the
    // registers show the same.
    void expectAgree(double consumed, const char* where) {
        SCOPED_TRACE(where);
        EXPECT_DOUBLE_EQ(stock(), moved() - consumed);
        EXPECT_GE(db::scalar(t.db(), "SELECT MIN(SNumber) FROM tabWorkshopDuct").toDouble(), 0.0);
        const QDate today = QDate::currentDate();
        const QDate from = today.addDays(-1), to = today.addDays(1);
        const db::ResultSet totals = production::registerRows(t.db(), MaterialRegister::StockTotals, today, today);
        ASSERT_EQ(totals.size(), 1);
        EXPECT_DOUBLE_EQ(totals.number(0, "数量"), stock());
        const db::ResultSet batches = production::registerRows(t.db(), MaterialRegister::StockBatches, today, today);
        ASSERT_EQ(batches.size(), 1);
        EXPECT_EQ(batches.text(0, "条码批次"), kLot);
        EXPECT_DOUBLE_EQ(batches.number(0, "数量"), stock());
        double loaded = 0, returned = 0;
        const db::ResultSet loads = production::registerRows(t.db(), MaterialRegister::Loadings, from, to);
        for (int i = 0; i < loads.size(); ++i) loaded += loads.number(i, "上料数量");
        const db::ResultSet rets = production::registerRows(t.db(), MaterialRegister::Returns, from, to);
        for (int i = 0; i < rets.size(); ++i) returned += rets.number(i, "退料数量");
        EXPECT_DOUBLE_EQ(loaded - returned - consumed, stock());
    }
};

TEST_P(StationStock, LoadConsumeReturnAndUndoAgreeAtEveryPoint) {
    CheckIn first = stationOf(t.db(), f, 0);
    CheckIn second = stationOf(t.db(), f, 1);
    load(10);
    expectAgree(0, "after loading");
    // A loading with a row of 0 or less is refused whole: nothing written.
    for (double bad : {0.0, -1.0}) {
        QList<LoadRow> rows = production::buildRows(t.db(), f.line, f.product, 10, kLot, {}).rows;
        ASSERT_EQ(rows.size(), 1);
        rows[0].load = 5;
        rows << rows[0];
        rows[1].load = bad;
        EXPECT_EQ(production::saveLoading(t.db(), f.line, f.product, rows, "store"), "上料数量必须大于0！") << bad;
        EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabAddMaterial").toInt(), 1) << bad;
        EXPECT_DOUBLE_EQ(stock(), 10) << bad;
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(first.scan(products[i]).kind, ScanResult::Kind::Accepted);
        ASSERT_EQ(first.save("0001").kind, SaveResult::Kind::Saved);
        ASSERT_EQ(second.scan(products[i]).kind, ScanResult::Kind::Accepted);
        const SaveResult r = second.save("0001");
        ASSERT_EQ(r.kind, SaveResult::Kind::Saved);
        EXPECT_TRUE(r.warnings.isEmpty());
    }
    expectAgree(3, "after three products");
    EXPECT_EQ(giveBack(t.db(), 5), production::ReturnResult::Returned);
    expectAgree(3, "after a return");
    EXPECT_EQ(giveBack(t.db(), 3), production::ReturnResult::MoreThanStock);
    EXPECT_EQ(giveBack(t.db(), 0), production::ReturnResult::NotPositive);
    EXPECT_EQ(giveBack(t.db(), -4), production::ReturnResult::NotPositive);
    EXPECT_DOUBLE_EQ(stock(), 2);
    EXPECT_EQ(giveBack(t.db(), 2), production::ReturnResult::Returned);  // exactly the stock
    expectAgree(3, "after returning all");

    // Undoing the first return, after its stock row was removed: the row
    // comes back with the returned quantity.
    const QDate today = QDate::currentDate();
    const db::ResultSet rets =
        production::registerRows(t.db(), MaterialRegister::Returns, today.addDays(-1), today.addDays(1));
    ASSERT_EQ(rets.size(), 2);
    db::exec(t.db(), "DELETE FROM tabWorkshopDuct");
    const qint64 five = rets.number(0, "退料数量") == 5 ? rets.integer(0, "ID") : rets.integer(1, "ID");
    EXPECT_TRUE(production::undoReturn(t.db(), five));
    EXPECT_FALSE(production::undoReturn(t.db(), five));  // undone already
    EXPECT_DOUBLE_EQ(stock(), 5);
    EXPECT_EQ(production::registerRows(t.db(), MaterialRegister::Returns, today.addDays(-1), today.addDays(1)).size(), 1);
    // A loading is no return: undoing it as one is refused and moves no stock.
    const qint64 loading = db::scalar(t.db(), "SELECT ID FROM tabAddMaterial WHERE xFlag = 0").toLongLong();
    EXPECT_FALSE(production::undoReturn(t.db(), loading));
    EXPECT_DOUBLE_EQ(stock(), 5);
    EXPECT_EQ(db::scalar(t.db(), "SELECT COUNT(*) FROM tabAddMaterial WHERE xFlag = 0").toInt(), 1);
}

TEST_P(StationStock, OnlyTheFileInUseIsLoadedAndTaken) {
    // A newer audited edition, a stopped one and a draft each name the same
    // one-unit line: the loading window and the station both go by the file
    // in use alone.
    f.addEditions(t.db());
    const production::ScanOutcome o = production::buildRows(t.db(), f.line, f.product, 10, kLot, {});
    ASSERT_EQ(o.rows.size(), 1);
    EXPECT_DOUBLE_EQ(o.rows[0].need, 10);
    load(10);
    CheckIn first = stationOf(t.db(), f, 0);
    CheckIn second = stationOf(t.db(), f, 1);
    EXPECT_EQ(second.setup().materials.size(), 1);
    EXPECT_EQ(second.setup().product.EditionNO, "V1.0");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(first.scan(products[i]).kind, ScanResult::Kind::Accepted);
        ASSERT_EQ(first.save("0001").kind, SaveResult::Kind::Saved);
        ASSERT_EQ(second.scan(products[i]).kind, ScanResult::Kind::Accepted);
        const SaveResult r = second.save("0001");
        ASSERT_EQ(r.kind, SaveResult::Kind::Saved);
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('|').toStdString();
    }
    EXPECT_DOUBLE_EQ(stock(), 7);
    expectAgree(3, "after three products");
}

// Three stations consume and three PCs return the same batch at once, 2
// units loaded before each round for 6 asked: everything goes, nothing twice,
// and no row goes below zero. Many rounds, so a take that checks the stock
// apart from taking it fails every run.
TEST_P(StationStock, ReturnsRacingTheStationsNeverTakeStockBelowZero) {
    constexpr int kRounds = 30, kStations = 3, kReturners = 3;
    const QStringList racing = f.registerProducts(t.db(), "RR", kStations * kRounds);
    CheckIn first = stationOf(t.db(), f, 0);
    for (const QString& p : racing) {
        ASSERT_EQ(first.scan(p).kind, ScanResult::Kind::Accepted);
        ASSERT_EQ(first.save("0001").kind, SaveResult::Kind::Saved);
    }
    std::array<std::atomic<int>, kRounds> saved{}, consumed{}, returned{};
    std::array<double, kRounds> left{}, lowest{};
    std::array<std::optional<CheckIn>, kStations> stations;
    int totalConsumed = 0;
    const auto stockOf = [](db::Database& db, const char* what) {
        return db::scalar(db, QStringLiteral("SELECT COALESCE(%1(SNumber), 0) FROM tabWorkshopDuct").arg(what))
            .toDouble();
    };
    const QStringList errors = test::inRounds(
        t, kStations + kReturners, kRounds,
        [&](int round, db::Database& db) {
            if (round > 0) {
                left[round - 1] = stockOf(db, "SUM");
                lowest[round - 1] = stockOf(db, "MIN");
            }
            QList<LoadRow> rows = production::buildRows(db, f.line, f.product, 10, kLot, {}).rows;
            rows[0].load = 2;
            const QString refused = production::saveLoading(db, f.line, f.product, rows, "store");
            if (!refused.isEmpty()) throw std::runtime_error(refused.toStdString());
        },
        [&](int pc, int round, db::Database& db) {
            if (pc >= kStations) {
                if (giveBack(db, 1) == production::ReturnResult::Returned) ++returned[round];
                return;
            }
            if (!stations[pc]) stations[pc].emplace(stationOf(db, f, 1));
            CheckIn& station = *stations[pc];
            if (station.scan(racing[round * kStations + pc]).kind != ScanResult::Kind::Accepted) return;
            const SaveResult r = station.save("0001");
            if (r.kind != SaveResult::Kind::Saved) return;
            ++saved[round];
            if (r.warnings.isEmpty()) ++consumed[round];
        });
    left[kRounds - 1] = stock();
    lowest[kRounds - 1] = stockOf(t.db(), "MIN");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(saved[round].load(), kStations) << "round " << round;
        // 6 units asked of 2 on hand: everything went, nothing twice.
        EXPECT_EQ(consumed[round].load() + returned[round].load(), 2) << "round " << round;
        EXPECT_DOUBLE_EQ(left[round], 0) << "round " << round;
        EXPECT_GE(lowest[round], 0) << "round " << round;
        totalConsumed += consumed[round].load();
    }
    expectAgree(totalConsumed, "after the race");
}

TEST_P(StationStock, AReturnNeverOutrunsTheStock) {
    // Every PC tries to return more than a fair share: at most the 5 on hand
    // leave. Many rounds, 5 loaded again before each: a return that checks
    // the stock apart from taking it fails every run.
    constexpr int kRounds = 30;
    std::array<std::atomic<int>, kRounds> returned{};
    std::array<double, kRounds> left{};
    const auto stockOf = [](db::Database& db) {
        return db::scalar(db, "SELECT COALESCE(SUM(SNumber), 0) FROM tabWorkshopDuct").toDouble();
    };
    const QStringList errors = test::inRounds(
        t, 8, kRounds,
        [&](int round, db::Database& db) {
            if (round > 0) left[round - 1] = stockOf(db);
            QList<LoadRow> rows = production::buildRows(db, f.line, f.product, 10, kLot, {}).rows;
            rows[0].load = 5;
            const QString refused = production::saveLoading(db, f.line, f.product, rows, "store");
            if (!refused.isEmpty()) throw std::runtime_error(refused.toStdString());
        },
        [&](int, int round, db::Database& db) {
            for (int i = 0; i < 3; ++i)
                if (giveBack(db, 1) == production::ReturnResult::Returned) ++returned[round];
        });
    left[kRounds - 1] = stock();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(returned[round].load(), 5) << "round " << round;
        EXPECT_DOUBLE_EQ(left[round], 0) << "round " << round;
    }
    expectAgree(0, "after the returns");
}

}  // namespace

MES_INSTANTIATE_ENGINES(StationStock);
