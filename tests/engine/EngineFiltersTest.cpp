#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"
#include "filter/FilterOps.h"
#include "filter/PluginRegistry.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

struct Fixture {
    Engine E{"Untitled", 6, 4, true};
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L(size_t index = 0) { return *Doc().Layers[index]; }
    int32_t Entries() { return Doc().History.EntryCount(); }
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
    // A recognisable gradient with varied alpha.
    void Paint(size_t index = 0, int seed = 0) {
        auto& px = L(index).Pixels;
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 37 + seed * 11) % 251);
    }
};

TEST(EngineFiltersTest, AFilterRunsInsideTheSelectionAndIsOneUndoStep) {
    Fixture s;
    s.Paint();
    const Bytes before = s.L().Pixels;
    auto events = Listen(s.E);
    Bytes selection(6 * 4, 0);
    std::fill(selection.begin(), selection.begin() + 12, uint8_t{200});  // the top two rows
    EngineTestAccess::SetSelection(s.E, selection);

    s.E.Filters().ApplyFilter("invert", nullptr);
    for (size_t i = 0; i < before.size(); ++i) {
        const bool selected = i / 4 < 12 && i % 4 != 3;
        EXPECT_EQ(s.L().Pixels[i], selected ? 255 - before[i] : before[i]) << i;
    }
    ASSERT_EQ(s.Entries(), 1);
    EXPECT_EQ(s.Label(0), "Filter: invert");
    EXPECT_EQ(events->Seen.back(),
              (std::pair<std::string, std::string>{"filter_applied", R"({"filter":"invert","changed":true})"}));
    s.E.History().Undo();
    EXPECT_EQ(s.L().Pixels, before);

    // Nothing selected: no step, but the event still says what happened.
    EngineTestAccess::SetSelection(s.E, Bytes(6 * 4, 0));
    s.E.Filters().ApplyFilter("invert", nullptr);
    EXPECT_EQ(s.L().Pixels, before);
    EXPECT_EQ(s.Entries(), 1);
    EXPECT_TRUE(s.E.GetDocument().History.CanRedo()) << "no step was pushed over the undone one";
    EXPECT_EQ(events->Seen.back().second, R"({"filter":"invert","changed":false})");
}

// Inside a selection the job copies only what the filter reads (the
// selection's bounds grown by the filter's reach) and records only the
// selection's bounds; the pixels must be those of the filter run on the whole
// layer with the unselected pixels put back, at the layer's edges as well
// (where the window's edge is the layer's) as inside it. The rectangles keep
// off the pattern's few fully transparent pixels, whose colour the fade's
// blend does not keep.
TEST(EngineFiltersTest, ASelectionBoundedFilterEqualsTheWholeLayerRunAndRecordsItsBounds) {
    constexpr uint32_t W = 48, H = 36;
    struct Case {
        const char* Id;
        const char* Params;
        PixelRect Selected;
        int32_t Reach;
    };
    const Case cases[] = {
        {"gaussian_blur", R"({"radius": 2})", {20, 14, 27, 19}, 6},
        {"gaussian_blur", R"({"radius": 3.5})", {0, 0, 6, 5}, 11},
        {"unsharp_mask", R"({"radius": 1.5, "amount": 2})", {41, 30, 48, 36}, 5},
        {"median_filter", R"({"radius": 3})", {10, 0, 30, 4}, 3},
        {"median_filter", R"({"radius": 1})", {5, 20, 9, 31}, 1},
        {"box_blur", R"({"radius": 4})", {22, 5, 31, 12}, 4},
        {"invert", "{}", {12, 8, 19, 13}, 0},
        {"levels", R"({"in_min": 0.2, "gamma": 1.4})", {3, 30, 11, 36}, 0},
        {"curves", R"({"points": [[0, 30], [200, 120]]})", {30, 3, 40, 9}, 0},
        {"brightness_contrast", R"({"brightness": 25, "contrast": -10})", {0, 10, 8, 20}, 0},
        {"brightness_contrast", R"({"use_classic": true, "brightness": -30, "contrast": 40})", {9, 9, 15, 16}, 0},
        {"motion_blur", R"({"distance": 6, "angle": 30})", {18, 12, 30, 22}, 6},
        {"gaussian_blur_gamma", R"({"radius": 1.5})", {40, 0, 48, 7}, 5},
        {"box_blur_gamma", R"({"radius": 2})", {14, 25, 22, 31}, 2},
        {"oil_paint", R"({"radius": 3, "levels": 12})", {30, 24, 40, 33}, 3},
        {"dehaze", R"({"strength": 0.7})", {1, 1, 9, 6}, 0},
        {"bitmap", R"({"threshold": 100})", {2, 31, 10, 36}, 0},
    };
    // The filter job (the Filter menu's road, its pixel work on a worker)
    // and ApplyFilter (the dialogs' road, which filters the layer in place).
    for (const bool throughJob : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Id) + (throughJob ? ", job" : ", in place"));
            Engine engine{"Untitled", W, H, true};
            Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
            for (size_t i = 0; i < layer.Pixels.size(); ++i)
                layer.Pixels[i] = static_cast<uint8_t>((i * 7919 + (i >> 5) * 131) % 256);
            const Bytes original = layer.Pixels;
            // A soft-edged, ragged selection: its bounds are the case's rectangle.
            Bytes selection(W * H, 0);
            const PixelRect& r = c.Selected;
            for (int32_t y = r.Y0; y < r.Y1; ++y)
                for (int32_t x = r.X0; x < r.X1; ++x)
                    if ((x + y) % 3 != 0 || x == r.X0 || y == r.Y0 || x == r.X1 - 1 || y == r.Y1 - 1)
                        selection[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(1 + (x * 5 + y) % 255);
            EngineTestAccess::SetSelection(engine, selection);
            const JsonValue params = ParseJson(c.Params);

            auto reference = Layer::CloneLayer(layer);
            ASSERT_TRUE(FilterOps::ApplyFilterRegistered(*reference, c.Id, &params));
            for (size_t i = 0; i < selection.size(); ++i)
                if (selection[i] == 0) std::copy_n(original.begin() + 4 * i, 4, reference->Pixels.begin() + 4 * i);
            ASSERT_NE(reference->Pixels, original) << "the case changes the selected pixels";
            if (throughJob) {
                FilterJob prepared = engine.Filters().PrepareFilter(c.Id, std::make_shared<const JsonValue>(params));
                EXPECT_EQ(prepared.Bounds, r);
                EXPECT_EQ(prepared.Window,
                          PixelRect::Clamped(r.X0 - c.Reach, r.Y0 - c.Reach, r.X1 + c.Reach, r.Y1 + c.Reach, W, H))
                    << "the job copies the bounds grown by the filter's reach";
                EngineFilters::RunFilter(prepared);
                EXPECT_TRUE(engine.Filters().CommitFilter(prepared));
            } else {
                engine.Filters().ApplyFilter(c.Id, &params);
            }
            EXPECT_EQ(layer.Pixels, reference->Pixels);

            const auto& history = EngineTestAccess::Doc(engine).History;
            ASSERT_EQ(history.EntryCount(), 1);
            const int64_t boundsBytes = r.Width() * r.Height() * 4;
            EXPECT_LE(history.TotalBytes(), 2 * boundsBytes + 1024) << "the entry holds the bounds, not the layer";
            ASSERT_TRUE(engine.Filters().CanFade());
            engine.Filters().PreviewFade(BlendMode::Normal, 0.0f);
            EXPECT_EQ(layer.Pixels, original) << "the fade blends over the bounds";
            engine.Filters().CancelFade();
            EXPECT_EQ(layer.Pixels, reference->Pixels);
            engine.History().Undo();
            EXPECT_EQ(layer.Pixels, original);
            engine.History().Redo();
            EXPECT_EQ(layer.Pixels, reference->Pixels);
        }
}

