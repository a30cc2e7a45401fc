/*
 * Drives a move of selected pixels from grab to drop or cancel, on a small canvas with one red
 * block. BeginMove lifts the pixels out of the layer into a floating buffer, MoveTo changes the
 * offset, and EndMove writes pixels and selection at the new place as one history entry, while
 * CancelMove puts both back. The calls report a refusal as an error kind, and an empty optional
 * means success. The tests read the document directly through EngineTestAccess to check pixels,
 * history and the modified flag.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t W = 10, H = 8;

struct Fixture {
    Engine E{"Untitled", W, H, true};

    Fixture() {
        // A 3 x 2 block of opaque red at (2, 3).
        for (int32_t y = 3; y < 5; ++y)
            for (int32_t x = 2; x < 5; ++x) L().SetPixel(x, y, {200, 0, 0, 255});
        // The flag is cleared after the setup so that a test can tell whether the move itself set
        // it.
        EngineTestAccess::Doc(E).Modified = false;
    }
    Layer& L() { return *EngineTestAccess::Doc(E).Layers[0]; }
    MoveSelectionTool& Tool() { return E.Transforms().MoveSelection(); }
    int32_t Entries() { return EngineTestAccess::Doc(E).History.EntryCount(); }
    // Call this after something was recorded: with no entries the index would be -1.
    std::string Top() { return *EngineTestAccess::Doc(E).History.EntryDescription(Entries() - 1); }
};

TEST(MoveSelectionToolTest, EachRefusalIsReportedAndChangesNothing) {
    Fixture f;
    EXPECT_EQ(f.Tool().BeginMove(3, 3), MoveErrorKind::NoSelection) << "inside the canvas, but nothing selected";
    EXPECT_EQ(f.Tool().EndMove(), MoveErrorKind::NotInProgress);

    // Both corners are inclusive, so (2, 3) to (4, 4) selects 3 x 2 pixels, exactly the red block.
    // That is why x = 5.5 in the list below already lies outside.
    f.E.Selection().CreateSelectionRect(2, 3, 4, 4, SelectionMode::Replace);
    const Bytes pixels = f.L().Pixels;
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {5.5f, 3}, {-0.5f, 3}, {20, 3}, {NAN, 3}})
        EXPECT_EQ(f.Tool().BeginMove(x, y), MoveErrorKind::PointOutsideSelection) << x << ", " << y;

    f.E.Masks().SetLayerLockFlags(f.L().Id, LayerLockFlags::Position);
    EXPECT_EQ(f.Tool().BeginMove(3, 3), MoveErrorKind::LayerNotEditable);
    f.E.Masks().SetLayerLockFlags(f.L().Id, LayerLockFlags::None);
    // Counted after the lock changes, so that whatever they record is not charged to the move.
    const int32_t entries = f.Entries();

    ASSERT_EQ(f.Tool().BeginMove(3.5f, 3.5f), std::nullopt);
    // An open move counts as an active stroke until it is dropped or cancelled.
    EXPECT_TRUE(f.E.Painting().StrokeActive());
    const Bytes floating(f.Tool().FloatingPixels().begin(), f.Tool().FloatingPixels().end());
    f.Tool().MoveTo(5, 5);
    // A second grab must leave the first untouched. Lifting again would take pixels from the hole
    // and lose the floating ones.
    EXPECT_EQ(f.Tool().BeginMove(3, 3), MoveErrorKind::AlreadyInProgress);
    EXPECT_EQ(Bytes(f.Tool().FloatingPixels().begin(), f.Tool().FloatingPixels().end()), floating);
    // The box keeps the place it was lifted from, (2, 3) with size 3 x 2. The last two values are
    // the drag so far, 5 - 3.5 = 1.5 both ways.
    EXPECT_EQ(f.Tool().FloatingBounds(), (FloatingSelectionBounds{2, 3, 3, 2, 1.5f, 1.5f}));
    f.Tool().CancelMove();
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_FALSE(f.E.Painting().StrokeActive());
}

TEST(MoveSelectionToolTest, TheDropLandsAtTheRoundedOffsetAndUndoBringsBackPixelsAndSelection) {
    Fixture f;
    f.E.Selection().CreateSelectionRect(2, 3, 4, 4, SelectionMode::Replace);
    const Bytes pixels = f.L().Pixels;
    const Bytes selection = *f.E.Selection().GetSelectionMask();
    Document& doc = EngineTestAccess::Doc(f.E);
    // Emptied first, so that the rectangles read below come from the move alone. Their right and
    // bottom edges are exclusive.
    doc.LayerDirtyRects.clear();
    ASSERT_EQ(f.Tool().BeginMove(3, 3), std::nullopt);
    EXPECT_EQ(f.L().GetPixel(3, 3), (Rgba{0, 0, 0, 0})) << "lifted";
    EXPECT_EQ(doc.LayerDirtyRects.at(f.L().Id), (PixelRect{2, 3, 5, 5})) << "only the lifted box is redrawn";
    f.Tool().MoveTo(3 + 2.5f, 3 - 0.5f);  // ties to even: (2, 0)
    ASSERT_EQ(f.Tool().EndMove(), std::nullopt);
    EXPECT_EQ(doc.LayerDirtyRects.at(f.L().Id), (PixelRect{2, 3, 7, 5})) << "and the box it landed in";

    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            // The block began at columns 2 to 4, and the offset of 2 puts it at columns 4 to 6 in
            // the same rows. The selection has to match it pixel for pixel.
            const bool inBlock = x >= 4 && x < 7 && y >= 3 && y < 5;
            EXPECT_EQ(f.L().GetPixel(x, y)[3], inBlock ? 255 : 0) << x << ", " << y;
            EXPECT_EQ((*f.E.Selection().GetSelectionMask())[y * W + x], inBlock ? 255 : 0) << x << ", " << y;
        }
    EXPECT_EQ(f.Top(), "Move Selection");
    EXPECT_TRUE(EngineTestAccess::Doc(f.E).Modified);
    const Bytes moved = f.L().Pixels;
    const Bytes movedSelection = *f.E.Selection().GetSelectionMask();

    // A single undo step has to bring back both the pixels and the selection mask.
    f.E.History().Undo();
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(*f.E.Selection().GetSelectionMask(), selection);
    f.E.History().Redo();
    EXPECT_EQ(f.L().Pixels, moved);
    EXPECT_EQ(*f.E.Selection().GetSelectionMask(), movedSelection);
}

TEST(MoveSelectionToolTest, APartlySelectedPixelLeavesTheRestOfItsAlphaBehind) {
    Fixture f;
    Bytes mask(W * H, 0);
    mask[3 * W + 2] = 128;
    mask[3 * W + 3] = 255;
    f.E.Selection().SetSelectionMask(mask);
    ASSERT_EQ(f.Tool().BeginMove(3, 3), std::nullopt);
    // The floating box starts at (2, 3), so byte 3 is the alpha of the half-selected pixel. Lifted
    // 128 and remaining 127 add up to the former 255, so no opacity is lost or doubled.
    EXPECT_EQ(f.Tool().FloatingPixels()[3], 255 * 128 / 255) << "lifted with about half its alpha";
    EXPECT_EQ(f.L().GetPixel(2, 3), (Rgba{200, 0, 0, 255 - 128})) << "the unselected part stays";
    f.Tool().MoveTo(3, 5);
    ASSERT_EQ(f.Tool().EndMove(), std::nullopt);
    // The target row is empty, so the lifted alpha arrives unchanged, and the colour stays 200
    // because it is not scaled by alpha.
    EXPECT_EQ(f.L().GetPixel(2, 5), (Rgba{200, 0, 0, 128}));
    EXPECT_EQ(f.L().GetPixel(3, 5), (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(f.L().GetPixel(2, 3)[3], 127);
    EXPECT_EQ(f.L().GetPixel(3, 3)[3], 0);
}

TEST(MoveSelectionToolTest, ADropBesideTheLayerGrowsItWithinTheCanvasAndTheRestIsLost) {
    Fixture f;
    // A layer that covers only the top-left 5 x 5 of the canvas.
    const uint64_t id = f.E.LayerList().AddLayer("Small");
    Layer& small = *EngineTestAccess::Doc(f.E).GetLayerByIdMut(id);
    small.Width = small.Height = 5;
    // The buffer must be resized along with the width and height, at four bytes a pixel.
    small.Pixels.assign(5 * 5 * 4, 0);
    small.SetPixel(3, 3, {0, 0, 250, 255});
    small.SetPixel(4, 3, {0, 0, 250, 255});
    f.E.Selection().CreateSelectionRect(3, 3, 4, 3, SelectionMode::Replace);
    ASSERT_EQ(f.Tool().BeginMove(3, 3), std::nullopt);
    f.Tool().MoveTo(3 + 5, 3 + 2);  // the two pixels land at x 8 and 9 (inside) of row 5
    ASSERT_EQ(f.Tool().EndMove(), std::nullopt);
    const Layer& grown = *EngineTestAccess::Doc(f.E).GetLayerById(id);
    // The layer grows just far enough to hold column 9 and row 5, giving 10 x 6. The height does
    // not jump to the canvas height of 8.
    EXPECT_EQ(grown.Width, 10u);
    EXPECT_EQ(grown.Height, 6u);
    EXPECT_EQ(grown.GetPixel(8, 5), (Rgba{0, 0, 250, 255}));
    EXPECT_EQ(grown.GetPixel(9, 5), (Rgba{0, 0, 250, 255}));
    EXPECT_EQ(f.Top(), "Move Selection");

    // Off the canvas's right edge the pixels and the selection are lost.
    ASSERT_EQ(f.Tool().BeginMove(8, 5), std::nullopt);
    f.Tool().MoveTo(9, 5);
    ASSERT_EQ(f.Tool().EndMove(), std::nullopt);
    const Bytes& selection = *f.E.Selection().GetSelectionMask();
    EXPECT_EQ(std::count(selection.begin(), selection.end(), 255), 1);
    EXPECT_EQ(selection[5 * W + 9], 255);
    // Two moves were recorded, so two undos are needed to reach the 5 x 5 layer and the selection
    // at (3, 3).
    f.E.History().Undo();
    f.E.History().Undo();
    EXPECT_EQ(EngineTestAccess::Doc(f.E).GetLayerById(id)->Width, 5u);
    EXPECT_EQ((*f.E.Selection().GetSelectionMask())[3 * W + 3], 255);
}

TEST(MoveSelectionToolTest, CancelAfterManyMovesRestoresPixelsSelectionAndModified) {
    Fixture f;
    f.E.Selection().CreateSelectionEllipse(3, 3, 2, 2, SelectionMode::Replace);
    const Bytes pixels = f.L().Pixels;
    const Bytes selection = *f.E.Selection().GetSelectionMask();
    const int32_t entries = f.Entries();
    ASSERT_EQ(f.Tool().BeginMove(3, 3), std::nullopt);
    // The last offset is (13.3, -5.7), well off the 10 x 8 canvas. Pixels dragged out of sight
    // during a move must still come back on cancel.
    for (int i = 0; i < 20; ++i) f.Tool().MoveTo(3 + i * 0.7f, 3 - i * 0.3f);
    f.Tool().CancelMove();
    EXPECT_EQ(f.L().Pixels, pixels);
    EXPECT_EQ(*f.E.Selection().GetSelectionMask(), selection);
    EXPECT_FALSE(EngineTestAccess::Doc(f.E).Modified);
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_FALSE(f.Tool().FloatingBounds());
}

}  // namespace
}  // namespace zamo
