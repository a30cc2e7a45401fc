/*
 * Ungroups the same small canvas in differing states and checks that the picture holds. A fixture
 * builds the layers, a case alters them through the engine's own commands, and a snapshot taken at
 * that point is the yardstick for what follows. The expected result picks the path: a dissolved
 * group is undone and redone against both snapshots, while a kept one must leave document and
 * history as they were. The fixture is built anew for each case, so no state passes from one to
 * the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/LayeredDocument.h"

namespace zamo {
namespace {

// A painted background and a group of two overlapping half-covering layers,
// with a layer of its own above the group.
struct Grouped {
    Engine E{"Untitled", 8, 8, false};
    // The constructor body fills these in, since it needs E to be built first. Ids keep naming the
    // same layers after grouping, which indices into Layers need not do.
    uint64_t Background = 0, Low = 0, High = 0, Group = 0, Above = 0;

    Grouped() {
        Document& doc = EngineTestAccess::Doc(E);
        Background = doc.Layers[0]->Id;
        Low = E.LayerList().AddLayer("Low");
        High = E.LayerList().AddLayer("High");
        // v peaks at 7 * 30 + 7 * 3 = 231, so it fits a byte. Low covers x 0 to 5 and High x 3 to
        // 7; at 3 to 5 the opaque High hides Low. Fading each child by itself would let Low show
        // through there, which fading the group as one picture does not.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const auto v = static_cast<uint8_t>(x * 30 + y * 3);
                Paint(Background, x, y, {v, static_cast<uint8_t>(255 - v), 90, 255});
                if (x < 6) Paint(Low, x, y, {200, 40, 30, 180});
                if (x > 2) Paint(High, x, y, {20, 60, 220, 255});
            }
        const uint64_t both[] = {Low, High};
        Group = E.LayerList().GroupLayers(both, "Group");
        Above = E.LayerList().AddLayer("Above");
        Paint(Above, 1, 1, {250, 250, 250, 255});
        E.LayerList().SetActiveLayer(Group);
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    void Paint(uint64_t id, int32_t x, int32_t y, Rgba rgba) {
        EngineTestAccess::PaintPixel(E, Doc().LayerIndexById(id), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                     rgba);
    }
};

// Ungroup keeps the picture: where the group's children can carry its look
// they take its place, a hidden group's children hidden and a lone child
// with the group's opacity; where they cannot, the group stays as it was.
// Undo gives the group back whole either way.
TEST(EngineUngroupTest, UngroupKeepsThePictureOrLeavesTheGroup) {
    struct Case {
        std::string Name;
        std::function<void(Grouped&)> Set;
        bool Dissolves;
    };
    const std::vector<Case> cases{
        {"a plain group", [](Grouped&) {}, true},
        {"a hidden group of lowered opacity",
         [](Grouped& g) {
             g.E.LayerProperties().SetLayerOpacity(g.Group, 0.3f);
             const std::pair<uint64_t, bool> hide[] = {{g.Group, false}};
             g.E.LayerList().SetLayersVisibility(hide, "Hide");
         },
         true},
        {"a lowered opacity over one child",
         [](Grouped& g) {
             // Low has to be the child that stays, because the checks after a dissolved group look
             // it up.
             g.E.LayerList().DeleteLayer(g.High);
             g.E.LayerProperties().SetLayerOpacity(g.Group, 0.5f);
         },
         true},
        {"a lowered opacity over two overlapping children",
         [](Grouped& g) { g.E.LayerProperties().SetLayerOpacity(g.Group, 0.5f); }, false},
        {"a mask", [](Grouped& g) { ASSERT_TRUE(g.E.Masks().AddLayerMask(g.Group)); }, false},
        {"a clipped group", [](Grouped& g) { g.E.LayerProperties().SetLayerClippingMask(g.Group, true); }, false},
        {"a layer clipped to the group", [](Grouped& g) { g.E.LayerProperties().SetLayerClippingMask(g.Above, true); },
         false},
        {"a group of its own blend mode",
         [](Grouped& g) { g.E.LayerProperties().SetLayerBlendMode(g.Group, BlendMode::Screen); }, false},
        {"an isolated group holding a multiply layer",
         [](Grouped& g) {
             // Inside an isolated group High multiplies with Low only; set free, it would multiply
             // with the background as well.
             g.E.LayerProperties().SetLayerBlendMode(g.High, BlendMode::Multiply);
             g.E.LayerProperties().SetLayerBlendMode(g.Group, BlendMode::Normal);
         },
         false},
        {"a pass-through group holding a multiply layer",
         [](Grouped& g) {
             // Pass-through already lets High multiply with what lies below the group, so taking
             // the group away changes nothing.
             g.E.LayerProperties().SetLayerBlendMode(g.High, BlendMode::Multiply);
             g.E.LayerProperties().SetLayerBlendMode(g.Group, BlendMode::PassThrough);
         },
         true},
        {"a bottom child clipped inside the group",
         [](Grouped& g) { g.E.LayerProperties().SetLayerClippingMask(g.Low, true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Grouped g;
        c.Set(g);
        g.E.LayerList().SetActiveLayer(g.Group);
        const test::SeenDocument before = test::SeenDocument::Of(g.E);
        // Counted after the setup, whose own steps must not be mistaken for one made by the
        // ungrouping.
        const int32_t entries = g.Doc().History.EntryCount();

        EXPECT_EQ(g.E.LayerList().UngroupLayer(g.Group), c.Dissolves);
        const test::SeenDocument after = test::SeenDocument::Of(g.E);
        // The loop below indexes both buffers by the size of one.
        ASSERT_EQ(after.Composite.size(), before.Composite.size());
        int32_t worst = 0;  // a lone child's opacity may round apart by one
        for (size_t i = 0; i < after.Composite.size(); ++i)
            worst = std::max(worst, std::abs(after.Composite[i] - before.Composite[i]));
        EXPECT_LE(worst, 1) << "the canvas changed";
        if (!c.Dissolves) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(g.Doc().History.EntryCount(), entries);
            // Nothing was recorded, so an Undo here would take back an earlier step instead.
            continue;
        }
        EXPECT_EQ(g.Doc().GetLayerById(g.Group), nullptr);
        EXPECT_FALSE(g.Doc().GetLayerById(g.Low)->ParentId);
        g.E.History().Undo();
        // Undo and redo are held to exact equality; the tolerance of one is for the ungrouping
        // itself.
        EXPECT_EQ(test::SeenDocument::Of(g.E), before);
        EXPECT_EQ(g.Doc().GetLayerById(g.Low)->ParentId, g.Group);
        g.E.History().Redo();
        EXPECT_EQ(test::SeenDocument::Of(g.E), after);
    }
}

}  // namespace
}  // namespace zamo
