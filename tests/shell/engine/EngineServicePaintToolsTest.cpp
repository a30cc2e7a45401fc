#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "fx/FxTestSupport.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/engine/PaintedLayerTestSupport.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

using Samples = std::vector<EngineService::StrokeSample>;

// From beside the canvas's left edge to past its right, across the patchy
// layer and the selection's edges.
Samples Across() {
    Samples samples;
    for (int step = 0; step <= 24; ++step) samples.push_back({4.0f + step * 4, 30.0f + (step % 3) * 3, 1});
    return samples;
}

struct PaintTool {
    const char* Name;
    std::function<void(EngineService&)> Paint;
    // The clone stamp and the recolor brush paint only a layer the size of
    // the canvas.
    bool WholeCanvasLayer = false;
    // Erasing changes nothing under the transparency lock, and the clone
    // stamp and the recolor brush refuse a layer with any lock.
    bool PaintsUnderTheLock = true;
};

// The canvas's painting tools as they reach the document, each one gesture.
std::vector<PaintTool> Tools() {
    const Rgba green{16, 224, 64, 255};
    return {
        {"brush",
         [](EngineService& e) {
             const Samples s = Across();
             e.BeginStroke(s[0].X, s[0].Y, 1);
             e.StrokeBatch(s);
             e.EndStroke();
         }},
        {"eraser",
         [green](EngineService& e) {
             BrushTip tip;
             tip.Size = 10;
             e.SetBrush(tip, green, true);
             const Samples s = Across();
             e.BeginStroke(s[0].X, s[0].Y, 1);
             e.StrokeBatch(s);
             e.EndStroke();
         },
         false, false},
        {"wet impasto brush",
         [green](EngineService& e) {
             BrushTip tip;
             tip.Size = 10;
             tip.Style = BrushStyle::WetPaint;
             tip.WetnessDeposit = 0.8f;
             tip.PaintThickness = 0.6f;
             tip.ImpastoDepth = 0.7f;
             tip.SmudgeRate = 0.4f;
             e.SetBrush(tip, green, false);
             const Samples s = Across();
             e.BeginStroke(s[0].X, s[0].Y, 1);
             e.StrokeBatch(s);
             e.EndStroke();
         }},
        {"symmetric brush",
         [](EngineService& e) {
             e.SetMirrorEnabled(true);
             e.SetMirrorCenter(40, 40);
             const Samples s = Across();
             e.BeginStroke(s[0].X, s[0].Y, 1);
             e.StrokeBatch(s);
             e.EndStroke();
         }},
        {"line", [green](EngineService& e) { e.DrawLine(2, 28, 94, 40, green, 6); }},
        {"rectangle", [green](EngineService& e) { e.DrawRect(10, 20, 90, 44, green, false, 5); }},
        {"filled ellipse", [green](EngineService& e) { e.DrawEllipse(48, 30, 44, 20, green, true, 2); }},
        {"raster rectangle",
         [green](EngineService& e) {
             RectShape shape;
             shape.X1 = 10, shape.Y1 = 20, shape.X2 = 90, shape.Y2 = 44;
             shape.Stroke = 5, shape.Color = green, shape.Fill = true, shape.FillColor = {240, 200, 20, 200};
             e.DrawSymmetricVectorShape(shape);
         }},
        {"mirrored ellipse",
         [green](EngineService& e) {
             e.SetMirrorEnabled(true);
             e.SetMirrorCenter(40, 40);
             CircleShape shape;
             shape.X1 = 4, shape.Y1 = 24, shape.X2 = 36, shape.Y2 = 44;
             shape.Stroke = 4, shape.Color = green;
             e.DrawSymmetricVectorShape(shape);
         }},
        {"fill on a clear square", [green](EngineService& e) { e.FloodFill(25, 21, green, 32); }},
        {"fill on colour", [green](EngineService& e) { e.FloodFill(21, 17, green, 32); }},
        {"gradient",
         [](EngineService& e) {
             GradientParams p;
             p.StartX = 10, p.StartY = 30, p.EndX = 80, p.EndY = 34, p.Opacity = 0.8f;
             e.ApplyGradient(p);
         }},
        {"clone stamp",
         [](EngineService& e) {
             CloneConfig config;
             config.Size = 12;
             e.SetCloneSettings(config);
             e.SetCloneSource(30, 22);
             const Samples s = Across();
             if (e.BeginCloneStroke(40, 40, 1)) return;
             Samples moved;
             for (const auto& sample : s) moved.push_back({sample.X, sample.Y + 10, 1});
             e.CloneStrokeBatch(moved);
             e.EndCloneStroke();
         },
         true, false},
        {"recolor",
         [](EngineService& e) {
             RecolorConfig config;
             config.Size = 12;
             e.SetRecolorConfig(config);
             if (e.BeginRecolorStroke(17, 17)) return;
             e.RecolorStrokeBatch(Across());
             e.EndRecolorStroke();
         },
         true, false},
        {"red eye",
         [](EngineService& e) {
             ASSERT_TRUE(e.BeginRedEyeStroke());
             e.RedEyeStrokeBatch(Across(), 12, 1, 0.5f);
             e.EndRedEyeStroke();
         }},
        {"spot removal",
         [](EngineService& e) {
             ASSERT_TRUE(e.BeginSpotRemovalStroke());
             e.SpotRemovalStrokeBatch(Across(), 10, 1);
             e.EndSpotRemovalStroke();
         }},
    };
}

