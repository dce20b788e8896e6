// The tick lists of the station set-up dialog.
#include "station_file_edit.h"

#include <gtest/gtest.h>

using namespace mes::production;

namespace {

TEST(StationSetup, TickListIsExclusive) {
    TickList t(3);
    t.click(1);
    EXPECT_EQ(t.firstTicked(), 1);
    t.click(2);  // an unticked row becomes the only ticked row
    EXPECT_FALSE(t.isTicked(1));
    EXPECT_EQ(t.firstTicked(), 2);
    t.click(2);  // the ticked row unticks
    EXPECT_EQ(t.firstTicked(), -1);
    t.click(7);  // out of range changes nothing
    EXPECT_EQ(t.firstTicked(), -1);
}

}  // namespace
