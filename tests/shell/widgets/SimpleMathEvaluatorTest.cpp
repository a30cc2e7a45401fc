/*
 * Feeds typed arithmetic to SimpleMathEvaluator and checks both the success flag and the number
 * written back. TryEvaluatePixelDimension also takes the current size, because a text that opens
 * with an operator continues from it, and turns the outcome into a whole pixel count. TryEvaluate
 * is called directly for the depth limits, where the plain double is compared.
 */
#include "shell/widgets/SimpleMathEvaluator.h"

#include <string>

#include <gtest/gtest.h>

namespace zamo {
namespace {

TEST(SimpleMathEvaluator, PixelDimensions) {
    struct Case {
        std::string input;
        double current;
        bool ok;
        uint32_t pixels;
    };
    // A leading % takes the whole rest as the percentage: "% 50 + 50" at 800 is 800 * 100 / 100 =
    // 800, not 400 + 50. Halves round up, so 0.5 gives 1, while 0.4 rounds to 0 and is refused, as
    // is 800 - 800.
    const Case cases[] = {
        {"1920", 5, true, 1920},
        {" 1920 ", 5, true, 1920},
        {"1,5", 5, true, 2},
        {"1,000", 5, true, 1},
        {"*1.5", 800, true, 1200},
        {"+ 200", 800, true, 1000},
        {"-800", 800, false, 0},
        {"%25", 800, true, 200},
        {"% 50 + 50", 800, true, 800},
        {"(800+400)/2", 800, true, 600},
        {"2*(3+4)", 5, true, 14},
        {"2(3)", 5, false, 0},
        {"4/0", 5, false, 0},
        {"-5", 10, true, 5},
        {"--5", 10, true, 15},
        {"(--5)", 10, true, 5},
        {"/4", 800, true, 200},
        {"0.4", 5, false, 0},
        {"0.5", 5, true, 1},
        {"2.5", 5, true, 3},
        {"5.", 5, true, 5},
        {".", 5, false, 0},
        {"4294967295.4", 5, true, 4294967295u},
        {"4294967296", 5, false, 0},
        {"50%", 800, false, 0},
        {"1 2", 5, false, 0},
        {"1e3", 5, false, 0},
        {"(1+2", 5, false, 0},
        {"", 5, false, 0},
        {"   ", 5, false, 0},
        {"12\xE2\x80\x83", 5, true, 12},  // a trailing em space is white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Starting at 99 shows that a failed call writes 0 rather than leaving the old value in
        // place.
        uint32_t pixels = 99;
        EXPECT_EQ(SimpleMathEvaluator::TryEvaluatePixelDimension(c.input, c.current, pixels), c.ok);
        EXPECT_EQ(pixels, c.pixels);
    }
}

TEST(SimpleMathEvaluator, NestingAndLongInputsAreBounded) {
    auto nested = [](int pairs) { return std::string(pairs, '(') + "7" + std::string(pairs, ')'); };
    double result = 0;
    EXPECT_TRUE(SimpleMathEvaluator::TryEvaluate(nested(32), 0, result));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(SimpleMathEvaluator::TryEvaluate(nested(33), 0, result));
    EXPECT_EQ(result, 0);
    // A long run of signs fails instead of exhausting the stack.
    EXPECT_FALSE(SimpleMathEvaluator::TryEvaluate(std::string(100000, '-') + "5", 10, result));
    EXPECT_TRUE(SimpleMathEvaluator::TryEvaluate(std::string(200, '-') + "5", 10, result));
    EXPECT_EQ(result, 15);  // the first sign subtracts from 10, the other 199 negate 5 once
}

}  // namespace
}  // namespace zamo