// A small selection across the corner where four 256-pixel tiles meet, on a
// layer of several tiles: the entry holds the selection's bounds only, undo
// gives back the layer's bytes and the composite, redo the filtered ones,
// and a history filled past its cap by such filters stays the size of its
// entries.
TEST(EngineFiltersTest, ARegionFilterAcrossTileEdgesUndoesExactlyAndRecordsItsBounds) {
    constexpr uint32_t W = 600, H = 300;
    const PixelRect r{241, 249, 270, 263};
    const int64_t boundsBytes = r.Width() * r.Height() * 4;
    for (const char* id : {"box_blur", "invert"}) {
        SCOPED_TRACE(id);
        Engine engine{"Untitled", W, H, true};
        Document& doc = EngineTestAccess::Doc(engine);
        Layer& layer = *doc.Layers[0];
        for (size_t i = 0; i < layer.Pixels.size(); ++i)
            layer.Pixels[i] = static_cast<uint8_t>((i * 7919 + (i >> 7) * 31) % 256);
        engine.Rendering().ResetTileLayersFromDocument();
        const Bytes original = layer.Pixels;
        const Bytes originalComposite = engine.Rendering().GetCompositePixels();
        Bytes selection(size_t{W} * H, 0);
        for (int32_t y = r.Y0; y < r.Y1; ++y)
            for (int32_t x = r.X0; x < r.X1; ++x)
                selection[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(x == r.X0 ? 90 : 255);
        EngineTestAccess::SetSelection(engine, selection);
        const JsonValue params = ParseJson(R"({"radius": 3})");

        engine.Filters().ApplyFilter(id, &params);
        const Bytes filtered = layer.Pixels;
        ASSERT_NE(filtered, original);
        for (int32_t y = 0; y < static_cast<int32_t>(H); ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(W); ++x)
                if (x < r.X0 || x >= r.X1 || y < r.Y0 || y >= r.Y1) {
                    const size_t at = (static_cast<size_t>(y) * W + x) * 4;
                    ASSERT_TRUE(std::equal(&filtered[at], &filtered[at] + 4, &original[at])) << x << "," << y;
                }
        const Bytes filteredComposite = engine.Rendering().GetCompositePixels();
        ASSERT_EQ(doc.History.EntryCount(), 1);
        EXPECT_LE(doc.History.TotalBytes(), 2 * boundsBytes + 1024) << "the entry holds the bounds, not the layer";

        engine.History().Undo();
        EXPECT_EQ(layer.Pixels, original);
        EXPECT_EQ(engine.Rendering().GetCompositePixels(), originalComposite);
        engine.History().Redo();
        EXPECT_EQ(layer.Pixels, filtered);
        EXPECT_EQ(engine.Rendering().GetCompositePixels(), filteredComposite);

        // Past the history's cap (inverts, which always change the pixels)
        // the oldest entries go and nothing else is held; undoing every kept
        // entry reaches the state the newest evicted one left.
        constexpr int32_t Applied = Document::HistoryMaxEntries + 6;
        Bytes baked;
        for (int32_t n = 2; n <= Applied; ++n) {
            engine.Filters().ApplyFilter("invert", nullptr);
            if (n == Applied - Document::HistoryMaxEntries) baked = layer.Pixels;
        }
        EXPECT_EQ(doc.History.EntryCount(), Document::HistoryMaxEntries);
        EXPECT_EQ(doc.History.NodeCount(), static_cast<size_t>(Document::HistoryMaxEntries));
        EXPECT_LE(doc.History.HeldBytes(), Document::HistoryMaxEntries * (2 * boundsBytes + 1024));
        const Bytes latest = layer.Pixels;
        engine.History().JumpToHistory(-1);
        EXPECT_EQ(layer.Pixels, baked);
        engine.History().JumpToHistory(Document::HistoryMaxEntries - 1);
        EXPECT_EQ(layer.Pixels, latest);
    }
}

// An invert within a selection is its own inverse, so its entry keeps the
// selection's runs rather than the pixels it replaced (an entry of a few
// hundred bytes where the pixels take the bounds' four bytes a pixel), a
// feathered selection as well, as filters choose every pixel whose byte is
// not zero. Undo and redo apply it again, and must give back every state
// exactly: across later edits of other selections, a move of the layer and
// its deletion undone first, with yet another selection active at undo time.
// A selection of more runs than it keeps records the pixels, and restores as
// exactly.
TEST(EngineFiltersTest, AnInvertWithinASelectionUndoesByItselfExactlyAcrossOtherEdits) {
    constexpr int32_t W = 40, H = 30;
    const PixelRect bounds{5, 4, 29, 21};
    const int64_t boundsBytes = bounds.Width() * bounds.Height() * 4;
    struct Case {
        const char* Name;
        uint8_t (*Byte)(int32_t x, int32_t y);  // within bounds
        bool KeepsPixels;
    };
    const Case cases[] = {
        {"rectangle", [](int32_t, int32_t) -> uint8_t { return 255; }, false},
        {"ring", [](int32_t x, int32_t y) -> uint8_t { return x >= 10 && x < 20 && y >= 8 && y < 15 ? 0 : 255; },
         false},
        {"feathered", [](int32_t x, int32_t y) -> uint8_t { return static_cast<uint8_t>(1 + (x * 37 + y * 11) % 254); },
         false},
        {"checkerboard", [](int32_t x, int32_t y) -> uint8_t { return (x + y) % 2 ? 255 : 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine engine{"Untitled", W, H, true};
        Document& doc = EngineTestAccess::Doc(engine);
        const uint64_t id = doc.Layers[0]->Id;
        const auto layer = [&]() -> Layer& { return *doc.GetLayerByIdMut(id); };
        for (size_t i = 0; i < layer().Pixels.size(); ++i)
            layer().Pixels[i] = static_cast<uint8_t>((i * 7919 + (i >> 5) * 31) % 256);
        Bytes mask(size_t{W} * H, 0);
        for (int32_t y = bounds.Y0; y < bounds.Y1; ++y)
            for (int32_t x = bounds.X0; x < bounds.X1; ++x) mask[static_cast<size_t>(y) * W + x] = c.Byte(x, y);
        std::vector<Bytes> states{layer().Pixels};
        const auto keep = [&] { states.push_back(layer().Pixels); };

        EngineTestAccess::SetSelection(engine, mask);
        engine.Filters().ApplyFilter("invert", nullptr);
        keep();
        for (size_t i = 0; i < states[0].size(); ++i)
            ASSERT_EQ(states[1][i], mask[i / 4] != 0 && i % 4 != 3 ? 255 - states[0][i] : states[0][i]) << i;
        ASSERT_EQ(doc.History.EntryCount(), 1);
        if (c.KeepsPixels)
            EXPECT_GE(doc.History.TotalBytes(), boundsBytes);
        else
            EXPECT_LT(doc.History.TotalBytes(), boundsBytes / 2);

        // Other edits: a blur and two inverts of another selection, a move,
        // and the layer's deletion undone.
        Bytes other(size_t{W} * H, 0);
        for (int32_t y = 0; y < 12; ++y) std::fill_n(other.begin() + y * W + 14, 20, uint8_t{255});
        EngineTestAccess::SetSelection(engine, other);
        const JsonValue radius = ParseJson(R"({"radius": 1})");
        engine.Filters().ApplyFilter("box_blur", &radius);
        keep();
        engine.Filters().ApplyFilter("invert", nullptr);
        keep();
        // The same invert again, whose entry shares the edit of the one before.
        engine.Filters().ApplyFilter("invert", nullptr);
        keep();
        engine.Transforms().TranslateLayer(id, "Move", 3, 2);
        engine.LayerList().AddLayer("above");
        engine.LayerList().DeleteLayer(id);
        engine.History().Undo();
        ASSERT_EQ(layer().Pixels, states.back());
        ASSERT_EQ(layer().OffsetX, 3);
        engine.History().Undo();
        engine.History().Undo();
        EXPECT_EQ(layer().OffsetX, 0);
        EXPECT_EQ(layer().OffsetY, 0);

        // Undone and redone under a selection of their own.
        EngineTestAccess::SetSelection(engine, Bytes(size_t{W} * H, 255));
        for (size_t n = states.size() - 1; n > 0; --n) {
            engine.History().Undo();
            ASSERT_EQ(layer().Pixels, states[n - 1]) << "undone to " << n - 1;
        }
        EngineTestAccess::SetSelection(engine, other);
        for (size_t n = 1; n < states.size(); ++n) {
            engine.History().Redo();
            ASSERT_EQ(layer().Pixels, states[n]) << "redone to " << n;
        }
        engine.History().JumpToHistory(-1);
        EXPECT_EQ(layer().Pixels, states[0]);
    }
}

// A self-inverse filter made again reuses the edit it made only with the
// same parameters: a curve that inverts, one that does not (which keeps the
// pixels it replaced), the inverting one again and invert over one
// selection, then invert and the inverting curve after one new selection
// after another (rectangles, whose runs the selection refills in place, the
// same one twice, one inside the one before, and a selection with a hole
// between them) each give the masked filter's pixels, and undo and redo
// take them back and forth one by one.
TEST(EngineFiltersTest, ARepeatedSelfInverseFilterFollowsItsParametersAndTheSelection) {
    constexpr int32_t W = 40, H = 30;
    Engine engine{"Untitled", W, H, true};
    Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    for (size_t i = 0; i < layer.Pixels.size(); ++i) layer.Pixels[i] = static_cast<uint8_t>((i * 7919) % 256);
    Bytes block(size_t{W} * H, 0), holed(size_t{W} * H, 0);
    for (int32_t y = 4; y < 21; ++y) std::fill_n(block.begin() + y * W + 5, 24, uint8_t{255});
    for (int32_t y = 3; y < 20; ++y)
        for (int32_t x = 2; x < 30; ++x) holed[static_cast<size_t>(y) * W + x] = x > 8 && x < 14 && y > 6 ? 0 : 255;
    const JsonValue inverting = ParseJson(R"({"points": [[0, 255], [255, 0]]})");
    const JsonValue other = ParseJson(R"({"points": [[0, 250], [255, 0]]})");
    // A mask handed in, or a rectangle made, before the filter; neither keeps the selection.
    const struct {
        const Bytes* Mask;
        PixelRect Rect;
        const char* Id;
        const JsonValue* Parameters;
    } steps[] = {{&block, {}, "curves", &inverting},
                 {nullptr, {}, "curves", &inverting},
                 {nullptr, {}, "curves", &other},
                 {nullptr, {}, "curves", &inverting},
                 {nullptr, {}, "invert", nullptr},
                 {nullptr, {}, "invert", nullptr},
                 {nullptr, {4, 4, 20, 12}, "invert", nullptr},
                 {nullptr, {6, 5, 22, 13}, "invert", nullptr},
                 {nullptr, {6, 5, 22, 13}, "invert", nullptr},
                 {nullptr, {7, 6, 9, 8}, "curves", &inverting},
                 {&holed, {}, "curves", &inverting},
                 {nullptr, {0, 0, W, H}, "invert", nullptr},
                 {nullptr, {4, 4, 20, 12}, "invert", nullptr}};
    std::vector<Bytes> states{layer.Pixels};
    for (const auto& step : steps) {
        const PixelRect& r = step.Rect;
        if (step.Mask) EngineTestAccess::SetSelection(engine, *step.Mask);
        if (!r.IsEmpty())
            engine.Selection().CreateSelectionRect(r.X0, r.Y0, r.X1 - 1, r.Y1 - 1, SelectionMode::Replace);
        auto expected = Layer::CloneLayer(layer);
        ASSERT_TRUE(
            FilterOps::ApplyFilterMasked(*expected, step.Id, *engine.Selection().GetSelectionMask(), step.Parameters));
        engine.Filters().ApplyFilter(step.Id, step.Parameters);
        ASSERT_EQ(layer.Pixels, expected->Pixels) << states.size();
        states.push_back(layer.Pixels);
    }
    for (size_t n = states.size() - 1; n > 0; --n) {
        engine.History().Undo();
        ASSERT_EQ(layer.Pixels, states[n - 1]) << "undone to " << n - 1;
    }
    for (size_t n = 1; n < states.size(); ++n) {
        engine.History().Redo();
        ASSERT_EQ(layer.Pixels, states[n]) << "redone to " << n;
    }
}

// A filter that leaves the selection as it is (a blur of one colour, a blur
// that has settled) records nothing and gives the buffer it took for the
// entry back to the document's pool, where the next such filter finds it.
TEST(EngineFiltersTest, AFilterThatChangesNothingGivesItsBufferBack) {
    constexpr int32_t W = 120, H = 90, X0 = 30, Y0 = 20, Side = 40;
    Engine engine{"Untitled", W, H, true};
    Document& doc = EngineTestAccess::Doc(engine);
    Layer& layer = *doc.Layers[0];
    std::fill(layer.Pixels.begin(), layer.Pixels.end(), uint8_t{120});
    const Bytes before = layer.Pixels;
    Bytes mask(size_t{W} * H, 0);
    for (int32_t y = Y0; y < Y0 + Side; ++y) std::fill_n(mask.begin() + y * W + X0, Side, uint8_t{255});
    EngineTestAccess::SetSelection(engine, mask);
    const JsonValue box = ParseJson(R"({"radius": 3})");
    const size_t bytes = size_t{Side} * Side * 4;
    for (int i = 0; i < 3; ++i) {
        engine.Filters().ApplyFilter("box_blur", &box);
        EXPECT_EQ(layer.Pixels, before) << i;
        EXPECT_EQ(doc.History.EntryCount(), 0) << i;
        EXPECT_EQ(doc.HistoryBuffers->KeptBytes(), bytes) << i;
    }
}

// The selection's bounds are kept with it: every change of the selection
// gives the next filter the new bounds, and a layer placed away from the
// canvas's corner records the bounds of the part of the selection it holds.
TEST(EngineFiltersTest, TheRecordedBoundsFollowTheSelectionAndTheLayersPlace) {
    constexpr uint32_t W = 40, H = 30;
    Engine engine{"Untitled", W, H, true};
    Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    layer.Width = 24, layer.Height = 20, layer.OffsetX = 10, layer.OffsetY = 6;
    layer.Pixels.assign(24 * 20 * 4, 0);
    for (size_t i = 0; i < layer.Pixels.size(); ++i) layer.Pixels[i] = static_cast<uint8_t>((i * 7919) % 256);
    engine.Rendering().ResetTileLayersFromDocument();
    const auto recorded = [&](const char* id) {
        const FilterJob job = engine.Filters().PrepareFilter(id, nullptr);
        return job.Bounds;
    };
    const auto canvasRect = [&](PixelRect r) {
        Bytes mask(W * H, 0);
        for (int32_t y = r.Y0; y < r.Y1; ++y)
            for (int32_t x = r.X0; x < r.X1; ++x) mask[static_cast<size_t>(y) * W + x] = 255;
        return mask;
    };
    // Partly beyond the layer's right and lower edges: the part on the layer.
    EngineTestAccess::SetSelection(engine, canvasRect({30, 20, 38, 29}));
    EXPECT_EQ(recorded("invert"), (PixelRect{20, 14, 24, 20}));
    // Two pieces, one of them off the layer: the bounds of the one it holds.
    Bytes pieces = canvasRect({1, 1, 5, 5});
    pieces[static_cast<size_t>(12) * W + 15] = 9;
    EngineTestAccess::SetSelection(engine, pieces);
    EXPECT_EQ(recorded("box_blur"), (PixelRect{5, 6, 6, 7}));
    // Edits in place and replacements alike move the bounds.
    engine.Selection().SelectionGrow(2);
    EXPECT_EQ(recorded("median_filter"), (PixelRect{3, 4, 8, 9}));
    engine.Selection().CreateSelectionRect(12, 8, 13, 9, SelectionMode::Replace);
    EXPECT_EQ(recorded("invert"), (PixelRect{2, 2, 4, 4}));
    engine.Selection().SelectionAll();
    EXPECT_EQ(recorded("invert"), (PixelRect{0, 0, 24, 20}));
    // Nothing of the selection on the layer: nothing to record.
    EngineTestAccess::SetSelection(engine, canvasRect({0, 0, 8, 4}));
    EXPECT_TRUE(recorded("invert").IsEmpty());

    // And the filter within such a selection gives the pixels the masked
    // filter gives on the layer with the layer's cut of the selection.
    EngineTestAccess::SetSelection(engine, canvasRect({6, 2, 19, 15}));
    Bytes local(24 * 20, 0);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) local[static_cast<size_t>(y) * 24 + x] = 255;
    const JsonValue params = ParseJson(R"({"radius": 2})");
    auto reference = Layer::CloneLayer(layer);
    ASSERT_TRUE(FilterOps::ApplyFilterMasked(*reference, "box_blur", local, &params));
    engine.Filters().ApplyFilter("box_blur", &params);
    EXPECT_EQ(layer.Pixels, reference->Pixels);
}

TEST(EngineFiltersTest, ABoundedJobFailsOnBadParametersAndYieldsToALaterEdit) {
    Fixture s;
    s.Paint();
    const Bytes before = s.L().Pixels;
    Bytes selection(6 * 4, 0);
    selection[7] = 255;
    EngineTestAccess::SetSelection(s.E, selection);
    const JsonValue bad = ParseJson(R"({"radius": "wide"})");
    EXPECT_ANY_THROW(s.E.Filters().ApplyFilter("gaussian_blur", &bad));
    EXPECT_EQ(s.L().Pixels, before);
    EXPECT_EQ(s.Entries(), 0);

    // Nothing selected: the filter still reads its parameters.
    EngineTestAccess::SetSelection(s.E, Bytes(6 * 4, 0));
    EXPECT_ANY_THROW(s.E.Filters().ApplyFilter("gaussian_blur", &bad));
    EXPECT_EQ(s.Entries(), 0);

    EngineTestAccess::SetSelection(s.E, selection);
    FilterJob job = s.E.Filters().PrepareFilter("median_filter", nullptr);
    EngineFilters::RunFilter(job);
    EngineTestAccess::PaintPixel(s.E, 0, 0, 0, Rgba{1, 2, 3, 4});
    const Bytes painted = s.L().Pixels;
    EXPECT_FALSE(s.E.Filters().CommitFilter(job)) << "the layer changed while the filter ran";
    EXPECT_EQ(s.L().Pixels, painted);
    EXPECT_EQ(s.Entries(), 0);
}

TEST(EngineFiltersTest, APreviewChangesThePixelsWithoutHistory) {
    Fixture s;
    s.Paint();
    const Bytes before = s.L().Pixels;
    const JsonValue params = ParseJson(R"({"radius": 1})");
    EXPECT_TRUE(s.E.Filters().ApplyFilterPreview("box_blur", &params));
    EXPECT_NE(s.L().Pixels, before);
    EXPECT_EQ(s.Entries(), 0);
    s.L().Locked = true;
    EXPECT_FALSE(s.E.Filters().ApplyFilterPreview("invert", nullptr)) << "a locked layer is not previewed";
}

TEST(EngineFiltersTest, RefusalsAndFailuresLeaveTheLayerAndHistoryAlone) {
    {
        Fixture s;
        s.L().Locked = true;
        s.L().Type = LayerType::Text;
        try {
            s.E.Filters().ApplyFilter("invert", nullptr);
            FAIL();
        } catch (const InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "Cannot apply filter 'invert': Active layer is locked.");
        }
    }
    {
        Fixture s;
        s.L().Type = LayerType::Vector;
        try {
            s.E.Filters().ApplyFilter("blur_it", nullptr);
            FAIL();
        } catch (const InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "Cannot apply filter 'blur_it': Active layer is not an editable raster layer.");
        }
    }
    {
        // An adjustment layer's own pixels are never shown.
        Fixture s;
        s.Paint();
        const Bytes before = s.L().Pixels;
        s.L().Adjustment = Adjustment{};
        try {
            s.E.Filters().ApplyFilter("invert", nullptr);
            FAIL();
        } catch (const InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "Cannot apply filter 'invert': Active layer is not an editable raster layer.");
        }
        EXPECT_EQ(s.L().Pixels, before);
        EXPECT_EQ(s.Entries(), 0);
    }
    {
        Fixture s;
        s.Doc().Layers.clear();
        EXPECT_THROW(s.E.Filters().ApplyFilter("invert", nullptr), InvalidOperationError);
    }
    // A plugin that fails half way through its work in place.
    PluginRegistry::ResetForTesting();
    struct Breaks final : IFilterPlugin {
        std::string Id() const override { return "breaks"; }
        std::string Label() const override { return "Breaks"; }
        void Apply(Bytes& rgba, int32_t, int32_t, const JsonValue*) override {
            std::fill(rgba.begin(), rgba.begin() + 8, uint8_t{0});
            throw std::runtime_error("out of ink");
        }
    };
    PluginRegistry::RegisterFilter(std::make_shared<Breaks>());
    for (const char* id : {"breaks", "no_such_filter"}) {
        Fixture s;
        s.Paint();
        const Bytes before = s.L().Pixels;
        EXPECT_ANY_THROW(s.E.Filters().ApplyFilter(id, nullptr)) << id;
        EXPECT_EQ(s.L().Pixels, before) << id;
        EXPECT_EQ(s.Entries(), 0) << id;
    }
    PluginRegistry::ResetForTesting();
}

