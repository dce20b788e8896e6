#include "layer_check.h"

#include "build_graph.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace mes::layers {
namespace {

struct LayerRow {
    const char* folder;
    int rank;  // a folder uses the ranks below its own
};
const LayerRow kOrder[] = {{"db", 0},   {"platform", 0},   {"labels", 0},  {"led", 0},      {"common", 1},
                           {"core", 2}, {"production", 3}, {"station", 4}, {"business", 4}, {"apps", 5}};
// Folders of one rank that never use each other (the others of a rank may).
const std::pair<const char*, const char*> kApart[] = {{"station", "business"}};
// Whole-tree tools: they use every folder, and no folder uses them.
const char* const kTools[] = {"bench", "fuzz", "cmake", "scripts", "tests/layers"};

enum class Kind { Layer, Test, Support, Tool, Top, Unknown };

struct Unit {
    Kind kind = Kind::Unknown;
    std::string folder;  // as named in messages: "core", "tests/core", "tests/support", "bench"
    std::string layer;   // Layer and Test: the layer's folder
    int rank = 0;
};

std::optional<int> rankOf(const std::string& folder) {
    for (const LayerRow& r : kOrder)
        if (folder == r.folder) return r.rank;
    return std::nullopt;
}

bool isTool(const std::string& folder) {
    return std::any_of(std::begin(kTools), std::end(kTools), [&](const char* t) { return folder == t; });
}

// The unit of REL, a path relative to the root with '/' separators.
Unit unitOf(const std::string& rel) {
    std::vector<std::string> parts;
    std::stringstream in(rel);
    for (std::string p; std::getline(in, p, '/');) parts.push_back(p);
    if (parts.size() < 2) return {Kind::Top, "(top)", {}, 0};  // the top CMakeLists.txt and its targets
    if (parts[0] == "tests") {
        if (parts.size() < 3) return {Kind::Tool, "tests", {}, 0};
        const std::string folder = "tests/" + parts[1];
        if (const auto r = rankOf(parts[1])) return {Kind::Test, folder, parts[1], *r};
        if (parts[1] == "support") return {Kind::Support, folder, {}, 0};
        if (isTool(folder)) return {Kind::Tool, folder, {}, 0};
        return {Kind::Unknown, folder, {}, 0};
    }
    if (const auto r = rankOf(parts[0])) return {Kind::Layer, parts[0], parts[0], *r};
    if (isTool(parts[0])) return {Kind::Tool, parts[0], {}, 0};
    return {Kind::Unknown, parts[0], {}, 0};
}

bool apart(const std::string& a, const std::string& b) {
    for (const auto& [x, y] : kApart)
        if ((a == x && b == y) || (a == y && b == x)) return true;
    return false;
}

// Why USER may not use USED; empty when it may.
std::string refusal(const Unit& user, const Unit& used) {
    const std::string no = user.folder + " may not use " + used.folder;
    if (user.kind == Kind::Tool || user.kind == Kind::Support || user.kind == Kind::Top || user.kind == Kind::Unknown)
        return {};
    switch (used.kind) {
    case Kind::Unknown:
    case Kind::Top:
        return {};  // unknown: named once as a folder without a place
    case Kind::Tool:
        return no;
    case Kind::Support:
        return user.kind == Kind::Test ? std::string() : no;
    case Kind::Test:
        if (user.kind != Kind::Test) return no;
        break;
    case Kind::Layer:
        break;
    }
    if (user.layer == used.layer || used.rank < user.rank) return {};
    if (used.rank > user.rank || apart(user.layer, used.layer)) return no;
    return {};
}

bool isSource(const fs::path& p) {
    static const std::set<std::string> kExt{".h", ".hpp", ".inc", ".c", ".cc", ".cpp"};
    return kExt.count(p.extension().string()) > 0;
}
bool isHeader(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".h" || e == ".hpp" || e == ".inc";
}
bool isCMake(const fs::path& p) { return p.filename() == "CMakeLists.txt" || p.extension() == ".cmake"; }

// The files to read: relative paths, '/' separators, sorted.
std::vector<std::string> treeFiles(const fs::path& root) {
    std::vector<std::string> out;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied), end;
    for (; it != end; ++it) {
        const fs::path& p = it->path();
        const std::string rel = p.lexically_relative(root).generic_string();
        if (it->is_directory()) {
            if (p.filename().string().starts_with(".") || fs::exists(p / "CMakeCache.txt") || rel == "tests/fixtures")
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && (isSource(p) || isCMake(p))) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Include {
    int line = 0;
    std::string name;  // as written between the quotes or the angle brackets
    bool quoted = false;
};

// The #include lines of FILE.
std::vector<Include> includesOf(const fs::path& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        std::smatch m;
        if (line.find("include") != std::string::npos && std::regex_search(line, m, kInclude))
            out.push_back({n, m[2].str(), m[1].str() == "\""});
    }
    return out;
}

class Checker {
public:
    Checker(fs::path root, fs::path build, std::string cmake, std::string ninja)
        : root_(fs::absolute(root).lexically_normal()),
          build_(fs::absolute(build).lexically_normal()),
          cmake_(std::move(cmake)),
          ninja_(std::move(ninja)) {}

