// Start-up of the built TovicMES and Floorpost, each a new process per run, on
// a demo home made as scripts/run.sh and scripts/run-floorpost.sh (station 1)
// make one. The programs run unchanged on Qt's "minimal" platform with the
// fonts a desktop has (fontconfig; MES_STARTUP_PLATFORM, default
// "minimal:enable_fonts:fontconfig"); startup_probe, preloaded, reports the moments:
//   tovicmesToLogin, floorpostToLogin   the clock before the process is made,
//       to the login dialog shown and the event loop idle after it
//   tovicmesLoginToMain, floorpostLoginToStation   from clicking the login
//       dialog's OK (Admin, right password) to the next window (the main
//       window, the station window) shown and the event loop idle after it
// Each on SQLite and on PostgreSQL (MES_TEST_PG); MES_BENCH_RUNS (default 15)
// starts of each; median, min and max.
#include "test_db.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each start is timed by making a child process and reading, over a pipe, the moments it reports
// until the pipe closes. main registers the benchmarks per engine; each asks homes for that
// engine's prepared folders and database, which are built on first use and kept in g_homes for the
// later ones. measure then calls run once per pass and hands the difference of two moments to the
// library as manual time, so preparation and the child's shutdown are not counted. Failures travel
// as exceptions and end as a skipped benchmark. g_platform must be set before the benchmarks run.
extern char** environ;

