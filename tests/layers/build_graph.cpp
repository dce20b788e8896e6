/*
 * Configures an existing Ninja build directory again and gathers what it resolved into one
 * BuildGraph. readBuild drives the steps in a fixed order: the query file is written first,
 * because the configure run answers it and writes the link graph in the same go. The edges are
 * then read from the dot text, the targets from the JSON reply, and the objects from Ninja's own
 * tools. Steps report failure as a non-empty string, returned or written through an error pointer,
 * and readBuild goes no further after the first one.
 */
#include "build_graph.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace mes::layers {
namespace {

fs::path apiFolder(const fs::path& build) { return build / ".cmake" / "api" / "v1"; }

QString qs(const fs::path& p) { return QString::fromStdString(p.string()); }

// ERROR is written only on failure and otherwise left alone, so callers pass in an empty string
// and test it afterwards. The object returned on failure is empty, which a valid file could give
// too.
QJsonObject readJson(const fs::path& file, std::string* error) {
    QFile f(qs(file));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + file.string();
        return {};
    }
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &e);
    if (!doc.isObject()) *error = file.string() + ": " + e.errorString().toStdString();
    return doc.object();
}

// The newest reply index's code model file for our query; empty when none.
fs::path codemodelFile(const fs::path& build, std::string* error) {
    const QDir reply(qs(apiFolder(build) / "reply"));
    // CMake puts a sortable time stamp in index names, so the last one by name is the newest.
    const QStringList indexes = reply.entryList({QStringLiteral("index-*.json")}, QDir::Files, QDir::Name);
    if (indexes.isEmpty()) return {};
    const QJsonObject index = readJson(fs::path(reply.filePath(indexes.last()).toStdString()), error);
    // A missing key yields an empty object at each step, so a reply without our query ends as an
    // empty file name instead of a failure. ERROR stays empty then, which lets readBuild tell "no
    // model" from "unreadable".
    const QJsonObject model = index.value(QStringLiteral("reply"))
                                  .toObject()
                                  .value(QString::fromLatin1(kQueryClient))
                                  .toObject()
                                  .value(QStringLiteral("codemodel-v2"))
                                  .toObject();
    const QString file = model.value(QStringLiteral("jsonFile")).toString();
    if (file.isEmpty()) return {};
    return fs::path(reply.filePath(file).toStdString());
}

// Normalizing works on the text alone: the file need not exist and symbolic links are not
// followed. With base /b, "../src/a.h" becomes /src/a.h. CMake's relative paths take the source
// tree as base, Ninja's the build folder.
fs::path absoluteIn(const fs::path& base, const QString& path) {
    const fs::path p(path.toStdString());
    return (p.is_absolute() ? p : base / p).lexically_normal();
}

// The place a backtrace names: the innermost frame in the CMakeLists.txt of
// FOLDER (a call of a helper function names its caller, not the helper),
// else the innermost frame in any CMakeLists.txt, else the innermost frame.
Place placeOf(const QJsonObject& graph, int node, const std::string& folder) {
    const QJsonArray nodes = graph.value(QStringLiteral("nodes")).toArray();
    const QJsonArray files = graph.value(QStringLiteral("files")).toArray();
    const std::string own = folder.empty() ? "CMakeLists.txt" : folder + "/CMakeLists.txt";
    Place inner, anyList, mine;
    // Walks from the innermost call outwards. A NODE of -1, used when there is no backtrace, skips
    // the loop and gives an empty Place.
    for (int n = node; n >= 0 && n < nodes.size();) {
        const QJsonObject frame = nodes.at(n).toObject();
        // A frame without a line stands for a whole file, not a command, so it cannot be a place.
        if (frame.contains(QStringLiteral("line"))) {
            const Place here{files.at(frame.value(QStringLiteral("file")).toInt()).toString().toStdString(),
                             frame.value(QStringLiteral("line")).toInt()};
            if (inner.file.empty()) inner = here;
            if (anyList.file.empty() && fs::path(here.file).filename() == "CMakeLists.txt") anyList = here;
            if (mine.file.empty() && here.file == own) mine = here;
        }
        n = frame.contains(QStringLiteral("parent")) ? frame.value(QStringLiteral("parent")).toInt() : -1;
    }
    if (!mine.file.empty()) return mine;
    return anyList.file.empty() ? inner : anyList;
}

