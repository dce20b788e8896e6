// The client's own cost of one check-in on each path, for callgrind: one
// station PC walks products through a four-station line on one connection,
// with callgrind's instrumentation on only around the measured walk, so the
// count is of the check-ins alone (the server runs in its own process and is
// not counted). Usage: bench_checkin_cost ours|hand [PRODUCTS] [sqlite]
// (PostgreSQL through MES_TEST_PG unless "sqlite"); each product is four
// saves. Run it under
//   valgrind --tool=callgrind --instr-atstart=no
// and divide the total by the saves it prints (bench/README.md has the line).
#include "checkin_paths.h"

#include "sql.h"
#include "test_db.h"

#include <QCoreApplication>
#include <QTextStream>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <memory>

using namespace mes;
using mes::bench::HandPath;
using mes::bench::OurPath;

namespace {

constexpr int kSteps = 4;
constexpr int kWarmProducts = 50;

QStringList newCodes(db::Database& db, const test::Factory& f, const QString& prefix, int count) {
    QStringList codes;
    for (int i = 0; i < count; ++i) {
        const QString code = prefix + QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        db::exec(db, "INSERT INTO tabCrtCode (TmpCode, DuctID, iflag) VALUES (:c, :p, 1)", {{":c", code}, {":p", f.product}});
        codes << code;
    }
    return codes;
}

// Walks CODES through the line on PATH; false at the first failed check-in.
template <class Path>
bool walk(Path& path, const QStringList& codes) {
    for (const QString& code : codes)
        for (int st = 0; st < kSteps; ++st)
            if (!path.checkIn(st, code)) return false;
    return true;
}

template <class Path>
int measure(test::TestDatabase& t, const test::Factory& f, int products) {
    auto db = t.connect();
    Path path(*db, f);
    // The connection's statements are prepared and its caches filled first.
    if (!walk(path, newCodes(t.db(), f, QStringLiteral("WARM"), kWarmProducts))) return 1;
    const QStringList codes = newCodes(t.db(), f, QStringLiteral("COST"), products);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    const bool ok = walk(path, codes);
    CALLGRIND_STOP_INSTRUMENTATION;
    if (!ok) {
        std::fprintf(stderr, "a check-in failed\n");
        return 1;
    }
    std::printf("saves: %d\n", products * kSteps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int products = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;
    const bool sqlite = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("sqlite");
    if ((path != QLatin1String("ours") && path != QLatin1String("hand")) || products <= 0) {
        std::fprintf(stderr, "usage: bench_checkin_cost ours|hand [PRODUCTS] [sqlite]\n");
        return 2;
    }
    if (!sqlite && qEnvironmentVariableIsEmpty("MES_TEST_PG")) {
        std::fprintf(stderr, "MES_TEST_PG not set\n");
        return 2;
    }
    test::TestDatabase t(sqlite ? "sqlite" : "postgres");
    test::Factory f = test::Factory::build(t.db(), {.steps = kSteps, .autoNeed = 1, .stock = {1e9}});
    f.addTask(t.db(), 1000000000);
    return path == QLatin1String("ours") ? measure<OurPath>(t, f, products) : measure<HandPath>(t, f, products);
}
