// The folders depend downward only (layer_check.h gives the order): every
// #include, linked target and compiled source, as the build resolved them,
// is checked against it, and each one that runs upward fails the test, named
// with its file and line.
#include "build_graph.h"
#include "layer_check.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs PROGRAM with ARGS; its output when it fails.
std::string run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    return (program + ' ' + args.join(' ') + " failed:\n").toStdString() + p.readAll().toStdString();
}

// The tree's own build, as the test command built it.
TEST(Layers, TheTreeDependsDownwardOnly) {
    for (const std::string& use : mes::layers::upwardUses(MES_SOURCE_DIR, MES_BINARY_DIR, MES_CMAKE, MES_NINJA))
        ADD_FAILURE() << use;
}

// A small tree, configured and built here, with one fault of each kind
// beside uses the order allows (a comment that names a link, a link inside
// a generator expression, a link made by the tree's own helper function, db
// using labels through an include path, the shared fixtures used by tests
// and using everything, an app using both program folders): exactly the
// faults are named, among them an upward #include <…>, an upward link made
// through a variable and a test reaching a folder through the fixtures.
TEST(Layers, EachUpwardUseIsNamed) {
    const QString source = QStringLiteral(MES_TEST_DATA_DIR "/layers");
    QTemporaryDir build;
    ASSERT_TRUE(build.isValid());
    ASSERT_EQ(run(MES_CMAKE, {"-S", source, "-B", build.path(), "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" MES_NINJA,
                              "-DCMAKE_CXX_COMPILER=" MES_CXX}),
              "");
    ASSERT_EQ(run(MES_NINJA, {"-C", build.path()}), "");
    const std::vector<std::string> expected{
        "common/CMakeLists.txt:6: fx_common links fx_core (core/CMakeLists.txt): common may not use core",
        "core/core_part.cpp:3: includes \"production_part.h\" (production/production_part.h): core may not use "
        "production",
        "extra/: code in a folder with no place in the order",
        "labels/zv_part.cpp:2: includes \"common_part.h\" (common/common_part.h): labels may not use common",
        "led/led_part.cpp:1: includes \"led_helper.h\" (tests/led/led_helper.h): led may not use tests/led",
        "platform/platform_part.cpp:1: includes \"fixture_part.h\" (tests/support/fixture_part.h): platform may not "
        "use tests/support",
        "same.h: two headers share this name: business/same.h, core/same.h",
        "station/station_part.cpp:1: includes \"business_part.h\" (business/business_part.h): station may not use "
        "business",
        "tests/core/CMakeLists.txt:2: fx_test compiles tests/production/tst_production.cpp: tests/core may not use "
        "tests/production",
        "tests/core/tst_core.cpp:3: includes \"production_part.h\" (production/production_part.h): tests/core may "
        "not use production",
        "tests/db/CMakeLists.txt:2: fx_db_test links fx_core through fx_support (core/CMakeLists.txt): tests/db may "
        "not use core",
        "tests/db/tst_db.cpp:2: includes \"fixture_part.h\" (tests/support/fixture_part.h), which reaches "
        "\"core_part.h\" (core/core_part.h) at tests/support/fixture_part.h:4: tests/db may not use core",
    };
    EXPECT_EQ(mes::layers::upwardUses(source.toStdString(), build.path().toStdString(), MES_CMAKE, MES_NINJA),
              expected);
}

TEST(Layers, ATreeWithoutCodeIsNoPass) {
    const std::vector<std::string> none{MES_TEST_DATA_DIR "/erp: no code to check"};
    EXPECT_EQ(mes::layers::upwardUses(MES_TEST_DATA_DIR "/erp", "/nonexistent", MES_CMAKE, MES_NINJA), none);
}

}  // namespace
