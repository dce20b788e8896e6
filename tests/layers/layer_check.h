// The order in which the source folders may use each other, and the check
// that names every use of a built tree that runs against it.
//
// apps → station, business → production → core → common → labels, led,
// platform, db: a folder uses its own code and the folders after it;
// labels, led, platform and db use each other; station and business never
// do. tests/<folder> stands where <folder> stands, and a folder's own code
// never uses its tests. tests/support (the shared fixtures) serves every
// test and may use any folder, but a test reaches through it only what the
// test itself may use. bench, fuzz, cmake, scripts and tests/layers work
// over the whole tree: they may use every folder, and none uses them. The
// top folder's own targets (the shared precompiled headers) serve all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mes::layers {

// Every use in the tree at ROOT that runs against the order, as the Ninja
// build at BUILD resolved it (its CMake code model and link graph, for which
// BUILD is configured once more, and its dependency log: build_graph.h;
// CMAKE and NINJA are the programs), one line each, sorted:
//   "<file>:<line>: includes \"<name>\" (<header>): <user> may not use <used>"
//   "<file>:<line>: includes \"<name>\" (<header>), which reaches \"<name>\"
//        (<header>) at <file>:<line>: ..."  (a test reaching through tests/support)
//   "<cmake file>:<line>: <target> links <target> (<defining cmake file>): ..."
//   "<cmake file>:<line>: <target> links <target> through <target> (...): ..."
//   "<cmake file>:<line>: <target> compiles <source>: ..."
// An #include (quoted or in angle brackets) counts as the header the
// compile found for it; a link and a compiled source as the code model
// holds them, however the CMake file spelt them (an interface library, which
// the code model leaves out, counts through the targets that link it). Also
// named: a folder with
// code that has no place in the order, two headers of one name, objects the
// build has not compiled yet, and a ROOT without any code. Build trees (a
// folder holding CMakeCache.txt), hidden folders and tests/fixtures are
// not read.
std::vector<std::string> upwardUses(const std::filesystem::path& root, const std::filesystem::path& build,
                                    const std::string& cmake, const std::string& ninja);

}  // namespace mes::layers
