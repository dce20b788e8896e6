// Races run as many rounds. Several threads, each a PC with its own
// connection to one test database, start every round together, so a
// missing lock shows in some of the rounds instead of now and then.
#pragma once

#include "db_error.h"
#include "test_db.h"

#include <QString>
#include <QStringList>

#include <barrier>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mes::test {

// Runs ROUNDS rounds on PCS PCs. In each round PREPARE(round, db) runs alone
// on PC 0's connection (may be empty), then every PC runs BODY(pc, round,
// db) at once; the next round starts when all are done. Returns the texts
// of what the bodies threw ("round R PC P: text"); a throw ends nothing
// but that PC's round.
inline QStringList inRounds(const TestDatabase& t, int pcs, int rounds,
                            const std::function<void(int round, db::Database& db)>& prepare,
                            const std::function<void(int pc, int round, db::Database& db)>& body) {
    std::barrier sync(pcs);
    std::mutex m;
    QStringList errors;
    auto run = [&](int pc, int round, const std::function<void()>& fn) {
        try {
            fn();
        } catch (const db::DbError& e) {
            const std::lock_guard<std::mutex> lock(m);
            errors << QStringLiteral("round %1 PC %2: %3").arg(round).arg(pc).arg(e.text());
        } catch (const std::exception& e) {
            const std::lock_guard<std::mutex> lock(m);
            errors << QStringLiteral("round %1 PC %2: %3").arg(round).arg(pc).arg(QString::fromUtf8(e.what()));
        }
    };
    std::vector<std::thread> threads;
    for (int pc = 0; pc < pcs; ++pc)
        threads.emplace_back([&, pc] {
            std::unique_ptr<db::Database> db;
            run(pc, -1, [&] { db = t.connect(); });
            for (int round = 0; round < rounds; ++round) {
                if (pc == 0 && prepare && db) run(pc, round, [&] { prepare(round, *db); });
                sync.arrive_and_wait();
                if (db) run(pc, round, [&] { body(pc, round, *db); });
                sync.arrive_and_wait();
            }
        });
    for (std::thread& th : threads) th.join();
    return errors;
}

}  // namespace mes::test