// The target's first target_link_libraries in its own CMake file, as
// placeOf names it; empty when there is none.
Place firstLink(const QJsonObject& graph, const std::string& folder) {
    const QJsonArray commands = graph.value(QStringLiteral("commands")).toArray();
    const QJsonArray nodes = graph.value(QStringLiteral("nodes")).toArray();
    const std::string own = folder.empty() ? "CMakeLists.txt" : folder + "/CMakeLists.txt";
    Place best;
    for (int n = 0; n < nodes.size(); ++n) {
        const QJsonObject frame = nodes.at(n).toObject();
        // A frame without a command must be skipped before the lookup: its missing index would
        // read as 0 and pass for the first command.
        if (!frame.contains(QStringLiteral("command")) ||
            commands.at(frame.value(QStringLiteral("command")).toInt()).toString() !=
                QLatin1String("target_link_libraries"))
            continue;
        const Place p = placeOf(graph, n, folder);
        if (p.file == own && (best.file.empty() || p.line < best.line)) best = p;
    }
    return best;
}

// Works in two passes, because dependencies name targets by id and may point at one that comes
// later in the list. Returns an empty string on success.
std::string readTargets(const fs::path& source, const fs::path& modelFile, BuildGraph& g) {
    std::string error;
    const QJsonObject model = readJson(modelFile, &error);
    if (!error.empty()) return error;
    const QJsonArray configurations = model.value(QStringLiteral("configurations")).toArray();
    if (configurations.isEmpty()) return modelFile.string() + ": no configuration";
    // A Ninja build made for a single configuration has just this one.
    const QJsonObject config = configurations.at(0).toObject();
    const fs::path replyDir = modelFile.parent_path();
    std::map<QString, std::string> nameOfId;
    std::vector<QJsonObject> targets;
    for (const QJsonValue v : config.value(QStringLiteral("targets")).toArray()) {
        const QJsonObject t =
            readJson(replyDir / v.toObject().value(QStringLiteral("jsonFile")).toString().toStdString(), &error);
        if (!error.empty()) return error;
        nameOfId[t.value(QStringLiteral("id")).toString()] = t.value(QStringLiteral("name")).toString().toStdString();
        targets.push_back(t);
    }
    for (const QJsonObject& t : targets) {
        BuildTarget b;
        b.name = t.value(QStringLiteral("name")).toString().toStdString();
        b.folder = t.value(QStringLiteral("paths")).toObject().value(QStringLiteral("source")).toString().toStdString();
        // The top folder is "." in the reply but "" in BuildTarget, and placeOf builds the name of
        // the target's own CMake file from the latter.
        if (b.folder == ".") b.folder.clear();
        const QJsonObject graph = t.value(QStringLiteral("backtraceGraph")).toObject();
        b.linkPlace = firstLink(graph, b.folder);
        if (b.linkPlace.file.empty())
            b.linkPlace = placeOf(graph, t.value(QStringLiteral("backtrace")).toInt(-1), b.folder);
        for (const QJsonValue v : t.value(QStringLiteral("sources")).toArray()) {
            const QJsonObject s = v.toObject();
            if (s.value(QStringLiteral("isGenerated")).toBool()) continue;
            b.sources.push_back({absoluteIn(source, s.value(QStringLiteral("path")).toString()),
                                 placeOf(graph, s.value(QStringLiteral("backtrace")).toInt(-1), b.folder)});
        }
        for (const QJsonValue v : t.value(QStringLiteral("dependencies")).toArray()) {
            const QJsonObject d = v.toObject();
            const auto name = nameOfId.find(d.value(QStringLiteral("id")).toString());
            // A dependency skipped here has no entry in linkPlaces, so users of the graph fall
            // back on linkPlace.
            if (name == nameOfId.end() || !d.contains(QStringLiteral("backtrace"))) continue;
            // emplace keeps the first place if a name comes twice.
            b.linkPlaces.emplace(name->second, placeOf(graph, d.value(QStringLiteral("backtrace")).toInt(), b.folder));
        }
        g.targets[b.name] = std::move(b);
    }
    return {};
}

