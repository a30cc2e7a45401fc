/*
 * Tests adjustment layers from creation to reload, judging them by the composite picture rather
 * than by settings alone. Each test builds a fresh two-layer picture, adds adjustment layers
 * through the engine's layer list, and compares history, position or composite with values
 * recorded beforehand. Undo and redo run on the same engine, while the file checks load into a
 * second one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "engine/EngineTestAccess.h"
#include "engine/LayeredDocument.h"

namespace zamo {
namespace {

// A colourful background under a half-covering layer, the top one active.
struct Picture {
    // Small enough to compare whole composites byte by byte for every adjustment kind.
    Engine E{"Untitled", 12, 8, false};
    uint64_t Background = 0, Top = 0;

    Picture() {
        Background = Doc().Layers[0]->Id;
        // The layer added last is the active one, so an adjustment layer added next goes above Top
        // unless a test activates another.
        Top = E.LayerList().AddLayer("Top");
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                // The sum passes 255 only in the last column: x = 11, y = 7 gives 266, which the
                // cast wraps to 10, and green is then 245. Red and green always add up to 255, so
                // the picture is colourful and an adjustment of hue or saturation shows.
                const auto v = static_cast<uint8_t>(x * 21 + y * 5);
                Paint(Background, x, y, {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(y * 30), 255});
                // Columns 6 to 11 only, with alpha 160, so the composite holds both bare
                // background and blended pixels.
                if (x > 5) Paint(Top, x, y, {200, 40, static_cast<uint8_t>(x * 20), 160});
            }
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    // Takes an id and looks the index up on each call, because indexes move when layers are added.
    void Paint(uint64_t id, int32_t x, int32_t y, Rgba rgba) {
        EngineTestAccess::PaintPixel(E, Doc().LayerIndexById(id), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                     rgba);
    }
    std::vector<uint8_t> Composite() { return test::SeenDocument::Of(E).Composite; }
};

// A new adjustment layer starts where it leaves the picture as it was, for
// every kind that has such settings; the others start as their usual first
// look (a grey picture for black and white and for the gradient map, a
// warmer one for the photo filter). It is one entry, which undo and redo
// take back and make again.
TEST(EngineAdjustmentLayersTest, ANewLayerStartsAtItsNeutralSettingsAsOneEntry) {
    struct Case {
        AdjustmentKind Kind;
        // Whether the starting settings must leave the composite byte for byte as it was.
        bool Neutral;
    };
    const Case cases[] = {
        {AdjustmentKind::Curves, true},
        {AdjustmentKind::HueSaturation, true},
        {AdjustmentKind::BrightnessContrast, true},
        {AdjustmentKind::Vibrance, true},
        {AdjustmentKind::ColorBalance, true},
        {AdjustmentKind::ChannelMixer, true},
        {AdjustmentKind::SelectiveColor, true},
        {AdjustmentKind::BlackWhite, false},
        {AdjustmentKind::GradientMap, false},
        {AdjustmentKind::PhotoFilter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        Picture p;
        const test::SeenDocument before = test::SeenDocument::Of(p.E);
        // The count before the addition is also the zero-based index of the entry that the
        // addition will record.
        const int32_t entries = p.Doc().History.EntryCount();
        const uint64_t id =
            p.E.LayerList().AddAdjustmentLayer("Adjustment 1", EngineLayerList::NeutralAdjustment(c.Kind));
        // An id of 0 would mean that no layer was made; the lookups below need a real one.
        ASSERT_NE(id, 0u);
        const Layer* layer = p.Doc().GetLayerById(id);
        ASSERT_TRUE(layer && layer->Adjustment);
        EXPECT_EQ(layer->Adjustment->Kind, c.Kind);
        EXPECT_EQ(p.Doc().ActiveLayerId(), id);
        EXPECT_EQ(p.Doc().History.EntryCount(), entries + 1);
        EXPECT_EQ(p.Doc().History.EntryDescription(entries), "New Adjustment Layer: Adjustment 1");
        const std::vector<uint8_t> shown = p.Composite();
        if (c.Neutral) {
            EXPECT_EQ(shown, before.Composite) << "the picture changed";
        } else {
            EXPECT_NE(shown, before.Composite);
        }
        // Neither kind may leave any colour, so the three channels of each pixel must be equal;
        // alpha is not checked.
        if (c.Kind == AdjustmentKind::BlackWhite || c.Kind == AdjustmentKind::GradientMap)
            for (size_t i = 0; i < shown.size(); i += 4) {
                EXPECT_EQ(shown[i], shown[i + 1]) << "pixel " << i / 4 << " is not grey";
                EXPECT_EQ(shown[i], shown[i + 2]) << "pixel " << i / 4 << " is not grey";
            }
        p.E.History().Undo();
        // Compares the whole recorded document, not just the picture, so a leftover layer that has
        // no visible effect would be caught too.
        EXPECT_EQ(test::SeenDocument::Of(p.E), before);
        p.E.History().Redo();
        // Looked up again by id, since undo took away the layer that the earlier pointer referred
        // to. Redo must bring it back under the same id.
        ASSERT_NE(p.Doc().GetLayerById(id), nullptr);
        EXPECT_EQ(p.Composite(), shown);
    }
}

// Above the active layer and beside it: inside its group when it lies in
// one, above the whole group when the group is active.
TEST(EngineAdjustmentLayersTest, ANewLayerGoesDirectlyAboveTheActiveLayer) {
    Picture p;
    const uint64_t middle = p.E.LayerList().AddLayer("Middle");
    const uint64_t pair[] = {p.Top, middle};
    const uint64_t group = p.E.LayerList().GroupLayers(pair, "Group");
    // Made after the group and outside it, this layer marks the upper limit: whatever is added
    // above the group must land between the two.
    const uint64_t above = p.E.LayerList().AddLayer("Above");
    ASSERT_NE(group, 0u);
    // Asks for the index each time, because every insertion shifts the layers above it.
    const auto indexOf = [&](uint64_t id) { return p.Doc().LayerIndexById(id); };

    p.E.LayerList().SetActiveLayer(p.Top);
    const uint64_t inside =
        p.E.LayerList().AddAdjustmentLayer("Inside", EngineLayerList::NeutralAdjustment(AdjustmentKind::HueSaturation));
    EXPECT_EQ(indexOf(inside), indexOf(p.Top) + 1);
    EXPECT_EQ(p.Doc().GetLayerById(inside)->ParentId, group);

    p.E.LayerList().SetActiveLayer(group);
    const uint64_t outside =
        p.E.LayerList().AddAdjustmentLayer("Outside", EngineLayerList::NeutralAdjustment(AdjustmentKind::Curves));
    // The group's own entry lies above its members in the list, so the place after it is outside
    // the group, and the new layer has no parent.
    EXPECT_EQ(indexOf(outside), indexOf(group) + 1);
    EXPECT_FALSE(p.Doc().GetLayerById(outside)->ParentId);
    EXPECT_EQ(indexOf(above), indexOf(outside) + 1);

    p.E.LayerList().SetActiveLayer(p.Background);
    const uint64_t low =
        p.E.LayerList().AddAdjustmentLayer("Low", EngineLayerList::NeutralAdjustment(AdjustmentKind::Vibrance));
    // The background is at index 0, so the new layer takes 1 and pushes the others up by one.
    EXPECT_EQ(indexOf(low), 1);
}

// The settings change as one entry of their own that undo takes back; a
// locked layer, another kind or another layer refuses and records nothing.
// The settings survive the native file and a PSD.
TEST(EngineAdjustmentLayersTest, SettingsAreOneEntryAndSurviveTheFiles) {
    Picture p;
    const uint64_t id = p.E.LayerList().AddAdjustmentLayer(
        "Hue/Saturation 1", EngineLayerList::NeutralAdjustment(AdjustmentKind::HueSaturation));
    const std::vector<uint8_t> neutral = p.Composite();
    const int32_t entries = p.Doc().History.EntryCount();
    // A copy of the layer's settings, so the kind and the fields not changed below stay as the
    // layer has them.
    Adjustment turned = *p.Doc().GetLayerById(id)->Adjustment;
    turned.Hue = 120;
    turned.Saturation = -40;
    turned.Lightness = 15;
    EXPECT_TRUE(p.E.Filters().SetAdjustment(id, turned, "Hue / Saturation"));
    EXPECT_EQ(p.Doc().History.EntryCount(), entries + 1);
    EXPECT_EQ(*p.Doc().GetLayerById(id)->Adjustment, turned);
    const std::vector<uint8_t> shown = p.Composite();
    EXPECT_NE(shown, neutral);

    // Differs from the accepted settings in its kind alone, so the refusal can only come from
    // that.
    Adjustment other = turned;
    other.Kind = AdjustmentKind::Vibrance;
    EXPECT_FALSE(p.E.Filters().SetAdjustment(id, other, "Vibrance"));
    // Top is an ordinary pixel layer and has no adjustment to replace.
    EXPECT_FALSE(p.E.Filters().SetAdjustment(p.Top, turned, "Hue / Saturation"));
    // The flag is set directly on the layer rather than through the engine, so locking adds no
    // history entry that would upset the count below.
    p.Doc().GetLayerByIdMut(id)->Locked = true;
    EXPECT_FALSE(p.E.Filters().SetAdjustment(id, *p.Doc().GetLayerById(id)->Adjustment, "Hue / Saturation"));
    // Unlocked again so that the files below are written from the same state as the recorded
    // composite.
    p.Doc().GetLayerByIdMut(id)->Locked = false;
    EXPECT_EQ(p.Doc().History.EntryCount(), entries + 1);

    ScratchFolder folder;
    for (const char* format : {"zamo", "psd"}) {
        SCOPED_TRACE(format);
        const auto path = folder / (std::string("adjusted.") + format);
        const bool native = std::string_view(format) == "zamo";
        if (native)
            p.E.Files().SaveNative(path);
        else
            p.E.Files().ExportPsd(path);
        // Starts with a 1 x 1 canvas, so a matching 12 x 8 composite can only have come from the
        // file.
        Engine reopened("Untitled", 1, 1, false);
        if (native)
            reopened.Files().LoadNative(path);
        else
            reopened.Files().ImportPsd(path);
        const Document& doc = reopened.GetDocument();
        // Searches for the layer that has an adjustment instead of using the id, which belongs to
        // the first engine.
        const auto found = std::find_if(doc.Layers.begin(), doc.Layers.end(),
                                        [](const auto& layer) { return layer->Adjustment.has_value(); });
        ASSERT_NE(found, doc.Layers.end());
        EXPECT_EQ((*found)->Adjustment->Kind, AdjustmentKind::HueSaturation);
        EXPECT_EQ((*found)->Adjustment->Hue, 120);
        EXPECT_EQ((*found)->Adjustment->Saturation, -40);
        EXPECT_EQ((*found)->Adjustment->Lightness, 15);
        EXPECT_EQ(test::SeenDocument::Of(reopened).Composite, shown);
    }

    // A single undo must reach the neutral settings, which also shows that neither the refused
    // calls nor the saving put an entry on top of the change.
    p.E.History().Undo();
    EXPECT_EQ(p.Doc().GetLayerById(id)->Adjustment->Hue, 0);
    EXPECT_EQ(p.Composite(), neutral);
}

}  // namespace
}  // namespace zamo
