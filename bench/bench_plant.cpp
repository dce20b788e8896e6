// A plant on PostgreSQL (MES_TEST_PG): 10 lines of 20 stations, each
// station a PC of its own (a thread with its own connection) that does only
// its own step. Each line has its own product, route, task and stock; new
// products enter at the first station and move down the line, station by
// station, as on a conveyor. Two modes: the plant's pace (every station one
// scan every 2 s, spread evenly, 100 saves/s in all: the latency an operator
// feels) and flat out (the most the server takes). Our check-in service and
// the same reads and writes hand-written run the same plant; a table of
// saves per second, p50, p99 and their ratios ends the run.
// MES_BENCH_SECONDS sets the measured time of a run (default 20), MES_PLANT_LINES
// the number of lines (default 10).
#include "checkin_paths.h"

#include "sql.h"
#include "test_db.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace mes;
using mes::bench::HandPath;
using mes::bench::OurPath;

namespace {

// MES_PLANT_LINES runs fewer or more lines (default 10).
const int kLines = [] {
    const int n = qEnvironmentVariableIntValue("MES_PLANT_LINES");
    return n > 0 ? n : 10;
}();
constexpr int kStations = 20;            // per line, one step each
constexpr int kSeedPerStation = 3;       // products waiting at each station when a run starts
// In milliseconds: each station's phase is a fraction of it, and whole
// seconds would round every phase down to 0 s or 1 s, half the plant at once.
constexpr std::chrono::milliseconds kPace{2000};
constexpr int kCodesPerLine = 20000;     // fresh products for the first station of a run

int runSeconds() {
    const int s = qEnvironmentVariableIntValue("MES_BENCH_SECONDS");
    return s > 0 ? s : 20;
}

qint64 insertId(db::Database& db, const QString& sql, const db::Params& p = {}) {
    return db::scalar(db, sql + QStringLiteral(" RETURNING ID"), p).toLongLong();
}

// One line of the plant in the station fixture's shape: its stations, its
// product's route of one step per station (material consumed at the
// second), its schedule row, process file, stock and task.
test::Factory buildLine(db::Database& db, int n) {
    test::Factory f;
    const QString tag = QStringLiteral("L%1").arg(n, 2, 10, QLatin1Char('0'));
    f.line = int(insertId(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (:n, :name)",
                          {{":n", n}, {":name", tag}}));
    f.product = int(insertId(db, "INSERT INTO tabProduct (ProductNO, ProductName, BarCode) VALUES (:no, :name, '')",
                             {{":no", QStringLiteral("P-") + tag}, {":name", QStringLiteral("产品") + tag}}));
    f.material = int(insertId(db, "INSERT INTO tabProduct (ProductNO, ProductName) VALUES (:no, :name)",
                              {{":no", QStringLiteral("M-") + tag}, {":name", QStringLiteral("外壳") + tag}}));
    for (int i = 0; i < kStations; ++i) {
        const int st = int(insertId(db, "INSERT INTO TabWorkProcedure (WorkName) VALUES (:n)",
                                    {{":n", QStringLiteral("%1-工位%2").arg(tag).arg(i + 1)}}));
        f.stations << st;
        f.steps << int(insertId(
            db, "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, mNO, modelNO, proworkID) "
                "VALUES (:p, :o, :no, :name, 0, :e, :m, 2, :s)",
            {{":p", f.product}, {":o", (i + 1) * 10}, {":no", QStringLiteral("G%1").arg(i + 1)},
             {":name", QStringLiteral("工序%1").arg(i + 1)}, {":e", i + 1 == kStations ? 1 : 0}, {":m", i + 1},
             {":s", st}}));
    }
    db::exec(db, "INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID) "
                 "VALUES ('2026-12-17 08:00:00', '0', :l, '', :p)",
             {{":l", f.line}, {":p", f.product}});
    const qint64 profile = insertId(db, "INSERT INTO tabProFile (ProfileNO, DuctID, editionNO, isdel, AuditFlag) "
                                        "VALUES (:no, :p, 'V1.0', 0, 1)",
                                    {{":no", QStringLiteral("PF-") + tag}, {":p", f.product}});
    db::exec(db, "INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, isAuto) VALUES (:pf, :w, :m, 1, 1)",
             {{":pf", profile}, {":w", f.steps[1]}, {":m", f.material}});
    db::exec(db, "INSERT INTO tabWorkshopDuct (LineID, ProWorkID, DuctID, SNumber, MBarCode) VALUES (:l, :s, :m, 1e9, :b)",
             {{":l", f.line}, {":s", f.stations[1]}, {":m", f.material}, {":b", QStringLiteral("BATCH-") + tag}});
    f.addTask(db, 1000000000);
    return f;
}

struct Plant {
    std::unique_ptr<test::TestDatabase> db;
    std::vector<test::Factory> lines;
    int runs = 0;
};

std::unique_ptr<Plant> g_plant;

Plant& plant() {
    if (!g_plant) g_plant = std::make_unique<Plant>();
    Plant& p = *g_plant;
    if (!p.db) {
        p.db = std::make_unique<test::TestDatabase>("postgres");
        db::Database& db = p.db->db();
        for (int i = 0; i <= 8; ++i)
            db::exec(db, "INSERT INTO tabModule (ID, moduleName) VALUES (:id, :n)",
                     {{":id", i}, {":n", i == 2 ? QStringLiteral("工序流转") : QStringLiteral("功能%1").arg(i)}});
        for (int n = 1; n <= kLines; ++n) p.lines.push_back(buildLine(db, n));
    }
    return p;
}

// Registers COUNT product codes PREFIX0000001.. of the line's product in one statement.
void registerCodes(db::Database& db, const test::Factory& f, const QString& prefix, int count) {
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag) "
                 "SELECT :pre || lpad(g::text, 7, '0'), :p, 1 FROM generate_series(1, :n) AS g",
             {{":pre", prefix}, {":p", f.product}, {":n", count}});
}

