// A connection the server drops (a restart, an administrator) is made good
// at the next statement: reads and new saves go on, the operator is told
// once, and a save cut at its commit is reported as it ended.
#include "db_error.h"
#include "reconnect.h"
#include "sql.h"
#include "test_db.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace mes;
using namespace mes::db;

namespace {

// Ends the server side of DB's connection, as a server restart does.
void dropConnection(const test::TestDatabase& t, Database& db) {
    const qint64 pid = scalar(db, "SELECT pg_backend_pid()").toLongLong();
    auto admin = t.connect();
    scalar(*admin, "SELECT pg_terminate_backend(:p)", {{":p", pid}});
}

class Reconnect : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() != "postgres") GTEST_SKIP() << "an embedded database has no connection to lose";
        setReconnectNotice([this](const QString& text) { notices << text; });
    }
    void TearDown() override { setReconnectNotice({}); }
    int lines() { return scalar(t.db(), "SELECT COUNT(*) FROM tabLine").toInt(); }

    test::TestDatabase t{GetParam()};
    QStringList notices;
};

TEST_P(Reconnect, ReadsAndSavesGoOnAfterTheServerDroppedTheConnection) {
    Database& db = t.db();
    dropConnection(t, db);
    EXPECT_EQ(lines(), 0) << "a read runs again on the new connection";
    EXPECT_EQ(notices.size(), 1);

    dropConnection(t, db);
    inTransaction(db, [&] { exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'a')"); });
    EXPECT_EQ(lines(), 1) << "a save begins again on the new connection";
    EXPECT_EQ(notices.size(), 2);

    // A write outside a transaction begins one of its own: nothing of it was
    // sent when the lost connection shows, so it lands once on the new one.
    dropConnection(t, db);
    exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (2, 'b')");
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(notices.size(), 3);

    // Other statements outside a transaction may have landed: reported, not sent again.
    dropConnection(t, db);
    try {
        exec(db, "CREATE TABLE later_table (id INTEGER)");
        FAIL() << "a statement on a lost connection was reported as done";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection) << e.text().toStdString();
    }
}

// A TCP relay between the test's connections and the server. Once armed it
// swallows the server's next answer that leaves the session idle outside a
// transaction (ReadyForQuery 'I': the work is committed) and closes both
// ends, so the client never hears that its write landed.
class CuttingRelay {
public:
    explicit CuttingRelay(const ConnectionSettings& server) : server_(server) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 8) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("relay cannot listen");
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~CuttingRelay() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        acceptor_.join();
        for (auto& h : handlers_) h.join();
    }
    int port() const { return port_; }
    void arm() { armed_ = true; }
    bool cut() const { return cut_; }

private:
    void acceptLoop() {
        for (;;) {
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(server_.port));
            ::inet_pton(AF_INET, server_.host.toLatin1().constData(), &a.sin_addr);
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            handlers_.emplace_back([this, client, server] { relay(client, server); });
        }
    }
    static bool writeAll(int fd, const char* data, qsizetype n) {
        while (n > 0) {
            const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
            if (w <= 0) return false;
            data += w;
            n -= w;
        }
        return true;
    }
    void relay(int client, int server) {
        QByteArray held;  // server bytes kept back while armed, from a message start
        char buf[65536];
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!stop_) {
            if (::poll(fds, 2, 100) <= 0) continue;
            if (fds[0].revents) {
                const ssize_t r = ::read(client, buf, sizeof buf);
                if (r <= 0 || !writeAll(server, buf, r)) break;
            }
            if (fds[1].revents) {
                const ssize_t r = ::read(server, buf, sizeof buf);
                if (r <= 0) break;
                if (!armed_) {
                    if (!writeAll(client, buf, r)) break;
                    continue;
                }
                held.append(buf, r);
                qsizetype pos = 0;
                bool cutNow = false;
                while (held.size() - pos >= 5) {
                    const auto* p = reinterpret_cast<const uchar*>(held.constData() + pos);
                    const qsizetype len = (qsizetype(p[1]) << 24) | (p[2] << 16) | (p[3] << 8) | p[4];
                    if (held.size() - pos < 1 + len) break;
                    if (p[0] == 'Z') {
                        if (p[5] == 'I') {
                            cutNow = true;
                            break;
                        }
                        writeAll(client, held.constData(), pos + 1 + len);
                        held.remove(0, pos + 1 + len);
                        pos = 0;
                        continue;
                    }
                    pos += 1 + len;
                }
                if (cutNow) {
                    armed_ = false;
                    cut_ = true;
                    break;
                }
            }
        }
        ::close(client);
        ::close(server);
    }

    ConnectionSettings server_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false}, armed_{false}, cut_{false};
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
};

// A write outside a transaction whose answer is lost with the connection is
// told as it ended: landed, it counts as saved (and is not sent again); cut
// before its commit, it is reported as not saved and nothing of it is there.
TEST_P(Reconnect, WriteOutsideATransactionLostWithItsAnswerIsToldAsItEnded) {
    CuttingRelay relay(t.settings());
    ConnectionSettings s = t.settings();
    s.host = QStringLiteral("127.0.0.1");
    s.port = relay.port();
    Database db(s);
    const QString insert = QStringLiteral("INSERT INTO tabLine (LineNum, lineName) VALUES (:n, :name)");
    exec(db, insert, {{":n", 1}, {":name", "first"}});  // prepared before the relay is armed
    relay.arm();
    try {
        exec(db, insert, {{":n", 2}, {":name", "landed"}});
    } catch (const DbError& e) {
        ADD_FAILURE() << "a write that landed was reported as not done: " << e.text().toStdString();
    }
    EXPECT_TRUE(relay.cut());
    EXPECT_EQ(scalar(t.db(), "SELECT COUNT(*) FROM tabLine WHERE lineName = 'landed'").toInt(), 1);

    exec(t.db(), "CREATE FUNCTION cut_at_commit() RETURNS trigger AS $$ BEGIN "
                 "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$ LANGUAGE plpgsql");
    exec(t.db(), "CREATE CONSTRAINT TRIGGER cut AFTER INSERT ON tabLine DEFERRABLE INITIALLY DEFERRED "
                 "FOR EACH ROW WHEN (NEW.lineName = 'cut') EXECUTE FUNCTION cut_at_commit()");
    try {
        exec(db, insert, {{":n", 3}, {":name", "cut"}});
        FAIL() << "a write that never landed was reported as done";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("没有完成")) << e.text().toStdString();
    }
    EXPECT_EQ(lines(), 2);
}

TEST_P(Reconnect, SaveCutAtItsCommitIsReportedAsItEnded) {
    Database& db = t.db();
    // The commit itself ends the connection: a deferred trigger that drops
    // its own session as the transaction commits.
    exec(db, "CREATE FUNCTION cut_at_commit() RETURNS trigger AS $$ BEGIN "
             "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$ LANGUAGE plpgsql");
    exec(db, "CREATE CONSTRAINT TRIGGER cut AFTER INSERT ON tabLine DEFERRABLE INITIALLY DEFERRED "
             "FOR EACH ROW WHEN (NEW.lineName = 'cut') EXECUTE FUNCTION cut_at_commit()");
    try {
        inTransaction(db, [&] { exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'cut')"); });
        FAIL() << "a save that never landed was reported as saved";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("提交时")) << e.text().toStdString();
    }
    EXPECT_EQ(lines(), 0);
    // The connection serves the next save.
    inTransaction(db, [&] { exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (2, 'next')"); });
    EXPECT_EQ(lines(), 1);
}

MES_INSTANTIATE_ENGINES(Reconnect);

}  // namespace
