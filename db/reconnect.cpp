#include "reconnect.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <chrono>
#include <mutex>
#include <thread>

namespace mes::db {
namespace {

std::mutex g_mutex;
ReconnectNotice g_notice;

}  // namespace

void setReconnectNotice(ReconnectNotice notice) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_notice = std::move(notice);
}

bool connectionLost(Database& db, const DbError& e) {
    if (!db.isPostgres()) return false;
    // A connection closed on purpose (before a restore) has given back its
    // server connection and stays closed; the driver marks a lost one
    // closed but keeps it.
    if (!db.isOpen()) {
        const QVariant h = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
        return h.isValid() && *static_cast<void* const*>(h.constData()) != nullptr;
    }
    const QString& code = e.nativeCode();
    // An answer with a SQLSTATE of its own came from a live server, except
    // the connection classes (08) and the shutdowns (57P01..57P03).
    if (!code.isEmpty() && !code.startsWith(QLatin1String("08")) && !code.startsWith(QLatin1String("57P")))
        return false;
    QSqlQuery probe(db.handle());
    return !probe.exec(QStringLiteral("SELECT 1"));
}

void reconnect(Database& db) {
    DbError last(DbError::Kind::Connection, QString());
    int pauseMs = 100;
    for (int attempt = 0; attempt < 12; ++attempt) {
        try {
            db.reopen();
            ReconnectNotice notice;
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                notice = g_notice;
            }
            if (notice) notice(QStringLiteral("与数据库服务器的连接曾中断，已重新连接"));
            return;
        } catch (const DbError& e) {
            last = e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, 3000);
    }
    throw DbError::because(DbError::Kind::Connection, QStringLiteral("服务器连接失败！请检查网络!"), last);
}

}  // namespace mes::db