    std::vector<std::string> run() {
        const std::vector<std::string> files = treeFiles(root_);
        if (files.empty()) return {root_.generic_string() + ": no code to check"};
        checkTree(files);
        const BuildGraph g = readBuild(root_, build_, cmake_, ninja_);
        if (!g.error.empty()) return {g.error};
        graph_ = &g;
        for (const auto& [name, t] : g.targets) checkTarget(t);
        for (const BuildObject& o : g.objects) checkObject(o);
        if (!g.uncompiled.empty())
            add({build_.generic_string(), 0,
                 build_.generic_string() + ": " + std::to_string(g.uncompiled.size()) + " objects not compiled yet (" +
                     g.uncompiled.front() + "): the check reads what the build compiled, so build everything first"});
        std::vector<std::string> out;
        for (const Found& f : found_) out.push_back(f.text);
        return out;
    }

private:
    struct Found {
        std::string file;
        int line = 0;
        std::string text;
        bool operator<(const Found& o) const { return std::tie(file, line, text) < std::tie(o.file, o.line, o.text); }
    };
    void add(Found f) { found_.insert(std::move(f)); }
    void note(const std::string& file, int line, const std::string& what) {
        add({file, line, file + ":" + std::to_string(line) + ": " + what});
    }

    // Folders without a place, and headers sharing a name, from the files.
    void checkTree(const std::vector<std::string>& files) {
        std::map<std::string, std::vector<std::string>> headers;
        std::set<std::string> unplaced;
        for (const std::string& f : files) {
            const Unit u = unitOf(f);
            if (u.kind == Kind::Unknown) unplaced.insert(u.folder);
            if (isHeader(f)) headers[fs::path(f).filename().string()].push_back(f);
        }
        for (const auto& [name, paths] : headers) {
            if (paths.size() < 2) continue;
            std::string line = name + ": two headers share this name:";
            for (size_t i = 0; i < paths.size(); ++i) line += (i ? ", " : " ") + paths[i];
            add({name, 0, line});
        }
        for (const std::string& f : unplaced) add({f, 0, f + "/: code in a folder with no place in the order"});
    }

    // P relative to the tree, when it lies in the tree and outside the build.
    std::optional<std::string> inTree(const fs::path& p) const {
        const fs::path n = p.lexically_normal();
        const std::string rel = n.lexically_relative(root_).generic_string();
        if (rel.empty() || rel.starts_with("..") || !n.lexically_relative(build_).generic_string().starts_with(".."))
            return std::nullopt;
        return rel;
    }
    static std::string listOf(const std::string& folder) {
        return folder.empty() ? "CMakeLists.txt" : folder + "/CMakeLists.txt";
    }
    Unit unitOfTarget(const std::string& name) const {
        const auto t = graph_->targets.find(name);
        return t == graph_->targets.end() ? Unit{} : unitOf(listOf(t->second.folder));
    }
    // Where target T links USED, or where it links at all.
    static const Place& linkPlace(const BuildTarget& t, const std::string& used) {
        const auto p = t.linkPlaces.find(used);
        return p == t.linkPlaces.end() ? t.linkPlace : p->second;
    }

