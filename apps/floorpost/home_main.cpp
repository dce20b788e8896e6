// FloorpostHome: makes a station PC's home for scripts/run-floorpost.sh on
// either engine, reading the factory through the program's own database
// layer. Exit code 0 done, 2 refused (the reason on stderr), 1 the database
// could not be read.
//   FloorpostHome [--from HOME] STATIONHOME N [LINE]
//     writes STATIONHOME/DB/inifile.txt for station N (as 生产工位定义 lists
//     the stations) of the line named LINE; without LINE the database must be
//     the demo, whose station set-up is made first. --from HOME writes
//     STATIONHOME/Config.ini from HOME's first. Only the demo is written to.
//   FloorpostHome --measure FN MIN MAX STATIONHOME N
//   FloorpostHome --restore FN MIN MAX STATIONHOME N
//     the demo's station N gets station function FN with limits MIN to MAX;
//     --measure prints the function and limits it had, for --restore.
#include "action.h"
#include "config_ini.h"
#include "database.h"
#include "db_error.h"
#include "station_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

using namespace mes;

namespace {

void say(const QString& text) { std::fprintf(stderr, "FloorpostHome: %s\n", qPrintable(text)); }

int usage() {
    say(
        QStringLiteral("usage: FloorpostHome [--from HOME] STATIONHOME N [LINE] | "
                       "(--measure|--restore) FN MIN MAX STATIONHOME N"));
    return 2;
}

bool writeFile(const QString& path, const QByteArray& bytes, bool secret) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Config.ini may hold the database password: its owner alone reads it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        say(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
        return false;
    }
    if (secret) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(bytes) == bytes.size() && f.flush();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString from, mode;
    station::StepFunction fn;
    if (!args.isEmpty() && (args.first() == QLatin1String("--measure") || args.first() == QLatin1String("--restore"))) {
        if (args.size() != 6) return usage();
        mode = args.takeFirst();
        bool ok = false;
        fn.function = args.takeFirst().toInt(&ok);
        fn.min = args.takeFirst();
        fn.max = args.takeFirst();
        if (!ok) return usage();
    } else if (!args.isEmpty() && args.first() == QLatin1String("--from")) {
        if (args.size() < 2) return usage();
        args.takeFirst();
        from = args.takeFirst();
    }
    if (args.size() < 2 || args.size() > 3 || (!mode.isEmpty() && args.size() != 2)) return usage();
    const QString home = args.at(0);
    bool numeric = false;
    const int n = args.at(1).toInt(&numeric);
    if (!numeric) return usage();
    const QString lineName = args.value(2).trimmed();

    try {
        QByteArray config;
        const QString configHome = from.isEmpty() ? home : from;
        if (!from.isEmpty()) config = station::stationConfigLine(from);
        RecBook book;
        QString error;
        if (!loadBook(QDir(configHome).filePath(QStringLiteral("Config.ini")), &book, &error)) throw Refusal(error);
        const db::ConnectionSettings where = connectionSettings(book, configHome);
        // Opening an SQLite file that is not there would make an empty one.
        if (where.driver == QLatin1String("QSQLITE") && !QFileInfo::exists(where.database))
            throw Refusal(QStringLiteral("No database at %1: start TovicMES once first "
                                         "(TOVIC_ADMIN_PASSWORD=... bash scripts/run.sh).")
                              .arg(where.database));
        db::Database db(where);

        if (mode == QLatin1String("--measure")) {
            const station::StepFunction before = station::demoStepFunction(db, n);
            station::setDemoStepFunction(db, n, fn);
            std::printf("%d %s %s\n", before.function, qPrintable(before.min), qPrintable(before.max));
            return 0;
        }
        if (mode == QLatin1String("--restore")) {
            station::setDemoStepFunction(db, n, fn);
            return 0;
        }
        station::StationPlace place;
        if (lineName.isEmpty()) {
            // The demo alone: refused before anything is written elsewhere.
            place = station::demoStation(db, n);
            station::setUpDemoStations(db);
        } else {
            place = station::stationOnLine(db, lineName, n);
        }
        if (!config.isEmpty() && !writeFile(QDir(home).filePath(QStringLiteral("Config.ini")), config + "\r\n", true))
            return 1;
        if (!writeFile(QDir(home).filePath(QStringLiteral("DB/inifile.txt")), station::stationFileBytes(place), false))
            return 1;
        std::printf("%s %s\n", qPrintable(place.lineName), qPrintable(place.stationName));
        return 0;
    } catch (const Refusal& r) {
        say(r.text());
        return 2;
    } catch (const db::DbError& e) {
        say(QStringLiteral("cannot read the factory's database (has TovicMES been started on it once?): %1")
                .arg(e.text()));
        return 1;
    }
}
