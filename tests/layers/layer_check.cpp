#include "layer_check.h"

#include <algorithm>
#include <cctype>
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

enum class Kind { Layer, Test, Support, Tool, Unknown };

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
    if (parts.size() < 2) return {Kind::Tool, "(top)", {}, 0};  // the top CMakeLists.txt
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
    if (user.kind == Kind::Tool || user.kind == Kind::Support || user.kind == Kind::Unknown) return {};
    switch (used.kind) {
    case Kind::Unknown:
        return {};  // named once as a folder without a place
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

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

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

// CMake text without its comments; quoted '#' kept, line breaks kept.
std::string withoutComments(const std::string& text) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) quoted = !quoted;
        if (c == '#' && !quoted) {
            while (i < text.size() && text[i] != '\n') ++i;
            if (i < text.size()) out += '\n';
            continue;
        }
        out += c;
    }
    return out;
}

struct Command {
    std::string name;
    int line = 0;
    std::vector<std::string> args;  // quotes taken off
};

// Every command call of a CMake text, in order.
std::vector<Command> commands(const std::string& raw) {
    const std::string text = withoutComments(raw);
    std::vector<Command> out;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        if (!word(text[i]) || (i > 0 && word(text[i - 1]))) continue;
        size_t j = i;
        while (j < text.size() && word(text[j])) ++j;
        size_t k = j;
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
        if (k >= text.size() || text[k] != '(') continue;
        Command c{text.substr(i, j - i), line, {}};
        int depth = 0;
        bool quoted = false;
        std::string token;
        auto flush = [&] {
            if (!token.empty()) c.args.push_back(token);
            token.clear();
        };
        size_t m = k + 1;
        for (; m < text.size(); ++m) {
            const char ch = text[m];
            if (ch == '\n') ++line;
            if (ch == '"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && ch == '(') ++depth;
            if (!quoted && ch == ')' && depth-- == 0) break;
            if (!quoted && std::isspace(static_cast<unsigned char>(ch)))
                flush();
            else
                token += ch;
        }
        flush();
        out.push_back(std::move(c));
        i = m;
    }
    return out;
}

// The sections of a call to one of the tree's own CMake functions, by keyword.
std::map<std::string, std::vector<std::string>> sections(const std::vector<std::string>& args) {
    static const std::set<std::string> kKeywords{"NAME",    "SOURCES",  "LIBS",     "LABELS", "SANITIZE_LIBS",
                                                 "DEFINES", "INCLUDES", "SANITIZE", "QT_MAIN"};
    std::map<std::string, std::vector<std::string>> out;
    std::string current;
    for (const std::string& a : args) {
        if (kKeywords.count(a)) {
            current = a;
            out[a];
        } else if (!current.empty()) {
            out[current].push_back(a);
        }
    }
    return out;
}

// The target names a link item may carry: itself, or the pieces of a
// generator expression ("$<LINK_LIBRARY:WHOLE_ARCHIVE,name>").
std::vector<std::string> linkNames(const std::string& item) {
    if (!item.starts_with("$<")) return {item};
    std::vector<std::string> out;
    std::string piece;
    for (const char c : item) {
        if (c == '$' || c == '<' || c == '>' || c == ':' || c == ',') {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

class Checker {
public:
    explicit Checker(fs::path root) : root_(std::move(root)) {}

    std::vector<std::string> run() {
        const std::vector<std::string> files = treeFiles(root_);
        if (files.empty()) return {root_.generic_string() + ": no code to check"};
        for (const std::string& f : files) {
            const Unit u = unitOf(f);
            if (u.kind == Kind::Unknown) unplaced_.insert(u.folder);
            if (isHeader(f)) headers_[fs::path(f).filename().string()].push_back(f);
        }
        for (const auto& [name, paths] : headers_) {
            if (paths.size() < 2) continue;
            std::string line = name + ": two headers share this name:";
            for (size_t i = 0; i < paths.size(); ++i) line += (i ? ", " : " ") + paths[i];
            found_.push_back({name, 0, line});
        }
        for (const std::string& f : unplaced_)
            found_.push_back({f, 0, f + "/: code in a folder with no place in the order"});
        std::map<std::string, std::vector<Command>> cmake;
        for (const std::string& f : files) {
            if (isCMake(f)) {
                cmake[f] = commands(readFile(root_ / f));
                collectTargets(f, cmake[f]);
            } else {
                checkIncludes(f);
            }
        }
        for (const auto& [f, calls] : cmake) checkCMake(f, calls);
        std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
            return std::tie(a.file, a.line, a.text) < std::tie(b.file, b.line, b.text);
        });
        std::vector<std::string> out;
        for (const Found& f : found_) out.push_back(f.text);
        return out;
    }

private:
    void collectTargets(const std::string& file, const std::vector<Command>& calls) {
        static const std::set<std::string> kFirstArg{"add_library", "add_executable", "mes_sanitized_static_library",
                                                     "mes_add_bench", "mes_add_fuzzer"};
        for (const Command& c : calls) {
            std::string name;
            if (kFirstArg.count(c.name) && !c.args.empty()) name = c.args.front();
            if (c.name == "mes_add_test") {
                const auto s = sections(c.args);
                if (s.count("NAME") && !s.at("NAME").empty()) name = s.at("NAME").front();
            }
            if (!name.empty() && name.find('$') == std::string::npos) targets_.emplace(name, file);
        }
    }

    void checkIncludes(const std::string& file) {
        static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
        std::ifstream in(root_ / file);
        const Unit user = unitOf(file);
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            std::smatch m;
            if (line.find("include") == std::string::npos || !std::regex_search(line, m, kInclude)) continue;
            const auto h = headers_.find(fs::path(m[1].str()).filename().string());
            if (h == headers_.end() || h->second.size() != 1) continue;
            const std::string why = refusal(user, unitOf(h->second.front()));
            if (!why.empty()) note(file, n, "includes \"" + m[1].str() + "\" (" + h->second.front() + "): " + why);
        }
    }

    // USER's use of NAME (a target) or of a compiled source path.
    void checkLink(const std::string& file, int line, const std::string& user, const std::string& name) {
        const auto t = targets_.find(name);
        if (t == targets_.end()) return;
        const auto u = targets_.find(user);
        const std::string why = refusal(unitOf(u == targets_.end() ? file : u->second), unitOf(t->second));
        if (!why.empty()) note(file, line, user + " links " + name + " (" + t->second + "): " + why);
    }

    void checkSource(const std::string& file, int line, const std::string& user, const std::string& source) {
        static const std::regex kCode(R"(\.(c|cc|cpp|h)$)");
        if (!std::regex_search(source, kCode)) return;
        std::string path = source;
        const std::string dir = fs::path(file).parent_path().generic_string();
        for (const char* var : {"${CMAKE_SOURCE_DIR}", "${PROJECT_SOURCE_DIR}"})
            if (path.starts_with(var)) path = path.substr(std::string(var).size() + 1);
        for (const char* var : {"${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}"})
            if (path.starts_with(var)) path = dir + path.substr(std::string(var).size());
        if (path.find("${") != std::string::npos) return;
        if (path == source) path = (fs::path(dir) / source).generic_string();
        const std::string rel = fs::path(path).lexically_normal().generic_string();
        if (rel.starts_with("..")) return;
        const std::string why = refusal(unitOf(file), unitOf(rel));
        if (!why.empty()) note(file, line, user + " compiles " + source + " (" + rel + "): " + why);
    }

    void checkCMake(const std::string& file, const std::vector<Command>& calls) {
        static const std::set<std::string> kLinkWords{"PUBLIC",       "PRIVATE", "INTERFACE", "LINK_PUBLIC",
                                                      "LINK_PRIVATE", "debug",   "optimized", "general"};
        static const std::set<std::string> kLibraryWords{
            "STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "EXCLUDE_FROM_ALL", "IMPORTED", "GLOBAL", "ALIAS"};
        for (const Command& c : calls) {
            if (c.args.empty()) continue;
            const std::string& first = c.args.front();
            if (c.name == "target_link_libraries") {
                for (size_t i = 1; i < c.args.size(); ++i)
                    if (!kLinkWords.count(c.args[i]))
                        for (const std::string& name : linkNames(c.args[i])) checkLink(file, c.line, first, name);
            } else if (c.name == "add_library" || c.name == "add_executable" || c.name == "target_sources") {
                for (size_t i = 1; i < c.args.size(); ++i)
                    if (!kLibraryWords.count(c.args[i]) && !kLinkWords.count(c.args[i]))
                        checkSource(file, c.line, first, c.args[i]);
            } else if (c.name.starts_with("mes_")) {
                const auto s = sections(c.args);
                const std::string user = s.count("NAME") && !s.at("NAME").empty() ? s.at("NAME").front() : first;
                for (const char* key : {"LIBS", "SANITIZE_LIBS"})
                    if (s.count(key))
                        for (const std::string& item : s.at(key))
                            for (const std::string& name : linkNames(item)) checkLink(file, c.line, user, name);
                if (s.count("SOURCES"))
                    for (const std::string& source : s.at("SOURCES")) checkSource(file, c.line, user, source);
            }
        }
    }

    struct Found {
        std::string file;
        int line = 0;
        std::string text;
    };
    void note(const std::string& file, int line, const std::string& what) {
        found_.push_back({file, line, file + ":" + std::to_string(line) + ": " + what});
    }

    fs::path root_;
    std::map<std::string, std::vector<std::string>> headers_;  // bare name -> files
    std::map<std::string, std::string> targets_;               // target -> CMake file defining it
    std::set<std::string> unplaced_;
    std::vector<Found> found_;
};

}  // namespace

std::vector<std::string> upwardUses(const std::filesystem::path& root) { return Checker(root).run(); }

}  // namespace mes::layers
