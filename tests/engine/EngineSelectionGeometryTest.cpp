/*
 * Checks that a document's selection goes through crops, resizes, turns and flips exactly as the
 * pixels do, and that history restores it. The fixture writes one byte pattern into the selection,
 * the bottom layer's alpha and a saved selection named Sky, so the layer serves as the expected
 * result after a change. The table test runs each change, then undo, then redo, comparing as it
 * goes. The remaining tests cover selections made between a change and its undo, saved selections
 * of another canvas size, and changes the engine refuses.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t W = 6, H = 4;

// A selection of distinct values, and the bottom layer's alpha painted with
// the same bytes: whatever a geometry change does to the layer it must do to
// the selection.
struct Fixture {
    Engine E{"Untitled", W, H, true};
    Bytes Mask;

    Fixture() {
        Mask.resize(W * H);
        // The last of the 24 values, 23 * 11 + 3 = 256, wraps to 0 in the cast, so the bytes stay
        // distinct and the bottom right pixel alone is unselected.
        for (size_t i = 0; i < Mask.size(); ++i) Mask[i] = static_cast<uint8_t>(i * 11 + 3);
        Layer& layer = *EngineTestAccess::Doc(E).Layers[0];
        for (size_t i = 0; i < Mask.size(); ++i) {
            layer.Pixels[i * 4] = 200;
            layer.Pixels[i * 4 + 3] = Mask[i];
        }
        E.Selection().SetSelectionMask(Mask);
        E.Selection().NamedSelections().Save("Sky", {Mask, W, H});
    }

    // The mask saved as "Sky", when it fits the canvas as it is now.
    std::optional<Bytes> Saved() {
        const CanvasSelection* sky = E.Selection().NamedSelections().Find("Sky");
        const auto [w, h] = E.GetCanvasSize();
        // A mask still sized for another canvas yields nullopt, which compares unequal to any
        // expected mask, so a saved selection left behind by a change fails the checks.
        if (!sky || !sky->Fits(static_cast<uint32_t>(w), static_cast<uint32_t>(h))) return std::nullopt;
        return sky->Mask;
    }

    Bytes LayerAlphaOnCanvas() {
        const auto [w, h] = E.GetCanvasSize();
        return SelectionOps::FromLayerAlpha(*EngineTestAccess::Doc(E).Layers[0], w, h);
    }
};

TEST(EngineSelectionGeometryTest, TheSelectionFollowsEveryGeometryChangeAndComesBackWithUndo) {
    struct Case {
        const char* Name;
        std::function<void(Fixture&)> Prepare;
        std::function<void(Engine&)> Change;
    };
    const auto none = [](Fixture&) {};
    const std::vector<Case> cases = {
        {"crop", none, [](Engine& e) { e.Geometry().Crop(1, 1, 4, 2); }},
        {"canvas size", none, [](Engine& e) { e.Geometry().ResizeCanvasAnchored(9, 7, 1, 0, true); }},
        {"canvas size smaller", none, [](Engine& e) { e.Geometry().ResizeCanvasAnchored(3, 3, 0, -1, true); }},
        {"image size", none, [](Engine& e) { e.Geometry().ResizeImage(13, 3); }},
        {"reveal all",
         [](Fixture& f) {
             // The second layer reaches two columns left and one row above the canvas, giving
             // RevealAll something to grow for. The compared layer stays at index 0.
             f.E.LayerList().AddLayer("Beside");
             Layer& beside = *EngineTestAccess::Doc(f.E).Layers[1];
             beside.OffsetX = -2;
             beside.OffsetY = -1;
         },
         [](Engine& e) { ASSERT_TRUE(e.Geometry().RevealAll()); }},
        {"rotate clockwise", none, [](Engine& e) { e.Geometry().RotateDocument90Cw(); }},
        {"rotate counter-clockwise", none, [](Engine& e) { e.Geometry().RotateDocument90Ccw(); }},
        {"rotate 180", none, [](Engine& e) { e.Geometry().RotateDocument180(); }},
        {"flip horizontal", none, [](Engine& e) { e.Geometry().FlipDocumentHorizontal(); }},
        {"flip vertical", none, [](Engine& e) { e.Geometry().FlipDocumentVertical(); }},
        {"perspective crop", none,
         [](Engine& e) {
             const std::array<PointD, 4> quad{PointD{0, 0}, PointD{6, 0.5}, PointD{5.5, 4}, PointD{0.3, 3.5}};
             ASSERT_TRUE(e.Geometry().PerspectiveCrop(quad, 5, 4));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        c.Prepare(f);
        // Entered before the change, so the quick mask already holds the selection's bytes and has
        // to be carried along as well.
        f.E.Selection().EnterQuickMask();
        c.Change(f.E);
        const auto [w, h] = f.E.GetCanvasSize();
        ASSERT_TRUE(f.E.Selection().GetSelectionMask());
        // A copy, because undo and redo below replace the engine's mask and this one is compared
        // again after the redo.
        const Bytes after = *f.E.Selection().GetSelectionMask();
        ASSERT_EQ(after.size(), static_cast<size_t>(w) * h);
        EXPECT_EQ(after, f.LayerAlphaOnCanvas()) << "moved, resampled or turned with the pixels";
        ASSERT_TRUE(f.E.Selection().QuickMaskPixels());
        EXPECT_EQ(*f.E.Selection().QuickMaskPixels(), after) << "the quick mask follows too";
        EXPECT_EQ(f.Saved(), after) << "and so does the selection saved by name";

        f.E.History().Undo();
        EXPECT_EQ(f.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{W, H}));
        ASSERT_TRUE(f.E.Selection().GetSelectionMask());
        EXPECT_EQ(*f.E.Selection().GetSelectionMask(), f.Mask);
        EXPECT_FALSE(f.E.Selection().QuickMaskActive()) << "a quick mask of the other canvas ends";
        EXPECT_EQ(f.Saved(), f.Mask);
        f.E.History().Redo();
        ASSERT_TRUE(f.E.Selection().GetSelectionMask());
        EXPECT_EQ(*f.E.Selection().GetSelectionMask(), after);
        EXPECT_EQ(f.Saved(), after);
    }
}

TEST(EngineSelectionGeometryTest, HistoryBringsBackTheSelectionOfTheEntryNotALaterOne) {
    Fixture f;
    f.E.Geometry().Crop(2, 1, 3, 3);
    // A selection made on the cropped canvas cannot outlive the undo.
    f.E.Selection().SelectionAll();
    f.E.History().Undo();
    ASSERT_TRUE(f.E.Selection().GetSelectionMask());
    EXPECT_EQ(*f.E.Selection().GetSelectionMask(), f.Mask);

    f.E.Selection().ClearSelection();
    f.E.History().Redo();
    ASSERT_TRUE(f.E.Selection().GetSelectionMask()) << "the crop's own result";
    // The crop kept 3 x 3 pixels, so a mask of 9 bytes is the crop's and not the 24-byte mask of
    // the full canvas.
    EXPECT_EQ(f.E.Selection().GetSelectionMask()->size(), 9u);

    // Without a selection there is nothing to carry, and undo leaves none.
    f.E.Selection().ClearSelection();
    f.E.Geometry().FlipDocumentHorizontal();
    EXPECT_FALSE(f.E.Selection().GetSelectionMask());
    f.E.Selection().SelectionAll();
    f.E.History().Undo();
    EXPECT_FALSE(f.E.Selection().GetSelectionMask());
    // Index -1 is the state before the first entry. The jump passes back over the crop, whose
    // entry brings back the fixture's mask although nothing is selected at this point.
    f.E.History().JumpToHistory(-1);
    ASSERT_TRUE(f.E.Selection().GetSelectionMask());
    EXPECT_EQ(*f.E.Selection().GetSelectionMask(), f.Mask);
}

// Undo brings back the saved selections the change carried; one saved on the
// new canvas stays, kept for the canvas it was made on.
TEST(EngineSelectionGeometryTest, UndoBringsBackTheSavedSelectionsAndKeepsOnesSavedSince) {
    Fixture f;
    f.E.Geometry().Crop(2, 1, 3, 3);
    NamedSelectionStore& named = f.E.Selection().NamedSelections();
    named.Save("Later", {Bytes(9, 255), 3, 3});
    f.E.History().Undo();
    EXPECT_EQ(f.Saved(), f.Mask);
    ASSERT_TRUE(named.Find("Later"));
    EXPECT_TRUE(named.Find("Later")->Fits(3, 3));
    EXPECT_EQ(named.Names(), (std::vector<std::string>{"Later", "Sky"}));
    // Turned, the one of the other canvas is left as it is.
    f.E.Geometry().RotateDocument90Cw();
    EXPECT_TRUE(named.Find("Later")->Fits(3, 3));
    // The turned canvas is 4 x 6, so Sky must fit the new shape. Its byte count is still 24, which
    // is why the contents are compared too.
    ASSERT_TRUE(f.Saved());
    EXPECT_EQ(f.Saved()->size(), f.Mask.size());
    EXPECT_NE(f.Saved(), f.Mask);
}

TEST(EngineSelectionGeometryTest, ARefusedChangeLeavesTheSelectionAlone) {
    Fixture f;
    const uint64_t generation = f.E.Selection().SelectionGeneration();
    // Three changes that amount to none: a crop starting at column 6 when the last column is 5, an
    // image of zero width, and a canvas of the size and place it already has.
    f.E.Geometry().Crop(W, 0, 2, 2);
    f.E.Geometry().ResizeImage(0, 5);
    f.E.Geometry().ResizeCanvasAnchored(W, H, 0, 0, true);
    EXPECT_EQ(f.E.Selection().SelectionGeneration(), generation);
    EXPECT_EQ(*f.E.Selection().GetSelectionMask(), f.Mask);
    EXPECT_EQ(f.Saved(), f.Mask);
    EXPECT_FALSE(EngineTestAccess::Doc(f.E).NextEntrySelection) << "nothing left for a later entry";

    // A canvas preview without history moves the selection there and back.
    f.E.Geometry().ResizeCanvasAnchored(W + 4, H + 2, 0, 0, false);
    // Growing first loses no column or row, so shrinking back to 6 x 4 can give the original bytes
    // exactly.
    f.E.Geometry().ResizeCanvasAnchored(W, H, 0, 0, false);
    EXPECT_EQ(*f.E.Selection().GetSelectionMask(), f.Mask);
    EXPECT_EQ(f.Saved(), f.Mask);
}

}  // namespace
}  // namespace zamo
