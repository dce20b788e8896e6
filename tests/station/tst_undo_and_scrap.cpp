// Undoing a finish and scrapping a product, as the stations see them: a
// finish undone gives its count back, so the product finishes once however
// often it passes the last station; a scrapped product is refused at every
// station and stays scrapped, also when PCs finish and undo at once.
#include "check_in.h"
#include "route_store.h"
#include "station_fixture.h"
#include "station_route.h"

#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::station;

namespace {

StationSetup setupOf(db::Database& db, const test::Factory& f, int index) {
    const RouteLoad load = LoadStationRoute(db, f.line, QString::number(f.stations[index]));
    StationSetup s;
    s.lineId = f.line;
    s.stationId = QString::number(f.stations[index]);
    s.user = QStringLiteral("op%1").arg(index + 1);
    s.step = load.step;
    const StationProduct p = LoadProduct(db, f.line, s.stationId, s.step);
    s.product = p.product;
    s.siblings = p.siblings;
    s.materials = p.materials;
    return s;
}

class UndoAndScrap : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::scalar(t.db(), sql, p).toLongLong(); }
    SaveResult pass(CheckIn& c, const QString& code) {
        const ScanResult s = c.scan(code);
        EXPECT_EQ(s.kind, ScanResult::Kind::Accepted) << s.message.toStdString();
        return c.save("0001");
    }
};

TEST_P(UndoAndScrap, AnUndoneFinishGivesItsCountBackAndReopensTheTask) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const QStringList codes = f.registerProducts(t.db(), "SN", 2);
    const qint64 task = f.addTask(t.db(), 1);
    CheckIn a(t.db(), setupOf(t.db(), f, 0)), b(t.db(), setupOf(t.db(), f, 1));
    route::RouteStore store(t.db());
    ASSERT_EQ(pass(a, codes[0]).kind, SaveResult::Kind::Saved);
    ASSERT_TRUE(pass(b, codes[0]).counted);
    EXPECT_EQ(count("SELECT finish FROM tabCurTask WHERE ID = :t", {{":t", task}}), 1);
    // Undo the last step and pass the station again, twice over.
    const qint64 pid = store.findRecord(codes[0]);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(store.undoStep(store.latestStep(pid)->id));
        EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", task}}), 0);
        EXPECT_EQ(count("SELECT finish FROM tabCurTask WHERE ID = :t", {{":t", task}}), 0);
        EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE ID = :p", {{":p", pid}}), 0);
        ASSERT_TRUE(pass(b, codes[0]).counted);
    }
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", task}}), 1);
    // Undoing an earlier step or an unfinished product's step counts nothing back.
    ASSERT_EQ(pass(a, codes[1]).kind, SaveResult::Kind::Saved);
    ASSERT_TRUE(store.undoStep(store.latestStep(store.findRecord(codes[1]))->id));
    EXPECT_EQ(count("SELECT DoNumber FROM tabCurTask WHERE ID = :t", {{":t", task}}), 1);
}

