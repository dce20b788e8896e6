// What a configured and compiled Ninja build of a source tree resolved: its
// targets (from the CMake file API's code model: the folder that defines
// each and the sources it compiles, with the CMake line that added each),
// the targets each links directly (from CMake's link graph, --graphviz),
// and its objects (from Ninja's dependency log: every file each object's
// compile read). The layer check reads these instead of the text of the
// build files, so a link made through a variable and a header found through
// an include path count as the build counts them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mes::layers {

// A place in a CMake file: path relative to the source tree (or absolute
// outside it) and line.
struct Place {
    std::string file;
    int line = 0;
};

struct BuildTarget {
    struct Source {
        std::filesystem::path path;  // absolute
        Place where;                 // the command that added it
    };
    std::string name;
    std::string folder;           // the folder whose CMake file defines it, relative ("" at the top)
    std::vector<Source> sources;  // the sources it compiles, generated ones left out
    // Where it links each target it depends on, when the code model says
    // (it does not inside a cycle of links); else linkPlace, its first
    // target_link_libraries in its own CMake file (or its definition).
    std::map<std::string, Place> linkPlaces;
    Place linkPlace;
};

struct BuildObject {
    std::string path;    // as Ninja names it
    std::string target;  // the target that compiles it
    // Every file its compile read, absolute: first the compiled source
    // (when Ninja lists it first), then headers.
    std::vector<std::filesystem::path> files;
};

struct BuildGraph {
    std::map<std::string, BuildTarget> targets;             // by name (interface libraries are not among them)
    std::map<std::string, std::vector<std::string>> links;  // each target's direct links, by name
    std::vector<BuildObject> objects;
    std::vector<std::string> uncompiled;  // objects of the build not compiled yet
    std::string error;                    // set when the build could not be read
};

// The client of the code model query (.cmake/api/v1/query/<client>).
inline constexpr const char* kQueryClient = "client-mes-layers";

// Asks CMake for the code model at the next configure of BUILD.
void writeCodemodelQuery(const std::filesystem::path& build);

// Configures BUILD, a Ninja build of SOURCE, once more with the code model
// query and the link graph asked for (as Ninja does after a change of the
// build files; nothing else in BUILD changes), then reads those and Ninja's
// dependency log. CMAKE and NINJA are the programs. On failure only `error`
// is set.
BuildGraph readBuild(const std::filesystem::path& source, const std::filesystem::path& build, const std::string& cmake,
                     const std::string& ninja);

}  // namespace mes::layers