// Every painting tool on a layer smaller than the canvas: inside a
// selection it changes nothing outside it, on a transparency-locked layer no
// pixel's coverage, and what it did comes back whole from undo, redo and the
// saved file.
TEST(EngineServicePaintToolsTest, EveryToolKeepsToTheSelectionAndTheTransparencyLockAndComesBackWhole) {
    test::TempFolder folder;
    for (const PaintTool& tool : Tools())
        for (const bool locked : {false, true}) {
            SCOPED_TRACE(std::string(tool.Name) + (locked ? " on a transparency lock" : " in a selection"));
            test::ServiceFixture f(96, 64);
            EngineService& e = *f.Service;
            BrushTip tip;
            tip.Size = 10;
            e.SetBrush(tip, {16, 224, 64, 255}, false);
            test::MakePatchyLayer(e, tool.WholeCanvasLayer);
            if (locked)
                e.SetLayerLockFlags(e.ActiveLayerId(), LayerLockFlags::Transparency);
            else
                e.SelectRectangle(12, 8, 60, 56, SelectionMode::Replace);
            const test::SeenLayer before = test::SeenLayer::Of(e);
            const int32_t steps = f.Doc().History.Current();
            tool.Paint(e);
            f.E().History().CommitPendingStrokeHistory();
            const test::SeenLayer after = test::SeenLayer::Of(e);
            const test::StrokeReach reach = test::StrokeReach::Of(before, after, e.GetSelectionMask(), locked);
            if (!locked || tool.PaintsUnderTheLock) {
                EXPECT_GT(reach.Changed, 0u);
            }
            EXPECT_EQ(reach.Strayed, 0u);
            // A stroke that only grew the layer may keep that as its step.
            if (reach.Changed) {
                EXPECT_EQ(f.Doc().History.Current(), steps + 1);
            }
            e.Undo();
            EXPECT_TRUE(test::SeenLayer::Of(e) == before) << "undo";
            e.Redo();
            EXPECT_TRUE(test::SeenLayer::Of(e) == after) << "redo";
            const std::filesystem::path file = folder.Path() / "painted.zamo";
            f.E().Files().SaveNative(file);
            test::ServiceFixture reopened(8, 8);
            reopened.E().Files().LoadNative(file);
            EXPECT_TRUE(test::SeenLayer::Of(*reopened.Service) == after) << "reopened";
        }
}

