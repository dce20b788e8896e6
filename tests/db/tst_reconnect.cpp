// A connection the server drops (a restart, an administrator) is made good
// at the next statement: reads and new saves go on, the operator is told
// once, and a save cut at its commit is reported as it ended.
#include "db_error.h"
#include "reconnect.h"
#include "sql.h"
#include "test_db.h"
#include "transaction.h"

#include <gtest/gtest.h>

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

    // A write outside a transaction may have landed: it is reported, not sent again.
    dropConnection(t, db);
    try {
        exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (2, 'b')");
        FAIL() << "a write on a lost connection was reported as done";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection) << e.text().toStdString();
    }
    EXPECT_EQ(lines(), 1);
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
