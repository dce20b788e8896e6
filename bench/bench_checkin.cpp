// The check-in of a station (scan, route check, save) with 1, 8 and 32
// stations at once on PostgreSQL (MES_TEST_PG) and one on SQLite, against
// the same reads and writes as a hand-written minimal transaction. Each
// station is a thread with its own connection that walks its own products
// through a four-station route (material consumed at the second station,
// the done count raised at the last), so the stations meet on the stock
// rows and the task row as a line's PCs do. Counters: saves per second and
// the latency of one check-in at the 50th and 99th percentile. A new
// database is warmed up by both paths before either is measured.
#include "checkin_paths.h"

#include "sql.h"
#include "test_db.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace mes;
using namespace mes::station;
using mes::bench::HandPath;
using mes::bench::OurPath;

namespace {

constexpr int kSteps = 4;
constexpr int kSavesPerRun = 3200;  // spread over the stations of a run

struct Line {
    std::unique_ptr<test::TestDatabase> db;
    test::Factory f;
    std::atomic<int> serial{0};
};

std::unique_ptr<Line> g_lines[2];

// Registers COUNT new product codes and returns them.
QStringList newCodes(Line& l, db::Database& db, int count) {
    QStringList codes;
    for (int i = 0; i < count; ++i) {
        const QString code = QStringLiteral("BC%1").arg(++l.serial, 8, 10, QLatin1Char('0'));
        db::exec(db, "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag) VALUES (:c, :p, 1)", {{":c", code}, {":p", l.f.product}});
        codes << code;
    }
    return codes;
}

// Walks a few products through PATH on a connection of its own.
template <class Path>
void walk(Line& l, int products) {
    auto db = l.db->connect();
    Path path(*db, l.f);
    for (const QString& code : newCodes(l, *db, products))
        for (int st = 0; st < kSteps; ++st) path.checkIn(st, code);
}

Line& line(bool postgres) {
    auto& l = g_lines[postgres ? 1 : 0];
    if (!l) {
        l = std::make_unique<Line>();
        l->db = std::make_unique<test::TestDatabase>(postgres ? "postgres" : "sqlite");
        l->f = test::Factory::build(l->db->db(), {.steps = kSteps, .autoNeed = 1, .stock = {1e9}});
        l->f.addTask(l->db->db(), 1000000000);
        // A new database's first saves pay for its empty tables and caches:
        // both paths walk some products first, so whichever runs first is
        // not measured cold.
        walk<OurPath>(*l, 100);
        walk<HandPath>(*l, 100);
    }
    return *l;
}

template <class Path>
void checkIns(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    const int stations = static_cast<int>(state.range(1));
    if (postgres && qEnvironmentVariableIsEmpty("MES_TEST_PG")) {
        state.SkipWithError("MES_TEST_PG not set");
        return;
    }
    Line& l = line(postgres);
    const int products = std::max(1, kSavesPerRun / kSteps / stations);
    for (auto _ : state) {
        std::vector<QStringList> codes;
        for (int s = 0; s < stations; ++s) codes.push_back(newCodes(l, l.db->db(), products));
        std::mutex m;
        std::vector<double> latencies;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        QElapsedTimer wall;
        wall.start();
        for (int s = 0; s < stations; ++s)
            threads.emplace_back([&, s] {
                auto db = l.db->connect();
                Path path(*db, l.f);
                std::vector<double> mine;
                for (const QString& code : codes[s])
                    for (int st = 0; st < kSteps; ++st) {
                        QElapsedTimer t;
                        t.start();
                        if (!path.checkIn(st, code)) ++failures;
                        mine.push_back(t.nsecsElapsed() / 1e6);
                    }
                std::lock_guard<std::mutex> lock(m);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        for (auto& t : threads) t.join();
        const double seconds = wall.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (failures) state.SkipWithError("a check-in failed");
        std::sort(latencies.begin(), latencies.end());
        auto pct = [&](double p) { return latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))]; };
        state.counters["saves_per_s"] = latencies.size() / seconds;
        state.counters["p50_ms"] = pct(0.50);
        state.counters["p99_ms"] = pct(0.99);
    }
}

void ours(benchmark::State& state) { checkIns<OurPath>(state); }
void handWritten(benchmark::State& state) { checkIns<HandPath>(state); }

void engines(benchmark::internal::Benchmark* b) {
    b->ArgNames({"postgres", "stations"});
    b->Args({0, 1});
    for (int n : {1, 8, 32}) b->Args({1, n});
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(ours)->Apply(engines);
BENCHMARK(handWritten)->Apply(engines);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_lines[0].reset();
    g_lines[1].reset();
    return 0;
}