QString code(const QString& prefix, int i) { return prefix + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')); }

// The products waiting in front of one station.
struct Conveyor {
    std::mutex m;
    std::condition_variable cv;
    std::deque<QString> items;

    void push(const QString& c) {
        {
            std::lock_guard<std::mutex> lock(m);
            items.push_back(c);
        }
        cv.notify_one();
    }
    // The next product, or nothing once STOP is set.
    std::optional<QString> pop(const std::atomic<bool>& stop) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return stop || !items.empty(); });
        if (stop) return std::nullopt;
        QString c = items.front();
        items.pop_front();
        return c;
    }
};

struct Result {
    double savesPerSecond = 0, p50 = 0, p99 = 0;
};
std::map<std::string, Result> g_results;  // "ours/pace" and the like

template <class Path>
void runPlant(benchmark::State& state, const char* pathName) {
    if (qEnvironmentVariableIsEmpty("MES_TEST_PG")) {
        state.SkipWithError("MES_TEST_PG not set");
        return;
    }
    const bool flat = state.range(0) != 0;
    Plant& p = plant();
    const int run = ++p.runs;
    const auto measured = std::chrono::seconds(runSeconds());

    for (auto _ : state) {
        // Fresh codes for the first stations, and the line filled: a few
        // products already waiting at every station (walked there by hand).
        std::vector<std::vector<Conveyor>> conveyors(kLines);
        std::vector<QString> prefixes;
        for (int l = 0; l < kLines; ++l) {
            conveyors[l] = std::vector<Conveyor>(kStations);
            prefixes.push_back(QStringLiteral("R%1L%2-").arg(run).arg(l + 1));
            registerCodes(p.db->db(), p.lines[size_t(l)], prefixes.back(), kCodesPerLine);
        }
        std::atomic<int> seedFailures{0};
        std::vector<int> nextFresh(kLines, 1);
        {
            std::vector<std::thread> seeders;
            for (int l = 0; l < kLines; ++l)
                seeders.emplace_back([&, l] {
                    auto db = p.db->connect();
                    HandPath hand(*db, p.lines[size_t(l)]);
                    int fresh = 1;
                    for (int st = 0; st < kStations; ++st)
                        for (int k = 0; k < kSeedPerStation; ++k) {
                            const QString c = code(prefixes[size_t(l)], fresh++);
                            for (int before = 0; before < st; ++before)
                                if (!hand.checkIn(before, c)) ++seedFailures;
                            conveyors[l][size_t(st)].items.push_back(c);
                        }
                    nextFresh[size_t(l)] = fresh;
                });
            for (auto& t : seeders) t.join();
        }
        if (seedFailures) {
            state.SkipWithError("filling the lines failed");
            return;
        }

        std::atomic<bool> stop{false};
        std::atomic<int> failures{0};
        std::mutex m;
        std::vector<double> latencies;
        std::latch ready(kLines * kStations);
        std::latch go(1);
        std::chrono::steady_clock::time_point start;
        std::vector<std::thread> threads;
        for (int l = 0; l < kLines; ++l)
            for (int st = 0; st < kStations; ++st)
                threads.emplace_back([&, l, st] {
                    auto db = p.db->connect();
                    Path path(*db, p.lines[size_t(l)], st);
                    // Ticks spread evenly over the pace across all stations.
                    const auto phase = kPace * (l * kStations + st) / (kLines * kStations);
                    std::vector<double> mine;
                    // One save before the clock starts, as a PC that has run all
                    // shift: the connection's first statements are not measured.
                    if (auto first = conveyors[l][size_t(st)].pop(stop)) {
                        if (!path.checkIn(st, *first)) ++failures;
                        if (st + 1 < kStations) conveyors[l][size_t(st + 1)].push(*first);
                        if (st == 0) conveyors[l][0].push(code(prefixes[size_t(l)], nextFresh[size_t(l)]++));
                    }
                    ready.count_down();
                    go.wait();
                    const auto end = start + measured;
                    for (int tick = 0;; ++tick) {
                        if (!flat) std::this_thread::sleep_until(start + phase + kPace * tick);
                        if (std::chrono::steady_clock::now() >= end) break;
                        std::optional<QString> c = conveyors[l][size_t(st)].pop(stop);
                        if (!c) break;
                        QElapsedTimer t;
                        t.start();
                        if (!path.checkIn(st, *c)) ++failures;
                        mine.push_back(t.nsecsElapsed() / 1e6);
                        if (st + 1 < kStations) conveyors[l][size_t(st + 1)].push(*c);
                        // The first station always has the next new product.
                        if (st == 0 && nextFresh[size_t(l)] <= kCodesPerLine)
                            conveyors[l][0].push(code(prefixes[size_t(l)], nextFresh[size_t(l)]++));
                    }
                    std::lock_guard<std::mutex> lock(m);
                    latencies.insert(latencies.end(), mine.begin(), mine.end());
                });
        ready.wait();
        start = std::chrono::steady_clock::now();
        go.count_down();
        std::this_thread::sleep_until(start + measured);
        stop = true;
        for (auto& line : conveyors)
            for (Conveyor& c : line) {
                std::lock_guard<std::mutex> lock(c.m);
                c.cv.notify_all();
            }
        for (auto& t : threads) t.join();
        // Saves begun in the measured time, over that time: the last ones
        // still running at its end are counted, not the wait for them.
        const double seconds = std::chrono::duration<double>(measured).count();
        state.SetIterationTime(seconds);
        if (failures) state.SkipWithError("a check-in failed");
        if (latencies.empty()) return;
        std::sort(latencies.begin(), latencies.end());
        auto pct = [&](double q) { return latencies[std::min(latencies.size() - 1, size_t(q * latencies.size()))]; };
        Result r{latencies.size() / seconds, pct(0.50), pct(0.99)};
        state.counters["saves_per_s"] = r.savesPerSecond;
        state.counters["p50_ms"] = r.p50;
        state.counters["p99_ms"] = r.p99;
        state.counters["failures"] = failures.load();
        g_results[std::string(pathName) + (flat ? "/flat" : "/pace")] = r;
    }
}

