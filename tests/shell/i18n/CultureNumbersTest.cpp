/*
 * Checks that fixed-decimal numbers are shown with the language's decimal separator and can be
 * read back from that text. Unknown and empty language codes use the point.
 */
#include "shell/i18n/CultureNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zamo {
namespace {

TEST(CultureNumbersTest, ReadoutsUseTheLanguagesSeparatorAndReadBackWhatTheyShow) {
    const struct {
        const char* Language;
        double Value;
        int Decimals;
        const char* Shown;
    } shown[] = {{"en", 1.2345, 1, "1.2"},     {"de", 1.2345, 1, "1,2"}, {"de-DE", 0.5, 1, "0,5"},
                 {"tr_TR", -2.25, 2, "-2,25"}, {"fr", 1.25, 1, "1,3"},   {"it", 7, 0, "7"},
                 {"es", 1, 1, "1,0"},          {"xx", 0.5, 1, "0.5"},    {"", 2, 1, "2.0"}};
    for (const auto& c : shown) {
        EXPECT_EQ(CultureNumbers::FormatFixed(c.Language, c.Value, c.Decimals), c.Shown) << c.Language;
        const std::optional<double> back = CultureNumbers::Parse(c.Language, c.Shown);
        ASSERT_TRUE(back) << c.Shown;
        // Reading back may lose half a unit of the last decimal: "1,3" for 1.25 is off by the full
        // 0.05, and the tiny extra absorbs floating-point error.
        EXPECT_NEAR(*back, c.Value, 0.5 * std::pow(10.0, -c.Decimals) + 1e-12) << c.Shown;
    }

    // German accepts a point too, English refuses a comma, and grouped digits are refused. An
    // overflow reads as infinity, not as no value.
    const struct {
        const char* Language;
        const char* Text;
        std::optional<double> Read;
    } typed[] = {{"de", " 2,5 ", 2.5},        {"de", "2.5", 2.5},         {"de", "1.000,5", std::nullopt},
                 {"en", "2,5", std::nullopt}, {"en", "-0.25", -0.25},     {"fr", "-1e400", -HUGE_VAL},
                 {"it", "", std::nullopt},    {"tr", "abc", std::nullopt}};
    for (const auto& c : typed) EXPECT_EQ(CultureNumbers::Parse(c.Language, c.Text), c.Read) << c.Text;
}

}  // namespace
}  // namespace zamo