// The removal tools' fill, from a local or a server inpainting, merges into
// a transparency-locked layer without changing any pixel's coverage.
TEST(EngineServicePaintToolsTest, AnInpaintingResultKeepsToTheTransparencyLock) {
    test::ServiceFixture f(96, 64);
    EngineService& e = *f.Service;
    test::MakePatchyLayer(e, true);
    e.SetLayerLockFlags(e.ActiveLayerId(), LayerLockFlags::Transparency);
    const test::SeenLayer before = test::SeenLayer::Of(e);
    const std::vector<uint8_t> start = f.Doc().ActiveLayerRef()->Pixels;
    std::vector<uint8_t> result(start.size()), mask(start.size() / 4, 0);
    for (size_t i = 0; i < result.size(); i += 4) result[i + 1] = 200, result[i + 3] = 255;
    for (uint32_t y = 20; y < 40; ++y) std::fill_n(mask.begin() + y * 96 + 10, 60, y % 2 ? 255 : 128);
    const std::string label = "Spot Removal";
    ASSERT_TRUE(e.ApplyMaskedInpaintResult(e.ActiveLayerId(), result, mask, start, &label));
    const test::SeenLayer after = test::SeenLayer::Of(e);
    const test::StrokeReach reach = test::StrokeReach::Of(before, after, nullptr, true);
    EXPECT_GT(reach.Changed, 0u);
    EXPECT_EQ(reach.Strayed, 0u);
    e.Undo();
    EXPECT_TRUE(test::SeenLayer::Of(e) == before);
    e.Redo();
    EXPECT_TRUE(test::SeenLayer::Of(e) == after);
}

// Undo pressed while a stroke runs (its button still held) takes that
// stroke as a step of its own and undoes it: every step then gives back what
// was there. The clone, recolor and retouch strokes kept as their before the
// pixels from before the undo, so undoing them brought back a stroke already
// undone, past the reach of any further undo.
TEST(EngineServicePaintToolsTest, AnUndoWhileAStrokeRunsUndoesThatStroke) {
    const Samples first{{10, 18, 1}, {86, 18, 1}};
    const std::vector<PaintTool> strokes = {
        {"brush",
         [](EngineService& e) {
             e.BeginStroke(6, 18, 1);
             e.StrokeBatch(Samples{{30, 18, 1}});
         }},
        {"clone stamp",
         [](EngineService& e) {
             CloneConfig config;
             config.Size = 12;
             e.SetCloneSettings(config);
             e.SetCloneSource(30, 40);
             ASSERT_FALSE(e.BeginCloneStroke(6, 18, 1));
             e.CloneStrokeBatch(Samples{{30, 18, 1}});
         }},
        {"recolor",
         [](EngineService& e) {
             RecolorConfig config;
             config.Size = 12;
             e.SetRecolorConfig(config);
             e.SetBrushColor({0, 0, 255, 255});
             ASSERT_FALSE(e.BeginRecolorStroke(6, 18));
             e.RecolorStrokeBatch(Samples{{30, 18, 1}});
         }},
        {"red eye",
         [](EngineService& e) {
             ASSERT_TRUE(e.BeginRedEyeStroke());
             e.RedEyeStrokeBatch(Samples{{6, 18, 1}, {30, 18, 1}}, 12, 1, 0.5f);
         }},
    };
    for (const PaintTool& stroke : strokes) {
        SCOPED_TRACE(stroke.Name);
        test::ServiceFixture f(96, 64);
        EngineService& e = *f.Service;
        BrushTip tip;
        tip.Size = 12;
        e.SetBrush(tip, {230, 20, 20, 255}, false);
        test::MakePatchyLayer(e, true);
        const test::SeenLayer start = test::SeenLayer::Of(e);
        e.BeginStroke(first[0].X, first[0].Y, 1);
        e.StrokeBatch(first);
        e.EndStroke();
        const test::SeenLayer painted = test::SeenLayer::Of(e);
        stroke.Paint(e);
        e.Undo();
        EXPECT_FALSE(f.E().Painting().StrokeActive());
        EXPECT_TRUE(test::SeenLayer::Of(e) == painted) << "the running stroke undone";
        e.Undo();
        EXPECT_TRUE(test::SeenLayer::Of(e) == start) << "the stroke before it undone";
        EXPECT_FALSE(e.CanUndo());
        e.Redo();
        EXPECT_TRUE(test::SeenLayer::Of(e) == painted);
        e.Redo();
        EXPECT_FALSE(test::SeenLayer::Of(e) == painted) << "the interrupted stroke comes back";
        EXPECT_FALSE(e.CanRedo());
    }
}