TEST(EngineFiltersTest, ApplyImageBlendsTheChosenChannel) {
    Fixture s;
    s.Paint(0, 1);
    const uint64_t source = s.E.LayerList().AddLayer("Source");
    s.Paint(1, 2);
    s.E.LayerList().SetActiveLayer(s.L(0).Id);
    EXPECT_THROW(s.E.Filters().ApplyImage(source, ApplyImageChannel::Rgb, BlendMode::Normal, 1.5f, false, false),
                 ArgumentOutOfRangeError);
    EXPECT_THROW(s.E.Filters().ApplyImage(source, ApplyImageChannel::Rgb, BlendMode::PassThrough, 1, false, false),
                 ArgumentError);
    EXPECT_FALSE(s.E.Filters().ApplyImage(source, ApplyImageChannel::Rgb, BlendMode::Normal, 0, false, false));
    EXPECT_FALSE(s.E.Filters().ApplyImage(9999, ApplyImageChannel::Rgb, BlendMode::Normal, 1, false, false));

    // Alpha, inverted, in Normal at full opacity: (255 - A, 255 - A, 255 - A, 255).
    const Bytes src = s.L(1).Pixels;
    ASSERT_TRUE(s.E.Filters().ApplyImage(source, ApplyImageChannel::Alpha, BlendMode::Normal, 1, true, true));
    for (size_t i = 0; i < src.size(); i += 4) {
        const uint8_t v = static_cast<uint8_t>(255 - src[i + 3]);
        EXPECT_EQ((Bytes{s.L().Pixels.begin() + i, s.L().Pixels.begin() + i + 4}), (Bytes{v, v, v, 255})) << i;
    }
    EXPECT_EQ(s.Label(s.Entries() - 1), "Apply Image");

    // Green through Multiply at half opacity, only where selected, weighted by
    // the selection: the blend arithmetic pixel by pixel.
    s.Paint(0, 3);
    const Bytes target = s.L().Pixels;
    Bytes selection(24, 0);
    for (size_t i = 0; i < 24; ++i) selection[i] = static_cast<uint8_t>(i * 11);
    EngineTestAccess::SetSelection(s.E, selection);
    ASSERT_TRUE(s.E.Filters().ApplyImage(source, ApplyImageChannel::Green, BlendMode::Multiply, 0.5f, false, true));
    for (size_t i = 0; i < 24; ++i) {
        Bytes expected(target.begin() + 4 * i, target.begin() + 4 * i + 4);
        if (selection[i] != 0) {
            const uint8_t g = src[4 * i + 1];
            const Bytes px = {g, g, g, src[4 * i + 3]};
            BlendOps::BlendPixelsInto(Bytes(expected), px, BlendMode::Multiply, nullptr, selection[i] / 255.0f * 0.5f,
                                      expected);
        }
        EXPECT_EQ((Bytes{s.L().Pixels.begin() + 4 * i, s.L().Pixels.begin() + 4 * i + 4}), expected) << i;
    }

    // A selection of two pixels in the middle row: the entry holds its
    // bounds, and undo and redo restore exactly.
    const Bytes blended = s.L().Pixels;
    Bytes two(24, 0);
    two[8] = two[10] = 255;
    EngineTestAccess::SetSelection(s.E, two);
    const int64_t held = s.Doc().History.TotalBytes();
    ASSERT_TRUE(s.E.Filters().ApplyImage(source, ApplyImageChannel::Red, BlendMode::Normal, 1, true, true));
    EXPECT_LE(s.Doc().History.TotalBytes() - held, 2 * 3 * 4 + 256) << "three pixels before and after";
    const Bytes applied = s.L().Pixels;
    for (size_t i = 0; i < 24; ++i) {
        Bytes expected(blended.begin() + 4 * i, blended.begin() + 4 * i + 4);
        if (i == 8 || i == 10) {
            const auto r = static_cast<uint8_t>(255 - src[4 * i]);
            BlendOps::BlendPixelsInto(Bytes(expected), Bytes{r, r, r, src[4 * i + 3]}, BlendMode::Normal, nullptr, 1.0f,
                                      expected);
        }
        EXPECT_EQ((Bytes{applied.begin() + 4 * i, applied.begin() + 4 * i + 4}), expected) << i;
    }
    s.E.History().Undo();
    EXPECT_EQ(s.L().Pixels, blended);
    s.E.History().Redo();
    EXPECT_EQ(s.L().Pixels, applied);

    // Onto an adjustment layer, whose own pixels nothing shows: no change.
    s.L().Adjustment = Adjustment{};
    const int32_t entries = s.Entries();
    EXPECT_FALSE(s.E.Filters().ApplyImage(source, ApplyImageChannel::Rgb, BlendMode::Normal, 1, true, false));
    EXPECT_EQ(s.L().Pixels, applied);
    EXPECT_EQ(s.Entries(), entries);
}

