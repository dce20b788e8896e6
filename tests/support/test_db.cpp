/*
 * Creates a database per fixture, either a file in a temporary folder or a new database on a
 * PostgreSQL server, and removes it afterwards. The constructor works out the settings, opens the
 * fixture's own connection with them and applies the schema if asked. connect() reuses the same
 * settings, which is how the threads of onEveryPc each reach that database over a connection of
 * their own. On PostgreSQL, a separate connection to the "postgres" database does the creating and
 * dropping.
 */
#include "test_db.h"

#include "db_error.h"
#include "schema.h"
#include "sql.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace mes::test {

std::vector<std::string> engines() {
    // The same list whatever the environment: a list cached by the test
    // runner never drops or keeps PostgreSQL tests by accident.
    return {"sqlite", "postgres"};
}

namespace {

// Notes the running test in the file MES_TEST_PG_LOG names, one line per
// PostgreSQL database made, so the test command can count what ran.
void notePostgresTest() {
    const QByteArray path = qgetenv("MES_TEST_PG_LOG");
    if (path.isEmpty()) return;
    // Null when no test is running, for example when a database is made outside a test body; the
    // line then says so.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string line = info ? std::string(info->test_suite_name()) + "." + info->name() + "\n"
                                  : std::string("(no test)\n");
    // One short append: lines of parallel tests never interleave.
    if (FILE* f = std::fopen(path.constData(), "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

}  // namespace

db::ConnectionSettings postgresSettings(const QString& name) {
    if (qEnvironmentVariableIsEmpty("MES_TEST_PG"))
        throw std::runtime_error(
            "MES_TEST_PG is not set: this PostgreSQL test needs the server that scripts/test.sh starts "
            "(or MES_TEST_PG=\"host=... port=... user=...\"); exclude it with ctest -E postgres");
    db::ConnectionSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.database = name;
    // Splits at spaces, so a value can't contain one, and quotes are not interpreted. Everything
    // after the first '=' belongs to the value: password=a=b gives "a=b". Other keys are ignored,
    // including dbname, since the name comes from the caller.
    const QStringList parts = qEnvironmentVariable("MES_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host")) s.host = value;
        else if (key == QLatin1String("port")) s.port = value.toInt();
        else if (key == QLatin1String("user")) s.user = value;
        else if (key == QLatin1String("password")) s.password = value;
    }
    return s;
}

TestDatabase::TestDatabase(const std::string& engine, bool schema) {
    if (engine == "postgres") {
        static std::atomic<int> counter{0};
        // The process id separates test processes running in parallel and the counter separates
        // fixtures within one process, as in mes_t_4711_2.
        pgName_ = QStringLiteral("mes_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        {
            db::Database admin(postgresSettings(QStringLiteral("postgres")));
            // Process ids get reused, so an earlier run that ended early may have left a database
            // of this name.
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgName_));
            // template0 lets the encoding be chosen whatever the server's default template uses.
            db::exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(pgName_));
        }
        settings_ = postgresSettings(pgName_);
        notePostgresTest();
    } else if (engine == "sqlite") {
        if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
        settings_.driver = QStringLiteral("QSQLITE");
        settings_.database = dir_.filePath(QStringLiteral("test.db"));
    } else {
        throw std::runtime_error("unknown engine " + engine);
    }
    db_ = std::make_unique<db::Database>(settings_);
    if (schema) db::applySchema(*db_);
}

TestDatabase::~TestDatabase() {
    // Closes the fixture's own connection before the database is dropped or the temporary folder
    // goes.
    db_.reset();
    if (!pgName_.isEmpty()) {
        try {
            db::Database admin(postgresSettings(QStringLiteral("postgres")));
            // FORCE ends sessions that are still open, such as one from connect() that outlived
            // its test; a plain DROP would fail on them. Errors are swallowed because an exception
            // leaving a destructor ends the process.
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
        } catch (...) {
            // The throwaway cluster is removed whole at the end of the run.
        }
    }
}

QStringList onEveryPc(const TestDatabase& t, int pcs, const std::function<void(int, db::Database&)>& body) {
    std::vector<std::thread> threads;
    std::mutex m;
    QStringList errors;
    // Each thread opens its connection itself because a Qt SQL connection may only be used in the
    // thread that created it. pc is captured by value, as the loop goes on changing it. Exceptions
    // are caught inside the thread, where an escaping one would end the whole program; the mutex
    // guards the shared list, whose order is that of failure and not of pc.
    for (int pc = 0; pc < pcs; ++pc)
        threads.emplace_back([&, pc] {
            try {
                auto db = t.connect();
                body(pc, *db);
            } catch (const db::DbError& e) {
                std::lock_guard<std::mutex> lock(m);
                errors << e.text();
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(m);
                errors << QString::fromUtf8(e.what());
            }
        });
    // All threads must end before the return, since they refer to the locals here and to the
    // caller's body.
    for (auto& th : threads) th.join();
    return errors;
}

std::unique_ptr<db::Database> TestDatabase::connect() const {
    return std::make_unique<db::Database>(settings_);
}

}  // namespace mes::test