void ours(benchmark::State& state) { runPlant<OurPath>(state, "ours"); }
void handWritten(benchmark::State& state) { runPlant<HandPath>(state, "hand"); }

void modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"flat"});
    b->Arg(0)->Arg(1);
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Ours against hand-written, mode by mode.
void printTable() {
    std::printf("\n| mode | ours saves/s | p50 ms | p99 ms | hand-written saves/s | p50 ms | p99 ms | time ratio |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const char* mode : {"pace", "flat"}) {
        const auto o = g_results.find(std::string("ours/") + mode);
        const auto h = g_results.find(std::string("hand/") + mode);
        if (o == g_results.end() || h == g_results.end()) continue;
        // At the plant's pace both make the same saves; the felt time is the
        // p50, so that is compared there, and throughput flat out.
        const double ratio = std::string(mode) == "pace" ? o->second.p50 / h->second.p50
                                                          : h->second.savesPerSecond / o->second.savesPerSecond;
        std::printf("| %s | %.0f | %.2f | %.2f | %.0f | %.2f | %.2f | %.2fx |\n", mode, o->second.savesPerSecond,
                    o->second.p50, o->second.p99, h->second.savesPerSecond, h->second.p50, h->second.p99, ratio);
    }
}

}  // namespace

BENCHMARK(ours)->Apply(modes);
BENCHMARK(handWritten)->Apply(modes);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    g_plant.reset();
    return 0;
}
