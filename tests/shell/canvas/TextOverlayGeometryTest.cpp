/*
 * Exercises the geometry of the on-canvas text frame and the caret and selection logic of the text
 * editor. Hit testing names the handle under the pointer, and ComputeTextTransform turns a
 * recorded session and a pointer position into a new size or angle. The frame tests share one 100
 * x 40 rectangle, which keeps the expected values easy to work out. The editing tests count
 * positions in UTF-16 units although the strings hold UTF-8, so an index is not a byte offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "shell/canvas/TextOverlayGeometry.h"
#include "shell/tools/TextEditSession.h"

namespace zamo {
namespace {

using namespace TextOverlayGeometry;

// A 100 x 40 frame at (50, 50) with its rotation handle 24 above the top edge.
const std::array<PointD, 4> Frame{PointD{50, 50}, PointD{150, 50}, PointD{150, 90}, PointD{50, 90}};
const PointD Rotate{100, 26};

TEST(TextOverlayGeometryTest, HitTestTriesCornersThenTheRotationHandleThenTheEdges) {
    // The last two points are the middle of the top edge and the centre of the frame; the handle
    // goes 24 beyond the edge, on the side away from the centre.
    EXPECT_EQ(GetTextRotateHandlePoint(Frame[0], Frame[1], {100, 50}, {100, 70}), Rotate);
    struct Case {
        PointD at;
        TextTransformHandle expected;
    };
    // The points lie on both sides of the tolerances: 6 from an edge still moves and 7 does not, 7
    // from the rotation handle still rotates and 8 does not.
    const Case cases[] = {
        {{55, 55}, TextTransformHandle::TopLeft},  // also 5 from both edges
        {{145, 95}, TextTransformHandle::BottomRight}, {{150, 45}, TextTransformHandle::TopRight},
        {{44, 90}, TextTransformHandle::Move},  // 6 left of the corner: outside its square, 6 from the edges
        {{43, 90}, TextTransformHandle::None},         {{100, 33}, TextTransformHandle::Rotate},  // 7 from the handle
        {{100, 34}, TextTransformHandle::None},  // 8 from the handle and 16 from the edge
        {{100, 44}, TextTransformHandle::Move},        {{100, 56}, TextTransformHandle::Move},
        {{100, 57}, TextTransformHandle::None},  // inside: text selection's
        {{156, 70}, TextTransformHandle::Move},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
        EXPECT_EQ(HitTestTextTransform(c.at, Frame, Rotate), c.expected);
    }
    EXPECT_TRUE(IsPointInsideConvexQuad({100, 57}, Frame));
    EXPECT_TRUE(IsPointInsideConvexQuad({150, 70}, Frame)) << "on an edge line";
    EXPECT_FALSE(IsPointInsideConvexQuad({151, 70}, Frame));
    // Both ends coincide, so there is no direction to project on and the distance to that one
    // point is expected: 5 - 1 = 4.
    EXPECT_EQ(DistanceToSegment({5, 5}, {5, 1}, {5, 1}), 4);
}

TextTransformSession CornerDrag(float size) {
    TextTransformSession s;
    s.Handle = TextTransformHandle::BottomRight;
    s.X = 50;
    s.Y = 50;
    s.Size = size;
    s.ScaleHandle = Frame[2];
    s.ScaleAnchor = Frame[0];
    return s;
}

TEST(TextOverlayGeometryTest, CornerFactorIsTheProjectionOnTheDiagonalWithinItsLimits) {
    struct Case {
        float size;
        PointD to;
        float expected;
    };
    // The factor is the dot product with the diagonal (100, 40) over its squared length, 11,600.
    // For (250, 130) that is (200 x 100 + 80 x 40) / 11,600 = 2; for (0, 0) it is about -0.6 and
    // is raised to 0.02. The resulting size is then held between 1 and 512.
    const Case cases[] = {
        {10, Frame[0], 1},       // factor 0.02 gives 0.2, clamped to 1
        {400, {0, 0}, 8},        // beyond the opposite corner: still 0.02
        {20, {250, 130}, 40},    // twice the diagonal
        {300, {250, 130}, 512},  // capped
    };
    for (const Case& c : cases) {
        const TextPlacement p = ComputeTextTransform(CornerDrag(c.size), c.to, KeyModifiers::None);
        EXPECT_FLOAT_EQ(p.Size, c.expected) << c.size;
        EXPECT_EQ(p.X, 50) << "the text keeps its origin";
    }
}

TEST(TextOverlayGeometryTest, RotationFollowsThePointerAboutThePivotAndShiftSnaps) {
    TextTransformSession s;
    s.Handle = TextTransformHandle::Rotate;
    s.Center = {0, 0};
    s.RotationRadians = 0;
    s.Angle = 10;
    auto at = [](double degrees) {
        const double r = degrees * std::numbers::pi / 180;
        return PointD{100 * std::cos(r), 100 * std::sin(r)};
    };
    EXPECT_NEAR(ComputeTextTransform(s, at(30), KeyModifiers::None).Angle, 40, 1e-4);
    // Shift rounds the final angle to a multiple of 15, not the turn itself: 10 + 12 = 22 goes to
    // 15, and 10 - 3 = 7 goes to 0.
    EXPECT_EQ(ComputeTextTransform(s, at(12), KeyModifiers::Shift).Angle, 15);
    EXPECT_EQ(ComputeTextTransform(s, at(-3), KeyModifiers::Shift).Angle, 0);
    s.Angle = 0;
    EXPECT_EQ(ComputeTextTransform(s, at(22), KeyModifiers::Shift).Angle, 15);
}

TEST(TextEditSessionTest, CaretPositionsAndDeletionKeepWholeTextElements) {
    // "e" with a combining acute, then an emoji (a surrogate pair), then "x".
    const std::string text = "e\xCC\x81\xF0\x9F\x98\x80x";
    // Counted in UTF-16, the e is unit 0, its accent 1, the emoji 2 and 3, the x 4 and the end 5.
    // An index inside an element moves back to its start, and one outside the text goes to the
    // nearer end.
    EXPECT_EQ(TextEditSession::ClampToTextElementBoundary(text, 1), 0);
    EXPECT_EQ(TextEditSession::ClampToTextElementBoundary(text, 3), 2);
    EXPECT_EQ(TextEditSession::ClampToTextElementBoundary(text, 99), 5);
    EXPECT_EQ(TextEditSession::ClampToTextElementBoundary(text, -4), 0);

    TextData data;
    data.Text = text;
    TextEditSession edit(7, data);
    EXPECT_EQ(edit.CaretIndex, 5);
    edit.MoveCaret(-1, false);
    EXPECT_EQ(edit.CaretIndex, 4);
    EXPECT_TRUE(edit.DeleteBackward());
    EXPECT_EQ(edit.Text(), "e\xCC\x81x");
    edit.MoveCaretTo(0, false);
    EXPECT_TRUE(edit.DeleteForward());
    EXPECT_EQ(edit.Text(), "x");
    EXPECT_TRUE(edit.DeleteForward());
    EXPECT_FALSE(edit.DeleteForward());
    EXPECT_EQ(edit.Text(), "");
}

TEST(TextEditSessionTest, WordsAreRunsOfOneClassAndTypingReplacesTheSelection) {
    TextData data;
    data.Text = "ab  cd, ef";
    TextEditSession edit(1, data);
    std::vector<std::string> changed;
    edit.PropertyChanged.Subscribe([&](std::string_view name) { changed.emplace_back(name); });
    struct Case {
        int32_t index, start, length;
    };
    // The runs are ab at 0, two spaces at 2, cd at 4, the comma at 6, a space at 7 and ef at 8.
    // Index 10 is the end of the text and selects the run before it.
    for (const Case& c : {Case{0, 0, 2}, Case{2, 2, 2}, Case{5, 4, 2}, Case{6, 6, 1}, Case{10, 8, 2}}) {
        edit.SelectWord(c.index);
        EXPECT_EQ(edit.SelectionStart(), c.start) << c.index;
        EXPECT_EQ(edit.SelectionLength(), c.length) << c.index;
    }
    edit.SelectWord(4);
    // Drops the notifications caused by SelectWord, so that the names found below must come from
    // InsertText.
    changed.clear();
    edit.InsertText("XY!");
    EXPECT_EQ(edit.Text(), "ab  XY!, ef");
    EXPECT_EQ(edit.CaretIndex, 7);
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "Text"), changed.end());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "SelectionLength"), changed.end());
}

}  // namespace
}  // namespace zamo