// A shape painted into a layer smaller than the canvas (the raster create
// mode, or mirror painting) lands where it was drawn on the canvas, the
// layer grown to hold it. It was drawn at the layer's own pixels as if the
// layer covered the canvas, shifted by the layer's offset and cut at its edge.
TEST(EngineServicePaintToolsTest, APaintedShapeLandsWhereItWasDrawnOnASmallerLayer) {
    test::ServiceFixture f(96, 64);
    EngineService& e = *f.Service;
    test::MakePatchyLayer(e);
    const Rgba yellow{240, 200, 20, 255};
    RectShape shape;
    shape.X1 = 8, shape.Y1 = 40, shape.X2 = 88, shape.Y2 = 56;
    shape.Stroke = 2, shape.Color = yellow, shape.Fill = true, shape.FillColor = yellow;
    e.DrawSymmetricVectorShape(shape);
    const test::SeenLayer seen = test::SeenLayer::Of(e);
    const auto at = [&](int x, int y) {
        const uint8_t* p = &seen.Canvas[(static_cast<size_t>(y) * 96 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    for (const int x : {12, 30, 50, 84}) EXPECT_EQ(at(x, 48), yellow) << x;
    EXPECT_EQ(at(50, 61), (Rgba{0, 0, 0, 0})) << "below the shape";
    EXPECT_EQ(at(24, 20), (Rgba{12, 20, 200, 255})) << "the layer's own pixels";
    EXPECT_LE(seen.OffsetX, 8);
    EXPECT_GE(seen.OffsetY + seen.Height, 56);
}

// Every painting tool on a layer with an effect inside a group with an
// effect: the canvas shows after the stroke, its undo and its redo what the
// saved document shows when it is opened afresh.
TEST(EngineServicePaintToolsTest, EveryToolRefreshesTheEffectsOfItsLayerAndItsGroup) {
    test::TempFolder folder;
    const auto stroke = fxtest::Effect("Stroke", [](LayerEffect& effect) {
        effect.SetColor({0, 0, 255, 255});
        effect.SetSize(3);
        effect.SetPosition(StrokePosition::Outside);
    });
    const auto shadow = fxtest::Effect("DropShadow", [](LayerEffect& effect) {
        effect.SetColor({0, 0, 0, 255});
        effect.SetDistance(5);
        effect.SetSize(2);
    });
    for (const PaintTool& tool : Tools()) {
        SCOPED_TRACE(tool.Name);
        test::ServiceFixture f(96, 64);
        EngineService& e = *f.Service;
        BrushTip tip;
        tip.Size = 10;
        e.SetBrush(tip, {16, 224, 64, 255}, false);
        test::MakePatchyLayer(e, tool.WholeCanvasLayer);
        const uint64_t painted = e.ActiveLayerId();
        e.CommitLayerEffects(painted, {stroke});
        const uint64_t group = f.E().LayerList().GroupLayers(std::vector<uint64_t>{painted}, "Group");
        e.CommitLayerEffects(group, {shadow});
        f.E().LayerList().SetActiveLayer(painted);
        e.RefreshComposite();
        const auto shownAfresh = [&] {
            const std::filesystem::path file = folder.Path() / "painted.zamo";
            f.E().Files().SaveNative(file);
            test::ServiceFixture reopened(8, 8);
            reopened.E().Files().LoadNative(file);
            reopened.Service->RefreshComposite();
            return reopened.Shown();
        };
        tool.Paint(e);
        f.E().History().CommitPendingStrokeHistory();
        e.RefreshComposite();
        EXPECT_TRUE(f.Shown() == shownAfresh()) << "painted";
        e.Undo();
        e.RefreshComposite();
        EXPECT_TRUE(f.Shown() == shownAfresh()) << "undone";
        e.Redo();
        e.RefreshComposite();
        EXPECT_TRUE(f.Shown() == shownAfresh()) << "redone";
    }
}

}  // namespace
}  // namespace zamo
