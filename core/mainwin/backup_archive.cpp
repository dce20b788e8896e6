#include "backup_archive.h"

#include "db_error.h"
#include "dialect.h"
#include "schema.h"
#include "sql.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace mes {
namespace {

constexpr int kToolTimeoutMs = 30 * 60 * 1000;
constexpr qsizetype kNameChars = 80;

// One object of a restore script: its header's type, schema and name, and
// the statements it runs (comment and blank lines left out; for table data
// only its COPY statement).
struct ScriptEntry {
    QString type, schema, name;
    QStringList lines;
};

struct Script {
    QStringList preamble;  // the statements before the first object
    QList<ScriptEntry> entries;
    QStringList schemaInfoColumns;  // the COPY columns of tabschemainfo
    QStringList schemaInfoRow;      // its first row
    QString error;
};

QString key(const QString& type, const QString& schema, const QString& name) {
    return type + QChar(0x1F) + schema + QChar(0x1F) + name;
}

QString shown(const ScriptEntry& e) {
    QString s =
        e.type + QLatin1Char(' ') + (e.schema == QLatin1String("-") ? QString() : e.schema + QLatin1Char('.')) + e.name;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.size() > kNameChars ? s.left(kNameChars) + QStringLiteral("…") : s;
}

QProcessEnvironment toolEnvironment(const db::ConnectionSettings& s, const QString& database) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!s.host.isEmpty()) env.insert(QStringLiteral("PGHOST"), s.host);
    if (s.port > 0) env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    if (!s.user.isEmpty()) env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGDATABASE"), database);
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    else
        env.remove(QStringLiteral("PGPASSWORD"));
    return env;
}

QString firstLine(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty()) return line.trimmed();
    return text.trimmed();
}

// Runs PROGRAM, handing each line of its output to ON_LINE as it comes, so
// a large archive's data is never held. The error is the tool's first line.
QString runLines(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                 const std::function<void(const QString&)>& onLine) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted()) return QStringLiteral("无法启动 %1").arg(program);
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    auto drain = [&](bool all) {
        pending += p.readAllStandardOutput();
        qsizetype from = 0;
        for (qsizetype nl; (nl = pending.indexOf('\n', from)) >= 0; from = nl + 1)
            onLine(QString::fromUtf8(pending.constData() + from, nl - from));
        pending.remove(0, from);
        if (all && !pending.isEmpty()) {
            onLine(QString::fromUtf8(pending));
            pending.clear();
        }
    };
    while (p.state() != QProcess::NotRunning) {
        if (clock.elapsed() > kToolTimeoutMs) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral("%1 没有结束").arg(program);
        }
        p.waitForReadyRead(200);
        drain(false);
    }
    drain(true);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return firstLine(QString::fromLocal8Bit(p.readAllStandardError()));
    return {};
}

// The restore script of the archive FILE, as pg_restore would run it.
Script readScript(const db::ConnectionSettings& s, const QString& file) {
    static const QRegularExpression header(
        QStringLiteral("^-- (?:Data for )?Name: (.*); Type: (.*); Schema: (.*); Owner: (.*)$"));
    Script out;
    qsizetype current = -1;  // the object whose statements come
    bool inData = false;     // between a COPY statement and its end
    bool keepRow = false;    // the next data line is tabschemainfo's first row
    out.error = runLines(
        QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("--file=-"), file},
        toolEnvironment(s, s.database), [&](const QString& line) {
            if (inData) {
                if (line == QLatin1String("\\."))
                    inData = false;
                else if (keepRow)
                    out.schemaInfoRow = line.split(QLatin1Char('\t'));
                keepRow = false;
                return;
            }
            if (line.startsWith(QLatin1String("--"))) {
                const QRegularExpressionMatch m = header.match(line);
                if (m.hasMatch()) {
                    out.entries << ScriptEntry{m.captured(2), m.captured(3), m.captured(1), {}};
                    current = out.entries.size() - 1;
                }
                return;
            }
            // What pg_restore sets itself before a table (the defaults), and
            // the key a script written for psql fences itself with.
            static const QRegularExpression fence(QStringLiteral("^\\\\(un)?restrict [A-Za-z0-9]+$"));
            if (line.trimmed().isEmpty() || line == QLatin1String("SET default_tablespace = '';") ||
                line == QLatin1String("SET default_table_access_method = heap;") || fence.match(line).hasMatch())
                return;
            (current >= 0 ? out.entries[current].lines : out.preamble) << line;
            const ScriptEntry* e = current >= 0 ? &out.entries[current] : nullptr;
            if (e && e->type == QLatin1String("TABLE DATA") && line.startsWith(QLatin1String("COPY "))) {
                inData = true;
                if (e->name == QLatin1String("tabschemainfo") && out.schemaInfoColumns.isEmpty()) {
                    const qsizetype open = line.indexOf(QLatin1Char('(')), close = line.lastIndexOf(QLatin1Char(')'));
                    if (open > 0 && close > open)
                        for (const QString& c : line.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
                            out.schemaInfoColumns << c.trimmed();
                    keepRow = true;
                }
            }
        });
    return out;
}

