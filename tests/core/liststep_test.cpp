#include "core/dispatch/liststep.h"

#include <gtest/gtest.h>

using namespace lumetra;

TEST(ListStep, WrapsAroundBothWays) {
    struct Case {
        int selected, count, next, previous;
    };
    const Case cases[] = {
        {-1, 0, -1, -1},               // empty list: nothing happens
        {-1, 3, 0, 2},                 // nothing selected: next is the first, previous the last
        {0, 3, 1, 2},                  // previous on the first goes to the last
        {1, 3, 2, 0},    {2, 3, 0, 1}, // next on the last goes to the first
        {0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextItemIndex(c.selected, c.count), c.next) << c.selected << "/" << c.count;
        EXPECT_EQ(previousItemIndex(c.selected, c.count), c.previous)
            << c.selected << "/" << c.count;
    }
}