    // The target's compiled sources, and every target it links, directly or
    // through the targets it links: a refused one is named where the target
    // links it, unless a link on the way is itself a fault (named there).
    // What a test reaches through the shared fixtures counts as its own.
    void checkTarget(const BuildTarget& t) {
        const Unit user = unitOf(listOf(t.folder));
        for (const BuildTarget::Source& s : t.sources) {
            const auto rel = inTree(s.path);
            if (!rel) continue;
            const std::string why = refusal(user, unitOf(*rel));
            if (!why.empty()) note(s.where.file, s.where.line, t.name + " compiles " + *rel + ": " + why);
        }
        struct Step {
            std::string target;
            std::string first;  // the target's own link this one came through
        };
        std::set<std::string> seen{t.name};
        std::vector<Step> queue{{t.name, {}}};
        for (size_t i = 0; i < queue.size(); ++i) {
            const Step at = queue[i];
            const auto out = graph_->links.find(at.target);
            if (out == graph_->links.end()) continue;
            for (const std::string& next : out->second) {
                const Unit used = unitOfTarget(next);
                if (seen.count(next) || (at.target != t.name && !refusal(unitOfTarget(at.target), used).empty()))
                    continue;
                seen.insert(next);
                const std::string first = at.target == t.name ? next : at.first;
                const std::string why = refusal(user, used);
                if (why.empty()) {
                    queue.push_back({next, first});
                    continue;
                }
                const Place& p = linkPlace(t, first);
                note(p.file, p.line,
                     t.name + " links " + next + (first == next ? "" : " through " + first) + " (" +
                         listOf(graph_->targets.at(next).folder) + "): " + why);
            }
        }
    }

    struct Edge {
        int line = 0;
        std::string name;
        std::string header;  // relative
    };

    const std::vector<Include>& includes(const std::string& rel) {
        const auto it = includeCache_.find(rel);
        if (it != includeCache_.end()) return it->second;
        return includeCache_[rel] = includesOf(root_ / rel);
    }

    // The in-tree includes of each in-tree file of object O, resolved to
    // the headers its compile read.
    std::map<std::string, std::vector<Edge>> edgesOf(const BuildObject& o) {
        std::map<std::string, fs::path> read;  // relative -> absolute
        for (const fs::path& f : o.files)
            if (const auto rel = inTree(f)) read.emplace(*rel, f);
        std::map<std::string, std::vector<Edge>> out;
        for (const auto& [rel, abs] : read) {
            std::vector<Edge>& edges = out[rel];
            for (const Include& inc : includes(rel)) {
                const std::string name = fs::path(inc.name).lexically_normal().generic_string();
                std::string found;
                if (inc.quoted) {
                    const auto beside = inTree(abs.parent_path() / inc.name);
                    if (beside && read.count(*beside)) found = *beside;
                }
                for (auto r = read.begin(); found.empty() && r != read.end(); ++r)
                    if (r->first == name || r->first.ends_with("/" + name)) found = r->first;
                if (!found.empty()) edges.push_back({inc.line, inc.name, found});
            }
        }
        return out;
    }

    // Each include of the object's files, and what its source reaches
    // through files that may use more than it may (the shared fixtures).
    void checkObject(const BuildObject& o) {
        const std::map<std::string, std::vector<Edge>> edges = edgesOf(o);
        for (const auto& [file, list] : edges)
            for (const Edge& e : list) {
                const std::string why = refusal(unitOf(file), unitOf(e.header));
                if (!why.empty()) note(file, e.line, "includes \"" + e.name + "\" (" + e.header + "): " + why);
            }
        if (o.files.empty()) return;
        const auto source = inTree(o.files.front());
        if (!source || !edges.count(*source)) return;
        const Unit user = unitOf(*source);
        // Breadth first over the uses the order allows, from the source.
        struct Reached {
            const Edge* first;  // the source's include it came through
            std::string from;   // the file that included it
            const Edge* edge;
        };
        std::map<std::string, Reached> seen{{*source, {nullptr, {}, nullptr}}};
        std::vector<std::string> queue{*source};
        for (size_t i = 0; i < queue.size(); ++i) {
            const std::string file = queue[i];
            const auto list = edges.find(file);
            if (list == edges.end()) continue;
            for (const Edge& e : list->second) {
                if (seen.count(e.header) || !refusal(unitOf(file), unitOf(e.header)).empty()) continue;
                const Edge* first = file == *source ? &e : seen.at(file).first;
                seen.emplace(e.header, Reached{first, file, &e});
                const std::string why = refusal(user, unitOf(e.header));
                if (why.empty()) {
                    queue.push_back(e.header);
                    continue;
                }
                note(*source, first->line,
                     "includes \"" + first->name + "\" (" + first->header + "), which reaches \"" + e.name + "\" (" +
                         e.header + ") at " + file + ":" + std::to_string(e.line) + ": " + why);
            }
        }
    }

    fs::path root_, build_;
    std::string cmake_, ninja_;
    const BuildGraph* graph_ = nullptr;
    std::map<std::string, std::vector<Include>> includeCache_;
    std::set<Found> found_;
};

}  // namespace

std::vector<std::string> upwardUses(const fs::path& root, const fs::path& build, const std::string& cmake,
                                    const std::string& ninja) {
    return Checker(root, build, cmake, ninja).run();
}

}  // namespace mes::layers
