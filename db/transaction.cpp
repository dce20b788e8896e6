#include "transaction.h"

#include "reconnect.h"
#include "restore_hold.h"

#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <random>
#include <thread>

namespace mes::db {
namespace {

// How a transaction whose COMMIT answer was lost ended.
enum class CommitFate { Committed, Aborted, Unknown };

// The server's word on transaction TXID, asked on DB's new connection:
// "committed", "aborted", "in progress", or empty when it cannot be asked.
QString txidStatus(Database& db, qint64 txid) {
    QSqlQuery q(db.handle());
    q.prepare(QStringLiteral("SELECT txid_status(:x)"));
    q.bindValue(QStringLiteral(":x"), txid);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Ends the old session that still runs transaction TXID (its backend lives
// on after the connection was cut: a slow commit, or one that never heard
// the client go). Ending it makes the server settle the transaction: a
// commit already written stays, anything else rolls back. A session of the
// same account may be ended without further rights; a refusal leaves it.
void endSessionOf(Database& db, qint64 txid) {
    QSqlQuery q(db.handle());
    q.prepare(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE pid <> pg_backend_pid() AND backend_xid::text = :x"));
    q.bindValue(QStringLiteral(":x"), QString::number(txid & 0xffffffffLL));
    q.exec();
}

// Settles a COMMIT whose answer was lost: while the old transaction is still
// in progress on the server (its commit is still running, or its session has
// not yet seen the connection go) it is waited for; past a grace its session
// is ended; only a final answer is taken. Unknown when none comes.
CommitFate settleLostCommit(Database& db, qint64 txid) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kGrace = std::chrono::seconds(3), kLimit = std::chrono::seconds(15);
    const Clock::time_point start = Clock::now();
    bool ended = false;
    for (int pause = 10;; pause = std::min(pause * 2, 200)) {
        const QString status = txidStatus(db, txid);
        if (status == QLatin1String("committed")) return CommitFate::Committed;
        if (status == QLatin1String("aborted")) return CommitFate::Aborted;
        // An id the server no longer keeps (far in the past) or cannot tell.
        if (status != QLatin1String("in progress")) return CommitFate::Unknown;
        const auto waited = Clock::now() - start;
        if (waited >= kLimit) return CommitFate::Unknown;
        if (!ended && waited >= kGrace) {
            endSessionOf(db, txid);
            ended = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
}

}  // namespace

// Savepoints: each nested level N is "spN". On PostgreSQL a committed
// savepoint is not released at once: the release rides along with the next
// SAVEPOINT of its level, or disappears in the parent's RELEASE, ROLLBACK TO
// or COMMIT, which end every later savepoint anyway. That keeps a stored
// procedure inside a caller's transaction at one round trip of its own.
Transaction::Transaction(Database& db, bool whole) : db_(db), level_(db.depth_ + 1) {
    if (level_ == 1) {
        // PostgreSQL: the transaction's id comes with its BEGIN, for the
        // commit to ask after a lost answer (see commit()), and with it
        // whether a restore holds the database (restore_hold.h). Statements
        // before a BEGIN in one message belong to the transaction it opens;
        // the driver hands back the first answer.
        const QString begin = db_.isPostgres()
                                  ? restoreCheckSelect() + QStringLiteral("; ") + db_.dialect().beginWrite()
                                  : db_.dialect().beginWrite();
        QVariant free;
        const auto open = [&] {
            QSqlQuery q(db_.handle());
            if (!q.exec(begin)) throw DbError::fromSql(q.lastError(), begin, db_.isPostgres());
            if (q.next()) {
                txid_ = q.value(0);
                free = q.value(1);
            }
        };
        try {
            open();
        } catch (const DbError& e) {
            // Nothing was sent but BEGIN: after a lost connection (a server
            // restart between two saves) it is safe to begin again.
            if (!connectionLost(db_, e)) throw;
            reconnect(db_);
            open();
        }
        // SQLite: the restore's mark, read under the write lock just taken.
        const bool held = db_.isPostgres() ? !free.toBool() : restoreMarked(run(QStringLiteral("PRAGMA user_version")));
        if (held) {
            run(QStringLiteral("ROLLBACK"));
            throw DbError(DbError::Kind::Statement, restoreRunningText(), begin);
        }
        db_.pendingRelease_ = 0;
        db_.whole_ = whole;
        db_.wholeFailed_ = false;
    } else if (db_.whole_) {
        // Part of a whole transaction: a failure here fails all of it.
    } else if (db_.pendingRelease_ == level_) {
        run(QStringLiteral("RELEASE SAVEPOINT sp%1; SAVEPOINT sp%1").arg(level_));
        db_.pendingRelease_ = 0;
        savepoint_ = true;
    } else {
        run(QStringLiteral("SAVEPOINT sp%1").arg(level_));
        savepoint_ = true;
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

QVariant Transaction::run(const QString& sql) {
    QSqlQuery q(db_.handle());
    if (!q.exec(sql)) throw DbError::fromSql(q.lastError(), sql, db_.isPostgres());
    return q.next() ? q.value(0) : QVariant();
}

void Transaction::endWhole() {
    db_.whole_ = false;
    db_.wholeFailed_ = false;
}

void Transaction::commit() {
    if (!open_) return;
    if (level_ > 1 && !savepoint_) {
        // An inner level of a whole transaction: its outermost level commits.
    } else if (level_ == 1 && db_.wholeFailed_) {
        rollback();
        throw DbError(DbError::Kind::Statement, QStringLiteral("保存的一部分失败，整个保存已撤销"));
    } else if (level_ > 1 && db_.isPostgres()) {
        // Released later (see above); a deeper pending savepoint ends with it.
        db_.pendingRelease_ = level_;
    } else if (level_ == 1 && db_.isPostgres()) {
        // A COMMIT whose answer is lost with the connection may or may not
        // have landed. The transaction's id, read with its BEGIN, lets the new
        // connection ask the server which it was (waiting while the server
        // still commits it): a landed save counts as saved, a rolled back one
        // is reported as not saved, and nothing is sent again.
        QVariant txid = txid_;
        if (txid.isNull()) {
            // No id came with the BEGIN: ask for it now.
            QSqlQuery id(db_.handle());
            if (!id.exec(QStringLiteral("SELECT txid_current_if_assigned()"))) {
                const DbError e = DbError::fromSql(id.lastError(), id.lastQuery(), true);
                rollback();
                throw e;
            }
            if (id.next()) txid = id.value(0);
        }
        endWhole();
        QSqlQuery commit(db_.handle());
        if (!commit.exec(QStringLiteral("COMMIT"))) {
            const DbError e = DbError::fromSql(commit.lastError(), QStringLiteral("COMMIT"), true);
            if (!connectionLost(db_, e)) {
                rollback();
                throw e;
            }
            open_ = false;
            db_.depth_ = 0;
            db_.pendingRelease_ = 0;
            reconnect(db_);
            const CommitFate fate = txid.isNull() ? CommitFate::Committed : settleLostCommit(db_, txid.toLongLong());
            if (fate == CommitFate::Aborted)
                throw DbError::because(DbError::Kind::Connection,
                                       QStringLiteral("与数据库服务器的连接在提交时中断，这次保存没有完成"), e);
            if (fate == CommitFate::Unknown)
                throw DbError::because(DbError::Kind::Connection,
                                       QStringLiteral("与数据库服务器的连接在提交时中断，无法确认这次保存是否完成，"
                                                      "请先查看数据是否已保存，再决定是否重做"),
                                       e);
            return;
        }
        db_.pendingRelease_ = 0;
    } else {
        try {
            run(level_ == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(level_));
        } catch (...) {
            rollback();
            throw;
        }
        db_.pendingRelease_ = 0;
        if (level_ == 1) endWhole();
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
        endWhole();
        run(QStringLiteral("ROLLBACK"));
    } else if (!savepoint_) {
        // Nothing to roll back to: the whole transaction cannot commit.
        db_.wholeFailed_ = true;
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