TEST(EngineFiltersTest, CalculationsMixTwoChannels) {
    Fixture s;
    const uint64_t first = s.L(0).Id;
    const uint64_t second = s.E.LayerList().AddLayer("Second");
    for (size_t i = 0; i < s.L(0).Pixels.size(); i += 4) {
        s.L(0).Pixels[i] = 100;
        s.L(1).Pixels[i] = 201;
    }
    const auto red = CalculationChannel::Red;
    // Normal: the mix rounds half to even (150.5 -> 150); the scale is not
    // applied, the offset is.
    ASSERT_TRUE(s.E.Filters().CalculateChannels(first, red, false, second, red, 0.5f, 2.0f, false, BlendMode::Normal,
                                                10, CalculationResultTarget::ActiveLayer));
    EXPECT_EQ((Bytes{s.L(1).Pixels.begin(), s.L(1).Pixels.begin() + 4}), (Bytes{160, 160, 160, 255}));
    EXPECT_EQ(s.Label(s.Entries() - 1), "Calculations");

    // Other modes blend the grey pixels and divide by the scale.
    // Gray of (10, 20, 31) is 20, inverted 235.
    for (size_t i = 0; i < s.L(1).Pixels.size(); i += 4)
        std::copy_n(Bytes{10, 20, 31, 255}.begin(), 4, s.L(1).Pixels.begin() + i);
    const int32_t entries = s.Entries();
    ASSERT_TRUE(s.E.Filters().CalculateChannels(first, red, false, second, CalculationChannel::Gray, 1.0f, 2.0f, true,
                                                BlendMode::Screen, -3, CalculationResultTarget::Selection));
    Bytes blended(4);
    BlendOps::BlendPixelsInto(Bytes{100, 100, 100, 255}, Bytes{235, 235, 235, 255}, BlendMode::Screen, nullptr, 1.0f,
                              blended);
    const auto& selection = EngineTestAccess::Selection(s.E);
    ASSERT_TRUE(selection);
    EXPECT_EQ((*selection)[0], static_cast<uint8_t>(std::nearbyint(blended[0] / 2.0f) - 3));
    EXPECT_EQ(s.Entries(), entries) << "a selection result records no history";

    // No extra channels exist to take a result.
    EXPECT_FALSE(s.E.Filters().CalculateChannels(first, red, false, second, red, 1, 1, false, BlendMode::Normal, 0,
                                                 CalculationResultTarget::NewChannel));
    // A source off the canvas cannot stand for the selection.
    s.L(1).OffsetX = 2;
    EXPECT_FALSE(s.E.Filters().CalculateChannels(first, red, false, second, red, 1, 1, false, BlendMode::Normal, 0,
                                                 CalculationResultTarget::Selection));
    EXPECT_THROW(s.E.Filters().CalculateChannels(first, red, false, second, red, -0.1f, 1, false, BlendMode::Normal, 0,
                                                 CalculationResultTarget::Selection),
                 ArgumentOutOfRangeError);
    EXPECT_FALSE(s.E.Filters().CalculateChannels(first, red, false, 4242, red, 1, 1, false, BlendMode::Normal, 0,
                                                 CalculationResultTarget::Selection));

    // Into an adjustment layer, whose own pixels nothing shows: no result.
    s.L(1).Adjustment = Adjustment{};
    const Bytes kept = s.L(1).Pixels;
    const int32_t before = s.Entries();
    EXPECT_FALSE(s.E.Filters().CalculateChannels(first, red, false, second, red, 0.5f, 1, false, BlendMode::Normal, 0,
                                                 CalculationResultTarget::ActiveLayer));
    EXPECT_EQ(s.L(1).Pixels, kept);
    EXPECT_EQ(s.Entries(), before);
}

