#include <gtest/gtest.h>

#include "core/Errors.h"
#include "text/TextCaretOps.h"
#include "text/TextTestFonts.h"

// Caret geometry with the blocks font at 20 px (A advances 10, a space 5,
// lines 24 high, carets 24 / 14.4 wide; the raster inset is 4).

namespace zamo::text {
namespace {

using test::BlocksText;

TextData Box(std::string text, float width) {
    TextData data = BlocksText(std::move(text));
    data.LayoutKind = TextLayoutKind::Paragraph;
    data.BoxWidth = width;
    return data;
}

TEST(CaretGeometryTest, IndicesClampToTheNearestCaretIndex) {
    const TextRenderer renderer = test::BlocksRenderer();
    // Stops at 0, 1, 3, 4: the emoji is two code units.
    const TextData data = BlocksText(
        "A\xF0\x9F\x98\x80"
        "A");
    const TextLayoutResult layout = renderer.Layout(data);
    const float t = 24 / 14.4f;
    struct Case {
        int32_t index;
        float x;
    };
    // Past the end measures at the last index; -5 at 0; inside the pair
    // the tie goes to the smaller index.
    for (const Case c : {Case{99, 30}, Case{-5, 0}, Case{2, 10}, Case{3, 20}}) {
        const CaretBox box = TextCaretOps::MeasureCaret(data, layout, c.index);
        EXPECT_EQ(box.X, c.x + 4) << c.index;
        EXPECT_EQ(box.Y, 4);
        EXPECT_EQ(box.Width, t);
        EXPECT_EQ(box.Height, 24);
    }
}

TEST(CaretGeometryTest, AWrapPointBelongsToTheFollowingLine) {
    const TextRenderer renderer = test::BlocksRenderer();
    const TextData data = Box("AAA AAA", 50);
    const TextLayoutResult layout = renderer.Layout(data);
    const CaretBox box = TextCaretOps::MeasureCaret(data, layout, 4);
    EXPECT_EQ(box.X, 4);
    EXPECT_EQ(box.Y, 24 + 4);
    const VisualLineRange range = TextCaretOps::GetVisualLineRange(layout, 4);
    EXPECT_EQ(range.Start, 4);
    EXPECT_EQ(range.End, 7);
    EXPECT_EQ(TextCaretOps::GetVisualLineRange(layout, 2).End, 4);
}

TEST(CaretGeometryTest, VisualMovesKeepThePreferredAxis) {
    const TextRenderer renderer = test::BlocksRenderer();
    const TextData data = BlocksText("AAAAAA\nAA\nAAAAAA");
    const TextLayoutResult layout = renderer.Layout(data);
    // From x = 40 on the long first line down onto the short second line:
    // its last stop; down again with the same axis: back to column 4.
    const VisualCaretMove down = TextCaretOps::MoveCaretVisual(data, layout, 4, 1, std::nullopt);
    EXPECT_EQ(down.Index, 9);
    EXPECT_EQ(down.Axis, 40);
    const VisualCaretMove again = TextCaretOps::MoveCaretVisual(data, layout, down.Index, 1, down.Axis);
    EXPECT_EQ(again.Index, 14);
    // Up on the first line stays there, snapping to the nearest stop.
    EXPECT_EQ(TextCaretOps::MoveCaretVisual(data, layout, 2, -1, 33.f).Index, 3);
    EXPECT_EQ(TextCaretOps::MoveCaretVisual(data, layout, 16, 5, std::nullopt).Index, 16);
}

TEST(CaretGeometryTest, SelectionsHighlightOneRectanglePerLineWithText) {
    const TextRenderer renderer = test::BlocksRenderer();
    const TextData data = BlocksText("AAAA\nAAAA");
    const TextLayoutResult layout = renderer.Layout(data);
    const std::vector<TextSelectionRect> rects = TextCaretOps::GetSelectionRects(data, layout, 7, 2);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (TextSelectionRect{20, 0, 20, 24}));
    EXPECT_EQ(rects[1], (TextSelectionRect{0, 24, 20, 24}));
    // Only the line break: nothing to highlight; an empty selection too.
    EXPECT_TRUE(TextCaretOps::GetSelectionRects(data, layout, 4, 5).empty());
    EXPECT_TRUE(TextCaretOps::GetSelectionRects(data, layout, 3, 3).empty());

    TextData vertical = BlocksText("AAA");
    vertical.Orientation = TextOrientation::Vertical;
    const TextLayoutResult column = renderer.Layout(vertical);
    EXPECT_EQ(TextCaretOps::GetSelectionRects(vertical, column, 1, 3).front(), (TextSelectionRect{0, 24, 24, 48}));
}

TEST(CaretGeometryTest, HitTestsPickTheNearestStopAndTheEarlierOnATie) {
    const TextRenderer renderer = test::BlocksRenderer();
    // At 60 px: A advances 30, lines are 72 high, carets 5 wide.
    const TextLayoutResult layout = renderer.Layout(BlocksText("AA\nAA", 60));
    EXPECT_EQ(TextCaretOps::HitTestCaret(layout, 17.5f, 36), 0);
    EXPECT_EQ(TextCaretOps::HitTestCaret(layout, 17.6f, 36), 1);
    EXPECT_EQ(TextCaretOps::HitTestCaret(layout, 300, 100), 5);
    EXPECT_EQ(TextCaretOps::HitTestCaret(layout, std::numeric_limits<float>::quiet_NaN(), 0), 0);
}

}  // namespace
}  // namespace zamo::text
