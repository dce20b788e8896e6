// The order in which the source folders may use each other, and the check
// that walks a source tree and names every use that runs against it.
//
// apps → station, business → production → core → common → labels, led,
// platform, db: a folder uses its own code and the folders after it;
// labels, led, platform and db use each other; station and business never
// do. tests/<folder> stands where <folder> stands, and a folder's own code
// never uses its tests. tests/support (the shared fixtures) serves every
// test and may use any folder. bench, fuzz, cmake, scripts and tests/layers
// work over the whole tree: they may use every folder, and none uses them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mes::layers {

// Every use in the tree at ROOT that runs against the order, one line each,
// sorted:
//   "<file>:<line>: includes \"<name>\" (<header>): <user> may not use <used>"
//   "<file>:<line>: <target> links <target> (<where defined>): ..."
//   "<file>:<line>: <target> compiles <source> (<file>): ..."
// An #include is resolved by the header's bare name (no two headers share
// one), a linked target to the folder whose CMake file defines it. Also
// named: a folder with code that has no place in the order, two headers of
// one name, and a ROOT without any code. Build trees (a folder holding
// CMakeCache.txt), hidden folders and tests/fixtures are not read.
std::vector<std::string> upwardUses(const std::filesystem::path& root);

}  // namespace mes::layers