// Without a selection and within one (whose invert keeps no pixels: the fade
// finds the side before from the layer's), on the selection's bounds.
TEST(EngineFiltersTest, FadeBlendsTheLastFilterBackAndIsUndoable) {
    const PixelRect rect{1, 1, 5, 3};
    Bytes selection(6 * 4, 0);
    for (int32_t y = rect.Y0; y < rect.Y1; ++y) std::fill_n(selection.begin() + y * 6 + rect.X0, rect.Width(), 255);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "within a selection" : "the whole layer");
        Fixture s;
        s.Paint();
        if (selected) EngineTestAccess::SetSelection(s.E, selection);
        const Bytes original = s.L().Pixels;
        EXPECT_FALSE(s.E.Filters().CanFade());
        s.E.Filters().ApplyFilter("invert", nullptr);
        const Bytes filtered = s.L().Pixels;
        ASSERT_TRUE(s.E.Filters().CanFade());

        // Previews change the pixels without history; cancel puts the result back.
        s.E.Filters().PreviewFade(BlendMode::Normal, 0.0f);
        EXPECT_EQ(s.L().Pixels, original);
        s.E.Filters().CancelFade();
        EXPECT_EQ(s.L().Pixels, filtered);
        EXPECT_EQ(s.Entries(), 1);

        // Full opacity in Normal is the edit itself: nothing recorded.
        s.E.Filters().CommitFade(BlendMode::Normal, 1.0f);
        EXPECT_EQ(s.L().Pixels, filtered);
        EXPECT_EQ(s.Entries(), 1);
        EXPECT_FALSE(s.E.Filters().CanFade());

        s.E.Filters().ApplyFilter("invert", nullptr);
        const Bytes twice = s.L().Pixels;
        ASSERT_TRUE(s.E.Filters().CanFade());
        s.E.Filters().CommitFade(BlendMode::Normal, 0.0f);
        EXPECT_EQ(s.L().Pixels, filtered) << "opacity 0 restores the pixels before the edit";
        EXPECT_EQ(s.Label(s.Entries() - 1), "Fade invert");
        EXPECT_FALSE(s.E.Filters().CanFade());
        s.E.History().Undo();
        EXPECT_EQ(s.L().Pixels, twice);
        EXPECT_FALSE(s.E.Filters().CanFade()) << "undo forgets the fade";
        s.E.History().Undo();
        EXPECT_EQ(s.L().Pixels, filtered);

        // A half fade in Multiply: the after bytes blended over the before
        // bytes, on the edit's rectangle.
        s.E.Filters().ApplyFilter("invert", nullptr);
        s.E.Filters().CommitFade(BlendMode::Multiply, 0.5f);
        Bytes expected = filtered;
        BlendOps::BlendBuffers(expected, twice, BlendMode::Multiply, nullptr, 0.5f);
        for (size_t i = 0; selected && i < expected.size(); ++i) {
            const auto x = static_cast<int32_t>(i / 4 % 6), y = static_cast<int32_t>(i / 24);
            if (x < rect.X0 || x >= rect.X1 || y < rect.Y0 || y >= rect.Y1) expected[i] = filtered[i];
        }
        EXPECT_EQ(s.L().Pixels, expected);
    }
}

