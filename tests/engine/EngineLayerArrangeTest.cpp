#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

// A 40 x 30 document whose layers each hold one painted block.
struct Fixture {
    Engine E{"Untitled", 40, 30, true};

    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L(uint64_t id) { return *Doc().GetLayerByIdMut(id); }
    int32_t Entries() { return Doc().History.EntryCount(); }
    std::string Label() { return Doc().History.EntryDescription(Doc().History.Current()).value_or(""); }
    // A new layer with an opaque block from (x0, y0) to (x1, y1), exclusive.
    uint64_t Block(const std::string& name, int x0, int y0, int x1, int y1) {
        const uint64_t id = E.LayerList().AddLayer(name);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) L(id).SetPixel(x, y, {200, 10, 10, 255});
        L(id).MarkContentChanged();
        return id;
    }
    ArrangeBox Box(uint64_t id) { return E.Transforms().ArrangeBoundsOf(L(id)).value(); }
    std::vector<ArrangeBox> Boxes(std::span<const uint64_t> ids) {
        std::vector<ArrangeBox> boxes;
        for (uint64_t id : ids) boxes.push_back(Box(id));
        return boxes;
    }
};

// Each edge and centre, among the layers (no reference) and onto a
// rectangle: one entry of that name that undo takes back whole and redo
// repeats.
TEST(EngineLayerArrange, AlignsEachEdgeAndCentreInOneEntry) {
    struct Case {
        AlignTarget Target;
        std::optional<PixelRect> Reference;
        std::array<ArrangeBox, 3> After;
    };
    // Blocks: a (2..6, 3..7), b (10..20, 12..16), c (25..28, 20..29).
    const Case cases[] = {
        {AlignTarget::Left, std::nullopt, {{{2, 3, 6, 7}, {2, 12, 12, 16}, {2, 20, 5, 29}}}},
        {AlignTarget::Right, std::nullopt, {{{24, 3, 28, 7}, {18, 12, 28, 16}, {25, 20, 28, 29}}}},
        // Centre 15 of 2..28: a's 4 moves 11; c's 26.5 moves -11.5, to a
        // whole pixel away from zero.
        {AlignTarget::HorizontalCenter, std::nullopt, {{{13, 3, 17, 7}, {10, 12, 20, 16}, {13, 20, 16, 29}}}},
        {AlignTarget::Top, std::nullopt, {{{2, 3, 6, 7}, {10, 3, 20, 7}, {25, 3, 28, 12}}}},
        {AlignTarget::Bottom, std::nullopt, {{{2, 25, 6, 29}, {10, 25, 20, 29}, {25, 20, 28, 29}}}},
        {AlignTarget::VerticalCenter, std::nullopt, {{{2, 14, 6, 18}, {10, 14, 20, 18}, {25, 11, 28, 20}}}},
        // Onto a selection's rectangle.
        {AlignTarget::Left, PixelRect{30, 0, 38, 30}, {{{30, 3, 34, 7}, {30, 12, 40, 16}, {30, 20, 33, 29}}}},
        {AlignTarget::Bottom, PixelRect{0, 0, 40, 10}, {{{2, 6, 6, 10}, {10, 6, 20, 10}, {25, 1, 28, 10}}}},
    };
    const char* labels[] = {"Align Left Edges", "Align Right Edges",  "Align Horizontal Centers",
                            "Align Top Edges",  "Align Bottom Edges", "Align Vertical Centers",
                            "Align Left Edges", "Align Bottom Edges"};
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        Fixture f;
        const std::array<uint64_t, 3> ids{f.Block("a", 2, 3, 6, 7), f.Block("b", 10, 12, 20, 16),
                                          f.Block("c", 25, 20, 28, 29)};
        const std::vector<ArrangeBox> before = f.Boxes(ids);
        const int32_t entries = f.Entries();
        const ArrangeOutcome outcome =
            f.E.Transforms().AlignLayers(ids, cases[k].Target, cases[k].Reference, labels[k]);
        EXPECT_EQ(outcome.Arranged, 3);
        EXPECT_EQ(outcome.Locked, 0);
        const std::vector<ArrangeBox> after(cases[k].After.begin(), cases[k].After.end());
        EXPECT_EQ(f.Boxes(ids), after);
        EXPECT_EQ(f.Entries(), entries + 1);
        EXPECT_EQ(f.Label(), labels[k]);
        f.E.History().Undo();
        EXPECT_EQ(f.Boxes(ids), before);
        f.E.History().Redo();
        EXPECT_EQ(f.Boxes(ids), after);
    }
}