// Runs NINJA in BUILD with ARGS; its output, or empty with ERROR set.
QByteArray runNinja(const std::string& ninja, const fs::path& build, const QStringList& args, std::string* error) {
    QProcess p;
    // With -C, Ninja's relative paths are relative to BUILD; readObjects resolves them that way.
    p.start(QString::fromStdString(ninja), QStringList{QStringLiteral("-C"), qs(build)} + args);
    // Waits up to five minutes. A program that cannot start also ends up here, as waitForFinished
    // then returns false.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = ninja + " " + args.join(u' ').toStdString() + " in " + build.string() +
                 " failed: " + p.readAllStandardError().trimmed().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// The target compiling OBJECT ("core/CMakeFiles/mes_core.dir/x.cpp.o").
std::string targetOfObject(const std::string& object) {
    // In the example above, "CMakeFiles/" is found at 5, so the name starts at 16 and ".dir/" is
    // at 24: the 8 characters between are "mes_core". A path without either mark gives an empty
    // name.
    const size_t at = object.find("CMakeFiles/");
    if (at == std::string::npos) return {};
    const size_t start = at + std::string("CMakeFiles/").size();
    const size_t end = object.find(".dir/", start);
    return end == std::string::npos ? std::string() : object.substr(start, end - start);
}

std::string readObjects(const fs::path& source, const fs::path& build, const std::string& ninja, BuildGraph& g) {
    std::string error;
    const QByteArray deps = runNinja(ninja, build, {QStringLiteral("-t"), QStringLiteral("deps")}, &error);
    if (!error.empty()) return error;
    // Only files of the tree are kept (and the first, the source): the
    // system's and Qt's headers are many and of no interest here.
    const std::string tree = (source.lexically_normal() / "").string();
    std::set<std::string> compiled;
    BuildObject* current = nullptr;  // the object whose files follow
    // The log is a block per object: a heading with ": #deps", its files indented by four blanks,
    // then an empty line. current carries the object from the heading to its files.
    for (const QByteArray& raw : deps.split('\n')) {
        if (raw.isEmpty()) {
            current = nullptr;
            continue;
        }
        if (raw.startsWith("    ")) {
            if (!current) continue;
            const fs::path file = absoluteIn(build, QString::fromUtf8(raw.mid(4)));
            if (current->files.empty() || file.string().starts_with(tree)) current->files.push_back(file);
            continue;
        }
        const int colon = raw.indexOf(": #deps");
        if (colon < 0) continue;
        BuildObject o;
        o.path = raw.left(colon).toStdString();
        o.target = targetOfObject(o.path);
        // Must come before the move below, which takes the path out of o.
        compiled.insert(o.path);
        g.objects.push_back(std::move(o));
        current = &g.objects.back();  // valid until the next push_back, which ends its files
    }
    // Every compile that building everything runs, compiled yet or not.
    const QByteArray needed =
        runNinja(ninja, build, {QStringLiteral("-t"), QStringLiteral("inputs"), QStringLiteral("all")}, &error);
    const QByteArray rules =
        runNinja(ninja, build, {QStringLiteral("-t"), QStringLiteral("targets"), QStringLiteral("all")}, &error);
    // One test covers both runs, since a run that succeeds does not clear an error set before it.
    if (!error.empty()) return error;
    std::set<std::string> inputs;
    for (const QByteArray& line : needed.split('\n')) inputs.insert(line.toStdString());
    static const QRegularExpression kCompile(QStringLiteral("^(.+): (C|CXX)_COMPILER__"));
    for (const QByteArray& line : rules.split('\n')) {
        const QRegularExpressionMatch m = kCompile.match(QString::fromUtf8(line));
        const std::string object = m.captured(1).toStdString();
        // Being an input of "all" leaves out objects the default build never compiles. If a.o and
        // b.o are inputs and only a.o has a block in the log, b.o is reported.
        if (m.hasMatch() && inputs.count(object) && !compiled.count(object)) g.uncompiled.push_back(object);
    }
    return {};
}

// The direct links of every target, from CMake's link graph: each edge is
// written as `"nodeA" -> "nodeB" ... // a -> b`.
std::string readLinks(const fs::path& dot, BuildGraph& g) {
    QFile f(qs(dot));
    if (!f.open(QIODevice::ReadOnly)) return "no link graph in " + dot.string();
    // The names are taken from the trailing comment, as the quoted nodes are only numbers. A line
    // ending in "// app -> core" adds core to the links of app; lines that declare a node have no
    // arrow and do not match.
    static const QRegularExpression kEdge(QStringLiteral(R"(^\s*"node\d+" -> "node\d+".*// (\S+) -> (\S+)\s*$)"));
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QRegularExpressionMatch m = kEdge.match(QString::fromUtf8(line));
        if (m.hasMatch()) g.links[m.captured(1).toStdString()].push_back(m.captured(2).toStdString());
    }
    return {};
}