// A layer whose transparency is locked keeps every pixel's coverage under a
// filter, as under the brush: a blur of a figure on clear pixels neither
// spreads its colour into them nor thins its edge. It did both, applied at
// once, in a selection or previewed, though the lock showed on the layer.
TEST(EngineFiltersTest, AFilterKeepsATransparencyLockedLayersCoverage) {
    const Bytes box = [] {
        Bytes mask(6 * 4, 0);
        for (int32_t y = 0; y < 3; ++y) std::fill_n(mask.begin() + y * 6 + 1, 4, 255);
        return mask;
    }();
    const JsonValue wide = ParseJson(R"({"radius": 2})");
    enum class Road { Applied, Job, Previewed };
    for (const Road road : {Road::Applied, Road::Job, Road::Previewed}) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(road)) + (selected ? " within a selection" : " whole"));
            Fixture s;
            s.Paint();
            // The left half opaque, the right half clear (with a colour of its own).
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 6; ++x) s.L().Pixels[(y * 6 + x) * 4 + 3] = x < 3 ? 255 : 0;
            if (selected) EngineTestAccess::SetSelection(s.E, box);
            const Bytes before = s.L().Pixels;
            s.E.Filters().ApplyFilter("gaussian_blur", &wide);
            const Bytes unlocked = s.L().Pixels;
            s.E.History().Undo();
            ASSERT_NE(unlocked[(1 * 6 + 3) * 4 + 3], 0) << "the blur spreads into the clear half";

            s.L().LockFlags = LayerLockFlags::Transparency;
            if (road == Road::Applied) {
                s.E.Filters().ApplyFilter("gaussian_blur", &wide);
            } else if (road == Road::Job) {
                FilterJob job = s.E.Filters().PrepareFilter(
                    "gaussian_blur", std::shared_ptr<const JsonValue>(std::shared_ptr<void>(), &wide));
                EngineFilters::RunFilter(job);
                ASSERT_TRUE(s.E.Filters().CommitFilter(job));
            } else {
                s.E.Filters().ApplyFilterPreview("gaussian_blur", &wide);
            }
            EXPECT_EQ(s.Doc().History.Current(), road == Road::Previewed ? -1 : 0) << "one entry, none for a preview";
            for (size_t i = 0; i < before.size(); i += 4) {
                const Bytes pixel(s.L().Pixels.begin() + i, s.L().Pixels.begin() + i + 4);
                if (before[i + 3] == 0) {
                    EXPECT_EQ(pixel, Bytes(before.begin() + i, before.begin() + i + 4)) << "clear pixel " << i / 4;
                } else {
                    EXPECT_EQ(pixel, (Bytes{unlocked[i], unlocked[i + 1], unlocked[i + 2], before[i + 3]}))
                        << "opaque pixel " << i / 4;
                }
            }
        }
    }
}

