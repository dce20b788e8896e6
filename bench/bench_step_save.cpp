// A station's step save through the stored-procedure functions, and the same
// writes as plain hand-written statements, on SQLite and (with MES_TEST_PG)
// PostgreSQL: the ratio is what our layer costs. ourPath runs them as the
// station does, in one whole transaction; ourPathSavepoints nests each in a
// savepoint, as a caller's plain transaction does.
#include "procedures.h"
#include "sql.h"
#include "test_db.h"
#include "transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using namespace mes;

namespace {

std::unique_ptr<test::TestDatabase> g_db[2];
// Barcodes stay new across the library's repeated runs of a benchmark.
qint64 n = 0;

test::TestDatabase& fixture(int engine) {
    if (!g_db[engine]) g_db[engine] = std::make_unique<test::TestDatabase>(engine ? "postgres" : "sqlite");
    return *g_db[engine];
}

bool available(benchmark::State& state, int engine) {
    if (engine == 1 && qEnvironmentVariableIsEmpty("MES_TEST_PG")) {
        state.SkipWithError("MES_TEST_PG not set");
        return false;
    }
    return true;
}

// The procedures in one transaction: WHOLE as a station saves its step
// (inWholeTransaction, no savepoints), or nested with a savepoint each.
void stepSave(benchmark::State& state, bool whole) {
    const int engine = static_cast<int>(state.range(0));
    if (!available(state, engine)) return;
    db::Database& db = fixture(engine).db();
    for (auto _ : state) {
        const QString code = QStringLiteral("O%1-%2").arg(engine).arg(++n);
        db::inTransaction(db, [&] {
            const qint64 pid = db::getCodeBring(db, "1", "1", code, "V1");
            db::CodeBringStep s;
            s.pid = pid;
            s.routNo = "0001";
            s.workId = 1;
            s.workName = "装配";
            s.toWorkId = "2";
            s.nextWorkName = "检测";
            s.manName = "Admin";
            db::saveCodeBringSub(db, s);
            db::saveCodeRelation(db, code, "BATCH-1");
        }, whole);
    }
    state.SetItemsProcessed(state.iterations());
}

void ourPath(benchmark::State& state) { stepSave(state, true); }
void ourPathSavepoints(benchmark::State& state) { stepSave(state, false); }

// The same rows written with prepared statements and nothing around them.
void handWritten(benchmark::State& state) {
    const int engine = static_cast<int>(state.range(0));
    if (!available(state, engine)) return;
    db::Database& db = fixture(engine).db();
    const QString now = db.dialect().serverNow();
    QSqlQuery begin(db.handle()), commit(db.handle()), rec(db.handle()), lock(db.handle()),
        clear(db.handle()), step(db.handle()), rel(db.handle());
    rec.prepare(QStringLiteral("INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore, EditionNo) "
                               "VALUES (?, 1, %1, 0, 1, 0, 'V1') RETURNING ID").arg(now));
    lock.prepare(QStringLiteral("SELECT ID FROM tabCodeBring WHERE ID = ?") + db.dialect().forUpdate());
    clear.prepare(QStringLiteral("UPDATE tabCodeBringSub SET isEnd = 0 WHERE pID = ? AND isEnd = 1"));
    step.prepare(QStringLiteral("INSERT INTO tabCodeBringSub (pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, "
                                "ToWork, ToworkID, iState, isEnd, nValue) VALUES (?, %1, '0001', '装配', 1, 'Admin', '', "
                                "'检测', 2, 1, 1, 0)").arg(now));
    rel.prepare(QStringLiteral("INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES (?, 'BATCH-1')"));
    for (auto _ : state) {
        const QString code = QStringLiteral("H%1-%2").arg(engine).arg(++n);
        begin.exec(db.dialect().beginWrite());
        rec.addBindValue(code);
        if (!rec.exec() || !rec.next()) {
            state.SkipWithError(rec.lastError().text().toStdString().c_str());
            break;
        }
        const qint64 pid = rec.value(0).toLongLong();
        rec.finish();
        lock.addBindValue(pid);
        lock.exec();
        lock.finish();
        clear.addBindValue(pid);
        clear.exec();
        step.addBindValue(pid);
        step.exec();
        rel.addBindValue(code);
        rel.exec();
        commit.exec(QStringLiteral("COMMIT"));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(ourPath)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ourPathSavepoints)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(handWritten)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db[0].reset();
    g_db[1].reset();
    return 0;
}
