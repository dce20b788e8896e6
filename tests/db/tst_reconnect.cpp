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
// ends, so the client never hears that its write landed. Armed at the commit
// it passes the client's COMMIT on and at once cuts the client off, while
// the server is still committing; the server's end is then closed after the
// COMMIT (the server finishes it and goes), or held open (the server's
// session lives on, as behind a cable pulled out without a word).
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
    enum class ServerEnd { Closed, Held };
    void armAtCommit(ServerEnd end) {
        holdServer_ = end == ServerEnd::Held;
        atCommit_ = true;
    }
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
                if (atCommit_ && QByteArray::fromRawData(buf, r).contains(QByteArrayLiteral("COMMIT\0"))) {
                    atCommit_ = false;
                    cut_ = true;
                    ::close(client);
                    if (!holdServer_) ::shutdown(server, SHUT_WR);
                    // The server's answers go nowhere, until it ends or the relay does.
                    pollfd rest{server, POLLIN, 0};
                    while (!stop_)
                        if (::poll(&rest, 1, 100) > 0 && ::read(server, buf, sizeof buf) <= 0) break;
                    ::close(server);
                    return;
                }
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
    std::atomic<bool> stop_{false}, armed_{false}, cut_{false}, atCommit_{false}, holdServer_{false};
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

// A commit that takes a while (a deferred trigger here; in a plant a slow
// disk or a synchronous standby) is cut off while the server still runs it.
// The program waits for the server's end of it and tells what it became:
// landed, the save counts as saved (never "not done" and then there, which
// an operator would enter again); a commit whose old session never ends on
// its own is ended by the program and told as not done, and is not there.
TEST_P(Reconnect, SaveCutWhileTheServerStillCommitsIsToldAsItEnds) {
    exec(t.db(),
         "CREATE FUNCTION slow_commit() RETURNS trigger AS $$ BEGIN "
         "PERFORM pg_sleep(CASE WHEN NEW.lineName LIKE '%forever' THEN 120 ELSE 1 END); RETURN NULL; END $$ "
         "LANGUAGE plpgsql");
    exec(t.db(),
         "CREATE CONSTRAINT TRIGGER slow AFTER INSERT ON tabLine DEFERRABLE INITIALLY DEFERRED "
         "FOR EACH ROW WHEN (NEW.lineName LIKE 'slow%') EXECUTE FUNCTION slow_commit()");
    const QString insert = QStringLiteral("INSERT INTO tabLine (LineNum, lineName) VALUES (:n, :name)");
    struct Case {
        const char* name;
        CuttingRelay::ServerEnd serverEnd;
        bool inTransaction;  // else one write outside a transaction
        bool lands;
    };
    const Case cases[] = {
        {"slow in a transaction", CuttingRelay::ServerEnd::Closed, true, true},
        {"slow alone", CuttingRelay::ServerEnd::Closed, false, true},
        {"slow, its session held", CuttingRelay::ServerEnd::Held, true, true},
        {"slow forever", CuttingRelay::ServerEnd::Held, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CuttingRelay relay(t.settings());
        ConnectionSettings s = t.settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = relay.port();
        Database db(s);
        const Params row{{":n", ++n}, {":name", QString::fromLatin1(c.name)}};
        relay.armAtCommit(c.serverEnd);
        QString told;
        try {
            if (c.inTransaction)
                inTransaction(db, [&] { exec(db, insert, row); });
            else
                exec(db, insert, row);
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Connection) << e.text().toStdString();
            told = e.userText();
        }
        EXPECT_TRUE(relay.cut());
        const int there = scalar(t.db(), "SELECT COUNT(*) FROM tabLine WHERE lineName = :name",
                                 {{":name", QString::fromLatin1(c.name)}})
                              .toInt();
        if (c.lands) {
            EXPECT_TRUE(told.isEmpty()) << "a save that landed was told: " << told.toStdString();
            EXPECT_EQ(there, 1);
        } else {
            EXPECT_TRUE(told.contains("没有完成")) << told.toStdString();
            EXPECT_EQ(there, 0) << "told not done, and it is there";
        }
        // The program goes on with its new connection.
        EXPECT_EQ(
            scalar(db, "SELECT COUNT(*) FROM tabLine WHERE lineName = :name", {{":name", QString::fromLatin1(c.name)}})
                .toInt(),
            there);
    }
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
