#include "transaction.h"

#include "reconnect.h"
#include "restore_hold.h"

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
        // connection ask the server which it was: a landed save counts as
        // saved, any other is reported as not saved, and nothing is sent again.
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
            bool landed = txid.isNull();  // nothing was written: nothing to lose
            QSqlQuery status(db_.handle());
            if (!landed && status.exec(QStringLiteral("SELECT txid_status(%1)").arg(txid.toLongLong())) && status.next())
                landed = status.value(0).toString() == QLatin1String("committed");
            if (!landed)
                throw DbError(DbError::Kind::Connection,
                              QStringLiteral("与数据库服务器的连接在提交时中断，这次保存没有完成: ") + e.text(),
                              QStringLiteral("COMMIT"), e.nativeCode());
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