// The schema version the archive's tabschemainfo row states; 0 for a
// database made before versions; -1 when it states none.
int archiveVersion(const Script& script) {
    if (script.schemaInfoRow.isEmpty()) return -1;
    const qsizetype at = script.schemaInfoColumns.indexOf(QStringLiteral("version"));
    if (at < 0) return script.schemaInfoColumns.contains(QStringLiteral("digest")) ? 0 : -1;
    bool ok = false;
    const int v = script.schemaInfoRow.value(at).toInt(&ok);
    return ok && v >= 1 ? v : -1;
}

// The restore script of this system's schema at VERSION: a scratch
// database built with those steps, dumped and read back as FILE is.
Script referenceScript(const db::ConnectionSettings& s, int version, QString& error) {
    const QString name = s.database + QStringLiteral("_reference");
    const QString quoted = db::Dialect::quoteIdentifier(name);
    db::ConnectionSettings adminSettings = s;
    adminSettings.database = QStringLiteral("postgres");
    db::ConnectionSettings refSettings = s;
    refSettings.database = name;
    Script script;
    try {
        db::Database admin(adminSettings);
        db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted));
        db::exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(quoted));
        QTemporaryDir dir;
        const QString dump = dir.filePath(QStringLiteral("reference.dump"));
        {
            std::vector<db::SchemaStep> steps;
            for (const db::SchemaStep& step : db::schemaSteps())
                if (step.version <= std::max(1, version)) steps.push_back(step);
            db::Database ref(refSettings);
            db::applySchema(ref, steps);
        }
        QProcess p;
        p.setProcessEnvironment(toolEnvironment(s, name));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("pg_dump"),
                {QStringLiteral("-Fc"), QStringLiteral("--schema-only"), QStringLiteral("-f"), dump});
        if (!p.waitForFinished(kToolTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            error = QStringLiteral("pg_dump: ") + firstLine(QString::fromLocal8Bit(p.readAll()));
        else
            script = readScript(refSettings, dump);
        db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted));
    } catch (const db::DbError& e) {
        error = firstLine(e.text());
    }
    if (error.isEmpty() && !script.error.isEmpty()) error = script.error;
    return script;
}

QString normalLine(QString line) {
    line = line.trimmed();
    if (line.endsWith(QLatin1Char(','))) line.chop(1);
    return line;
}

// True when the table definition BACKUP states nothing the reference's
// does not: each of its lines is one of the reference's (a column the
// backup's version lacks is left to the structure check), or, for the task
// table, a station's column (a whole number, 0 by default).
bool tableFits(const ScriptEntry& backup, const ScriptEntry& reference) {
    static const QRegularExpression stationColumn(
        QStringLiteral("^(\"([^\"]|\"\")+\"|[a-z_][a-z0-9_$]*) integer DEFAULT 0$"));
    QSet<QString> allowed;
    for (const QString& line : reference.lines) allowed.insert(normalLine(line));
    for (const QString& line : backup.lines) {
        const QString l = normalLine(line);
        if (allowed.contains(l)) continue;
        if (backup.name == QLatin1String("tabcurtask") && stationColumn.match(l).hasMatch()) continue;
        return false;
    }
    return true;
}

