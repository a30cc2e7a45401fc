/*
 * Exercises the engine's selection from its making to its use by painting, filters and the
 * clipboard. Where whole masks are compared, the expected one is often computed apart from the
 * engine, by SelectionOps or by the plain lasso fill written here. That matters because the engine
 * keeps bounds and runs beside the mask bytes, and these must agree with the bytes after commands,
 * undo and redo. The clipboard tests then follow selected pixels through copy, cut and paste, with
 * layer offsets, locks, groups and history entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Numerics.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"
#include "filter/FilterOps.h"
#include "filter/RegionFilters.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
// The rectangle commands take inclusive corners, so the last column is 79 and the last row 49.
constexpr int32_t W = 80, H = 50;

size_t Count(const Bytes& m, uint8_t v) { return std::count(m.begin(), m.end(), v); }

// Runs each operation twice on equal documents, unselected for the full result and then under a
// feathered rectangle. Mask byte 0 must leave the original pixel, 255 must give the full result,
// and a byte between must give a colour between the two.
TEST(EngineSelectionTest, EveryPaintingOperationIsWeightedByAFeatheredSelection) {
    struct Op {
        const char* Name;
        std::function<void(Engine&)> Run;
    };
    const std::vector<Op> ops = {
        {"filled rectangle",
         [](Engine& e) {
             e.Painting().DrawRect(0, 0, W - 1, H - 1, {255, 0, 0, 255}, true, 1);
         }},
        {"flood fill",
         [](Engine& e) {
             e.Painting().FloodFill(40, 25, {0, 0, 255, 255}, 0);
         }},
        {"gradient",
         [](Engine& e) {
             e.Painting().ApplyGradient({{0, 0, 0, 255}, {0, 255, 0, 255}, 0, 0, 0, W, 0, 1});
         }},
        {"brush stroke",
         [](Engine& e) {
             BrushTip tip;
             tip.Size = 60;
             tip.Hardness = 1;
             e.Painting().SetBrushTip(tip);
             e.BrushColor = {200, 0, 200, 255};
             e.Painting().DrawStroke(std::vector<Point3>{{0, 25, 1}, {W, 25, 1}});
         }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.Name);
        Engine whole("Untitled", W, H, false);
        op.Run(whole);
        const Bytes full = EngineTestAccess::Doc(whole).Layers[0]->Pixels;

        Engine e("Untitled", W, H, false);
        const Bytes original = EngineTestAccess::Doc(e).Layers[0]->Pixels;
        e.Selection().CreateSelectionRect(30, 15, 50, 35, SelectionMode::Replace);
        e.Selection().SelectionFeather(6);
        const Bytes mask = *e.Selection().GetSelectionMask();
        // A feather wide enough to soften the whole rectangle would leave no byte at 255, and the
        // comparison with the full result would then check nothing.
        ASSERT_GT(Count(mask, 255), 0u);
        op.Run(e);
        const Bytes& pixels = EngineTestAccess::Doc(e).Layers[0]->Pixels;
        size_t between = 0;
        for (size_t i = 0; i < mask.size(); ++i)
            for (size_t c = 0; c < 3; ++c) {
                const uint8_t o = original[i * 4 + c], f = full[i * 4 + c], p = pixels[i * 4 + c];
                if (mask[i] == 0) {
                    ASSERT_EQ(p, o) << "unselected pixel " << i;
                } else if (mask[i] == 255) {
                    ASSERT_EQ(p, f) << "selected pixel " << i;
                } else {
                    ASSERT_GE(p, std::min(o, f)) << i;
                    ASSERT_LE(p, std::max(o, f)) << i;
                    // The two range checks also accept a pixel equal to either end. Counting
                    // values strictly between shows that blending took place and not a hard
                    // cut-off at some mask value.
                    if (p != o && p != f) ++between;
                }
            }
        EXPECT_GT(between, 0u) << "the feathered edge blends";
        // The edit and its undo leave the selection as it was.
        e.History().Undo();
        EXPECT_EQ(EngineTestAccess::Doc(e).Layers[0]->Pixels, original);
        EXPECT_EQ(*e.Selection().GetSelectionMask(), mask);
    }
}

TEST(EngineSelectionTest, CommandsChangeTheSelectionAndItsGeneration) {
    Engine e("Untitled", W, H, true);
    uint64_t generation = e.Selection().SelectionGeneration();
    // Tells whether the generation rose since the last call and moves the baseline forward.
    // Calling it and dropping the result therefore just resets the baseline, as is done before the
    // refused mask below.
    const auto changed = [&] {
        const bool raised = e.Selection().SelectionGeneration() > generation;
        generation = e.Selection().SelectionGeneration();
        return raised;
    };

    // Without a selection grow leaves none, yet counts as a change.
    e.Selection().SelectionGrow(3);
    EXPECT_FALSE(e.Selection().GetSelectionMask());
    EXPECT_TRUE(changed());
    // Inverting nothing selects everything; twice gives the same mask back.
    e.Selection().SelectionInvert();
    ASSERT_TRUE(e.Selection().GetSelectionMask());
    EXPECT_EQ(*e.Selection().GetSelectionMask(), Bytes(W * H, 255));
    EXPECT_TRUE(changed());
    e.Selection().CreateSelectionEllipse(40, 25, 10, 6, SelectionMode::Replace);
    const Bytes ellipse = *e.Selection().GetSelectionMask();
    e.Selection().SelectionInvert();
    e.Selection().SelectionInvert();
    EXPECT_EQ(*e.Selection().GetSelectionMask(), ellipse);

    // Modes combine with what is there.
    e.Selection().CreateSelectionRect(0, 0, 9, 9, SelectionMode::Replace);
    e.Selection().CreateSelectionRect(5, 5, 14, 14, SelectionMode::Add);
    // Corners are inclusive, so each square is 10 x 10 = 100 pixels, and they share columns and
    // rows 5 to 9, 5 x 5 = 25. Intersecting the union with the second square then gives that
    // square back, 100 pixels.
    EXPECT_EQ(Count(*e.Selection().GetSelectionMask(), 255), 100u + 100u - 25u);
    e.Selection().CreateSelectionRect(5, 5, 14, 14, SelectionMode::Intersect);
    EXPECT_EQ(Count(*e.Selection().GetSelectionMask(), 255), 100u);
    const auto bounds = e.Selection().TryGetSelectionBounds();
    ASSERT_TRUE(bounds);
    EXPECT_EQ((std::array{bounds->MinX, bounds->MinY, bounds->MaxX, bounds->MaxY}), (std::array{5u, 5u, 14u, 14u}));

    // A two-point lasso: Add keeps the values, Replace selects nothing (not none).
    const std::vector<std::pair<uint32_t, uint32_t>> two = {{1, 1}, {30, 30}};
    e.Selection().CreateSelectionLasso(two, SelectionMode::Add);
    EXPECT_EQ(Count(*e.Selection().GetSelectionMask(), 255), 100u);
    e.Selection().CreateSelectionLasso(two, SelectionMode::Replace);
    ASSERT_TRUE(e.Selection().GetSelectionMask());
    EXPECT_EQ(Count(*e.Selection().GetSelectionMask(), 0), size_t(W * H));
    // The mask exists but has no non-zero byte, so there are no bounds to report. A selection of
    // nothing and no selection are different states throughout these tests.
    EXPECT_FALSE(e.Selection().TryGetSelectionBounds());

    // A mask of the wrong size is refused and changes nothing.
    changed();
    try {
        e.Selection().SetSelectionMask(Bytes(W * H - 1, 255));
        FAIL() << "accepted a short mask";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Selection mask dimensions do not match the document canvas.");
        EXPECT_EQ(error.ParamName(), "mask");
    }
    EXPECT_FALSE(changed());
    EXPECT_EQ(Count(*e.Selection().GetSelectionMask(), 0), size_t(W * H));

    // The engine keeps a copy of the mask handed to it.
    Bytes given(W * H, 0);
    given[7] = 200;
    e.Selection().SetSelectionMask(given);
    given[7] = 0;
    EXPECT_EQ((*e.Selection().GetSelectionMask())[7], 200);

    e.Selection().ClearSelection();
    EXPECT_FALSE(e.Selection().GetSelectionMask());
    EXPECT_TRUE(changed());
}

TEST(EngineSelectionTest, MagicWandAndLayerAlphaSampleTheLayerAtItsOrigin) {
    Engine e("Untitled", W, H, true);
    Layer& layer = *EngineTestAccess::Doc(e).Layers[0];
    // Size and buffer are set together, since 10 x 10 pixels need exactly 400 bytes. Columns 0 to
    // 3 are opaque and the rest transparent, which gives the wand an edge to stop at.
    layer.Width = 10;
    layer.Height = 10;
    layer.Pixels.assign(10 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 4; ++x) layer.SetPixel(x, y, {9, 9, 9, 255});
    layer.OffsetX = 20.6f;  // pixels lie from canvas x 20
    layer.OffsetY = 5;
    e.Selection().CreateSelectionMagicWand(21, 6, 0, SelectionMode::Replace, false);
    const auto b = e.Selection().TryGetSelectionBounds();
    ASSERT_TRUE(b);
    // 20.6 is taken down to 20, so the four opaque columns lie on canvas columns 20 to 23 and the
    // ten rows on 5 to 14, 40 pixels. The wand point (21, 6) is layer pixel (1, 1).
    EXPECT_EQ((std::array{b->MinX, b->MinY, b->MaxX, b->MaxY}), (std::array{20u, 5u, 23u, 14u}));
    EXPECT_EQ(Count(*e.Selection().GetSelectionMask(), 255), 40u);

    // A locked sample layer: nothing happens, not even a change.
    layer.Locked = true;
    const uint64_t generation = e.Selection().SelectionGeneration();
    e.Selection().CreateSelectionMagicWand(21, 6, 0, SelectionMode::Replace, false);
    EXPECT_EQ(e.Selection().SelectionGeneration(), generation);
    layer.Locked = false;

    e.Selection().SelectPixelsFromLayer(layer.Id);
    EXPECT_EQ(Count(*e.Selection().GetSelectionMask(), 255), 40u);
    EXPECT_EQ((*e.Selection().GetSelectionMask())[5 * W + 20], 255);
    // No layer has this id. The selection is dropped then, not kept and not turned into an empty
    // mask.
    e.Selection().SelectPixelsFromLayer(9999);
    EXPECT_FALSE(e.Selection().GetSelectionMask());
}

TEST(EngineSelectionTest, QuickMaskPaintsTheSelection) {
    Engine e("Untitled", W, H, true);
    e.Selection().CreateSelectionRect(0, 0, 19, 19, SelectionMode::Replace);
    const Bytes rect = *e.Selection().GetSelectionMask();
    const uint64_t generation = e.Selection().SelectionGeneration();

    e.Selection().EnterQuickMask();
    ASSERT_TRUE(e.Selection().QuickMaskActive());
    EXPECT_EQ(*e.Selection().QuickMaskPixels(), rect);
    // One hard dab of size 4 (radius 2): d^2 <= 4 around (40, 25).
    e.Selection().QuickMaskResetStroke();
    e.Selection().QuickMaskPaint(40, 25, true, 4, 1);
    // The dab covers rows of 1, 3, 5, 3 and 1 pixels, 13 in all, and lies clear of the 20 x 20
    // rectangle, so the counts simply add up.
    EXPECT_EQ(Count(*e.Selection().QuickMaskPixels(), 255), 400u + 13u);
    // The same point again paints no further dab, even erasing.
    e.Selection().QuickMaskPaint(40, 25, false, 4, 1);
    EXPECT_EQ((*e.Selection().QuickMaskPixels())[25 * W + 40], 255);
    // Joined dabs cover the way between two points.
    e.Selection().QuickMaskPaint(60, 25, true, 4, 1);
    for (int x = 40; x <= 60; ++x) EXPECT_EQ((*e.Selection().QuickMaskPixels())[25 * W + x], 255) << x;
    // Painting touches just the quick mask's own bytes. The selection and its generation change on
    // ExitQuickMask, so whoever watches the generation sees no steps in between.
    EXPECT_EQ(e.Selection().SelectionGeneration(), generation);

    // Cancelling keeps the selection as it was.
    e.Selection().CancelQuickMask();
    EXPECT_FALSE(e.Selection().QuickMaskActive());
    EXPECT_EQ(*e.Selection().GetSelectionMask(), rect);
    EXPECT_EQ(e.Selection().SelectionGeneration(), generation);

    // Erasing everything and leaving gives no selection at all.
    e.Selection().EnterQuickMask();
    e.Selection().QuickMaskResetStroke();
    // Radius 500 reaches past the farthest corner, about 47 pixels from (40, 25), so one dab
    // erases the canvas.
    e.Selection().QuickMaskPaint(40, 25, false, 1000, 1);
    e.Selection().ExitQuickMask();
    EXPECT_FALSE(e.Selection().QuickMaskActive());
    // An all-zero quick mask becomes no selection, whereas SetSelectionMask with all zeros leaves
    // an empty one.
    EXPECT_FALSE(e.Selection().GetSelectionMask());
    EXPECT_GT(e.Selection().SelectionGeneration(), generation);

    // A soft dab leaves partial coverage towards its rim; a point that is
    // no number paints nothing.
    e.Selection().EnterQuickMask();
    // The erasing stroke above ended on this same point, and a repeated point paints nothing. The
    // dab appears because the old stroke is forgotten between the two quick mask sessions, with no
    // explicit reset here.
    e.Selection().QuickMaskPaint(40, 25, true, 20, 0);
    const Bytes soft = *e.Selection().QuickMaskPixels();
    // Radius 10, falloff 10: full at the centre, half at distance 5.
    EXPECT_EQ(soft[25 * W + 40], 255);
    // At distance 5 of 10 half of 255 remains, 127.5, which rounds up to 128.
    EXPECT_EQ(soft[25 * W + 45], 128);
    e.Selection().QuickMaskPaint(std::nanf(""), 25, true, 20, 1);
    EXPECT_EQ(*e.Selection().QuickMaskPixels(), soft);
    e.Selection().ExitQuickMask();
}

// The bounds the selection keeps for the filters, and those it reports, are
// the bounds of its non-zero bytes however it was made: each case runs once
// asking for them after every step (so each step starts from bounds already
// found) and once only after the last (each step starts from the box the one
// before was made with).
TEST(EngineSelectionTest, KeptBoundsAreThoseOfTheSelectedBytesAfterEveryChange) {
    using Step = std::function<void(Engine&)>;
    // The lambdas here build steps to run later, so they capture by value. Corners may come in
    // either order and lie past the canvas: the cases use (30, 20) to (10, 5) and a far corner at
    // (500, 900).
    const auto rect = [](uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, SelectionMode mode) -> Step {
        return [=](Engine& e) { e.Selection().CreateSelectionRect(x1, y1, x2, y2, mode); };
    };
    const auto ellipse = [](uint32_t cx, uint32_t cy, uint32_t rx, uint32_t ry, SelectionMode mode) -> Step {
        return [=](Engine& e) { e.Selection().CreateSelectionEllipse(cx, cy, rx, ry, mode); };
    };
    const auto lasso = [](std::vector<std::pair<uint32_t, uint32_t>> points, SelectionMode mode) -> Step {
        return [=](Engine& e) { e.Selection().CreateSelectionLasso(points, mode); };
    };
    const auto edit = [](void (EngineSelection::*op)(uint32_t), uint32_t pixels) -> Step {
        return [=](Engine& e) { (e.Selection().*op)(pixels); };
    };
    const auto feather = [](float radius) -> Step {
        return [=](Engine& e) { e.Selection().SelectionFeather(radius); };
    };
    const Step invert = [](Engine& e) { e.Selection().SelectionInvert(); };
    const Step all = [](Engine& e) { e.Selection().SelectionAll(); };
    const Step clear = [](Engine& e) { e.Selection().ClearSelection(); };
    // A 10 x 10 layer at canvas (20, 5), its left four columns opaque.
    const Step smallLayer = [](Engine& e) {
        // Written straight into the layer, with no command and no history entry, so a wand or
        // layer step that follows must read the layer's size and offset as they are then.
        Layer& layer = *EngineTestAccess::Doc(e).Layers[0];
        layer.Width = layer.Height = 10;
        layer.Pixels.assign(10 * 10 * 4, 0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 4; ++x) layer.SetPixel(x, y, {9, 9, 9, 255});
        layer.OffsetX = 20;
        layer.OffsetY = 5;
    };
    const auto wand = [](SelectionMode mode) -> Step {
        return [=](Engine& e) { e.Selection().CreateSelectionMagicWand(21, 6, 0, mode, true); };
    };
    const Step fromLayer = [](Engine& e) {
        e.Selection().SelectPixelsFromLayer(EngineTestAccess::Doc(e).Layers[0]->Id);
    };
    const Step quickMask = [](Engine& e) {
        // A whole quick mask session is one step, because the selection does not change until the
        // exit. In the case that starts from the rectangle 1 to 3, the dab at (70, 8) lies far
        // outside, so the bounds have to widen.
        e.Selection().EnterQuickMask();
        e.Selection().QuickMaskPaint(70, 8, true, 9, 0.5f);
        e.Selection().ExitQuickMask();
    };
    const Step given = [](Engine& e) {
        Bytes mask(W * H, 0);
        // Any non-zero byte counts as selected, even 1. These two pixels, (77, 3) and (2, 44),
        // give bounds of columns 2 to 77 and rows 3 to 44 with nothing else selected between them.
        mask[3 * W + 77] = 1;
        mask[44 * W + 2] = 90;
        e.Selection().SetSelectionMask(mask);
    };
    const Step checkerboard = [](Engine& e) {
        Bytes mask(W * H, 0);
        // Rows 4 to 39 hold 34 single pixels each, odd rows shifted by one so that none touch
        // sideways. That is 34 runs a row, 36 * 34 = 1224 in all, far more than the engine has to
        // keep.
        for (int32_t y = 4; y < 40; ++y)
            for (int32_t x = 2; x < 70; x += 2) mask[y * W + x + y % 2] = 255;
        e.Selection().SetSelectionMask(mask);
    };
    const Step givenCorners = [](Engine& e) {
        Bytes mask(W * H, 0);
        mask[0] = 5;
        mask[W * H - 1] = 255;
        e.Selection().SetSelectionMask(mask);
    };
    const Step givenNothing = [](Engine& e) { e.Selection().SetSelectionMask(Bytes(W * H, 0)); };
    // The selection's own bytes handed back in, as a tool restoring the
    // selection it was given may hand them.
    const Step givenItself = [](Engine& e) { e.Selection().SetSelectionMask(*e.Selection().GetSelectionMask()); };
    const Step undo = [](Engine& e) { e.History().Undo(); };
    const Step redo = [](Engine& e) { e.History().Redo(); };
    const Step halfTurn = [](Engine& e) { e.Geometry().RotateDocument180(); };
    const Step quarterTurn = [](Engine& e) { e.Geometry().RotateDocument90Cw(); };
    const Step crop = [](Engine& e) { e.Geometry().Crop(5, 5, 40, 30); };
    using M = SelectionMode;
    using S = EngineSelection;
    // Steps run in order on one engine. A case may have no selection midway, as after clear, but
    // the last step has to leave one, even if nothing in it is selected.
    const struct {
        const char* Name;
        std::vector<Step> Steps;
    } cases[] = {
        {"rectangle", {rect(30, 20, 10, 5, M::Replace)}},
        {"rectangle past the canvas' far edges", {rect(60, 40, 500, 900, M::Replace)}},
        {"rectangle at the near edges", {rect(0, 0, 3, 2, M::Replace)}},
        {"rectangle off the canvas", {rect(100, 100, 120, 120, M::Replace)}},
        {"add apart", {rect(2, 2, 5, 5, M::Replace), rect(70, 40, 75, 45, M::Add)}},
        {"add to nothing selected", {rect(100, 100, 120, 120, M::Replace), rect(3, 3, 6, 6, M::Add)}},
        {"add around", {ellipse(20, 20, 5, 4, M::Replace), rect(10, 10, 40, 30, M::Add)}},
        {"add across", {rect(10, 10, 30, 30, M::Replace), rect(20, 0, 25, 49, M::Add)}},
        {"add without a selection", {clear, rect(3, 3, 6, 6, M::Add)}},
        {"subtract a part", {rect(10, 10, 30, 30, M::Replace), rect(0, 10, 79, 20, M::Subtract)}},
        {"subtract everything", {rect(10, 10, 30, 30, M::Replace), rect(0, 0, 79, 49, M::Subtract)}},
        {"subtract without a selection", {clear, rect(5, 5, 8, 8, M::Subtract)}},
        {"intersect overlapping", {rect(10, 10, 30, 30, M::Replace), rect(25, 0, 60, 12, M::Intersect)}},
        {"intersect apart", {rect(10, 10, 30, 30, M::Replace), rect(40, 40, 60, 45, M::Intersect)}},
        {"ellipses at the corners", {ellipse(0, 0, 10, 6, M::Replace), ellipse(79, 49, 30, 30, M::Add)}},
        {"ellipse of no radius", {ellipse(40, 25, 0, 0, M::Replace)}},
        {"ellipse off the canvas", {ellipse(200, 25, 5, 5, M::Replace)}},
        {"ellipse subtracted", {rect(0, 0, 79, 49, M::Replace), ellipse(40, 25, 60, 40, M::Subtract)}},
        {"lasso", {lasso({{5, 5}, {40, 10}, {20, 45}}, M::Replace)}},
        {"lasso past the canvas", {lasso({{70, 2}, {200, 20}, {60, 100}}, M::Replace)}},
        {"lasso of two points", {rect(1, 1, 4, 4, M::Replace), lasso({{1, 1}, {30, 30}}, M::Replace)}},
        {"lasso intersected", {ellipse(40, 25, 20, 20, M::Replace), lasso({{0, 0}, {79, 0}, {40, 30}}, M::Intersect)}},
        {"ellipse over a lasso", {lasso({{5, 5}, {40, 10}, {20, 45}}, M::Replace), ellipse(60, 30, 12, 9, M::Replace)}},
        // Even-odd: the star's middle is a hole, and where edges cross
        // there the runs either side of it meet.
        {"star lasso over an ellipse",
         {ellipse(40, 25, 20, 20, M::Replace), lasso({{40, 1}, {52, 46}, {14, 17}, {66, 17}, {28, 46}}, M::Replace)}},
        {"bow tie lasso", {lasso({{10, 10}, {50, 40}, {50, 10}, {10, 40}}, M::Replace)}},
        {"lasso of a rectangle", {lasso({{10, 10}, {30, 10}, {30, 20}, {10, 20}}, M::Replace)}},
        {"comb lasso of more runs than are kept",
         {rect(1, 1, 3, 3, M::Replace),
          lasso({{2, 2},  {4, 30},  {6, 2},  {8, 30},  {10, 2}, {12, 30}, {14, 2}, {16, 30}, {18, 2}, {20, 30},
                 {22, 2}, {24, 30}, {26, 2}, {28, 30}, {30, 2}, {32, 30}, {34, 2}, {36, 30}, {38, 2}, {40, 30},
                 {42, 2}, {44, 30}, {46, 2}, {48, 30}, {50, 2}, {52, 30}, {54, 2}, {56, 30}, {58, 2}, {60, 30},
                 {62, 2}, {64, 30}, {66, 2}, {68, 30}, {70, 2}, {70, 31}, {2, 31}},
                M::Replace)}},
        {"grow", {rect(10, 10, 12, 12, M::Replace), edit(&S::SelectionGrow, 4)}},
        {"grow at the edge", {rect(0, 47, 2, 49, M::Replace), edit(&S::SelectionGrow, 5)}},
        {"grow past the canvas", {rect(40, 20, 40, 20, M::Replace), edit(&S::SelectionGrow, 300)}},
        {"shrink to nothing", {rect(10, 10, 12, 12, M::Replace), edit(&S::SelectionShrink, 2)}},
        {"shrink", {rect(10, 10, 30, 20, M::Replace), edit(&S::SelectionShrink, 3)}},
        {"border", {rect(10, 10, 30, 30, M::Replace), edit(&S::SelectionBorder, 2)}},
        {"smooth", {rect(10, 10, 20, 20, M::Replace), edit(&S::SelectionSmooth, 3)}},
        {"smooth at the edge", {rect(0, 0, 8, 8, M::Replace), edit(&S::SelectionSmooth, 4)}},
        {"feather", {rect(10, 10, 20, 20, M::Replace), feather(5.5f)}},
        {"feather at the edge", {ellipse(79, 0, 4, 4, M::Replace), feather(7)}},
        {"feather wider than the canvas", {rect(40, 25, 41, 26, M::Replace), feather(1e9f)}},
        {"feather of no number", {rect(40, 25, 41, 26, M::Replace), feather(std::nanf(""))}},
        {"invert", {rect(10, 10, 20, 20, M::Replace), invert}},
        {"invert everything", {all, invert}},
        {"invert nothing selected", {rect(100, 100, 120, 120, M::Replace), invert}},
        {"all, then a hole", {all, rect(0, 0, 79, 9, M::Subtract)}},
        {"a mask handed in", {given}},
        {"a mask handed in, grown", {given, edit(&S::SelectionGrow, 1)}},
        {"a mask at the corners handed in over another", {given, givenCorners}},
        {"a mask of nothing handed in over a rectangle", {rect(10, 10, 30, 30, M::Replace), givenNothing}},
        {"a lasso's own mask handed in", {lasso({{5, 5}, {40, 10}, {20, 45}}, M::Replace), givenItself}},
        {"a mask handed in, then itself", {givenCorners, givenItself}},
        {"a mask handed in, shrunk", {givenCorners, rect(0, 0, 79, 0, M::Intersect)}},
        {"a mask handed in, then a quick mask", {given, quickMask}},
        {"a mask handed in, a half turn undone and done again", {given, halfTurn, undo, redo}},
        {"a mask handed in, cropped and undone", {givenCorners, crop, undo}},
        {"too many runs to keep, then a rectangle", {checkerboard, rect(3, 3, 6, 6, M::Replace)}},
        {"magic wand on a moved layer", {smallLayer, rect(70, 40, 72, 42, M::Replace), wand(M::Add)}},
        {"magic wand intersected", {smallLayer, rect(0, 0, 21, 49, M::Replace), wand(M::Intersect)}},
        {"a moved layer's pixels", {smallLayer, fromLayer}},
        {"quick mask", {rect(1, 1, 3, 3, M::Replace), quickMask}},
        {"a half turn, undone and done again", {rect(1, 2, 9, 6, M::Replace), halfTurn, undo, redo}},
        {"a quarter turn, undone", {rect(1, 2, 9, 6, M::Replace), quarterTurn, undo}},
        {"a crop, undone", {rect(30, 20, 60, 40, M::Replace), crop, undo}},
        {"one change after another",
         {rect(10, 10, 30, 30, M::Replace), edit(&S::SelectionGrow, 2), rect(8, 8, 20, 40, M::Subtract), feather(3),
          rect(0, 0, 40, 15, M::Intersect), edit(&S::SelectionSmooth, 1)}},
    };
    for (const auto& c : cases)
        for (const bool everyStep : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (everyStep ? ", asked after every step" : ", asked at the end"));
            Engine e("Untitled", W, H, false);
            for (size_t i = 0; i < c.Steps.size(); ++i) {
                c.Steps[i](e);
                // The lookups are skipped here, not just the comparisons: asking is what makes the
                // engine find the bounds, so a query would turn this run into the other one.
                if (!everyStep && i + 1 < c.Steps.size()) continue;
                SCOPED_TRACE("after step " + std::to_string(i));
                const std::optional<SelectionMask>& mask = e.Selection().GetSelectionMask();
                if (!mask) {
                    EXPECT_LT(i + 1, c.Steps.size()) << "every case ends with a selection";
                    continue;
                }
                // The canvas may have turned; a canvas-sized layer at the
                // origin has the selection itself as its cut.
                const int32_t w = EngineTestAccess::Doc(e).Width, h = EngineTestAccess::Doc(e).Height;
                const std::shared_ptr<Layer> probe =
                    Layer::WithPixels("probe", w, h, Bytes(size_t(w) * h * 4, 0), LayerType::Raster);
                const PixelRect tight = RegionFilters::MaskBounds(*mask, w, h);
                // Asked for at once, before the lookups below and after them,
                // the cut, bounds and runs are theirs.
                const auto first = e.Selection().LayerLocalSelection(*probe);
                const PixelRect kept = e.Selection().LayerLocalSelectionBounds(*probe, *mask);
                EXPECT_EQ((std::array{kept.X0, kept.Y0, kept.X1, kept.Y1}),
                          (std::array{tight.X0, tight.Y0, tight.X1, tight.Y1}));
                // Its runs are those of its bytes, found with the bounds or
                // known from its shape; none only where they are many.
                const RegionFilters::MaskRuns* runs = e.Selection().LayerLocalSelectionRuns(*probe);
                // The limit passed is the number of bytes, which a mask's runs cannot exceed, so
                // this list is complete and can be dereferenced without a check.
                const auto all = RegionFilters::MaskRuns::Of(*mask, w, h, {0, 0, w, h}, mask->size());
                if (runs) {
                    EXPECT_EQ(runs->Bounds, all->Bounds);
                    EXPECT_EQ(runs->Filled, all->Filled);
                    EXPECT_EQ(runs->Paint(w, h), all->Paint(w, h));
                    // Run for run: those that meet are one.
                    EXPECT_EQ(runs->Runs, all->Runs);
                    EXPECT_EQ(runs->RowStarts, all->RowStarts);
                } else {
                    // Having no runs is allowed when the mask has more than four a row over the
                    // height of its bounds. The checkerboard qualifies with 1224 runs against 4 *
                    // 36 = 144; a plain rectangle, at one a row, does not.
                    EXPECT_GT(all->Runs.size(), 4 * static_cast<size_t>(tight.Height()));
                }
                for (const auto& parts : {first, e.Selection().LayerLocalSelection(*probe)}) {
                    ASSERT_TRUE(parts.has_value());
                    // Same address, not just equal bytes: for a canvas-sized layer at the origin
                    // the engine hands out the selection's own mask without copying it.
                    EXPECT_EQ(parts->Mask.data(), mask->data());
                    EXPECT_EQ(parts->Mask.size(), mask->size());
                    EXPECT_EQ(parts->Bounds, kept);
                    EXPECT_EQ(parts->Runs->get(), runs);
                }
                // A smaller layer moved onto the canvas has a cut of its own
                // and no runs.
                const std::shared_ptr<Layer> moved =
                    Layer::WithPixels("moved", w - 3, h - 2, Bytes(size_t(w - 3) * (h - 2) * 4, 0), LayerType::Raster);
                // The layer is smaller by exactly its offset, so it covers the canvas from (3, 2)
                // to the far corner and its cut loses three columns and two rows. Of the rectangle
                // 0 to 3 by 0 to 2, one pixel remains, at the layer's (0, 0).
                moved->OffsetX = 3;
                moved->OffsetY = 2;
                const auto parts = e.Selection().LayerLocalSelection(*moved);
                const auto cut = e.Selection().LayerLocalSelectionMask(*moved);
                ASSERT_TRUE(parts && cut);
                EXPECT_TRUE(std::ranges::equal(parts->Mask, *cut));
                EXPECT_EQ(parts->Bounds, e.Selection().LayerLocalSelectionBounds(*moved, *cut));
                EXPECT_EQ(parts->Runs->get(), nullptr);
                const std::optional<MaskBounds> reported = e.Selection().TryGetSelectionBounds();
                const std::optional<MaskBounds> scanned = SelectionOps::GetMaskBoundingBox(*mask, w, h);
                // Compared before the values are read: for a selection of nothing both must be
                // absent, and there would be no bounds to dereference.
                ASSERT_EQ(reported.has_value(), scanned.has_value());
                if (scanned) {
                    EXPECT_EQ((std::array{reported->MinX, reported->MinY, reported->MaxX, reported->MaxY}),
                              (std::array{scanned->MinX, scanned->MinY, scanned->MaxX, scanned->MaxY}));
                }
            }
        }
}

// Each shape joins the selection as its whole canvas-sized mask would, by
// however much of the canvas the selection before it was known to cover.
TEST(EngineSelectionTest, ShapesJoinTheSelectionAsTheirWholeMasksWould) {
    // Make draws the shape through the engine, while Mask builds the same shape on its own as a
    // canvas-sized mask. The test joins the second by CombineMasks and expects the same bytes from
    // the first.
    struct Shape {
        std::function<void(Engine&, SelectionMode)> Make;
        std::function<SelectionMask()> Mask;
    };
    const auto rect = [](uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
        return Shape{[=](Engine& e, SelectionMode m) { e.Selection().CreateSelectionRect(x1, y1, x2, y2, m); },
                     [=] { return SelectionOps::CreateRectMask(W, H, x1, y1, x2, y2); }};
    };
    const auto ellipse = [](uint32_t cx, uint32_t cy, uint32_t rx, uint32_t ry) {
        return Shape{[=](Engine& e, SelectionMode m) { e.Selection().CreateSelectionEllipse(cx, cy, rx, ry, m); },
                     [=] { return SelectionOps::CreateEllipseMask(W, H, cx, cy, rx, ry); }};
    };
    const auto lasso = [](std::vector<std::pair<uint32_t, uint32_t>> points) {
        return Shape{[=](Engine& e, SelectionMode m) { e.Selection().CreateSelectionLasso(points, m); },
                     [=] {
                         // LassoFillMask writes into a mask it is given, so it gets one of zeros
                         // to yield the shape alone.
                         SelectionMask mask(W * H, 0);
                         SelectionOps::LassoFillMask(mask, W, H, points);
                         return mask;
                     }};
    };
    using M = SelectionMode;
    const struct {
        const char* Name;
        // Starts from a selection known to cover the canvas, so that a following shape cannot
        // count on the bytes outside its box being 0 already.
        bool StartWithAll;
        std::vector<std::pair<Shape, M>> Steps;
    } cases[] = {
        {"replaced where it was not", false, {{rect(2, 2, 20, 20), M::Replace}, {rect(40, 30, 70, 45), M::Replace}}},
        {"replaced over everything", true, {{ellipse(40, 25, 9, 5), M::Replace}}},
        {"added again and again",
         false,
         {{rect(0, 0, 5, 5), M::Add},
          {rect(3, 3, 30, 8), M::Add},
          {ellipse(79, 49, 20, 12), M::Add},
          {lasso({{10, 40}, {30, 20}, {50, 49}}), M::Add}}},
        {"subtracted, then added back", true, {{rect(10, 10, 60, 30), M::Subtract}, {ellipse(30, 20, 8, 8), M::Add}}},
        {"intersected apart, then added",
         false,
         {{rect(5, 5, 20, 20), M::Replace}, {rect(40, 30, 60, 40), M::Intersect}, {rect(1, 1, 2, 2), M::Add}}},
        {"intersected across",
         false,
         {{ellipse(40, 25, 30, 20), M::Replace},
          {rect(20, 0, 50, 30), M::Intersect},
          {lasso({{0, 0}, {79, 10}, {35, 49}}), M::Intersect}}},
        {"intersected with everything", true, {{lasso({{5, 5}, {60, 12}, {25, 40}}), M::Intersect}}},
    };
    // The steps build on one another. In the case intersected apart, rectangles 5 to 20 and 40 to
    // 60 share nothing and leave an all-zero mask, and adding 1 to 2 must then give just its 2 x 2
    // = 4 pixels, with no trace of the earlier ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine e("Untitled", W, H, false);
        if (c.StartWithAll) e.Selection().SelectionAll();
        for (size_t i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Copied by value, since the shape drawn next changes the mask. It is empty for a
            // first step without a selection, and CombineMasks then gets a null pointer.
            const std::optional<SelectionMask> before = e.Selection().GetSelectionMask();
            const auto& [shape, mode] = c.Steps[i];
            shape.Make(e, mode);
            ASSERT_TRUE(e.Selection().GetSelectionMask().has_value());
            EXPECT_EQ(*e.Selection().GetSelectionMask(),
                      SelectionOps::CombineMasks(before ? &*before : nullptr, shape.Mask(), mode));
        }
    }
}

// Filters read each selection's runs, whether known from a rectangle's shape,
// found with the bounds of a small box or within the bounds of a large one,
// and the storage of runs no entry keeps serves the next selection: each
// filter gives what it gives with the mask, and undo and redo, whose invert
// entries keep their selection's runs, give back every state exactly.
TEST(EngineSelectionTest, FiltersOnSuccessiveSelectionsReadTheirOwnRunsThroughUndo) {
    // Large enough that a mask handed in has its bounds scanned apart.
    constexpr int32_t Wide = 600, Tall = 500;
    Engine e("Untitled", Wide, Tall, false);
    // Held by reference through the filters, undo and redo, so these have to write into this layer
    // object and not put another in its place.
    Layer& layer = *EngineTestAccess::Doc(e).Layers[0];
    // i * 7919 alone repeats after 256 bytes; adding i >> 7 shifts the pattern by one every 128
    // bytes, so pixels read from a wrong place are likely to differ.
    for (size_t i = 0; i < layer.Pixels.size(); ++i)
        layer.Pixels[i] = static_cast<uint8_t>((i * 7919 + (i >> 7)) % 256);
    const JsonValue radius = ParseJson(R"({"radius": 2})");
    using M = SelectionMode;
    const struct {
        const char* Name;
        std::function<void(EngineSelection&)> Select;
        const char* Filter;  // none: the bounds are asked for alone
    } steps[] = {
        {"rectangle", [](EngineSelection& s) { s.CreateSelectionRect(100, 50, 163, 113, M::Replace); }, "invert"},
        {"ellipse, bounds alone", [](EngineSelection& s) { s.CreateSelectionEllipse(300, 200, 40, 30, M::Replace); },
         nullptr},
        {"lasso",
         [](EngineSelection& s) {
             s.CreateSelectionLasso({{{20, 20}, {90, 40}, {40, 95}}}, M::Replace);
         },
         "invert"},
        {"rectangle added around it", [](EngineSelection& s) { s.CreateSelectionRect(10, 10, 120, 120, M::Add); },
         "invert"},
        {"the same rectangle again", [](EngineSelection& s) { s.CreateSelectionRect(10, 10, 120, 120, M::Replace); },
         "invert"},
        {"a mask handed in",
         [](EngineSelection& s) {
             Bytes mask(size_t{Wide} * Tall, 0);
             // Rows 30 to 468, three apart, get one run of 150 partly selected bytes each. The
             // start y % 200 is at most 199, so a run ends by column 348 and stays within its row
             // of 600.
             for (int32_t y = 30; y < 470; y += 3) std::fill_n(mask.begin() + y * Wide + y % 200, 150, uint8_t(90));
             s.SetSelectionMask(mask);
         },
         "invert"},
        {"a hole in a rectangle",
         [](EngineSelection& s) {
             // Two commands make one selection. The hole of 11 x 11 pixels splits the rows 310 to
             // 320 into two runs each, so runs known from the first rectangle's shape no longer
             // describe the mask.
             s.CreateSelectionRect(200, 300, 260, 340, M::Replace);
             s.CreateSelectionRect(220, 310, 230, 320, M::Subtract);
         },
         "box_blur"},
    };
    // states[n] is the layer after n filters, with states[0] the untouched pixels. The bounds-only
    // step adds none, so the seven steps give seven states.
    std::vector<Bytes> states{layer.Pixels};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Select(e.Selection());
        if (!step.Filter) {
            ASSERT_TRUE(e.Selection().TryGetSelectionBounds().has_value());
            continue;
        }
        // The expected result has to be made before the engine's filter runs, from the pixels as
        // they are now. It is given the bare mask, with no bounds or runs to go by.
        const auto expected = Layer::WithPixels("expected", Wide, Tall, layer.Pixels, LayerType::Raster);
        ASSERT_TRUE(FilterOps::ApplyFilterMasked(*expected, step.Filter, *e.Selection().GetSelectionMask(), &radius));
        e.Filters().ApplyFilter(step.Filter, &radius);
        ASSERT_EQ(layer.Pixels, expected->Pixels);
        states.push_back(layer.Pixels);
    }
    // A last, unrelated selection: undo and redo below must work from what their entries hold, as
    // the current selection is no longer the one the filters used.
    e.Selection().CreateSelectionRect(0, 0, 5, 5, M::Replace);
    for (size_t n = states.size() - 1; n > 0; --n) {
        e.History().Undo();
        ASSERT_EQ(layer.Pixels, states[n - 1]) << "undone to " << n - 1;
    }
    for (size_t n = 1; n < states.size(); ++n) {
        e.History().Redo();
        ASSERT_EQ(layer.Pixels, states[n]) << "redone to " << n;
    }
}

// A lasso filled row by row over the whole canvas: each row, sampled at its
// pixels' top edge, against every edge of the polygon, even-odd between the
// crossings.
SelectionMask WholeCanvasLasso(SelectionMask mask, uint32_t w, uint32_t h,
                               const std::vector<std::pair<uint32_t, uint32_t>>& points) {
    // Fewer than three points enclose nothing, and the mask goes back as it came, without being
    // cleared.
    if (points.size() < 3) return mask;
    for (uint32_t y = 0; y < h; ++y) {
        std::vector<int64_t> xs;
        // Starting from the last point makes the first edge the one that closes the polygon.
        auto prev = points.back();
        for (const auto& cur : points) {
            // An edge counts when exactly one end is strictly above the row. A vertex where the
            // outline passes from above to below is thus counted once, and a level edge never
            // counts, which keeps py - cy from being zero. For a rectangle with corners at rows 10
            // and 20, row 10 is left out and rows 11 to 20 are filled.
            if ((cur.second < y) != (prev.second < y)) {
                const float cx = float(cur.first), cy = float(cur.second), px = float(prev.first),
                            py = float(prev.second);
                // On row 25 the edge from (5, 5) to (20, 45) crosses at 5 + 15 * (20 / 40) = 12.5.
                // Crossings with huge coordinates can pass the int32_t range, so the conversion
                // saturates.
                xs.push_back(SaturatingCast<int32_t>(cx + (px - cx) * ((float(y) - cy) / (py - cy))));
            }
            prev = cur;
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings are taken in pairs, first to second, third to fourth, so the ground
        // between two pairs stays as it was: that is the hole in a star. Both ends of a pair are
        // filled, and clamping to 0 and w - 1 keeps the index inside the row.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int64_t x = std::max<int64_t>(0, xs[i]); x <= std::min<int64_t>(xs[i + 1], w - 1); ++x)
                mask[size_t(y) * w + size_t(x)] = 255;
    }
    return mask;
}

// A lasso selects what the whole canvas' fill would, in every mode and over
// whatever was selected, however little of the canvas its box covers: the
// fill itself (every byte outside the polygon left as it was), its join into
// a mask of every value, the engine's selection, and the bounds it then
// reports.
TEST(EngineSelectionTest, ALassoSelectsAsTheWholeCanvasFillWouldInEveryMode) {
    using Points = std::vector<std::pair<uint32_t, uint32_t>>;
    // Both lie beyond int32_t. uint32_t(-20) wraps to 4294967276, so a point meant left of the
    // canvas is handled as one very far to the right.
    constexpr uint32_t Far = 4'000'000'000u, Left = uint32_t(-20);
    Points ring;
    for (int i = 0; i < 48; ++i) {
        // Every third point lies at radius 18 and the rest at 13.5, which makes a jagged outline.
        // The smallest coordinates are 40 - 18 = 22 and 25 - 18 = 7, so the conversion to unsigned
        // never sees a negative number.
        const double a = 2 * M_PI * i / 48, r = i % 3 == 0 ? 18.0 : 13.5;
        ring.emplace_back(uint32_t(std::lround(40 + r * std::cos(a))), uint32_t(std::lround(25 + r * std::sin(a))));
    }
    // 4'000'000 is below 2^24 = 16777216, so a float still holds it exactly, unlike values near
    // four billion, where a float's steps are 256 wide. Collinear points enclose no area, yet a
    // line that is not level still selects pixels, because both ends of a pair are filled even
    // when they coincide.
    const struct {
        const char* Name;
        Points Polygon;
    } polygons[] = {
        {"concave arrow", {{10, 10}, {60, 10}, {35, 25}, {60, 45}, {10, 45}, {25, 28}}},
        {"a hand-drawn ring", ring},
        {"pentagram", {{40, 2}, {52, 45}, {15, 17}, {65, 17}, {28, 45}}},
        {"bow tie", {{5, 5}, {70, 40}, {70, 5}, {5, 40}}},
        {"a square gone round twice", {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 30}, {10, 30}}},
        {"a spike back along itself", {{10, 10}, {60, 30}, {10, 10}, {10, 40}}},
        {"touching the last row and column", {{79, 0}, {79, 49}, {0, 49}}},
        {"past the far edges", {{60, 30}, {120, 35}, {90, 80}, {50, 70}}},
        {"wholly off the canvas", {{100, 100}, {150, 100}, {120, 140}}},
        {"a point left of the canvas", {{Left, 10}, {30, 5}, {25, 40}}},
        {"far to the right, still exact", {{10, 10}, {4'000'000, 20}, {10, 30}}},
        {"huge x", {{0, 0}, {Far, 25}, {0, 49}}},
        {"huge y", {{10, 10}, {40, 10}, {25, Far}}},
        {"two points", {{5, 5}, {50, 40}}},
        {"collinear, diagonal", {{5, 5}, {25, 25}, {45, 45}}},
        {"collinear, upright", {{20, 5}, {20, 40}, {20, 20}}},
        {"collinear, level", {{5, 20}, {70, 20}, {40, 20}}},
        {"one point thrice", {{30, 30}, {30, 30}, {30, 30}}},
    };
    using Start = std::function<void(Engine&)>;
    const struct {
        const char* Name;
        Start Make;
    } starts[] = {
        {"nothing", [](Engine&) {}},
        {"a selection of nothing",
         [](Engine& e) { e.Selection().CreateSelectionRect(100, 100, 120, 120, SelectionMode::Replace); }},
        {"a rectangle across",
         [](Engine& e) { e.Selection().CreateSelectionRect(30, 8, 75, 40, SelectionMode::Replace); }},
        {"everything", [](Engine& e) { e.Selection().SelectionAll(); }},
        {"a lasso elsewhere",
         [](Engine& e) {
             e.Selection().CreateSelectionLasso(Points{{0, 30}, {20, 49}, {0, 49}}, SelectionMode::Replace);
         }},
    };
    for (const auto& p : polygons) {
        SCOPED_TRACE(p.Name);
        // Bytes i * 7 run through all 256 values, as 7 is odd and the canvas has 4000 pixels. A
        // join that treated the old mask as merely on or off would show up here.
        SelectionMask patterned(W * H);
        for (size_t i = 0; i < patterned.size(); ++i) patterned[i] = uint8_t(i * 7);
        // expected is the fill drawn over the pattern, keeping the bytes outside; shape is the
        // same fill over zeros, which is what the joins combine with.
        const SelectionMask expected = WholeCanvasLasso(patterned, W, H, p.Polygon);
        const SelectionMask shape = WholeCanvasLasso(SelectionMask(W * H, 0), W, H, p.Polygon);
        for (const SelectionMode mode :
             {SelectionMode::Replace, SelectionMode::Add, SelectionMode::Subtract, SelectionMode::Intersect}) {
            // A fresh copy for each mode, because the join writes into the mask it is given.
            SelectionMask joined = patterned;
            SelectionOps::LassoJoinMask(joined, W, H, p.Polygon, mode, {0, 0, W, H});
            EXPECT_EQ(joined, SelectionOps::CombineMasks(&patterned, shape, mode)) << "joined in mode " << int(mode);
        }
        // Overwrites patterned itself, so it has to follow the joins, which need the pattern
        // whole.
        SelectionOps::LassoFillMask(patterned, W, H, p.Polygon);
        EXPECT_EQ(patterned, expected);
        for (const auto& start : starts)
            for (const SelectionMode mode :
                 {SelectionMode::Replace, SelectionMode::Add, SelectionMode::Subtract, SelectionMode::Intersect}) {
                SCOPED_TRACE(std::string("over ") + start.Name + ", mode " + std::to_string(int(mode)));
                // A new engine for each start and mode, so bounds or buffers kept from one
                // combination cannot help or disturb the next.
                Engine e("Untitled", W, H, false);
                start.Make(e);
                const std::optional<SelectionMask> before = e.Selection().GetSelectionMask();
                e.Selection().CreateSelectionLasso(p.Polygon, mode);
                const std::optional<SelectionMask>& after = e.Selection().GetSelectionMask();
                ASSERT_TRUE(after.has_value());
                EXPECT_EQ(*after, SelectionOps::CombineMasks(before ? &*before : nullptr, shape, mode));
                const std::optional<MaskBounds> reported = e.Selection().TryGetSelectionBounds();
                const std::optional<MaskBounds> scanned = SelectionOps::GetMaskBoundingBox(*after, W, H);
                ASSERT_EQ(reported.has_value(), scanned.has_value());
                if (scanned) {
                    EXPECT_EQ((std::array{reported->MinX, reported->MinY, reported->MaxX, reported->MaxY}),
                              (std::array{scanned->MinX, scanned->MinY, scanned->MaxX, scanned->MaxY}));
                }
            }
    }
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

TEST(EngineClipboardTest, CopyAndCutTakeTheSelectedPixels) {
    Engine e("Untitled", 40, 30, false);
    Document& doc = EngineTestAccess::Doc(e);
    Layer& layer = *doc.Layers[0];
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) layer.SetPixel(x, y, {uint8_t(x), uint8_t(y), 7, 255});

    // Without a selection, the whole layer at its offsets.
    auto whole = e.Clipboard().CopyActiveLayerRegion();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->Pixels, layer.Pixels);
    EXPECT_EQ(whole->Width, 40u);

    // A selection wholly off the layer: a transparent block of its box.
    layer.Width = 10;
    layer.Height = 10;
    // Cutting the buffer to 400 bytes keeps it in step with the new size. What the pixels hold
    // does not matter, since the selection starts at column 20 and the layer ends at column 9.
    layer.Pixels.resize(10 * 10 * 4);
    e.Selection().CreateSelectionRect(20, 15, 27, 18, SelectionMode::Replace);
    auto off = e.Clipboard().CopyActiveLayerRegion();
    ASSERT_TRUE(off);
    EXPECT_EQ(off->Width, 8u);
    EXPECT_EQ(off->Height, 4u);
    EXPECT_EQ(off->X, 20.0f);
    EXPECT_EQ(off->Pixels, Bytes(8 * 4 * 4, 0));
    // Nothing under the selection to clear: no entry.
    const int32_t entries = doc.History.EntryCount();
    // The cut still returns the copied region; it just records no history entry when no pixel of
    // the layer changes.
    EXPECT_TRUE(e.Clipboard().CutActiveLayerRegion());
    EXPECT_EQ(doc.History.EntryCount(), entries);

    // An all-zero selection copies nothing.
    e.Selection().SetSelectionMask(Bytes(40 * 30, 0));
    EXPECT_FALSE(e.Clipboard().CopyActiveLayerRegion());
    // Nor does one that no longer fits the canvas (the canvas grew under it).
    e.Selection().SelectionAll();
    // The width is set directly, leaving a mask of 40 * 30 = 1200 bytes against a canvas of 50 *
    // 30 = 1500. Indexing it with the new width would mix up rows.
    doc.Width = 50;
    EXPECT_FALSE(e.Clipboard().CutActiveLayerRegion());
    EXPECT_EQ(doc.History.EntryCount(), entries);
}

// A text's pixels show further off by its layout's offset: Copy read them as
// if they lay at the layer's own offset, so a selection over a title copied
// another part of its raster (or nothing), and a copy of the whole text was
// pasted in place away from where it showed.
TEST(EngineClipboardTest, ATextIsCopiedFromWhereItShows) {
    Engine e("Untitled", 40, 30, false);
    Document& doc = EngineTestAccess::Doc(e);
    auto text = Layer::NewText("Title", 6, 4);
    text->OffsetX = 2;
    text->OffsetY = 1;
    // The layout's offset adds to the layer's own: 2 + 5 = 7 and 1 + 3 = 4, the origin checked
    // below.
    std::get<TextData>(text->Data).OffsetX = 5;
    std::get<TextData>(text->Data).OffsetY = 3;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) text->SetPixel(x, y, {uint8_t(10 + x), uint8_t(20 + y), 7, 255});
    doc.Layers.push_back(text);
    doc.ActiveLayerIndex = static_cast<int32_t>(doc.Layers.size()) - 1;
    ASSERT_EQ(text->CanvasOrigin(), (std::pair<int64_t, int64_t>{7, 4}));

    const auto whole = e.Clipboard().CopyActiveLayerRegion();
    ASSERT_TRUE(whole);
    EXPECT_EQ((std::pair{whole->X, whole->Y}), (std::pair{7.0f, 4.0f}));
    // Canvas (8, 5) to (9, 5) is the text's pixels (1, 1) and (2, 1).
    e.Selection().CreateSelectionRect(8, 5, 9, 5, SelectionMode::Replace);
    const auto part = e.Clipboard().CopyActiveLayerRegion();
    ASSERT_TRUE(part);
    ASSERT_EQ((std::pair{part->Width, part->Height}), (std::pair{2u, 1u}));
    // Red 10 + x and green 20 + y name the pixel they came from: 11, 21 is the text's (1, 1) and
    // 12, 21 its (2, 1).
    EXPECT_EQ(part->Pixels, (Bytes{11, 21, 7, 255, 12, 21, 7, 255}));
}

TEST(EngineClipboardTest, CutClearsEveryPixelUnderTheSoftSelectionAndUndoes) {
    Engine e("Untitled", 40, 30, false);
    Document& doc = EngineTestAccess::Doc(e);
    Layer& layer = *doc.Layers[0];
    layer.OffsetX = 2.7f;  // layer pixel 0 lies on canvas column 2
    e.Selection().CreateSelectionEllipse(20, 15, 8, 5, SelectionMode::Replace);
    e.Selection().SelectionFeather(2);
    const Bytes mask = *e.Selection().GetSelectionMask();
    const Bytes before = layer.Pixels;
    const auto cut = e.Clipboard().CutActiveLayerRegion();
    ASSERT_TRUE(cut);
    EXPECT_EQ(doc.History.EntryDescription(doc.History.EntryCount() - 1).value_or(""), "Cut");
    // The copy keeps the pixels whole, whatever the partial coverage.
    for (size_t i = 3; i < cut->Pixels.size(); i += 4) EXPECT_TRUE(cut->Pixels[i] == 0 || cut->Pixels[i] == 255);
    size_t cleared = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 2; x < 40; ++x) {
            // A coverage of 1 counts the same as 255 here, since the cut clears whatever is not
            // wholly unselected. x is a canvas column for the mask and GetPixel alike, and starts
            // at 2 because the layer has no pixels left of that.
            const bool selected = mask[y * 40 + x] != 0;
            cleared += selected;
            ASSERT_EQ(layer.GetPixel(x, y)[3], selected ? 0 : 255) << x << "," << y;
        }
    EXPECT_GT(cleared, std::count(mask.begin(), mask.end(), 255));  // the soft rim went too
    e.History().Undo();
    EXPECT_EQ(layer.Pixels, before);
}

// Under a transparency lock, Cut and Clear keep every pixel's coverage: the
// selected pixels take the given colour under their own alpha, transparent
// ones stay as they were. They cleared the pixels to nothing, lock or not.
TEST(EngineClipboardTest, CutAndClearKeepTheCoverageOfATransparencyLockedLayer) {
    const Rgba paper{10, 20, 30, 255};
    const struct {
        const char* Name;
        std::function<void(Engine&)> Edit;
    } edits[] = {
        {"cut", [&](Engine& e) { ASSERT_TRUE(e.Clipboard().CutActiveLayerRegion(paper)); }},
        {"clear", [&](Engine& e) { e.Painting().ClearActiveLayerSelectionAware(paper); }},
    };
    for (const auto& edit : edits) {
        for (const bool locked : {true, false}) {
            SCOPED_TRACE(std::string(edit.Name) + (locked ? ", locked" : ", unlocked"));
            Engine e("Untitled", 8, 4, false);
            Document& doc = EngineTestAccess::Doc(e);
            Layer& layer = *doc.Layers[0];
            // Opaque on the left, half covered in column 4, transparent to the right.
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 8; ++x)
                    layer.SetPixel(x, y, {200, 100, 50, static_cast<uint8_t>(x < 4 ? 255 : x == 4 ? 128 : 0)});
            layer.LockFlags = locked ? LayerLockFlags::Transparency : LayerLockFlags::None;
            const Bytes before = layer.Pixels;
            // The rectangle takes in two opaque columns, the half covered column 4 and the
            // transparent column 5, so one edit meets all three kinds of coverage.
            e.Selection().CreateSelectionRect(2, 1, 5, 2, SelectionMode::Replace);
            edit.Edit(e);
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 8; ++x) {
                    const Rgba was{before[(y * 8 + x) * 4], before[(y * 8 + x) * 4 + 1], before[(y * 8 + x) * 4 + 2],
                                   before[(y * 8 + x) * 4 + 3]};
                    const bool selected = x >= 2 && x <= 5 && y >= 1 && y <= 2;
                    Rgba expected = was;
                    if (selected && !locked) expected = {0, 0, 0, 0};
                    // Pixel (4, 1) goes from 200, 100, 50, 128 to 10, 20, 30, 128. Pixel (5, 1)
                    // has alpha 0 and keeps even its hidden colour 200, 100, 50. Unlocked, both
                    // become four zeros.
                    if (selected && locked && was[3] != 0) expected = {paper[0], paper[1], paper[2], was[3]};
                    ASSERT_EQ(layer.GetPixel(x, y), expected) << x << "," << y;
                }
            e.History().Undo();
            EXPECT_EQ(layer.Pixels, before);
        }
    }
}

TEST(EngineClipboardTest, PasteGoesAboveTheOutermostGroupIsUndoableAndRefusesAWrongBuffer) {
    Engine e("Untitled", 20, 20, true);
    const auto events = Listen(e);
    const uint64_t outer = e.LayerList().AddGroup("Outer");
    const uint64_t inner = e.LayerList().AddGroup("Inner");
    const uint64_t painted = e.LayerList().AddLayer("Painted");
    const uint64_t above = e.LayerList().AddLayer("Above");
    // Painted ends up inside Inner, inside Outer, while Above stays at the top level. The insert
    // index must climb from the active layer through both groups, or the paste would land inside
    // one.
    ASSERT_TRUE(e.LayerList().ReparentLayer(inner, true, outer));
    ASSERT_TRUE(e.LayerList().ReparentLayer(painted, true, inner));
    e.LayerList().SetActiveLayer(painted);
    Document& doc = EngineTestAccess::Doc(e);
    // Looked up afresh by id each time, because pasting, undo and redo shift the indexes. -1 means
    // the layer is not in the document.
    const auto indexOf = [&](uint64_t id) {
        for (size_t i = 0; i < doc.Layers.size(); ++i)
            if (doc.Layers[i]->Id == id) return static_cast<int32_t>(i);
        return -1;
    };
    EXPECT_EQ(e.Clipboard().TopLevelInsertIndexAboveActive(), indexOf(outer) + 1);

    const int32_t entries = doc.History.EntryCount();
    const uint64_t id = e.Clipboard().AddLayerFromPixels("Pasted", Bytes(3 * 2 * 4, 200), 3, 2, 4.5f, 6);
    EXPECT_EQ(indexOf(id), indexOf(outer) + 1);
    EXPECT_LT(indexOf(id), indexOf(above));
    EXPECT_EQ(doc.ActiveLayerIndex, indexOf(id));
    EXPECT_EQ(doc.Layers[indexOf(id)]->OffsetX, 4.5f);
    EXPECT_EQ(events->Names().back(), "layer_added");
    // The paste is a step of its own: undo takes the pasted layer away and
    // leaves the older steps alone.
    ASSERT_EQ(doc.History.EntryCount(), entries + 1);
    // entries was the count before the paste, so it is also the index of the new entry.
    EXPECT_EQ(doc.History.EntryDescription(entries), "Paste");
    const size_t layers = doc.Layers.size();
    e.History().Undo();
    EXPECT_EQ(indexOf(id), -1);
    EXPECT_EQ(doc.Layers.size(), layers - 1);
    // Undo also returns the active layer to the one that was active before the paste, not just the
    // list of layers.
    EXPECT_EQ(e.LayerList().ActiveLayerId(), painted);
    e.History().Redo();
    EXPECT_EQ(indexOf(id), indexOf(outer) + 1);
    EXPECT_EQ(doc.Layers[indexOf(id)]->Pixels, Bytes(3 * 2 * 4, 200));

    const size_t count = doc.Layers.size();
    // 3 x 2 pixels need 24 bytes. The check has to come before the layer is added, as the layer
    // count must not change when it throws.
    EXPECT_THROW(e.Clipboard().AddLayerFromPixels("Short", Bytes(5, 0), 3, 2, 0, 0), ArgumentError);
    EXPECT_EQ(doc.Layers.size(), count);
}

}  // namespace
}  // namespace zamo
