// The folders depend downward only (layer_check.h gives the order): every
// #include, linked target and compiled source of the tree is resolved to its
// folder, and each one that runs upward fails the test, named with its file
// and line.
#include "layer_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Layers, TheTreeDependsDownwardOnly) {
    for (const std::string& use : mes::layers::upwardUses(MES_SOURCE_DIR)) ADD_FAILURE() << use;
}

// A small tree with one fault of each kind beside uses the order allows
// (a comment that names a link, a link inside a generator expression, a
// multi-line call, db using labels, the shared fixtures used by tests and
// using everything, an app using both program folders, an include spelled
// with a folder and spaces): exactly the faults are named.
TEST(Layers, EachUpwardUseIsNamed) {
    const std::vector<std::string> expected{
        "common/CMakeLists.txt:3: fx_common links fx_core (core/CMakeLists.txt): common may not use core",
        "core/CMakeLists.txt:2: fx_core links fx_production (production/CMakeLists.txt): core may not use production",
        "core/core_part.cpp:3: includes \"mainwin/production_part.h\" (production/production_part.h): core may not "
        "use production",
        "extra/: code in a folder with no place in the order",
        "labels/zv_part.cpp:3: includes \"common_part.h\" (common/common_part.h): labels may not use common",
        "led/led_part.cpp:1: includes \"led_helper.h\" (tests/led/led_helper.h): led may not use tests/led",
        "platform/platform_part.cpp:1: includes \"fixture_part.h\" (tests/support/fixture_part.h): platform may not "
        "use tests/support",
        "same.h: two headers share this name: business/same.h, core/same.h",
        "station/station_part.cpp:1: includes \"business_part.h\" (business/business_part.h): station may not use "
        "business",
        "tests/core/CMakeLists.txt:1: fx_test compiles ../production/tst_production.cpp "
        "(tests/production/tst_production.cpp): tests/core may not use tests/production",
        "tests/core/tst_core.cpp:3: includes \"production_part.h\" (production/production_part.h): tests/core may "
        "not use production",
    };
    EXPECT_EQ(mes::layers::upwardUses(std::string(MES_TEST_DATA_DIR) + "/layers"), expected);
}

TEST(Layers, ATreeWithoutCodeIsNoPass) {
    EXPECT_EQ(mes::layers::upwardUses(std::string(MES_TEST_DATA_DIR) + "/erp"),
              std::vector<std::string>{std::string(MES_TEST_DATA_DIR) + "/erp: no code to check"});
}

}  // namespace
