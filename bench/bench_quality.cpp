// The office's reports over a route history of MES_BENCH_BILLS bills
// (default 200000) of five steps each, a million steps, on PostgreSQL
// (MES_TEST_PG): tracing, the work-step bill, every report-centre kind, the
// pass rates (kinds 300 to 305 and the first-pass yield), the work in
// progress and the repair statistics, each over 30 and 300 days where it
// takes a range. Every bill's product holds one board; every tenth board
// holds a batch; one step in 23 failed; the last two days' products are
// still on the line; each stored product is sold, one in fifty comes back,
// one in 25 was repaired on the line. The history is made in the database
// (generate_series) and analysed before the runs. The counter "rows" is what
// the window shows.
#include "pass_rates.h"
#include "repair_stats.h"
#include "report_tallies.h"
#include "report_kinds.h"
#include "schema.h"
#include "sql.h"
#include "test_db.h"
#include "trace.h"
#include "work_in_progress.h"
#include "work_step_bill.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <string>

using namespace mes;
using namespace mes::quality;

namespace {

std::unique_ptr<test::TestDatabase> g_db;
// A history kept from an earlier run (MES_BENCH_HISTORY), for measuring
// one statement again without making a million steps each time.
std::unique_ptr<db::Database> g_kept;
int g_bills = 0;

// A time of day a few days after a bill's start.
QString after(const char* days) {
    return QStringLiteral("to_char(b.CurDate::timestamp + interval '%1', 'YYYY-MM-DD HH24:MI:SS')").arg(QLatin1String(days));
}

void makeHistory(db::Database& db) {
    const db::Params n{{":n", g_bills}};
    // Loaded in bulk as a restore loads it: the counts kept per step and sale are
    // made once afterwards, as the schema step makes them for an older
    // database.
    db::exec(db, "ALTER TABLE tabCodeBring DISABLE TRIGGER USER");
    db::exec(db, "ALTER TABLE tabCodeBringSub DISABLE TRIGGER USER");
    db::exec(db, "ALTER TABLE TovicStore DISABLE TRIGGER USER");
    db::exec(db, "INSERT INTO tabProduct (ProductNO, ProductName, DuctClass, grouptype) VALUES "
                 "('P100', '单相电表', '成品', '单相表'), ('C300', '主板', '组件', '单相表'), ('R400', '电容', '原料', '')");
    db::exec(db, "INSERT INTO tabTestType (typeName, OpenOk, test1, test2, test3, test4) VALUES "
                 "('单相表', 98, 95, 96, 97, 99), ('三相表', 97, 94, 95, 96, 98)");
    db::exec(db, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag) "
                 "SELECT 'K' || lpad(g::text, 4, '0'), '客户' || g, 1 FROM generate_series(1, 200) g");
    // Bills: H0000001.. of P100, started over 300 days; the last two days'
    // products are not stored yet.
    db::exec(db, "INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore, EditionNo) "
                 "SELECT 'H' || lpad(g::text, 7, '0'), 1, "
                 "to_char(timestamp '2026-01-01 08:00:00' + (g % 300) * interval '1 day' + (g % 600) * interval '1 minute', "
                 "'YYYY-MM-DD HH24:MI:SS'), 1, 1, CASE WHEN g % 300 >= 298 THEN 0 ELSE 1 END, 'V1.0' "
                 "FROM generate_series(1, :n) g",
             n);
    db::exec(db, "INSERT INTO tabCodeBringSub (pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, ToWork, "
                 "iState, isEnd) SELECT b.ID, b.CurDate, '0001', "
                 "(ARRAY['G1(组装)','G2(过程检验)','G3(初调)','G4(老化)','G5(整检)'])[s], s, '张三', '', "
                 "(ARRAY['G2(过程检验)','G3(初调)','G4(老化)','G5(整检)',''])[s], "
                 "CASE WHEN (b.ID * 7 + s) % 23 = 0 THEN 0 ELSE 1 END, CASE WHEN s = 5 THEN 1 ELSE 0 END "
                 "FROM tabCodeBring b CROSS JOIN generate_series(1, 5) s");
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag, Printdate) "
                 "SELECT CrtCode, substr(CurDate, 1, 10), 1, 1, CurDate FROM tabCodeBring");
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag, Printdate) "
                 "SELECT 'M' || lpad(g::text, 7, '0'), '2026-01-01', 2, 0, "
                 "to_char(timestamp '2026-01-01 07:00:00' + (g % 300) * interval '1 day', 'YYYY-MM-DD HH24:MI:SS') "
                 "FROM generate_series(1, :n) g",
             n);
    db::exec(db, "INSERT INTO tabCodeRelation (ptCode, cldCode) "
                 "SELECT 'H' || lpad(g::text, 7, '0'), 'M' || lpad(g::text, 7, '0') FROM generate_series(1, :n) g",
             n);
    db::exec(db, "INSERT INTO tabCodeRelation (ptCode, cldCode) "
                 "SELECT 'M' || lpad(g::text, 7, '0'), 'LOT' || lpad((g / 10)::text, 6, '0') || '-' || (g % 10) "
                 "FROM generate_series(1, :n) g",
             n);
    // Store bills: every stored product sold two days after its start, twenty
    // lines an out-bill; a purchase line of the batch material for every ten.
    const QString client = QStringLiteral("(SELECT MIN(ID) FROM tabClient WHERE ClientNO LIKE 'K%') + b.ID % 200");
    // A store line for each route record WHERE picks, its values as SELECT
    // lists them.
    const auto storeLines = [&](const QString& select, const char* where) {
        db::exec(db, QStringLiteral("INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, PlaceID, ClientID, "
                                    "InOutType, man, DuctID, BarCode, number, uPrice, wholeNO) SELECT %1 "
                                    "FROM tabCodeBring b WHERE %2")
                         .arg(select, QLatin1String(where)));
    };
    storeLines(QStringLiteral("'XS' || lpad((b.ID / 20)::text, 6, '0'), 2, -1, %1, '成品库', %2, '销售出库', '王五', 1, "
                              "b.CrtCode, 1, 120, b.ID / 20")
                   .arg(after("2 day"), client),
               "b.Instore = 1");
    storeLines(QStringLiteral("'CG' || lpad(b.ID::text, 7, '0'), 1, 1, %1, '原料库', %2, '采购入库', '王五', 3, "
                              "'LOT' || lpad((b.ID / 10)::text, 6, '0'), 100, 0.5, 1000000 + b.ID")
                   .arg(after("-1 day"), client),
               "b.ID % 10 = 0");
    // Returns: one sold machine in fifty comes back a month later; one in
    // three of those failed at unpacking; a quarter stay in the repair store,
    // the rest are repaired and issued back.
    db::exec(db, QStringLiteral("INSERT INTO tabRepairComein (ComeinNO, ClientID, billman, ComeinDate, Wgoto) "
                                "SELECT 'RC' || b.ID, %1, '赵六', %2, '退库' FROM tabCodeBring b "
                                "WHERE b.Instore = 1 AND b.ID % 50 = 0")
                     .arg(client, after("30 day")));
    db::exec(db, "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, ComeReason, isok, FinFlag) "
                 "SELECT c.ID, 1, b.CrtCode, '不开机', CASE WHEN b.ID % 150 = 0 THEN 1 ELSE 0 END, "
                 "CASE WHEN b.ID % 200 = 0 THEN 0 ELSE 1 END "
                 "FROM tabCodeBring b INNER JOIN tabRepairComein c ON c.ComeinNO = 'RC' || b.ID");
    db::exec(db, "INSERT INTO tabRepairOut (BillNO, ClientID, Gotowhere, OutDate, Place) "
                 "SELECT 'RO' || s.ID, c.ClientID, '退库', "
                 "to_char(c.ComeinDate::timestamp + interval '5 day', 'YYYY-MM-DD HH24:MI:SS'), '成品库' "
                 "FROM tabRepairComeinSub s INNER JOIN tabRepairComein c ON c.ID = s.PID WHERE s.FinFlag = 1");
    db::exec(db, "INSERT INTO tabRepairOutSub (PID, MachineBarCode, ComeId) "
                 "SELECT o.ID, s.MachineBarCode, s.ID FROM tabRepairComeinSub s "
                 "INNER JOIN tabRepairOut o ON o.BillNO = 'RO' || s.ID");
    // Repair records: one product in 25 repaired on the line, and every
    // returned machine that was issued back repaired after sales.
    db::exec(db, QStringLiteral("INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, ReDate, reMan, reason, "
                                "Remark, WorkPlace, WinFlag, FinFlag) SELECT 'WX' || b.ID, b.CrtCode, '维修', %1, '李四', "
                                "'虚焊', '', 'G3', 0, 1 FROM tabCodeBring b WHERE b.ID % 25 = 0")
                     .arg(after("1 hour")));
    db::exec(db, "INSERT INTO tabRepairRecord (BillNO, MachineBarCode, RepairType, ReDate, reMan, reason, Remark, "
                 "ClientName, WorkPlace, WinFlag, FinFlag, ComeId) "
                 "SELECT 'SH' || s.ID, s.MachineBarCode, '内修', "
                 "to_char(c.ComeinDate::timestamp + interval '2 day', 'YYYY-MM-DD HH24:MI:SS'), '李四', '不开机', '', "
                 "k.ClientName, '维修组', 1, 1, s.ID FROM tabRepairComeinSub s "
                 "INNER JOIN tabRepairComein c ON c.ID = s.PID LEFT JOIN tabClient k ON k.ID = c.ClientID "
                 "WHERE s.FinFlag = 1");
    db::exec(db, "INSERT INTO tabRepairRecordSub (PID, moduleBarcode, moduleNa, repairMan, reDate, ComId, "
                 "componentWork, combarcode, componentNum, joinWork, joindescribe, errorReason) "
                 "SELECT r.ID, 'M' || substr(r.MachineBarCode, 2), 2, '李四', r.ReDate, 3, 'G1', 'LOT000001-1', 1, "
                 "'G1', '虚焊', '生产' FROM tabRepairRecord r");
    // Non-conforming material bills and barcode replacements, a few a day.
    db::exec(db, "INSERT INTO tabErrDuct (OrderNo, DuctID, CodeBar, ComeNum, errNum, Reason, Howdeal, Clientid, "
                 "workMan, curDate) SELECT 'BH' || lpad(g::text, 6, '0'), 3, 'LOT' || lpad(g::text, 6, '0'), 100, 2, "
                 "'来料不良', '退货', NULL, '王五', "
                 "to_char(timestamp '2026-01-01 10:00:00' + (g % 300) * interval '1 day', 'YYYY-MM-DD HH24:MI:SS') "
                 "FROM generate_series(1, 2000) g");
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag, Printdate) "
                 "SELECT 'N' || lpad(g::text, 7, '0'), '2026-01-01', CASE WHEN g % 4 = 0 THEN 1 ELSE 2 END, "
                 "CASE WHEN g % 4 = 0 THEN 1 ELSE 0 END, '2026-01-01 07:00:00' FROM generate_series(1, 2000) g");
    db::exec(db, "INSERT INTO tabReplaceCode (rpDate, fuCode, oldCode, newCode, iFlag) "
                 "SELECT to_char(timestamp '2026-01-01 11:00:00' + (g % 300) * interval '1 day', 'YYYY-MM-DD HH24:MI:SS'), "
                 "CASE WHEN g % 4 = 0 THEN '' ELSE 'H' || lpad((g * 97)::text, 7, '0') END, "
                 "CASE WHEN g % 4 = 0 THEN 'H' ELSE 'M' END || lpad((g * 97)::text, 7, '0'), "
                 "'N' || lpad(g::text, 7, '0'), CASE WHEN g % 4 = 0 THEN 2 ELSE 0 END FROM generate_series(1, 2000) g");
    db::exec(db, "ALTER TABLE tabCodeBring ENABLE TRIGGER USER");
    db::exec(db, "ALTER TABLE tabCodeBringSub ENABLE TRIGGER USER");
    db::exec(db, "ALTER TABLE TovicStore ENABLE TRIGGER USER");
    db::createReportTallies(db);
    db::createSaleTallies(db);
    db::createFailedSteps(db);
    // A settled database, as autovacuum leaves it.
    db::exec(db, "VACUUM ANALYZE");
}

