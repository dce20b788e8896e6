#include "transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <random>
#include <thread>

namespace mes::db {

// Savepoints: each nested level N is "spN". On PostgreSQL a committed
// savepoint is not released at once: the release rides along with the next
// SAVEPOINT of its level, or disappears in the parent's RELEASE, ROLLBACK TO
// or COMMIT, which end every later savepoint anyway. That keeps a stored
// procedure inside a caller's transaction at one round trip of its own.
Transaction::Transaction(Database& db) : db_(db), level_(db.depth_ + 1) {
    if (level_ == 1) {
        run(db_.dialect().beginWrite());
        db_.pendingRelease_ = 0;
    } else if (db_.pendingRelease_ == level_) {
        run(QStringLiteral("RELEASE SAVEPOINT sp%1; SAVEPOINT sp%1").arg(level_));
        db_.pendingRelease_ = 0;
    } else {
        run(QStringLiteral("SAVEPOINT sp%1").arg(level_));
    }
    db_.depth_ = level_;
}

Transaction::~Transaction() {
    if (open_) {
        try {
            rollback();
        } catch (...) {
            // Nothing left to do: the connection reports the failure to the next user.
        }
    }
}

void Transaction::run(const QString& sql) {
    QSqlQuery q(db_.handle());
    if (!q.exec(sql)) throw DbError::fromSql(q.lastError(), sql, db_.isPostgres());
}

void Transaction::commit() {
    if (!open_) return;
    if (level_ > 1 && db_.isPostgres()) {
        // Released later (see above); a deeper pending savepoint ends with it.
        db_.pendingRelease_ = level_;
    } else {
        try {
            run(level_ == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(level_));
        } catch (...) {
            rollback();
            throw;
        }
        db_.pendingRelease_ = 0;
    }
    open_ = false;
    db_.depth_ = level_ - 1;
}

void Transaction::rollback() {
    if (!open_) return;
    open_ = false;
    db_.depth_ = level_ - 1;
    // Rolling back to this level ends any later savepoint still waiting.
    if (db_.pendingRelease_ > level_) db_.pendingRelease_ = 0;
    if (level_ == 1) {
        db_.pendingRelease_ = 0;
        run(QStringLiteral("ROLLBACK"));
    } else {
        run(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(level_));
        run(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(level_));
    }
}

void backoff(int attempt) {
    thread_local std::mt19937 rng(std::random_device{}());
    const int ceiling = std::min(200, 2 << std::min(attempt, 7));
    std::uniform_int_distribution<int> ms(1, ceiling);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(rng)));
}

}  // namespace mes::db
