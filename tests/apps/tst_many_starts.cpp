// Eight TovicMES and eight Floorpost processes started at once on an empty
// database, then eight and eight of the next version on it: every one
// starts, each schema step runs once, and the version is right. The older
// program then refuses the newer database in words.
#include "schema.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace mes;

namespace {

struct Outcome {
    int code = -1;
    QString output;
};

class ManyStarts : public ::testing::TestWithParam<std::string> {
protected:
    // A home folder per PC, its Config.ini on the fixture's database.
    QString newHome() {
        homes_.push_back(std::make_unique<QTemporaryDir>());
        const QString dir = homes_.back()->path();
        const auto& s = t.settings();
        const QString line = s.driver == QLatin1String("QPSQL")
            ? QStringLiteral("SvrDriver=QPSQL,SvrName=%1:%2,SvrDB=%3,SvrUser=%4,SvrPass=%5")
                  .arg(s.host).arg(s.port).arg(s.database, s.user, s.password)
            : QStringLiteral("SvrDriver=QSQLITE,SvrDB=%1").arg(s.database);
        QFile f(QDir(dir).filePath("Config.ini"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line.toUtf8() + "\r\n");
        return dir;
    }

    // Starts every program of PROGRAMS at once and waits for all of them.
    std::vector<Outcome> startTogether(const QStringList& programs) {
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < programs.size(); ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TOVIC_HOME", newHome());
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("TOVIC_ADMIN_PASSWORD", "first");
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            procs.push_back(std::move(p));
        }
        for (int i = 0; i < programs.size(); ++i) procs[i]->start(programs[i]);
        std::vector<Outcome> out;
        for (auto& p : procs) {
            Outcome o;
            if (p->waitForFinished(120000) && p->exitStatus() == QProcess::NormalExit) o.code = p->exitCode();
            o.output = QString::fromUtf8(p->readAll());
            out.push_back(o);
        }
        return out;
    }

    static QStringList eightAndEight(const char* tovic, const char* floor) {
        QStringList programs;
        for (int i = 0; i < 8; ++i) programs << QString::fromUtf8(tovic) << QString::fromUtf8(floor);
        return programs;
    }

    test::TestDatabase t{GetParam(), false};
    std::vector<std::unique_ptr<QTemporaryDir>> homes_;
};

TEST_P(ManyStarts, EightAndEightStartOnAnEmptyDatabaseAndAgainAfterAnUpdate) {
    for (const Outcome& o : startTogether(eightAndEight(MES_TOVICMES, MES_FLOORPOST)))
        EXPECT_EQ(o.code, 0) << o.output.toStdString();
    db::Database& db = t.db();
    EXPECT_EQ(db::databaseSchemaVersion(db), db::programSchemaVersion());
    EXPECT_EQ(db::scalar(db, "SELECT COUNT(*) FROM tabPower").toInt(), 1);
    EXPECT_EQ(db::scalar(db, "SELECT COUNT(*) FROM tabLine").toInt(), 0);  // an empty factory
    db::exec(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (1, 'L1')");

    for (const Outcome& o : startTogether(eightAndEight(MES_TOVICMES_NEXT, MES_FLOORPOST_NEXT)))
        EXPECT_EQ(o.code, 0) << o.output.toStdString();
    EXPECT_EQ(db::databaseSchemaVersion(db), db::programSchemaVersion() + 1);
    EXPECT_EQ(db::scalar(db, "SELECT LineColor FROM tabLine WHERE lineName = 'L1'").toInt(), 7);
    EXPECT_EQ(db::scalar(db, "SELECT COUNT(*) FROM tabPower").toInt(), 1);

    // The older programs meet a newer database: each says so and ends.
    for (const Outcome& o : startTogether({MES_TOVICMES, MES_FLOORPOST})) {
        EXPECT_EQ(o.code, 1) << o.output.toStdString();
        EXPECT_TRUE(o.output.contains("升级")) << o.output.toStdString();
        EXPECT_FALSE(o.output.contains("网络")) << o.output.toStdString();
    }
}

MES_INSTANTIATE_ENGINES(ManyStarts);

}  // namespace
