// Many PCs writing one database at once: each thread is a PC with its own
// connection. On PostgreSQL this is the real concurrency of a factory; on
// SQLite the writers queue on the database lock.
#include "ids.h"
#include "procedures.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <mutex>
#include <random>
#include <thread>

using namespace mes;
using namespace mes::db;

namespace {

// Several threads run the same procedures at once, and the totals are then counted over the
// fixture's own connection. Each test passes a body to onAllPcs, which hands it the PC's number
// and that PC's Database. The checks run after onAllPcs returns, when the threads are done with
// the locals they captured. Expected totals are exact products of the constants, so one lost or
// doubled write shows up as a wrong count.
constexpr int kPcs = 8;
constexpr int kCallsPerPc = 200;
// Far fewer barcodes than calls: 8 * 200 = 1600 calls over 40 codes gives about 40 calls a code,
// so the PCs keep meeting on the same record.
constexpr int kBarcodes = 40;

class Concurrency : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};

    void onAllPcs(const std::function<void(int, Database&)>& body) {
        const QStringList errors = test::onEveryPc(t, kPcs, body);
        // ASSERT_TRUE needs a void function and leaves only this helper, so the calling test still
        // runs its own checks after a failure here.
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    }
    qint64 count(const QString& sql) { return scalar(t.db(), sql).toLongLong(); }
};

TEST_P(Concurrency, OneRouteRecordPerBarcodeAndOneLatestStep) {
    onAllPcs([](int pc, Database& db) {
        // Seeding with the PC number gives each thread its own fixed sequence of barcodes. The set
        // of codes drawn is the same in every run, which the exact count of kBarcodes records
        // relies on.
        std::mt19937 rng(pc);
        for (int i = 0; i < kCallsPerPc; ++i) {
            const QString code = QString("P%1").arg(rng() % kBarcodes);
            const qint64 pid = getCodeBring(db, "1", "1", code, "V1");
            CodeBringStep s;
            s.pid = pid;
            s.routNo = "0001";
            s.workId = pc;
            s.toWorkId = QString::number(i);
            saveCodeBringSub(db, s);
        }
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring"), kBarcodes);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT CrtCode) FROM tabCodeBring"), kBarcodes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub"), kPcs * kCallsPerPc);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub WHERE isEnd = 1"), kBarcodes);
    // The latest step is the newest one of its record.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBringSub s WHERE s.isEnd = 1 AND s.ID <> "
                    "(SELECT MAX(ID) FROM tabCodeBringSub x WHERE x.pID = s.pID)"), 0);
}

TEST_P(Concurrency, IdsAndCountersNeverRepeat) {
    std::mutex m;
    QList<qint64> ids, counters;
    onAllPcs([&](int, Database& db) {
        QList<qint64> mine, mineCounters;
        for (int i = 0; i < kCallsPerPc; ++i) {
            mine << reserveId(db, "tabProduct");
            mineCounters << nextAuthorNum(db, 2);
        }
        // Taken once, after the loop, so the mutex guards the shared lists without queueing the
        // database calls that are meant to overlap.
        std::lock_guard<std::mutex> lock(m);
        ids << mine;
        counters << mineCounters;
    });
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), kPcs * kCallsPerPc);
    EXPECT_EQ(QSet<qint64>(counters.begin(), counters.end()).size(), kPcs * kCallsPerPc);
    // The stored counter must equal the number of calls, 1600, so this also catches gaps, which
    // the distinct counts above would let through.
    EXPECT_EQ(count("SELECT AuthorNum FROM TabAuthor WHERE ID = 2"), kPcs * kCallsPerPc);
}

TEST_P(Concurrency, AddStoreBooksEachProductOnce) {
    // 8 * 50 = 400 products, split by parity: 200 wait at "main" and 200 at "1/5". Four PCs then
    // compete for each place.
    const int products = kPcs * 50;
    for (int i = 0; i < products; ++i) {
        const QString code = QString("S%1").arg(i);
        getCodeBring(t.db(), "1", "1", code, "V");
        exec(t.db(), "INSERT INTO tempEnter (EnterDate, DuctID, DuctNO, Ductname, barcode, finFlag, PlaceID) "
                     "VALUES ('2024-01-01', 1, 'P001', '电表', :b, 0, :pl)",
             {{":b", code}, {":pl", i % 2 ? "1/5" : "main"}});
    }
    std::mutex m;
    int booked = 0;
    onAllPcs([&](int pc, Database& db) {
        int mine = 0;
        for (int i = 0; i < 5; ++i)
            mine += addStore(db, QString("BOX-%1-%2").arg(pc).arg(i), pc % 2 ? "1/5" : "main").size();
        std::lock_guard<std::mutex> lock(m);
        booked += mine;
    });
    // The sizes of the returned lists add up to 400 only if no product was reported by two calls.
    EXPECT_EQ(booked, products);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProEnter"), products);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT BarCode) FROM tabProEnter"), products);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempEnter"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCodeBring WHERE Instore = 1"), products);
}

TEST_P(Concurrency, StockMovementsLoseNothing) {
    onAllPcs([](int, Database& db) {
        for (int i = 0; i < kCallsPerPc; ++i) proSaveWorkShopNum(db, {1, 1, 2, 3, 1.0, "B-1", "x", 0});
    });
    EXPECT_DOUBLE_EQ(scalar(t.db(), "SELECT SNumber FROM tabWorkshopDuct").toDouble(), kPcs * kCallsPerPc);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabWorkshopDuct"), 1);
}

MES_INSTANTIATE_ENGINES(Concurrency);

}  // namespace
