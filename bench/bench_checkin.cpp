// The check-in of a station (scan, route check, save) with 1, 8 and 32
// stations at once on PostgreSQL (MES_TEST_PG) and one on SQLite, against
// the same reads and writes as a hand-written minimal transaction. Each
// station is a thread with its own connection that walks its own products
// through a four-station route (material consumed at the second station,
// the done count raised at the last), so the stations meet on the stock
// rows and the task row as a line's PCs do. Counters: saves per second and
// the latency of one check-in at the 50th and 99th percentile.
#include "check_in.h"
#include "station_fixture.h"
#include "station_route.h"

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

namespace {

constexpr int kSteps = 4;
constexpr int kSavesPerRun = 3200;  // spread over the stations of a run

struct Line {
    std::unique_ptr<test::TestDatabase> db;
    test::Factory f;
    std::atomic<int> serial{0};
};

std::unique_ptr<Line> g_lines[2];

Line& line(bool postgres) {
    auto& l = g_lines[postgres ? 1 : 0];
    if (!l) {
        l = std::make_unique<Line>();
        l->db = std::make_unique<test::TestDatabase>(postgres ? "postgres" : "sqlite");
        l->f = test::Factory::build(l->db->db(), {.steps = kSteps, .autoNeed = 1, .stock = {1e9}});
        l->f.addTask(l->db->db(), 1000000000);
    }
    return *l;
}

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

// One station PC through our check-in service: four stations' services.
struct OurPath {
    std::vector<CheckIn> stations;
    OurPath(db::Database& db, const test::Factory& f) {
        for (int i = 0; i < kSteps; ++i) {
            StationSetup s;
            s.lineId = f.line;
            s.stationId = QString::number(f.stations[i]);
            s.user = QStringLiteral("bench");
            s.step = LoadStationRoute(db, f.line, s.stationId).step;
            const StationProduct p = LoadProduct(db, f.line, s.stationId, s.step);
            s.product = p.product;
            s.materials = p.materials;
            stations.emplace_back(db, s);
        }
    }
    bool checkIn(int station, const QString& code) {
        if (stations[station].scan(code).kind != ScanResult::Kind::Accepted) return false;
        return stations[station].save(QStringLiteral("0001")).kind == SaveResult::Kind::Saved;
    }
};

// The same reads and writes, written by hand: prepared statements, one
// transaction, nothing around them.
struct HandPath {
    db::Database& db;
    const test::Factory& f;
    QSqlQuery reg, find, latest, rec, lock, clear, step, stock, rel, finish, count, close;
    explicit HandPath(db::Database& d, const test::Factory& fac)
        : db(d), f(fac), reg(d.handle()), find(d.handle()), latest(d.handle()), rec(d.handle()), lock(d.handle()), clear(d.handle()), step(d.handle()),
          stock(d.handle()), rel(d.handle()), finish(d.handle()), count(d.handle()), close(d.handle()) {
        const QString now = d.dialect().serverNow();
        reg.prepare("SELECT tabProduct.ID FROM tabCrtCode INNER JOIN tabProduct ON tabCrtCode.DuctID = tabProduct.ID "
                    "WHERE TmpCode = ? AND iflag = 1");
        find.prepare("SELECT ID FROM tabCodeBring WHERE CrtCode = ?");
        latest.prepare("SELECT ToworkID FROM tabCodeBringSub WHERE pID = ? AND isEnd = 1");
        rec.prepare(QStringLiteral("INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore, EditionNo) "
                                   "VALUES (?, ?, %1, 0, ?, 0, 'V1.0') ON CONFLICT (CrtCode) DO NOTHING RETURNING ID").arg(now));
        lock.prepare(QStringLiteral("SELECT ID FROM tabCodeBring WHERE ID = ?") + d.dialect().forUpdate());
        clear.prepare("UPDATE tabCodeBringSub SET isEnd = 0 WHERE pID = ? AND isEnd = 1");
        step.prepare(QStringLiteral("INSERT INTO tabCodeBringSub (pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, "
                                    "ToWork, ToworkID, iState, isEnd, nValue) VALUES (?, %1, '0001', 'G', ?, 'bench', '', "
                                    "'', ?, 1, 1, 0)").arg(now));
        stock.prepare(QStringLiteral("UPDATE tabWorkshopDuct SET SNumber = SNumber - 1 WHERE ProWorkID = ? AND LineID = ? "
                                     "AND DuctID = ? RETURNING MBarCode"));
        rel.prepare("INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES (?, ?) ON CONFLICT (ptCode, cldCode) DO NOTHING");
        finish.prepare("UPDATE tabCodeBring SET iType = 1 WHERE ID = ?");
        count.prepare("UPDATE tabCurTask SET DoNumber = DoNumber + 1 WHERE ID = (SELECT MIN(ID) FROM tabCurTask "
                      "WHERE finish <> 1 AND DuctId = ? AND GrupNum = ? AND sNumber > DoNumber) AND sNumber > DoNumber");
        close.prepare("UPDATE tabCurTask SET finish = 1 WHERE finish <> 1 AND DoNumber >= sNumber");
    }
    bool run(QSqlQuery& q, const QVariantList& values) {
        for (const QVariant& v : values) q.addBindValue(v);
        const bool ok = q.exec();
        return ok;
    }
    bool checkIn(int station, const QString& code) {
        const int workId = f.steps[station];
        const int next = station + 1 < kSteps ? f.steps[station + 1] : 0;
        if (!run(reg, {code}) || !reg.next()) return false;
        reg.finish();
        run(find, {code});
        qint64 pid = find.next() ? find.value(0).toLongLong() : 0;
        find.finish();
        if (pid) {
            run(latest, {pid});
            const bool here = latest.next() && latest.value(0).toInt() == workId;
            latest.finish();
            if (!here) return false;
        } else if (station != 0) {
            return false;
        }
        QSqlQuery tx(db.handle());
        if (!tx.exec(db.dialect().beginWrite())) return false;
        auto fail = [&] {
            QSqlQuery(db.handle()).exec(QStringLiteral("ROLLBACK"));
            return false;
        };
        if (!pid) {
            if (!run(rec, {code, f.product, f.line}) || !rec.next()) return fail();
            pid = rec.value(0).toLongLong();
            rec.finish();
        }
        if (!run(lock, {pid})) return fail();
        lock.finish();
        run(latest, {pid});
        const bool still = station == 0 ? !latest.next() : (latest.next() && latest.value(0).toInt() == workId);
        latest.finish();
        if (!still) return fail();
        if (!run(clear, {pid}) || !run(step, {pid, workId, next})) return fail();
        if (station == 1) {
            if (!run(stock, {f.stations[1], f.line, f.material}) || !stock.next()) return fail();
            const QString batch = stock.value(0).toString();
            stock.finish();
            if (!run(rel, {code, batch})) return fail();
        }
        if (station == kSteps - 1) {
            if (!run(finish, {pid}) || !run(count, {f.product, f.line}) || !run(close, {})) return fail();
        }
        return tx.exec(QStringLiteral("COMMIT"));
    }
};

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
