/*
 * Checks the named icon path strings and the parser that turns path text into steps, each one
 * command letter with its numbers: first data that must parse, then text it must refuse.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "shell/theme/IconGeometries.h"

namespace zamo {
namespace {

TEST(IconGeometriesTest, ParsesEveryIconAndTheGlyphs) {
    for (std::string_view key :
         {"BrushIcon", "EraserIcon", "FillIcon", "PickIcon", "EyeVisibleIcon", "LockIcon", "ChevronDownIcon"}) {
        ASSERT_TRUE(IconGeometries::PathData(key)) << key;
        EXPECT_FALSE(IconGeometries::Parse(*IconGeometries::PathData(key)).empty()) << key;
    }
    // Keys match by exact case, so the lower-case spelling finds no path.
    EXPECT_FALSE(IconGeometries::PathData("brushicon"));
    const auto chevron = IconGeometries::Parse(*IconGeometries::PathData("ChevronDownIcon"));
    EXPECT_EQ(chevron, (std::vector<PathStep>{{'M', {1, 2}}, {'L', {4, 5}}, {'L', {7, 2}}}));
    const auto check = IconGeometries::Parse(IconGeometries::CheckGlyph);
    ASSERT_EQ(check.size(), 7u);
    EXPECT_EQ(check[3], (PathStep{'L', {8.2, 0}}));
    EXPECT_EQ(check.back().Op, 'Z');
    // Repeated coordinates after a move are lines; a curve takes six numbers.
    EXPECT_EQ(IconGeometries::Parse("M 0 0 5 5 C 1 2 3 4 5 6"),
              (std::vector<PathStep>{{'M', {0, 0}}, {'L', {5, 5}}, {'C', {1, 2, 3, 4, 5, 6}}}));
}

TEST(IconGeometriesTest, RefusesMalformedData) {
    // In turn: numbers before a command, a missing number, a word for a number, an unsupported
    // command, numbers after a close, and a curve one number short of six.
    for (std::string_view bad : {"0 0", "M 1", "M 1 x", "Q 1 2 3 4", "M 1 2 Z 3 4", "C 1 2 3 4 5"}) {
        try {
            IconGeometries::Parse(bad);
            ADD_FAILURE() << bad;
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), "Invalid path data.");
        }
    }
}

}  // namespace
}  // namespace zamo