TEST_P(UndoAndScrap, AScrappedProductIsRefusedAtEveryStation) {
    const test::Factory f = test::Factory::build(t.db(), {.steps = 3});
    const QStringList codes = f.registerProducts(t.db(), "SN", 1);
    f.addTask(t.db(), 5);
    std::vector<CheckIn> line;
    for (int i = 0; i < 3; ++i) line.emplace_back(t.db(), setupOf(t.db(), f, i));
    ASSERT_EQ(pass(line[0], codes[0]).kind, SaveResult::Kind::Saved);
    route::RouteStore store(t.db());
    const qint64 pid = store.findRecord(codes[0]);
    // A station accepted it just before the scrap: its save is refused too.
    ASSERT_EQ(line[1].scan(codes[0]).kind, ScanResult::Kind::Accepted);
    store.scrap(pid);
    const SaveResult late = line[1].save("0001");
    EXPECT_EQ(late.kind, SaveResult::Kind::Refused);
    EXPECT_EQ(late.message, checkin_text::scrappedProduct);
    for (CheckIn& station : line) {
        const ScanResult s = station.scan(codes[0]);
        EXPECT_EQ(s.kind, ScanResult::Kind::Refused);
        EXPECT_EQ(s.message, checkin_text::scrappedProduct);
    }
    EXPECT_EQ(count("SELECT iType FROM tabCodeBring WHERE ID = :p", {{":p", pid}}), route::Scrapped);
    EXPECT_EQ(count("SELECT IsScrap FROM tabCrtCode WHERE TmpCode = :c", {{":c", codes[0]}}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE pID = :p", {{":p", pid}}), 1);
    EXPECT_EQ(count("SELECT SUM(DoNumber) FROM tabCurTask"), 0);
    // Undoing the step that led to the scrap opens the product again.
    ASSERT_TRUE(store.undoStep(store.latestStep(pid)->id));
    EXPECT_EQ(count("SELECT IsScrap FROM tabCrtCode WHERE TmpCode = :c", {{":c", codes[0]}}), 0);
    EXPECT_EQ(line[0].scan(codes[0]).kind, ScanResult::Kind::Accepted);
}

// PCs at the last station finish products while others undo finishes and
// scrap products at once: every finished product is counted exactly once,
// and no scrapped product is finished afterwards.
TEST_P(UndoAndScrap, ConcurrentFinishesUndosAndScrapsKeepTheCountExact) {
    if (GetParam() != "postgres") GTEST_SKIP() << "many PCs at once run on PostgreSQL";
    constexpr int kProducts = 120, kFinishers = 4, kUndoers = 3;
    const test::Factory f = test::Factory::build(t.db(), {.steps = 2});
    const QStringList codes = f.registerProducts(t.db(), "CC", kProducts);
    f.addTask(t.db(), kProducts / 2);
    f.addTask(t.db(), kProducts);
    {
        CheckIn first(t.db(), setupOf(t.db(), f, 0));
        for (const QString& c : codes) ASSERT_EQ(pass(first, c).kind, SaveResult::Kind::Saved);
    }
    const QStringList errors = test::onEveryPc(t, kFinishers + kUndoers, [&](int pc, db::Database& db) {
        if (pc < kFinishers) {
            CheckIn last(db, setupOf(db, f, 1));
            for (int round = 0; round < 3; ++round)
                for (int i = pc; i < kProducts; i += kFinishers)
                    if (last.scan(codes[i]).kind == ScanResult::Kind::Accepted) last.save("0001");
            return;
        }
        route::RouteStore store(db);
        for (int i = pc - kFinishers; i < kProducts; i += kUndoers) {
            const qint64 pid = store.findRecord(codes[i]);
            if (i % 10 == 0) {
                store.scrap(pid);
                continue;
            }
            const std::optional<route::Step> latest = store.latestStep(pid);
            if (latest && latest->workId == f.steps[1]) store.undoStep(latest->id);
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Each product whose latest step is the last station's pass is counted
    // once (a product scrapped after its finish keeps its count).
    EXPECT_EQ(count("SELECT SUM(DoNumber) FROM tabCurTask"),
              count("SELECT COUNT(*) FROM tabCodeBringSub WHERE isEnd = 1 AND WorkID = :s", {{":s", f.steps[1]}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring b WHERE iType = 1 AND NOT EXISTS (SELECT 1 FROM "
                    "tabCodeBringSub s WHERE s.pID = b.ID AND s.isEnd = 1 AND s.WorkID = :s)", {{":s", f.steps[1]}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE iType = 2"), kProducts / 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE isEnd = 1"), kProducts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCurTask WHERE DoNumber < 0 OR DoNumber > sNumber"), 0);
}

}  // namespace

MES_INSTANTIATE_ENGINES(UndoAndScrap);