// A group moves with its layers as one box (a layer of it given as well
// goes along once); a position-locked layer stays, its box still counted; a
// group holding one stays whole; an empty layer takes no part; a mask moves
// with its layer and comes back with the undo.
TEST(EngineLayerArrange, GroupsLocksEmptyLayersAndMasks) {
    Fixture f;
    const uint64_t inner1 = f.Block("g1", 10, 10, 14, 14);
    const uint64_t inner2 = f.Block("g2", 16, 12, 20, 18);
    const std::array<uint64_t, 2> members{inner1, inner2};
    const uint64_t group = f.E.LayerList().GroupLayers(members, "G");
    ASSERT_NE(group, 0u);
    const uint64_t locked = f.Block("locked", 4, 0, 8, 4);
    f.L(locked).LockFlags = LayerLockFlags::Position;
    const uint64_t masked = f.Block("masked", 30, 20, 36, 26);
    f.L(masked).Mask = std::vector<uint8_t>(6 * 6, 255);
    f.L(masked).MaskBounds = LayerMaskBounds{20, 30, 26, 36};
    const uint64_t empty = f.E.LayerList().AddLayer("empty");
    EXPECT_EQ(f.Box(group), (ArrangeBox{10, 10, 20, 18}));

    const std::array<uint64_t, 5> ids{group, inner1, locked, masked, empty};
    const ArrangeOutcome outcome =
        f.E.Transforms().AlignLayers(ids, AlignTarget::Left, std::nullopt, "Align Left Edges");
    EXPECT_EQ(outcome, (ArrangeOutcome{3, 2, 1}));
    EXPECT_EQ(f.Box(inner1), (ArrangeBox{4, 10, 8, 14}));
    EXPECT_EQ(f.Box(inner2), (ArrangeBox{10, 12, 14, 18}));
    EXPECT_EQ(f.Box(locked), (ArrangeBox{4, 0, 8, 4}));
    EXPECT_EQ(f.Box(masked), (ArrangeBox{4, 20, 10, 26}));
    EXPECT_EQ(f.L(masked).MaskBounds, (LayerMaskBounds{20, 4, 26, 10}));
    EXPECT_EQ(f.Label(), "Align Left Edges");
    f.E.History().Undo();
    EXPECT_EQ(f.Box(inner1), (ArrangeBox{10, 10, 14, 14}));
    EXPECT_EQ(f.Box(masked), (ArrangeBox{30, 20, 36, 26}));
    EXPECT_EQ(f.L(masked).MaskBounds, (LayerMaskBounds{20, 30, 26, 36}));

    // A locked layer inside keeps the whole group in place.
    f.L(inner2).LockFlags = LayerLockFlags::Position;
    const std::array<uint64_t, 2> pair{group, masked};
    EXPECT_EQ(f.E.Transforms().AlignLayers(pair, AlignTarget::Top, std::nullopt, "Align Top Edges"),
              (ArrangeOutcome{2, 1, 1}));
    EXPECT_EQ(f.Box(group), (ArrangeBox{10, 10, 20, 18}));
    EXPECT_EQ(f.Box(masked), (ArrangeBox{30, 10, 36, 16}));
    // Nothing to move records nothing.
    const int32_t entries = f.Entries();
    EXPECT_EQ(f.E.Transforms().AlignLayers(pair, AlignTarget::Top, std::nullopt, "Align Top Edges").Moved, 0);
    EXPECT_EQ(f.Entries(), entries);
}

// A vector layer lines up by its shapes, which take the exact move.
TEST(EngineLayerArrange, AVectorLayerMovesByItsShapes) {
    Fixture f;
    const uint64_t painted = f.Block("p", 20, 5, 30, 9);
    const uint64_t vector = f.E.LayerList().AddVectorLayer("V");
    RectShape rect;
    rect.X1 = 4.5f, rect.Y1 = 6, rect.X2 = 10, rect.Y2 = 12;
    std::get<VectorData>(f.L(vector).Data).Shapes = {rect};
    EXPECT_EQ(f.Box(vector), (ArrangeBox{4.5f, 6, 10, 12}));
    const std::array<uint64_t, 2> ids{painted, vector};
    f.E.Transforms().AlignLayers(ids, AlignTarget::Right, std::nullopt, "Align Right Edges");
    EXPECT_EQ(f.Box(vector), (ArrangeBox{24.5f, 6, 30, 12}));
    EXPECT_EQ(f.L(vector).OffsetX, 0);
    f.E.History().Undo();
    EXPECT_EQ(f.Box(vector), (ArrangeBox{4.5f, 6, 10, 12}));
}

// Equal gaps between neighbours, the outermost two staying; a locked layer
// takes no part, and fewer than three others move none.
TEST(EngineLayerArrange, DistributesWithEqualGaps) {
    Fixture f;
    // Widths 4, 2, 6 and 4 between 0 and 40: gaps of (40 - 16) / 3 = 8.
    const uint64_t a = f.Block("a", 0, 0, 4, 2);
    const uint64_t c = f.Block("c", 30, 4, 36, 6);
    const uint64_t b = f.Block("b", 5, 2, 7, 4);
    const uint64_t d = f.Block("d", 36, 6, 40, 8);
    const std::array<uint64_t, 4> ids{a, b, c, d};
    const std::vector<ArrangeBox> before = f.Boxes(ids);
    EXPECT_EQ(f.E.Transforms().DistributeLayers(ids, DistributeAxis::Horizontal, "Distribute Horizontally"),
              (ArrangeOutcome{4, 2, 0}));
    EXPECT_EQ(f.Boxes(ids), (std::vector<ArrangeBox>{{0, 0, 4, 2}, {12, 2, 14, 4}, {22, 4, 28, 6}, {36, 6, 40, 8}}));
    EXPECT_EQ(f.Label(), "Distribute Horizontally");
    f.E.History().Undo();
    EXPECT_EQ(f.Boxes(ids), before);

    // Vertically the heights are 2 each between 0 and 8: no gap, nothing to move.
    EXPECT_EQ(f.E.Transforms().DistributeLayers(ids, DistributeAxis::Vertical, "Distribute Vertically").Moved, 0);

    f.L(b).LockFlags = LayerLockFlags::Position;
    f.L(c).LockFlags = LayerLockFlags::Position;
    const int32_t entries = f.Entries();
    EXPECT_EQ(f.E.Transforms().DistributeLayers(ids, DistributeAxis::Horizontal, "Distribute Horizontally"),
              (ArrangeOutcome{2, 0, 2}));
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_EQ(f.Boxes(ids), before);
}

}  // namespace
}  // namespace zamo
