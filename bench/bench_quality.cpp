// Tracing one barcode and the pass-rate statistics over a route history of
// MES_BENCH_BILLS bills (default 200000) of five steps each, a million steps,
// on PostgreSQL (MES_TEST_PG). Every bill's product holds one board; every
// tenth board holds a batch; one step in 23 failed. The history is made in
// the database (generate_series) and analysed before the runs.
#include "pass_rates.h"
#include "sql.h"
#include "test_db.h"
#include "trace.h"
#include "work_step_bill.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using namespace mes;
using namespace mes::quality;

namespace {

std::unique_ptr<test::TestDatabase> g_db;
int g_bills = 0;

db::Database* history(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("MES_TEST_PG")) {
        state.SkipWithError("MES_TEST_PG not set");
        return nullptr;
    }
    if (g_db) return &g_db->db();
    g_db = std::make_unique<test::TestDatabase>("postgres");
    db::Database& db = g_db->db();
    g_bills = qEnvironmentVariableIntValue("MES_BENCH_BILLS");
    if (g_bills <= 0) g_bills = 200000;
    const db::Params n{{":n", g_bills}};
    db::exec(db, "INSERT INTO tabProduct (ProductNO, ProductName, DuctClass, grouptype) VALUES "
                 "('P100', '单相电表', '成品', '单相表'), ('C300', '主板', '组件', '单相表'), ('R400', '电容', '原料', '')");
    db::exec(db, "INSERT INTO tabTestType (typeName, OpenOk, test1, test2, test3, test4) VALUES "
                 "('单相表', 98, 95, 96, 97, 99), ('三相表', 97, 94, 95, 96, 98)");
    // Bills: H0000001.. of P100, started over 300 days.
    db::exec(db, "INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore, EditionNo) "
                 "SELECT 'H' || lpad(g::text, 7, '0'), 1, "
                 "to_char(timestamp '2026-01-01 08:00:00' + (g % 300) * interval '1 day' + (g % 600) * interval '1 minute', "
                 "'YYYY-MM-DD HH24:MI:SS'), 1, 1, CASE WHEN g % 7 = 0 THEN 0 ELSE 1 END, 'V1.0' "
                 "FROM generate_series(1, :n) g",
             n);
    db::exec(db, "INSERT INTO tabCodeBringSub (pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, ToWork, "
                 "iState, isEnd) SELECT b.ID, b.CurDate, '0001', "
                 "(ARRAY['G1(组装)','G2(过程检验)','G3(初调)','G4(老化)','G5(整检)'])[s], s, '张三', '', "
                 "(ARRAY['G2(过程检验)','G3(初调)','G4(老化)','G5(整检)',''])[s], "
                 "CASE WHEN (b.ID * 7 + s) % 23 = 0 THEN 0 ELSE 1 END, CASE WHEN s = 5 THEN 1 ELSE 0 END "
                 "FROM tabCodeBring b CROSS JOIN generate_series(1, 5) s");
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) "
                 "SELECT CrtCode, substr(CurDate, 1, 10), 1, 1 FROM tabCodeBring");
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) "
                 "SELECT 'M' || lpad(g::text, 7, '0'), '2026-01-01', 2, 0 FROM generate_series(1, :n) g",
             n);
    db::exec(db, "INSERT INTO tabCodeRelation (ptCode, cldCode) "
                 "SELECT 'H' || lpad(g::text, 7, '0'), 'M' || lpad(g::text, 7, '0') FROM generate_series(1, :n) g",
             n);
    db::exec(db, "INSERT INTO tabCodeRelation (ptCode, cldCode) "
                 "SELECT 'M' || lpad(g::text, 7, '0'), 'LOT' || lpad((g / 10)::text, 6, '0') || '-' || (g % 10) "
                 "FROM generate_series(1, :n) g",
             n);
    db::exec(db, "ANALYZE");
    return &db;
}

QString code(const char* prefix, int i) { return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')); }

// The sales trace of one board: up to its product, with the grid of its customers.
void traceOneBarcode(benchmark::State& state) {
    db::Database* db = history(state);
    if (!db) return;
    int i = 0;
    for (auto _ : state) {
        DbRelationLookup lookup(*db);
        const QStringList tops = traceTopProducts(code("M", 1 + (i++ * 7919) % g_bills), lookup);
        benchmark::DoNotOptimize(salesGrid(*db, tops));
    }
}

// A batch prefix that starts ten boards.
void traceBatchPrefix(benchmark::State& state) {
    db::Database* db = history(state);
    if (!db) return;
    int i = 0;
    for (auto _ : state) {
        DbRelationLookup lookup(*db);
        const QString batch = QStringLiteral("LOT%1").arg(1 + (i++ * 7919) % (g_bills / 10), 6, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(traceTopProducts(batch, lookup));
    }
}

// The work-step bill of one product with its components.
void workStepBill(benchmark::State& state) {
    db::Database* db = history(state);
    if (!db) return;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(loadWorkStepBill(*db, code("H", 1 + (i++ * 7919) % g_bills)));
}

const QDate kFrom(2026, 1, 1);

void firstPassYear(benchmark::State& state) {
    db::Database* db = history(state);
    if (!db) return;
    const QDate to = kFrom.addDays(static_cast<int>(state.range(0)) - 1);
    for (auto _ : state) benchmark::DoNotOptimize(firstPassYield(*db, kFrom, to));
}

void stationRate(benchmark::State& state) {
    db::Database* db = history(state);
    if (!db) return;
    const QDate to = kFrom.addDays(static_cast<int>(state.range(0)) - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(stationRates(*db, *stationKind(302), kFrom, to));
        benchmark::DoNotOptimize(stationFailures(*db, *stationKind(302), kFrom, to));
    }
}

}  // namespace

BENCHMARK(traceOneBarcode)->Unit(benchmark::kMillisecond);
BENCHMARK(traceBatchPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(workStepBill)->Unit(benchmark::kMillisecond);
BENCHMARK(firstPassYear)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(stationRate)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    return 0;
}
