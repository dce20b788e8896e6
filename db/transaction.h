// Transactions of one connection. The outermost level begins a write
// transaction (IMMEDIATE on SQLite); inner levels are savepoints, so a
// stored procedure runs inside its caller's transaction when there is one.
#pragma once

#include "database.h"
#include "db_error.h"

#include <QVariant>

#include <type_traits>
#include <utility>

namespace mes::db {

class Transaction {
public:
    // Begins a transaction or a savepoint. Throws DbError. A WHOLE outermost
    // transaction makes no savepoints for its inner levels (see
    // inWholeTransaction).
    explicit Transaction(Database& db, bool whole = false);
    // Rolls back what was not committed.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits (or releases the savepoint). Throws DbError; the transaction
    // is then rolled back.
    void commit();
    void rollback();
    bool isOutermost() const { return level_ == 1; }

private:
    QVariant run(const QString& sql);
    void endWhole();

    Database& db_;
    int level_;
    bool open_ = true;
    bool savepoint_ = false;  // an inner level that made a savepoint
    QVariant txid_;           // PostgreSQL: the outermost transaction's id
};

// How often inTransaction tries, and its pause between tries.
constexpr int kMaxAttempts() { return 20; }
void backoff(int attempt);

// Runs FN inside a transaction and commits. At the outermost level a
// serialization failure, deadlock or busy database starts FN again from the
// beginning, a few times; inside a caller's transaction the caller retries.
template <class Fn>
auto inTransaction(Database& db, Fn&& fn, bool whole = false) -> decltype(fn()) {
    const bool outermost = db.transactionDepth() == 0;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db, whole);
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                tx.commit();
                return;
            } else {
                auto result = fn();
                tx.commit();
                return result;
            }
        } catch (const DbError& e) {
            if (!outermost || !e.retryable() || attempt >= kMaxAttempts()) throw;
            backoff(attempt);
        }
    }
}

// Runs FN as inTransaction does, as one whole: the stored procedures and
// other nested levels it calls make no savepoints (a round trip each on
// PostgreSQL), so any failure inside rolls all of FN back. A nested failure
// that FN catches and goes on from still fails the commit: nothing of FN
// lands. Inside a caller's transaction it is inTransaction.
template <class Fn>
auto inWholeTransaction(Database& db, Fn&& fn) -> decltype(fn()) {
    return inTransaction(db, std::forward<Fn>(fn), true);
}

}  // namespace mes::db