// The reference of VERSION on the server of S, made once a run: the check
// before the question and the restore after it compare with the same.
Script cachedReference(const db::ConnectionSettings& s, int version, QString& error) {
    static QMutex mutex;
    static QHash<QString, Script> made;
    const QString id =
        QStringLiteral("%1:%2:%3:%4:%5").arg(s.host).arg(s.port).arg(s.user).arg(version).arg(db::schemaSteps().size());
    QMutexLocker lock(&mutex);
    if (const auto it = made.constFind(id); it != made.constEnd()) return *it;
    Script script = referenceScript(s, version, error);
    if (error.isEmpty()) made.insert(id, script);
    return script;
}

}  // namespace

QString foreignArchiveObjects(const db::ConnectionSettings& settings, const QString& file) {
    const Script backup = readScript(settings, file);
    if (!backup.error.isEmpty()) return QStringLiteral("%1 无法读取: %2").arg(file, backup.error);
    const int version = archiveVersion(backup);
    if (version < 0) return QStringLiteral("%1 不是本系统的数据库备份（没有本系统的结构版本记录）").arg(file);
    if (version > db::programSchemaVersion())
        return QStringLiteral("%1 来自更新版本的程序（结构版本 %2，本程序 %3）")
            .arg(file)
            .arg(version)
            .arg(db::programSchemaVersion());
    QString error;
    const Script reference = cachedReference(settings, version, error);
    if (!error.isEmpty()) return QStringLiteral("无法建立结构版本 %1 的对照: %2").arg(version).arg(error);
    const QString versionText = QString::number(version);
    if (backup.preamble != reference.preamble) return QStringLiteral("%1 的会话设置与本系统的数据库备份不同").arg(file);
    QHash<QString, const ScriptEntry*> known;
    for (const ScriptEntry& e : reference.entries) known.insert(key(e.type, e.schema, e.name), &e);
    static const QRegularExpression identifiers(
        QStringLiteral("^(\"([^\"]|\"\")+\"|[a-z_][a-z0-9_$]*)(, (\"([^\"]|\"\")+\"|[a-z_][a-z0-9_$]*))*$"));
    for (const ScriptEntry& e : backup.entries) {
        const QString foreign =
            QStringLiteral("%1 含有本系统的数据库（结构版本 %2）没有的对象: %3").arg(file, versionText, shown(e));
        const QString differs =
            QStringLiteral("%1 中的 %2 与本系统的数据库（结构版本 %3）不同").arg(file, shown(e), versionText);
        if (e.type == QLatin1String("TABLE DATA")) {
            // Rows only through COPY from the archive into a table of ours.
            if (!known.contains(key(QStringLiteral("TABLE"), e.schema, e.name))) return foreign;
            const QString head = QStringLiteral("COPY %1.%2 (").arg(e.schema, e.name);
            const QString tail = QStringLiteral(") FROM stdin;");
            if (e.lines.size() != 1 || !e.lines[0].startsWith(head) || !e.lines[0].endsWith(tail) ||
                !identifiers.match(e.lines[0].mid(head.size(), e.lines[0].size() - head.size() - tail.size()))
                     .hasMatch())
                return differs;
            continue;
        }
        if (e.type == QLatin1String("SEQUENCE SET")) {
            if (!known.contains(key(QStringLiteral("SEQUENCE"), e.schema, e.name))) return foreign;
            const QRegularExpression setval(
                QStringLiteral("^SELECT pg_catalog\\.setval\\('%1', \\d+, (true|false)\\);$")
                    .arg(QRegularExpression::escape(e.schema + QLatin1Char('.') + e.name)));
            if (e.lines.size() != 1 || !setval.match(e.lines[0]).hasMatch()) return differs;
            continue;
        }
        const ScriptEntry* ref = known.value(key(e.type, e.schema, e.name));
        if (!ref) return foreign;
        const bool fits = e.type == QLatin1String("TABLE") ? tableFits(e, *ref) : e.lines == ref->lines;
        if (!fits) return differs;
    }
    return {};
}

}  // namespace mes