namespace {

const QByteArray kAdminPassword = "demo-admin-1";

// The child's moments are subtracted from a start taken here, so both sides must use the same
// clock. CLOCK_MONOTONIC is common to the processes of one machine and does not jump when the time
// of day is set.
long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Moments in nanoseconds; 0 means the moment was not reported. A run without the probe fills start
// alone.
struct Moments {
    long long start = 0;
    long long login = 0;
    long long ok = 0;
    long long window = 0;
};

// The last lines the program wrote to LOG, for a failure's message.
std::string tailOf(const QByteArray& log) {
    QFile f(QString::fromLocal8Bit(log));
    // A log that cannot be opened gives an empty text, so the message that called for it still
    // goes out. Otherwise the last 400 bytes are kept.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll().trimmed();
    return " [" + all.right(400).toStdString() + "]";
}

// Runs PROGRAM with ARGS in an environment of our own over the inherited one,
// its error output into LOG; with PROBE the probe is preloaded and talks on
// fd 3. Returns what it said.
Moments run(const QByteArray& program, const std::vector<QByteArray>& args,
            const std::vector<QByteArray>& extraEnv, bool probe, const QByteArray& log) {
    std::vector<QByteArray> env;
    // Inherited variables that begin with one of these are dropped before extraEnv is appended,
    // since a name present twice could be read with the outer value. TOVIC_ and MES_PROBE_ have no
    // equals sign and so cover whole families: a MES_PROBE_LOGIN left in the shell cannot log in
    // during a run that should stop at the dialog. A variable newly set in common or probeEnv
    // belongs here too.
    const QList<QByteArray> ours = {"QT_QPA_PLATFORM=", "LD_PRELOAD=", "TOVIC_", "XDG_CONFIG_HOME=",
                                    "XDG_RUNTIME_DIR=", "MES_PROBE_"};
    for (char** e = environ; *e; ++e) {
        const QByteArray v(*e);
        if (std::none_of(ours.begin(), ours.end(), [&](const QByteArray& p) { return v.startsWith(p); }))
            env.push_back(v);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // envp and argv hold bare pointers into env and argStore, so neither vector nor its strings
    // may change until posix_spawn has returned. The closing null ends each list.
    std::vector<char*> envp;
    for (QByteArray& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<QByteArray> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Above 3, so that the dup2 below always makes a new descriptor that stays open over exec.
    const int high = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    fds[1] = high;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the write end as descriptor 3 even without the probe: the pipe closing is
    // then how the parent learns that the program has ended.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Truncated at each start, so tailOf quotes this run and not an earlier one.
    posix_spawn_file_actions_addopen(&actions, 2, log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Moments m;
    pid_t pid = 0;
    // Taken after the environment, arguments and pipe are ready, so the measured time holds the
    // making of the process but none of this preparation.
    m.start = nowNs();
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    // The parent's own write end must be closed before the loop below; while it stayed open, read
    // would never see the end of the pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + program.toStdString());
    }
    QByteArray said;
    char buf[512];
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
        // The 60 seconds limit one silence, not the whole run: each piece of output starts them
        // again. On a timeout the child is killed and a line beginning with "error" is added,
        // which the parsing below turns into an exception like one sent by the probe.
        if (::poll(&p, 1, 60000) <= 0) {
            ::kill(pid, SIGKILL);
            said += "error no answer in 60 s\n";
            break;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        said.append(buf, n);
    }
    ::close(fds[0]);
    // Collects the ended child so that repeated runs leave no zombies. With the probe the status
    // is not looked at; what was said decides.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Without the probe there is nothing to parse, so only a normal exit with code 0 counts as
    // success. A child killed after the timeout fails here as well.
    if (!probe) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error(program.toStdString() + " failed" + tailOf(log));
        return m;
    }
    // Each line is a word and a number: "login 5000" sets m.login to 5000. The empty piece after
    // the last newline has fewer than two parts and is passed over.
    for (const QByteArray& line : said.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2) continue;
        if (parts[0] == "error")
            throw std::runtime_error(program.toStdString() + ": " + line.toStdString() + tailOf(log));
        // Any word other than "login" and "ok" lands in window, so a new kind of line from the
        // probe needs its own case here. If a word comes twice, the later number stays.
        long long& slot = parts[0] == "login" ? m.login : parts[0] == "ok" ? m.ok : m.window;
        slot = parts[1].toLongLong();
    }
    // Every probed run must reach the login dialog. A missing window is no error here, because
    // runs that only measure up to the login have none; measure checks it where it matters.
    if (!m.login) throw std::runtime_error(program.toStdString() + ": no login dialog" + tailOf(log));
    return m;
}

// Replaces what the file held and throws if it cannot be opened or takes fewer bytes than given.
// privateFile limits access to the owner; it is used for Config.ini, which on PostgreSQL carries
// the server's password.
void writeFile(const QString& path, const QByteArray& data, bool privateFile = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    if (privateFile) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// The demo homes: the office's, its database made by a first start with
// --demo, and station 1's, beside it. On SQLite the database is the home's
// mes.db; on PostgreSQL (MES_TEST_PG) a new database of the server.
class Homes {
public:
    // The order matters: folders and files first, then Config.ini, then the first start that makes
    // the tables, and makeStation last, since it reads them. Any failure throws, and homes then
    // keeps no half-made object.
    explicit Homes(const std::string& engine) {
        if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
        office_ = dir_.filePath(QStringLiteral("home"));
        station_ = office_ + QStringLiteral("/station-1");
        const QDir demo(QStringLiteral(MES_SOURCE_DIR "/db/demo/DB"));
        QDir().mkpath(office_ + QStringLiteral("/DB"));
        QDir().mkpath(station_ + QStringLiteral("/DB"));
        QDir().mkpath(dir_.filePath(QStringLiteral("config")));
        QDir().mkpath(dir_.filePath(QStringLiteral("run")));
        // This folder becomes XDG_RUNTIME_DIR, which has to belong to its user alone; Qt complains
        // about wider permissions.
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The demo files carry @HOME@ where the office's path belongs, and here it becomes the
        // temporary folder. inifile.txt is copied below byte for byte.
        for (const QString& name : demo.entryList({QStringLiteral("*.ini"), QStringLiteral("*.html")}, QDir::Files))
            writeFile(office_ + QStringLiteral("/DB/") + name,
                      readFile(demo.filePath(name)).replace("@HOME@", office_.toUtf8()));
        writeFile(office_ + QStringLiteral("/DB/inifile.txt"), readFile(demo.filePath(QStringLiteral("inifile.txt"))));
        QByteArray server;
        if (engine == "postgres") {
            pg_ = std::make_unique<mes::test::TestDatabase>("postgres", false);
            settings_ = pg_->settings();
            // The three texts go in with one arg call, so a password that happens to contain "%4"
            // is not itself filled in.
            server = QStringLiteral("SvrDriver=QPSQL,SvrName=%1:%2,SvrDB=%3,SvrUser=%4,SvrPass=%5")
                         .arg(settings_.host)
                         .arg(settings_.port)
                         .arg(settings_.database, settings_.user, settings_.password)
                         .toUtf8();
            writeFile(office_ + QStringLiteral("/Config.ini"),
                      "BookNo=001,Company=Demo,StartDate=2026-01-01," + server + "\r\n", true);
        } else {
            settings_.database = office_ + QStringLiteral("/mes.db");
            // The station has a home of its own, so it gets the full path of the database, while
            // the office's Config.ini names mes.db alone.
            server = "SvrDriver=QSQLITE,SvrDB=" + settings_.database.toUtf8();
            writeFile(office_ + QStringLiteral("/Config.ini"),
                      "BookNo=001,Company=Demo,StartDate=2026-01-01,SvrDriver=QSQLITE,SvrDB=mes.db\r\n", true);
        }
        // Not measured and without the probe. The program has to end by itself with code 0, or run
        // throws and no station is made.
        run(QByteArray(MES_TOVICMES), {"--demo"}, officeEnv("offscreen"), false, log());
        makeStation(server);
    }

    // Where each run's error output goes.
    QByteArray log() const { return dir_.filePath(QStringLiteral("program.log")).toLocal8Bit(); }

    // The same constant is given to the program as the administrator's password and to the probe
    // for the login, so the two agree. Without login the probe gets no credentials.
    std::vector<QByteArray> officeEnv(const QByteArray& platform, bool login = false) const {
        std::vector<QByteArray> extra{"TOVIC_ADMIN_PASSWORD=" + kAdminPassword};
        if (login) extra.push_back("MES_PROBE_LOGIN=Admin:" + kAdminPassword);
        return common(platform, office_, extra);
    }
    std::vector<QByteArray> stationEnv(const QByteArray& platform, bool login) const {
        std::vector<QByteArray> extra;
        if (login) extra.push_back("MES_PROBE_LOGIN=Admin:" + kAdminPassword);
        return common(platform, station_, extra);
    }

private:
    // Office and station share the config and runtime folders; TOVIC_HOME is what tells them
    // apart.
    std::vector<QByteArray> common(const QByteArray& platform, const QString& home,
                                   std::vector<QByteArray> extra) const {
        extra.push_back("QT_QPA_PLATFORM=" + platform);
        extra.push_back("TOVIC_HOME=" + home.toUtf8());
        extra.push_back("XDG_CONFIG_HOME=" + dir_.filePath(QStringLiteral("config")).toUtf8());
        extra.push_back("XDG_RUNTIME_DIR=" + dir_.filePath(QStringLiteral("run")).toUtf8());
        return extra;
    }

    // As run-floorpost.sh 1: the station's Config.ini on the office's
    // database (SERVER), its station file, and the demo's assembly process
    // file and material codes.
    void makeStation(const QByteArray& server) {
        QString line, station;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(settings_.driver, QStringLiteral("bench"));
            c.setHostName(settings_.host);
            // Port 0 means none was given, and the driver's default stays.
            if (settings_.port) c.setPort(settings_.port);
            c.setDatabaseName(settings_.database);
            c.setUserName(settings_.user);
            c.setPassword(settings_.password);
            if (!c.open()) throw std::runtime_error("cannot open the demo database");
            QSqlQuery q(c);
            auto exec = [&](const QString& sql) {
                if (!q.exec(sql)) throw std::runtime_error("demo station: " + q.lastError().text().toStdString());
            };
            // Returns the first column of the first row and throws if there is no row. q is shared
            // with exec, so each call discards the previous result; the value is copied out first.
            auto one = [&](const QString& sql) {
                exec(sql);
                if (!q.next()) throw std::runtime_error("demo database: " + sql.toStdString());
                return q.value(0).toString();
            };
            line = one(QStringLiteral("SELECT ID FROM tabLine ORDER BY ID LIMIT 1"));
            station = one(QStringLiteral("SELECT ID FROM TabWorkProcedure ORDER BY ID LIMIT 1"));
            const QString product = one(QStringLiteral("SELECT ID FROM tabProduct WHERE ProductNO = 'P001'"));
            const QString part = one(QStringLiteral("SELECT ID FROM tabProduct WHERE ProductNO = 'M001'"));
            const QString today = QDate::currentDate().toString(Qt::ISODate);
            // The order counts: the UPDATE applies only while the product has no tabProFile row,
            // so it would do nothing after the first INSERT. The last statement looks up the row
            // which that INSERT made. The NOT EXISTS conditions keep a repeated run from adding
            // rows twice.
            const QStringList setup = {
                QStringLiteral("UPDATE tabWorkFlow SET modelNO = 1 WHERE DuctID = @P@ AND OrderID = 2 AND modelNO = 2 "
                               "AND NOT EXISTS (SELECT 1 FROM tabProFile WHERE DuctID = @P@)"),
                QStringLiteral("INSERT INTO tabProFile (ProfileNO, DuctID, editionNO, isdel, AuditFlag, CurDate) "
                               "SELECT 'PF-DEMO', @P@, 'V1.0', 0, 1, '@D@' "
                               "WHERE NOT EXISTS (SELECT 1 FROM tabProFile WHERE DuctID = @P@)"),
                QStringLiteral("INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, isAuto) "
                               "SELECT f.ID, w.ID, m.ID, 1, 1 FROM tabProFile f, tabWorkFlow w, tabProduct m "
                               "WHERE f.ProfileNO = 'PF-DEMO' AND w.DuctID = @P@ AND w.OrderID = 2 "
                               "AND m.ProductNO = 'M001' AND NOT EXISTS (SELECT 1 FROM tabProFileSub WHERE PID = f.ID)"),
            };
            for (const QString& sql : setup)
                exec(QString(sql).replace(QStringLiteral("@P@"), product).replace(QStringLiteral("@D@"), today));
            // The LOT codes stand for the whole set: if one exists, none of the 23 is added.
            if (one(QStringLiteral("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode LIKE 'LOT%'")).toInt() == 0)
                for (int i = 1; i <= 23; ++i) {
                    // The first three are LOT0001 to LOT0003; from i = 4 the count starts again,
                    // giving PART0001 up to PART0020 at i = 23.
                    const QString code = i <= 3 ? QStringLiteral("LOT%1").arg(i, 4, 10, QLatin1Char('0'))
                                                : QStringLiteral("PART%1").arg(i - 3, 4, 10, QLatin1Char('0'));
                    exec(QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag) "
                                        "VALUES ('%1', '%2', %3, 0)").arg(code, today, part));
                }
        }
        // Qt wants no connection or query object left when a connection is removed, which is why c
        // and q live in the block that has just closed.
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        writeFile(station_ + QStringLiteral("/Config.ini"), "BookNo=001,Company=Demo," + server + "\r\n", true);
        // GBK: line, station, "一号线 工位1", caption.
        writeFile(station_ + QStringLiteral("/DB/inifile.txt"),
                  line.toUtf8() + "\r\n" + station.toUtf8() + "\r\n\xd2\xbb\xba\xc5\xcf\xdf \xb9\xa4\xce\xbb" "1\r\n"
                  "Floorpost\r\n");
    }

    // Declared first and so destroyed last: the folder, with the log in it, is removed after pg_
    // has gone.
    QTemporaryDir dir_;
    QString office_;
    QString station_;
    std::unique_ptr<mes::test::TestDatabase> pg_;
    mes::db::ConnectionSettings settings_;
};

