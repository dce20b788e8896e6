// Database fixture of the tests: a fresh database with the schema, on
// SQLite and on PostgreSQL, whose server MES_TEST_PG names as a conninfo
// ("host=127.0.0.1 port=5432 user=postgres"). A PostgreSQL test without it
// fails: it never passes having run nothing. Each fixture gets its own
// database, dropped when it ends, so tests can run in parallel.
#pragma once

#include "database.h"

#include <QString>
#include <QTemporaryDir>

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mes::test {

// "sqlite" and "postgres", whatever the environment.
std::vector<std::string> engines();

// Names parameterised tests by engine.
struct EngineName {
    template <class P>
    std::string operator()(const P& info) const { return info.param; }
};

class TestDatabase {
public:
    // ENGINE is one of engines(). With SCHEMA the schema is applied.
    explicit TestDatabase(const std::string& engine, bool schema = true);
    ~TestDatabase();

    const db::ConnectionSettings& settings() const { return settings_; }
    // The fixture's own connection (of the thread that made the fixture).
    db::Database& db() { return *db_; }
    // A new connection to the same database, for another thread.
    std::unique_ptr<db::Database> connect() const;
    bool isPostgres() const { return settings_.driver == QLatin1String("QPSQL"); }

private:
    db::ConnectionSettings settings_;
    QTemporaryDir dir_;
    QString pgName_;
    std::unique_ptr<db::Database> db_;
};

// Runs BODY(pc, db) on PCS threads at once, each a PC with its own
// connection to T's database; returns the texts of what they threw.
QStringList onEveryPc(const TestDatabase& t, int pcs, const std::function<void(int pc, db::Database& db)>& body);

// Connection settings of MES_TEST_PG for database NAME; throws when it is
// not set.
db::ConnectionSettings postgresSettings(const QString& name);

}  // namespace mes::test

// Declares the engines of a parameterised test suite.
#define MES_INSTANTIATE_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(::mes::test::engines()), \
                             ::mes::test::EngineName())