// A click on an earlier row of the history, or a snapshot of it, takes the
// filter back: Fade then has no edit to blend. It stayed offered, and OK put
// the filter's pixels half over the state gone back to, in place of the
// undone filter's entry, whose undo then gave back the filtered pixels.
TEST(EngineFiltersTest, AJumpBackInTheHistoryEndsTheFade) {
    for (const bool snapshot : {false, true}) {
        SCOPED_TRACE(snapshot ? "a snapshot restored" : "a history row clicked");
        Fixture s;
        s.Paint();
        const Bytes original = s.L().Pixels;
        s.E.Filters().ApplyFilter("invert", nullptr);
        const Bytes inverted = s.L().Pixels;
        const int32_t inversion = s.Doc().History.CreateSnapshot("inverted").Id;
        const JsonValue wide = ParseJson(R"({"radius": 2})");
        s.E.Filters().ApplyFilter("gaussian_blur", &wide);
        ASSERT_TRUE(s.E.Filters().CanFade());
        s.E.History().JumpToHistory(s.Doc().History.Current());
        EXPECT_TRUE(s.E.Filters().CanFade()) << "a click on the row it stands on keeps the fade";

        if (snapshot)
            ASSERT_TRUE(s.E.History().RestoreHistorySnapshot(inversion));
        else
            s.E.History().JumpToHistory(0);
        ASSERT_EQ(s.L().Pixels, inverted);
        EXPECT_FALSE(s.E.Filters().CanFade());
        const int32_t entries = s.Entries();
        s.E.Filters().CommitFade(BlendMode::Normal, 0.5f);
        EXPECT_EQ(s.L().Pixels, inverted);
        EXPECT_EQ(s.Entries(), entries);
        s.E.History().Undo();
        EXPECT_EQ(s.L().Pixels, original);
    }
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// A layer scaled past the canvas ends in an antialiased rim beyond it; a
// blur wider than that overhang must not pull the rim's transparency into
// the canvas: what the canvas shows keeps its edges as a canvas-sized layer
// does, while the part beyond is blurred as well.
TEST(EngineFiltersTest, ABlurAfterScalingPastTheCanvasKeepsTheCanvasEdgesOpaque) {
    Engine engine("Untitled", 40, 30, true);
    Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
    for (size_t i = 0; i < layer.Pixels.size(); i += 4) {
        const Bytes red{200, 30, 20, 255};
        std::copy(red.begin(), red.end(), layer.Pixels.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ASSERT_EQ(engine.Transforms().TransformLayer(layer.Id, "Free Transform", std::nullopt, 0, 0, 1.5f, 1.5f, 0, 20, 15),
              TransformOutcome::Applied);
    const Layer& blurred = *EngineTestAccess::Doc(engine).Layers[0];
    ASSERT_LT(blurred.OffsetX, -5) << "the layer reaches past the canvas";
    const uint8_t rimBefore = blurred.Pixels[3];
    const JsonValue wide = ParseJson(R"({"radius": 20})");
    engine.Filters().ApplyFilter("gaussian_blur", &wide);
    EXPECT_NE(blurred.Pixels[3], rimBefore) << "the part beyond the canvas is blurred too";
    const Bytes composite = engine.Rendering().GetCompositePixels();
    // The canvas's corners and edge middles, as the layer's own pixels and as composited.
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 0}, {0, 15}, {39, 15}, {20, 29}}) {
        const int lx = x - static_cast<int>(blurred.OffsetX), ly = y - static_cast<int>(blurred.OffsetY);
        ASSERT_TRUE(lx >= 0 && ly >= 0 && lx < static_cast<int>(blurred.Width) && ly < static_cast<int>(blurred.Height))
            << "the layer covers the canvas at " << x << ", " << y;
        const uint8_t* p = &blurred.Pixels[(static_cast<size_t>(ly) * blurred.Width + lx) * 4];
        EXPECT_EQ(p[3], 255) << x << ", " << y;
        EXPECT_NEAR(p[0], 200, 1) << x << ", " << y;
        EXPECT_EQ(composite[(static_cast<size_t>(y) * 40 + x) * 4 + 3], 255) << x << ", " << y;
    }
}

// The dialogs' live preview of a layer reaching past the canvas draws the
// canvas's edges as the filter applied does; it blurred them with the part
// beyond, so the edges changed again at Apply.
TEST(EngineFiltersTest, APreviewOfALayerPastTheCanvasShowsWhatTheFilterApplies) {
    const auto scaled = [] {
        auto engine = std::make_unique<Engine>("Untitled", 40, 30, true);
        Layer& layer = *EngineTestAccess::Doc(*engine).Layers[0];
        for (size_t i = 0; i < layer.Pixels.size(); i += 4) {
            const Bytes colour{static_cast<uint8_t>(i * 7 % 256), 30, static_cast<uint8_t>(i % 200), 255};
            std::copy(colour.begin(), colour.end(), layer.Pixels.begin() + static_cast<std::ptrdiff_t>(i));
        }
        EXPECT_EQ(
            engine->Transforms().TransformLayer(layer.Id, "Free Transform", std::nullopt, 0, 0, 1.5f, 1.5f, 0, 20, 15),
            TransformOutcome::Applied);
        return engine;
    };
    const JsonValue wide = ParseJson(R"({"radius": 6})");
    const auto applied = scaled();
    applied->Filters().ApplyFilter("gaussian_blur", &wide);
    const auto previewed = scaled();
    ASSERT_TRUE(previewed->Filters().ApplyFilterPreview("gaussian_blur", &wide));
    EXPECT_EQ(EngineTestAccess::Doc(*previewed).Layers[0]->Pixels, EngineTestAccess::Doc(*applied).Layers[0]->Pixels);
}

TEST(EngineGeometryTest, GeometryChangesMoveTheSelectionAndDropTheFade) {
    Fixture s;
    s.Paint();
    EngineTestAccess::SetSelection(s.E, Bytes(6 * 4, 255));
    s.E.Filters().ApplyFilter("invert", nullptr);
    ASSERT_TRUE(s.E.Filters().CanFade());

    // Anchors (-5, 7): the left and bottom edges stay.
    const Bytes before = s.L().Pixels;
    s.E.Geometry().ResizeCanvasAnchored(8, 6, -5, 7, true);
    EXPECT_EQ(s.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{8, 6}));
    EXPECT_EQ(s.L().GetPixel(0, 2)[0], before[0]);
    EXPECT_EQ(s.L().GetPixel(5, 5)[1], before[4 * 23 + 1]);
    ASSERT_TRUE(EngineTestAccess::Selection(s.E));
    const Bytes& moved = *EngineTestAccess::Selection(s.E);
    ASSERT_EQ(moved.size(), 8u * 6) << "the selection follows the canvas";
    EXPECT_EQ(std::count(moved.begin(), moved.end(), 255), 6 * 4);
    EXPECT_EQ(moved[2 * 8 + 0], 255) << "the old canvas sits at the left and bottom";
    EXPECT_EQ(moved[0], 0);
    EXPECT_FALSE(s.E.Filters().CanFade());
    // A filter after the change runs on the whole (new) layer.
    s.E.Filters().ApplyFilter("invert", nullptr);
    EXPECT_EQ(s.Label(s.Entries() - 1), "Filter: invert");

    EXPECT_FALSE(s.E.Geometry().RevealAll()) << "every layer lies inside the canvas";
    s.E.Geometry().RotateDocument90Cw();
    EXPECT_EQ(s.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{6, 8}));
    s.E.Geometry().Crop(1, 1, 3, 2);
    EXPECT_EQ(s.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{3, 2}));
    s.E.Geometry().ResizeImage(9, 4);
    EXPECT_EQ(s.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{9, 4}));
    EXPECT_EQ(s.L().Pixels.size(), 9u * 4 * 4);
    s.E.History().Undo();
    EXPECT_EQ(s.E.GetCanvasSize(), (std::pair<int32_t, int32_t>{3, 2}));
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