std::map<std::string, std::unique_ptr<Homes>> g_homes;
QByteArray g_platform;

// Returns the engine's home, made at the first call. On null the state already carries its skip
// message, and the caller just returns. If the constructor throws, the map entry stays null, so
// the next benchmark tries again.
Homes* homes(benchmark::State& state, const std::string& engine) {
    if (engine == "postgres" && qEnvironmentVariableIsEmpty("MES_TEST_PG")) {
        state.SkipWithError("MES_TEST_PG not set");
        return nullptr;
    }
    try {
        auto& h = g_homes[engine];
        if (!h) h = std::make_unique<Homes>(engine);
        return h.get();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

std::vector<QByteArray> probeEnv(std::vector<QByteArray> env) {
    env.push_back("LD_PRELOAD=" MES_STARTUP_PROBE);
    // Must be the descriptor number that run's dup2 action makes in the child.
    env.push_back("MES_PROBE_FD=3");
    return env;
}

enum class Span { ToLogin, LoginToWindow };

void measure(benchmark::State& state, const Homes& homes, const QByteArray& program, const std::vector<QByteArray>& args,
             const std::vector<QByteArray>& env, Span span) {
    for (auto _ : state) {
        try {
            const Moments m = run(program, args, probeEnv(env), true, homes.log());
            if (span == Span::LoginToWindow && !m.window)
                throw std::runtime_error("no window after the login");
            // For example, a start at 1,000,000,000 and a login at 1,450,000,000 give 450,000,000
            // ns, passed on as 0.45 seconds and shown as 450 ms.
            const long long ns = span == Span::ToLogin ? m.login - m.start : m.window - m.ok;
            state.SetIterationTime(static_cast<double>(ns) / 1e9);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            // After a skip the loop must be left, as no time was set for this pass.
            return;
        }
    }
}

void tovicmesToLogin(benchmark::State& state, const std::string& engine) {
    if (Homes* h = homes(state, engine))
        measure(state, *h, MES_TOVICMES, {"--demo"}, h->officeEnv(g_platform), Span::ToLogin);
}

void tovicmesLoginToMain(benchmark::State& state, const std::string& engine) {
    if (Homes* h = homes(state, engine))
        measure(state, *h, MES_TOVICMES, {"--demo"}, h->officeEnv(g_platform, true), Span::LoginToWindow);
}

void floorpostToLogin(benchmark::State& state, const std::string& engine) {
    if (Homes* h = homes(state, engine))
        measure(state, *h, MES_FLOORPOST, {}, h->stationEnv(g_platform, false), Span::ToLogin);
}

void floorpostLoginToStation(benchmark::State& state, const std::string& engine) {
    if (Homes* h = homes(state, engine))
        measure(state, *h, MES_FLOORPOST, {}, h->stationEnv(g_platform, true), Span::LoginToWindow);
}

// Both helpers need at least one value, since they read through the iterator unchecked.
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_platform = qEnvironmentVariableIsEmpty("MES_STARTUP_PLATFORM") ? QByteArray("minimal:enable_fonts:fontconfig")
                                                                     : qgetenv("MES_STARTUP_PLATFORM");
    int runs = qEnvironmentVariableIntValue("MES_BENCH_RUNS");
    // Unset, not a number, zero or negative all end up as 15.
    if (runs <= 0) runs = 15;
    for (const std::string engine : {"sqlite", "postgres"}) {
        // Each start is a repetition of one iteration, not one of many iterations: only then do
        // the median, min and max range over single starts. Manual time makes the library use the
        // span given by measure instead of the whole pass, which also includes the wait for the
        // child's exit.
        for (auto [name, fn] : {std::pair{"tovicmesToLogin", &tovicmesToLogin},
                                std::pair{"tovicmesLoginToMain", &tovicmesLoginToMain},
                                std::pair{"floorpostToLogin", &floorpostToLogin},
                                std::pair{"floorpostLoginToStation", &floorpostLoginToStation}})
            benchmark::RegisterBenchmark((std::string(name) + '/' + engine).c_str(), fn, engine)
                ->Iterations(1)
                ->Repetitions(runs)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", minOf)
                ->ComputeStatistics("max", maxOf)
                ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // g_homes is static and would otherwise outlive app; cleared here, the folders and database
    // objects go while the QCoreApplication still exists.
    g_homes.clear();
    return 0;
}