// Configures BUILD once more, writing the link graph into DOT.
std::string configure(const std::string& cmake, const fs::path& build, const fs::path& dot) {
    QProcess p;
    // The output is used only for the error message, so both channels are merged to keep its
    // order. runNinja keeps them apart because it returns standard output for parsing.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Given an existing build folder, CMake takes the source folder and generator from its cache.
    // The wait is up to ten minutes.
    p.start(QString::fromStdString(cmake), {QStringLiteral("--graphviz=") + qs(dot), qs(build)});
    if (p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    return cmake + " --graphviz in " + build.string() + " failed: " + p.readAll().trimmed().toStdString();
}

}  // namespace

void writeCodemodelQuery(const fs::path& build) {
    const fs::path folder = apiFolder(build) / "query" / kQueryClient;
    fs::create_directories(folder);
    // The file stays empty: its name alone is the request. Writing it again on a later run changes
    // nothing.
    std::ofstream(folder / "codemodel-v2").flush();
}

BuildGraph readBuild(const fs::path& source, const fs::path& build, const std::string& cmake,
                     const std::string& ninja) {
    BuildGraph g;
    writeCodemodelQuery(build);
    // The folder is deleted when readBuild returns, so the link graph has to be read before then.
    const QTemporaryDir graphs;  // the link graph, and the one file per target CMake writes beside it
    const fs::path dot = fs::path(graphs.path().toStdString()) / "links.dot";
    if (!graphs.isValid()) g.error = "no temporary folder for the link graph";
    if (g.error.empty()) g.error = configure(cmake, build, dot);
    if (g.error.empty()) g.error = readLinks(dot, g);
    if (!g.error.empty()) return g;
    std::string error;
    const fs::path model = codemodelFile(build, &error);
    if (model.empty()) {
        // An empty error means the reply was readable or absent but held no model for our client,
        // so the message suggests configuring again; otherwise the read failure is passed on.
        g.error = error.empty() ? build.string() + ": no CMake code model (configure the build once more)" : error;
        return g;
    }
    g.error = readTargets(source, model, g);
    if (g.error.empty()) g.error = readObjects(source, build, ninja, g);
    if (!g.error.empty()) {
        g.targets.clear();
        g.objects.clear();
        g.uncompiled.clear();
    }
    return g;
}

}  // namespace mes::layers