TEST(EngineFillTest, ClearAndFillFollowTheSelectionAllOrNothing) {
    Fixture s;
    s.Paint();
    for (size_t i = 3; i < s.L().Pixels.size(); i += 4) s.L().Pixels[i] = 255;
    const Bytes before = s.L().Pixels;
    Bytes selection(24, 0);
    selection[0] = 1;  // feathered edge: cleared completely
    selection[7] = 200;
    EngineTestAccess::SetSelection(s.E, selection);
    s.E.Painting().ClearActiveLayerSelectionAware();
    for (size_t i = 0; i < 24; ++i)
        for (size_t c = 0; c < 4; ++c) EXPECT_EQ(s.L().Pixels[4 * i + c], selection[i] ? 0 : before[4 * i + c]) << i;
    EXPECT_EQ(s.Label(s.Entries() - 1), "Clear Layer");

    // Half-transparent blue over opaque red: a half blend, still opaque, on
    // the selected pixels only.
    for (size_t i = 0; i < s.L().Pixels.size(); i += 4)
        std::copy_n(Bytes{255, 0, 0, 255}.begin(), 4, s.L().Pixels.begin() + i);
    s.E.Painting().FillActiveLayerOrSelection({0, 0, 255, 128});
    Bytes blended(4);
    BlendOps::BlendPixelsInto(Bytes{255, 0, 0, 255}, Bytes{0, 0, 255, 128}, BlendMode::Normal, nullptr, 1.0f, blended);
    EXPECT_EQ(blended[3], 255);
    EXPECT_NEAR(blended[0], 127, 1);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ((Bytes(s.L().Pixels.begin() + 4 * i, s.L().Pixels.begin() + 4 * i + 4)),
                  selection[i] ? blended : (Bytes{255, 0, 0, 255}))
            << i;
    EXPECT_EQ(s.Label(s.Entries() - 1), "Fill");

    // Without a selection: everything, and a second clear changes nothing.
    EngineTestAccess::SetSelection(s.E, std::nullopt);
    s.E.Painting().ClearActiveLayerSelectionAware();
    EXPECT_EQ(s.L().Pixels, Bytes(before.size(), 0));
    const int32_t entries = s.Entries();
    s.E.Painting().ClearActiveLayerSelectionAware();
    EXPECT_EQ(s.Entries(), entries);
    s.E.Painting().FillActiveLayerOrSelection({10, 20, 30, 255});
    for (size_t i = 0; i < s.L().Pixels.size(); i += 4)
        EXPECT_EQ((Bytes(s.L().Pixels.begin() + i, s.L().Pixels.begin() + i + 4)), (Bytes{10, 20, 30, 255}));
}

TEST(EngineFillTest, InpaintResultsMixThroughTheirMask) {
    Fixture s;
    s.Paint();
    const uint64_t id = s.L().Id;
    const Bytes start = s.L().Pixels;
    const Bytes result(start.size(), 200);
    Bytes mask(24, 0);
    mask[1] = 255;
    mask[2] = 128;
    EXPECT_THROW(s.E.Painting().TryApplyMaskedInpaintResult(id, result, Bytes(23, 0), start, nullptr), ArgumentError);
    Bytes stale = start;
    stale[0] ^= 1;
    EXPECT_FALSE(s.E.Painting().TryApplyMaskedInpaintResult(id, result, mask, stale, nullptr));

    // A result that changes nothing applies without an entry.
    const int32_t entries = s.Entries();
    ASSERT_TRUE(s.E.Painting().TryApplyMaskedInpaintResult(id, start, mask, start, nullptr));
    EXPECT_EQ(s.Entries(), entries);

    const std::string blank = "  ";
    ASSERT_TRUE(s.E.Painting().TryApplyMaskedInpaintResult(id, result, mask, start, &blank));
    EXPECT_EQ(s.Label(s.Entries() - 1), "AI Inpaint");
    EXPECT_EQ(s.L().Pixels[0], start[0]);
    EXPECT_EQ(s.L().Pixels[4], 200);
    EXPECT_EQ(s.L().Pixels[8], (start[8] * 127 + 200 * 128 + 127) / 255);
    s.E.History().Undo();
    EXPECT_EQ(s.L().Pixels, start);

    EXPECT_FALSE(s.E.Painting().SetLayerPixels(id, Bytes(5, 0))) << "a buffer of another size";
    EXPECT_TRUE(s.E.Painting().SetLayerPixels(id, result));
    EXPECT_EQ(s.L().Pixels, result);
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// Every filter of the catalogue with its default settings, as the menu runs
// it, on a layer that reaches past the canvas and within a feathered
// selection: one step named after it, which undo takes back to the bytes
// before and redo gives again; a half fade of it is one more step that undo
// takes back to the filter's result. Filters that change nothing record
// nothing.
TEST(EngineFiltersTest, EveryFilterUndoesRedoesAndFadesToItsOwnBytes) {
    constexpr int32_t W = 40, H = 28;
    Bytes feathered(static_cast<size_t>(W) * H, 0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const int32_t edge = std::min({x - 6, W - 10 - x, y - 5, H - 7 - y});
            feathered[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(std::clamp(edge * 64, 0, 255));
        }
    size_t changedSome = 0;
    for (const bool selected : {false, true})
        for (const auto& entry : FilterOps::BuiltInFilterIds()) {
            SCOPED_TRACE(entry.Id + (selected ? " within a selection" : " past the canvas"));
            Engine engine{"Untitled", W, H, true};
            Document& doc = EngineTestAccess::Doc(engine);
            Layer& layer = *doc.Layers[0];
            for (size_t i = 0; i < layer.Pixels.size(); ++i)
                layer.Pixels[i] =
                    static_cast<uint8_t>(i % 4 == 3 ? 255 - (i * 7) % 90 : (i * 37 + (i / 160) * 53) % 251);
            if (selected) {
                EngineTestAccess::SetSelection(engine, feathered);
            } else {
                layer.OffsetX = -5;
                layer.OffsetY = 3;
            }
            const Bytes before = layer.Pixels;
            const auto sizeBefore = std::pair(layer.Width, layer.Height);
            try {
                engine.Filters().ApplyFilter(entry.Id, nullptr);
            } catch (const std::exception& e) {
                // A filter that needs a setting the menu does not give (a file, a source).
                EXPECT_EQ(layer.Pixels, before) << e.what();
                EXPECT_EQ(doc.History.EntryCount(), 0) << e.what();
                continue;
            }
            Layer& after = *doc.Layers[0];
            if (after.Pixels == before && std::pair(after.Width, after.Height) == sizeBefore) {
                EXPECT_EQ(doc.History.EntryCount(), 0);
                continue;
            }
            ++changedSome;
            ASSERT_EQ(doc.History.EntryCount(), 1);
            EXPECT_EQ(doc.History.EntryDescription(0).value_or(""), "Filter: " + entry.Id);
            const Bytes filtered = after.Pixels;
            for (size_t i = 0; selected && i < before.size(); ++i) {
                if (feathered[i / 4] == 0) {
                    ASSERT_EQ(filtered[i], before[i]) << "outside the selection at " << i;
                }
            }
            engine.History().Undo();
            EXPECT_EQ(doc.Layers[0]->Pixels, before) << "undo";
            engine.History().Redo();
            EXPECT_EQ(doc.Layers[0]->Pixels, filtered) << "redo";

            // Undo and redo forget the fade: the filter made again (some
            // filters draw random noise, so its own result) is faded.
            engine.History().Undo();
            engine.Filters().ApplyFilter(entry.Id, nullptr);
            const Bytes again = doc.Layers[0]->Pixels;
            if (!engine.Filters().CanFade()) continue;
            engine.Filters().CommitFade(BlendMode::Normal, 0.5f);
            const Bytes faded = doc.Layers[0]->Pixels;
            EXPECT_EQ(doc.History.EntryDescription(doc.History.EntryCount() - 1).value_or(""), "Fade " + entry.Id);
            engine.History().Undo();
            EXPECT_EQ(doc.Layers[0]->Pixels, again) << "undo of the fade";
            engine.History().Undo();
            EXPECT_EQ(doc.Layers[0]->Pixels, before) << "undo of the filter under the fade";
            engine.History().Redo();
            engine.History().Redo();
            EXPECT_EQ(doc.Layers[0]->Pixels, faded) << "redo of both";
        }
    EXPECT_GT(changedSome, FilterOps::BuiltInFilterIds().size());
}

}  // namespace
}  // namespace zamo