db::Database* history(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("MES_TEST_PG")) {
        state.SkipWithError("MES_TEST_PG not set");
        return nullptr;
    }
    if (g_kept) return g_kept.get();
    if (g_db) return &g_db->db();
    if (!qEnvironmentVariableIsEmpty("MES_BENCH_HISTORY")) {
        g_kept = std::make_unique<db::Database>(test::postgresSettings(qEnvironmentVariable("MES_BENCH_HISTORY")));
        db::applySchema(*g_kept);  // kept by an older build: its later steps
        g_bills = int(db::scalar(*g_kept, "SELECT COUNT(*) FROM tabCodeBring").toLongLong());
        return g_kept.get();
    }
    g_db = std::make_unique<test::TestDatabase>("postgres");
    g_bills = qEnvironmentVariableIntValue("MES_BENCH_BILLS");
    if (g_bills <= 0) g_bills = 200000;
    makeHistory(g_db->db());
    return &g_db->db();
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

QDate lastDay(int days) { return kFrom.addDays(days - 1); }

// Runs WHAT, which returns the rows the window shows, as one benchmark.
void measure(benchmark::State& state, const std::function<qint64(db::Database&)>& what) {
    db::Database* db = history(state);
    if (!db) return;
    qint64 rows = 0;
    for (auto _ : state) rows = what(*db);
    state.counters["rows"] = double(rows);
}

