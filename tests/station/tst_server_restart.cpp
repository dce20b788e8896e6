// Stations across a real restart of the database server: each station PC
// keeps its connection object, the server goes down and up between two
// scans, and the next scan and save go on without restarting the station.
// The test command runs this alone (label "restart"), since the restart
// drops every other test's connection too; MES_TEST_PG_RESTART is the
// command that restarts the throwaway server.
#include "check_in.h"
#include "reconnect.h"
#include "sql.h"
#include "station_fixture.h"
#include "station_route.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace mes;
using namespace mes::station;

namespace {

class ServerRestart : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() != "postgres") GTEST_SKIP() << "an embedded database has no server to restart";
        db::setReconnectNotice([this](const QString& text) { notices << text; });
    }
    void TearDown() override { db::setReconnectNotice({}); }

    // The check-in of the station of step INDEX on its own PC's connection.
    std::unique_ptr<CheckIn> station(db::Database& pc, const test::Factory& f, int index) {
        const RouteLoad load = LoadStationRoute(pc, f.line, QString::number(f.stations[index]));
        EXPECT_EQ(load.status, RouteLoad::Status::Ok);
        StationSetup s;
        s.lineId = f.line;
        s.stationId = QString::number(f.stations[index]);
        s.user = QStringLiteral("op%1").arg(index + 1);
        s.step = load.step;
        s.step.ManName = s.user;
        const StationProduct p = LoadProduct(pc, f.line, s.stationId, s.step);
        s.product = p.product;
        s.siblings = p.siblings;
        s.materials = p.materials;
        return std::make_unique<CheckIn>(pc, s);
    }
    static SaveResult pass(CheckIn& c, const QString& code) {
        const ScanResult s = c.scan(code);
        EXPECT_EQ(s.kind, ScanResult::Kind::Accepted) << s.message.toStdString();
        return c.save(QStringLiteral("0001"));
    }

    test::TestDatabase t{GetParam()};
    QStringList notices;
};

TEST_P(ServerRestart, StationsSaveTheNextStepAfterTheServerRestarted) {
    const char* restart = std::getenv("MES_TEST_PG_RESTART");
    ASSERT_TRUE(restart && *restart) << "MES_TEST_PG_RESTART names no command that restarts the test server "
                                        "(scripts/test.sh sets it)";
    const test::Factory f = test::Factory::build(t.db(), {.steps = 3});
    const QStringList codes = f.registerProducts(t.db(), "RS", 2);
    auto pc1 = t.connect();
    auto pc2 = t.connect();
    auto first = station(*pc1, f, 0);
    auto second = station(*pc2, f, 1);
    ASSERT_EQ(pass(*first, codes[0]).kind, SaveResult::Kind::Saved);

    ASSERT_EQ(std::system(restart), 0) << restart;

    // Both PCs' connections died with the server; each scan finds out,
    // reconnects and goes on.
    const SaveResult next = pass(*second, codes[0]);
    EXPECT_EQ(next.kind, SaveResult::Kind::Saved) << next.message.toStdString();
    const SaveResult other = pass(*first, codes[1]);
    EXPECT_EQ(other.kind, SaveResult::Kind::Saved) << other.message.toStdString();
    EXPECT_EQ(notices.size(), 2) << notices.join(" | ").toStdString();

    auto check = t.connect();
    const QVariant steps = db::scalar(*check,
        "SELECT COUNT(*) FROM tabCodeBringSub s JOIN tabCodeBring b ON b.ID = s.pID WHERE b.CrtCode = :c",
        {{":c", codes[0]}});
    EXPECT_EQ(steps.toInt(), 2) << "each station's step saved once";
    EXPECT_EQ(db::scalar(*check,
                         "SELECT s.WorkID FROM tabCodeBringSub s JOIN tabCodeBring b ON b.ID = s.pID "
                         "WHERE b.CrtCode = :c AND s.isEnd = 1",
                         {{":c", codes[0]}}).toLongLong(),
              f.steps[1]);
}

MES_INSTANTIATE_ENGINES(ServerRestart);

}  // namespace
