/*
 * Checks that ZAMO_ASSERT evaluates its condition exactly once in a debug build and not at all
 * under NDEBUG, where the death check is left out too.
 */
#include <gtest/gtest.h>

#include "core/Assert.h"

namespace zamo {
namespace {

TEST(AssertTest, AHoldingConditionPassesAndABrokenOneAbortsWithItsText) {
    int evaluated = 0;
    ZAMO_ASSERT(++evaluated == 1);
#ifdef NDEBUG
    EXPECT_EQ(evaluated, 0);
#else
    EXPECT_EQ(evaluated, 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ZAMO_ASSERT(evaluated == 2), "AssertTest.cpp:[0-9]+: assertion failed: evaluated == 2");
#endif
}

}  // namespace
}  // namespace zamo