void reg(const std::string& name, std::function<qint64(db::Database&)> what) {
    benchmark::RegisterBenchmark(name.c_str(), [what](benchmark::State& s) { measure(s, what); })
        ->Unit(benchmark::kMillisecond);
}

void registerAll() {
    for (int days : {30, 300}) {
        const std::string d = "/" + std::to_string(days);
        const QDate to = lastDay(days);
        reg("firstPassYield" + d, [to](db::Database& db) { return qint64(firstPassYield(db, kFrom, to).size()); });
        for (int kind = 301; kind <= 305; ++kind)
            reg("kind" + std::to_string(kind) + d, [kind, to](db::Database& db) {
                const StationKind& k = *stationKind(kind);
                return qint64(stationRates(db, k, kFrom, to).size()) + stationFailures(db, k, kFrom, to).size();
            });
        reg("kind300" + d, [to](db::Database& db) {
            return qint64(unpackingRates(db, kFrom, to).size()) + unpackingFailures(db, kFrom, to).size();
        });
        for (const ReportSpec& spec : reportSpecs()) {
            if (spec.dates == ReportDates::None && days != 300) continue;
            const std::string name = "report" + std::to_string(spec.kind) + (spec.dates == ReportDates::None ? "" : d);
            reg(name, [&spec, to](db::Database& db) { return qint64(runReport(db, spec, kFrom, to, 3).size()); });
        }
        reg("repairMonth" + d, [to](db::Database& db) { return qint64(repair::MonthlyRepairStats::compute(db, to).size()); });
        reg("repairDefects" + d, [to](db::Database& db) { return qint64(repair::defectRows(db, kFrom, to).size()); });
    }
    reg("workInProgress", [](db::Database& db) {
        const db::ResultSet rs = loadWorkInProgress(db);
        benchmark::DoNotOptimize(summariseWip(wipRows(rs)));
        return qint64(rs.size());
    });
}

}  // namespace

BENCHMARK(traceOneBarcode)->Unit(benchmark::kMillisecond);
BENCHMARK(traceBatchPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(workStepBill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    g_kept.reset();
    return 0;
}
