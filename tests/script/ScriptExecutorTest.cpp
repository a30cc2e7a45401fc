/*
 * Tests how script actions change an engine: name and colour parsing, layer lookup, brush
 * settings, history entries, and what is left after a stop or a failure. Most tests build action
 * lists by hand and run them through Fixture on a real 800 x 600 engine, then read its document
 * and history. The failure test instead gives Run a small engine of its own, RefusingEngine, which
 * rejects a layer on demand and records the ones it accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brush/BrushTip.h"
#include "document/VectorShape.h"
#include "engine/Engine.h"
#include "script/ScriptExecutor.h"
#include "script/ScriptExecutorRun.h"

namespace zamo {
namespace {

using namespace ScriptExecutor;

// The engine's members a run uses; adding the layer "Refused" fails.
struct RefusingEngine {
    std::vector<std::string> Added;
    Rgba BrushColor{0, 0, 0, 255};
    std::pair<int32_t, int32_t> GetCanvasSize() const { return {10, 10}; }
    // Throws before recording, so Added lists only layers that were really made. Ids count from 1,
    // which keeps them apart from the 0 that ActiveLayerId returns.
    uint64_t AddLayer(const std::string& name) {
        if (name == "Refused") throw InvalidOperationError("layer refused");
        Added.push_back(name);
        return Added.size();
    }
    // Goes through AddLayer, so a vector layer named "Refused" fails in the same way.
    uint64_t AddVectorLayer(const std::string& name) { return AddLayer(name); }
    void SetActiveLayer(uint64_t) {}
    void SetLayerOpacity(uint64_t, float) {}
    void SetLayerBlendMode(uint64_t, BlendMode) {}
    void SetBrushTip(BrushTip&) {}
    void DrawStroke(std::span<const Point3>, StrokePoints) {}
    void DrawRect(float, float, float, float, const Rgba&, bool, float) {}
    // Takes the shapes, the painting, the layer list and the layer properties
    // itself, where an engine hands them to its vector, painting, layer-list
    // and layer-properties families.
    RefusingEngine& Vectors() { return *this; }
    RefusingEngine& Painting() { return *this; }
    RefusingEngine& LayerList() { return *this; }
    // The const overload lets code that holds the engine by const reference read the layer list.
    const RefusingEngine& LayerList() const { return *this; }
    RefusingEngine& LayerProperties() { return *this; }
    void AddVectorShape(const VectorShape&) {}
    uint64_t ActiveLayerId() const { return 0; }
    std::vector<uint64_t> GetAllLayerIds() const { return {}; }
    std::vector<LayerInfo> LayerInfos() const { return {}; }
};

struct Fixture {
    Engine E{"Untitled", 800, 600, true};
    const Document& Doc() const { return E.GetDocument(); }
    int32_t Entries() const { return Doc().History.EntryCount(); }
    // An index without an entry gives an empty label, so a wrong index shows as a failed
    // comparison.
    std::string Label(int32_t i) const { return Doc().History.EntryDescription(i).value_or(""); }
    void Run(std::vector<ScriptAction> actions) { ExecuteActions(E, actions); }
    const Layer& Top() const { return *Doc().Layers.back(); }
};

TEST(ScriptExecutorTest, NameTablesAndColours) {
    EXPECT_EQ(ParseBlendMode("Soft_Light"), BlendMode::SoftLight);
    EXPECT_EQ(ParseBlendMode("MULTIPLY"), BlendMode::Multiply);
    // Case and underscores are ignored but spaces are not trimmed, so this name matches nothing
    // and falls back to Normal.
    EXPECT_EQ(ParseBlendMode(" multiply"), BlendMode::Normal);
    EXPECT_EQ(ParseBlendMode("darker"), BlendMode::DarkerColor);
    EXPECT_EQ(ParseBlendMode("passthrough"), BlendMode::Normal);
    EXPECT_EQ(ParseBrushStyle("pen"), BrushStyle::InkPen);
    EXPECT_EQ(ParseBrushStyle("Wet_Paint"), BrushStyle::WetPaint);
    EXPECT_EQ(ParseBrushStyle("hard_round"), BrushStyle::Round);
    EXPECT_EQ(ParseBrushStyle("star"), BrushStyle::Round);
    // Leading # signs are skipped and the digits are read in pairs. "12345" gives 0x12 = 18 and
    // 0x34 = 52, and the single 5 counts as no pair, so blue is 0. A pair that is not hex gives 0,
    // a missing fourth pair leaves alpha at 255, and digits after the fourth pair are ignored.
    const struct {
        std::string Text;
        Rgba Expected;
    } colours[] = {
        {"##00ff00", {0, 255, 0, 255}},
        {"12345", {18, 52, 0, 255}},
        {"#FFF", {255, 0, 0, 255}},
        {"#1122334", {17, 34, 51, 255}},
        {"#11223344FF", {17, 34, 51, 68}},
        {"#G1 2zz", {0, 2, 0, 255}},
        {"", {0, 0, 0, 255}},
    };
    for (const auto& c : colours) EXPECT_EQ(HexToRgba(c.Text), c.Expected) << c.Text;
}

TEST(ScriptExecutorTest, LayerReferencesAreIndexesFirstThenNamesElseTheActiveLayer) {
    Fixture f;
    const uint64_t bottom = f.E.LayerList().GetAllLayerIds()[0];
    const uint64_t second = f.E.LayerList().AddLayer("1");
    const uint64_t top = f.E.LayerList().AddLayer("Top");
    EXPECT_EQ(FindLayerId(f.E, "1"), second);
    // Spaces around an index are trimmed; index 0 is the bottom layer.
    EXPECT_EQ(FindLayerId(f.E, " 2 "), top);
    EXPECT_EQ(FindLayerId(f.E, "0"), bottom);
    EXPECT_EQ(FindLayerId(f.E, "3"), std::nullopt);
    EXPECT_EQ(FindLayerId(f.E, "-1"), std::nullopt);
    // Names are compared with their case, unlike blend modes and brush styles.
    EXPECT_EQ(FindLayerId(f.E, "top"), std::nullopt);
    EXPECT_EQ(FindLayerId(f.E, "Top"), top);
    // The empty references act on the active layer, which the first action has just made the
    // second one. "9" matches neither an index nor a name, so the last action leaves the selection
    // alone.
    f.Run({SelectLayerAction{"1"}, SetLayerOpacityAction{"", 0.25f}, SetLayerBlendModeAction{"", "screen"},
           SelectLayerAction{"9"}});
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), second);
    EXPECT_EQ(f.Doc().Layers[1]->Opacity, 0.25f);
    EXPECT_EQ(f.Doc().Layers[1]->BlendMode, BlendMode::Screen);
    EXPECT_EQ(f.Doc().Layers[0]->BlendMode, BlendMode::Normal);
}

TEST(ScriptExecutorTest, BrushChangesStartFromADefaultTip) {
    Fixture f;
    // The second action gives only a size. It does not build on the first, so the opacity of 0.3
    // is gone and the default 1.0 is back.
    f.Run({SetBrushAction{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.3f},
           SetBrushAction{std::nullopt, 40.0f, std::nullopt, std::nullopt, std::nullopt}});
    const BrushTip& tip = f.E.Painting().GetBrushTip();
    EXPECT_EQ(tip.Size, 40.0f);
    EXPECT_EQ(tip.Hardness, 0.8f);
    EXPECT_EQ(tip.Opacity, 1.0f);
    EXPECT_EQ(tip.Spacing, 0.25f);
    EXPECT_EQ(tip.Style, BrushStyle::Round);
    // Sizes stay within what the brush engine paints.
    f.Run({SetBrushAction{"oil", 1e9f, std::nullopt, std::nullopt, std::nullopt}});
    // The requested 1e9 is cut to 500 and the run goes on without an error.
    EXPECT_EQ(f.E.Painting().GetBrushTip().Size, 500.0f);
    EXPECT_EQ(f.E.Painting().GetBrushTip().Style, BrushStyle::Oil);
    f.Run({SetForegroundColorAction{"#10203040"}});
    EXPECT_EQ(f.E.BrushColor, (Rgba{16, 32, 48, 64}));
}

TEST(ScriptExecutorTest, ARunRecordsOneEntryPerLayerStrokeRectangleAndPath) {
    Fixture f;
    // Entry indexes start at 0, so the count before the run is also the index of the first entry
    // the run adds.
    const int32_t before = f.Entries();
    const size_t layersBefore = f.Doc().Layers.size();
    f.Run({CreateLayerAction{"Paint", "raster"},
           PaintStrokeAction{{{0.1f, 0.4f}, {0.4f, 0.4f}}, "#FF0000", "round", 10, 1, 0.1f, 1},
           FillRasterRectAction{0.1001f, -0.5f, 0.5f, 0.25f, "#0000FF"},
           AddVectorPathAction{{{0, 0}, {1, 0}, {0.5f, 1}}, true, "#FF000080", "#000000", 1},
           FinishAction{"Script executed successfully"}});
    // Five actions give four entries, as FinishAction records nothing.
    ASSERT_EQ(f.Entries(), before + 4);
    EXPECT_EQ(f.Label(before), "Add Layer: Paint");
    EXPECT_EQ(f.Label(before + 1), "Brush Stroke (Round)");
    EXPECT_EQ(f.Label(before + 2), "Filled Rectangle");
    EXPECT_EQ(f.Label(before + 3), "Add Vector Shape ()");
    const Layer& paint = *f.Doc().Layers[layersBefore];
    // The stroke goes from 0.1 * 800 = 80 to 0.4 * 800 = 320 at row 0.4 * 600 = 240, so x = 160 is
    // on its line.
    EXPECT_EQ(paint.GetPixel(160, 240), (Rgba{255, 0, 0, 255}));
    // The rectangle runs from (80, 0) to (400, 150).
    EXPECT_EQ(paint.GetPixel(81, 1)[2], 255);
    // The action holds two corners, not a corner and a size: 0.5 * 800 = 400 is the right edge and
    // 0.25 * 600 = 150 the bottom. The top of -0.5 is cut to row 0.
    EXPECT_EQ(paint.GetPixel(399, 149)[2], 255);
    EXPECT_EQ(paint.GetPixel(78, 100)[3], 0);
    EXPECT_EQ(paint.GetPixel(402, 100)[3], 0);
    EXPECT_EQ(paint.GetPixel(200, 152)[3], 0);
    // The path came with a vector layer of its own; its fill ignores alpha.
    const Layer& shapes = f.Top();
    ASSERT_EQ(std::get<VectorData>(shapes.Data).Shapes.size(), 1u);
    const auto& path = std::get<FreePathShape>(std::get<VectorData>(shapes.Data).Shapes[0]);
    EXPECT_EQ(path.Pts, (std::vector<PointF>{{0, 0}, {800, 0}, {400, 600}}));
    EXPECT_EQ(path.FillColor, (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(path.Closed);
    // Four undos take back the whole run. The vector layer made for the path goes too, so it
    // belongs to the path's entry and has none of its own.
    for (int i = 0; i < 4; ++i) f.E.History().Undo();
    EXPECT_EQ(f.Doc().Layers.size(), layersBefore);
    // Undone entries stay in the history, so the count is still before + 4.
    EXPECT_EQ(f.Entries() - 1, before - 1 + 4);
}

// A scatter's points are marks apart also for the styles that paint a
// path's segments: a bristle scatter of two points leaves the space between
// them as it was, where the same two points as a path join them.
TEST(ScriptExecutorTest, AScatterPaintsItsPointsApartInOneEntry) {
    // Takes the highest alpha in a 17 x 17 square around the point, so a bristle mark with gaps at
    // its centre still counts. The square must lie inside the layer.
    auto paintedNear = [](const Layer& layer, int32_t x, int32_t y) {
        int alpha = 0;
        for (int32_t dy = -8; dy <= 8; ++dy)
            for (int32_t dx = -8; dx <= 8; ++dx) alpha = std::max<int>(alpha, layer.GetPixel(x + dx, y + dy)[3]);
        return alpha > 0;
    };
    // Runs the same two points twice, once with the scatter marker as spacing and once with an
    // ordinary value, so that only the spacing can explain a difference.
    for (const float spacing : {PaintStrokeAction::ScatterSpacing, 0.1f}) {
        SCOPED_TRACE(spacing);
        Fixture f;
        f.Run({CreateLayerAction{"Flowers", "raster"}});
        const int32_t before = f.Entries();
        f.Run({PaintStrokeAction{{{0.1f, 0.5f}, {0.6f, 0.5f}}, "#E84060", "bristle", 20, 1, spacing, 0.8f}});
        // Holds for both spacings: marks that stand apart still undo as one step.
        EXPECT_EQ(f.Entries(), before + 1);
        const Layer& layer = f.Top();
        EXPECT_TRUE(paintedNear(layer, 80, 300));
        EXPECT_TRUE(paintedNear(layer, 480, 300));
        // The points lie at x = 80 and x = 480, so 280 is halfway and 200 pixels from either, far
        // beyond a brush of size 20. Paint there can only come from a joined segment.
        EXPECT_EQ(paintedNear(layer, 280, 300), spacing < PaintStrokeAction::ScatterSpacing);
    }
}

TEST(ScriptExecutorTest, AFailureOrAStopEndsTheRunAndKeepsWhatWasApplied) {
    Fixture f;
    const size_t layersBefore = f.Doc().Layers.size();
    std::stop_source stop;
    stop.request_stop();
    const std::vector<ScriptAction> two{CreateLayerAction{"A", "raster"}, CreateLayerAction{"B", "raster"}};
    // The stop was requested before the run began and not even layer A appears, so the token is
    // checked ahead of the first action.
    EXPECT_THROW(ExecuteActions(f.E, two, stop.get_token()), OperationCanceledError);
    EXPECT_EQ(f.Doc().Layers.size(), layersBefore);
    // An engine failure stops the run at its action; what came before stays.
    RefusingEngine refusing;
    // FinishAction does not end the run: the action after it is still tried. It also counts in the
    // numbering, which starts at 0, so the refused layer is action 2.
    const std::vector<ScriptAction> run{CreateLayerAction{"A", "raster"}, FinishAction{},
                                        CreateLayerAction{"Refused", "raster"}, CreateLayerAction{"C", "raster"}};
    try {
        // The default stop token can never be stopped, so the engine's error is the only thing
        // that can end this run early.
        ScriptExecutor::Run(refusing, run, {});
        ADD_FAILURE() << "no failure";
    } catch (const ScriptExecutionError& e) {
        EXPECT_EQ(e.ActionIndex(), 2u);
        EXPECT_EQ(e.Message(), "layer refused");
    }
    // Layer C is missing because nothing after the failed action is tried, and A stays because the
    // run takes nothing back.
    EXPECT_EQ(refusing.Added, (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace zamo
