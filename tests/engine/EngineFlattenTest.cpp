/*
 * Checks that flattening, merging the visible layers and merging a layer down leave the picture on
 * the canvas as it was. A test builds a small stack, takes the composite as its reference, runs
 * the merge and compares the new composite with that reference byte for byte. Names, ids and
 * history labels show which layers were merged and which stayed. Undo, and in places redo, must
 * then bring back both the stack and the picture. The reference has to be taken before the merge,
 * since the merge replaces the layers it came from.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "fx/FxTestSupport.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// A transparent 16 x 12 document that starts with one layer at index 0. Indexes run from bottom to
// top and shift when layers are merged, so a test that follows one layer across a merge holds its
// id instead.
struct Fixture {
    Engine E{"Untitled", 16, 12, true};
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L(size_t index) { return *Doc().Layers[index]; }
    // Writes straight into the layer's pixels, not through an engine command. The right and lower
    // bounds are exclusive: 4, 4, 9, 9 fills 5 x 5 pixels, and the defaults fill the whole 16 x 12
    // canvas.
    void Fill(size_t index, Rgba colour, int x0 = 0, int y0 = 0, int x1 = 16, int y1 = 12) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) L(index).SetPixel(x, y, colour);
    }
    // A missing entry reads as an empty string, so a wrong index shows up as a failed comparison
    // with the expected label.
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
};

// An opaque blue outline that lies outside the layer's own pixels. A merge that copied only those
// pixels would lose it, which is what makes it useful here.
std::shared_ptr<LayerEffect> Stroke() {
    return fxtest::Effect("Stroke", [](LayerEffect& e) {
        e.SetColor({0, 0, 255, 255});
        e.SetSize(2);
        e.SetPosition(StrokePosition::Outside);
    });
}

TEST(EngineFlattenTest, FlattenEqualsTheCompositeOfTheStack) {
    Fixture f;
    f.Fill(0, {250, 250, 250, 255});
    f.E.LayerList().AddLayer("Top");
    f.Fill(1, {200, 0, 0, 255}, 4, 4, 9, 9);
    f.L(1).Effects = {Stroke()};
    // Partial opacity and an effect together: both have to end up in the flattened pixels.
    f.L(1).Opacity = 0.7f;
    const Bytes composite = f.E.Rendering().GetCompositePixels();
    f.E.Merging().FlattenLayers();
    ASSERT_EQ(f.Doc().Layers.size(), 1u);
    EXPECT_EQ(f.L(0).Name, "Flattened");
    EXPECT_TRUE(f.L(0).Effects.empty());
    EXPECT_EQ(f.L(0).Pixels, composite);
    // Equal pixels alone are not enough. If the flattened layer had kept the opacity of 0.7 or the
    // stroke, these would be applied a second time and the canvas would differ.
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), composite);
    EXPECT_EQ(f.Label(f.Doc().History.Current()), "Flatten Image");
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().Layers.size(), 2u);
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), composite);
}

TEST(EngineFlattenTest, MergeVisibleTakesTheVisibleTopLevelPixelLayers) {
    Fixture f;
    f.L(0).Visible = false;
    // Kept by id to prove that the layer left at index 0 is the hidden one itself and not a copy
    // or a replacement.
    const uint64_t hidden = f.L(0).Id;
    f.E.LayerList().AddLayer("B");
    f.Fill(1, {0, 200, 0, 255}, 0, 0, 8, 12);
    f.E.LayerList().AddLayer("C");
    f.Fill(2, {0, 0, 200, 255}, 6, 2, 10, 6);
    f.L(2).Effects = {Stroke()};
    const Bytes composite = f.E.Rendering().GetCompositePixels();
    ASSERT_TRUE(f.E.Merging().MergeVisible());
    ASSERT_EQ(f.Doc().Layers.size(), 2u);
    EXPECT_EQ(f.L(0).Id, hidden);
    EXPECT_EQ(f.L(1).Name, "Merged");
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), f.L(1).Id);
    EXPECT_EQ(f.L(1).Pixels, composite) << "effects rendered in";

    // One pixel layer and an empty group give the merge nothing to combine, so it reports false
    // and leaves both in place.
    Fixture one;
    one.E.LayerList().AddGroup("G");
    EXPECT_FALSE(one.E.Merging().MergeVisible());
    EXPECT_EQ(one.Doc().Layers.size(), 2u);
}

// A layer clipped to a layer that stays out of the merge (a hidden layer, a
// group) stays with it: merged alone it would lose its base, and the merged
// pixels would show it otherwise than the canvas did.
TEST(EngineFlattenTest, MergeVisibleLeavesALayerClippedToALayerItLeavesOutWithItsBase) {
    struct Case {
        const char* Name;
        bool GroupBase;
    };
    for (const Case c : {Case{"clipped to a hidden layer", false}, Case{"clipped to a group", true}}) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        f.Fill(0, {120, 120, 120, 255});
        f.E.LayerList().AddLayer("A");
        f.Fill(1, {230, 220, 0, 255}, 10, 6, 16, 12);
        const uint64_t base = f.E.LayerList().AddLayer("Base");
        f.Fill(2, {220, 0, 0, 255}, 0, 0, 8, 12);
        // Two ways to keep the base out of the merge. A group takes a place of its own in the flat
        // layer list, so the clipped layer added next lands at index 4 here and at index 3 in the
        // hidden case; its index is therefore read from the list size.
        if (c.GroupBase) {
            const uint64_t ids[] = {base};
            ASSERT_NE(f.E.LayerList().GroupLayers(ids, "G"), 0u);
        } else {
            f.L(2).Visible = false;
        }
        const uint64_t clipped = f.E.LayerList().AddLayer("Clipped");
        const size_t at = f.Doc().Layers.size() - 1;
        // The base covers x 0 to 7 and this layer x 4 to 11, so clipped to a base that shows, it
        // appears only at x 4 to 7. Merged without its base it would also paint x 8 to 11.
        f.Fill(at, {0, 0, 210, 255}, 4, 0, 12, 12);
        f.E.LayerProperties().SetLayerClippingMask(clipped, true);
        const Bytes pixels = f.L(at).Pixels;
        const Bytes composite = f.E.Rendering().GetCompositePixels();

        ASSERT_TRUE(f.E.Merging().MergeVisible());
        EXPECT_EQ(f.E.Rendering().GetCompositePixels(), composite);
        const Layer* kept = f.Doc().GetLayerById(clipped);
        // A fatal assertion would end the whole test here. Recording the failure and moving on
        // avoids the null pointer and still runs the other case.
        if (!kept) {
            ADD_FAILURE() << "the clipped layer's pixels are lost";
            continue;
        }
        EXPECT_EQ(kept->Pixels, pixels);
        EXPECT_TRUE(kept->ClippingMask);
        EXPECT_EQ(f.Doc().Layers.back()->Id, clipped);
        f.E.History().Undo();
        EXPECT_EQ(f.E.Rendering().GetCompositePixels(), composite);
    }
}

// One entry of a stack built bottom to top: a layer filled over an area, an
// inverting adjustment layer, or a group of the entries that name it as
// their parent. The first entry is the document's own first layer.
struct Entry {
    enum Kind { Pixels, Invert, Group };
    // Serves as the key by which children are matched to their group, so it must be unique within
    // a stack.
    const char* Name;
    Kind What = Pixels;
    Rgba Colour{};
    // Exclusive at the right and bottom; the default is the whole canvas. Colour and area are read
    // only for pixel entries, so groups and adjustments can leave them empty.
    PixelRect Area{0, 0, 16, 12};
    BlendMode Mode = BlendMode::Normal;
    const char* Parent = nullptr;
    bool Hidden = false;
    bool Clipped = false;
};

// Turns the entries into layers of the fixture's document, in list order. The fatal assertion
// inside needs a void function and leaves only this helper, not the test that called it.
void Build(Fixture& f, const std::vector<Entry>& stack) {
    std::map<std::string, uint64_t> ids;
    for (size_t i = 0; i < stack.size(); ++i) {
        const Entry& e = stack[i];
        uint64_t id = 0;
        if (e.What == Entry::Group) {
            std::vector<uint64_t> children;
            // Searches the whole stack, not just the entries already built: a child listed after
            // its group has no id yet, so the lookup throws instead of quietly leaving it out of
            // the group.
            for (const Entry& child : stack)
                if (child.Parent && std::string(child.Parent) == e.Name) children.push_back(ids.at(child.Name));
            id = f.E.LayerList().GroupLayers(children, e.Name);
            ASSERT_NE(id, 0u) << e.Name;
        } else {
            id = i == 0 ? f.L(0).Id : f.E.LayerList().AddLayer(e.Name);
        }
        ids[e.Name] = id;
        Layer& layer = *f.Doc().GetLayerByIdMut(id);
        layer.Name = e.Name;
        layer.BlendMode = e.Mode;
        layer.Visible = !e.Hidden;
        if (e.What == Entry::Pixels) {
            layer.Pixels.assign(layer.Pixels.size(), 0);
            for (int y = e.Area.Y0; y < e.Area.Y1; ++y)
                for (int x = e.Area.X0; x < e.Area.X1; ++x) layer.SetPixel(x, y, e.Colour);
        } else if (e.What == Entry::Invert) {
            // A table that maps each value to 255 minus itself, used for all three channels: the
            // grey 90 becomes 165. The layer's own pixels are cleared, so it acts through the
            // adjustment alone.
            std::vector<uint8_t> lut(256);
            for (int v = 0; v < 256; ++v) lut[static_cast<size_t>(v)] = static_cast<uint8_t>(255 - v);
            Adjustment invert;
            invert.LutR = invert.LutG = invert.LutB = lut;
            layer.Adjustment = invert;
            layer.Pixels.assign(layer.Pixels.size(), 0);
        }
        if (e.Clipped) f.E.LayerProperties().SetLayerClippingMask(id, true);
    }
}

// Bottom to top, with a group listed after its children, the same order in which the cases are
// written.
std::vector<std::string> Names(Fixture& f) {
    std::vector<std::string> names;
    for (const auto& layer : f.Doc().Layers) names.push_back(layer->Name);
    return names;
}

// Merge Visible leaves the canvas as it was, whatever lies between, below or
// above the layers it merges, and one undo gives the whole list back.
TEST(EngineFlattenTest, MergeVisibleKeepsThePicture) {
    using E = Entry;
    const Rgba grey{90, 90, 90, 255}, red{220, 30, 30, 255}, green{30, 200, 60, 255}, blue{20, 40, 220, 255};
    const Rgba faint{200, 180, 20, 128};
    // All three areas overlap at x 5 to 8, y 3 to 6, so a layer merged in the wrong order changes
    // pixels there.
    const PixelRect left{0, 0, 9, 12}, corner{5, 0, 16, 7}, middle{3, 3, 13, 10};
    struct Case {
        const char* Name;
        std::vector<Entry> Stack;
        std::vector<std::string> After;
    };
    // The expected lists show when a layer that is not a plain visible one is drawn into the
    // result. A group or adjustment that shows between merged layers goes in, because what lies
    // above and below it becomes one layer. One that is above them, or draws nothing, stays. A
    // group at the bottom stays under plain layers, but goes in under a Multiply layer, whose
    // colours depend on what is beneath. A clipped layer follows its base: OnA is merged with A,
    // OnH stays with H.
    const Case cases[] = {
        {"a group between",
         {{"Bg", E::Pixels, grey},
          {"A", E::Pixels, red, left},
          {"g1", E::Pixels, blue, middle, BlendMode::Normal, "G"},
          {"G", E::Group},
          {"B", E::Pixels, green, corner}},
         {"Merged"}},
        {"a pass-through group between, its layer in Multiply",
         {{"Bg", E::Pixels, grey},
          {"A", E::Pixels, red, left},
          {"g1", E::Pixels, faint, middle, BlendMode::Multiply, "G"},
          {"G", E::Group, {}, {}, BlendMode::PassThrough},
          {"B", E::Pixels, green, corner}},
         {"Merged"}},
        {"an adjustment between",
         {{"Bg", E::Pixels, grey}, {"A", E::Pixels, red, left}, {"Inv", E::Invert}, {"B", E::Pixels, green, corner}},
         {"Merged"}},
        {"an adjustment above",
         {{"Bg", E::Pixels, grey}, {"A", E::Pixels, red, left}, {"B", E::Pixels, green, corner}, {"Inv", E::Invert}},
         {"Merged", "Inv"}},
        {"clipped layers",
         {{"Bg", E::Pixels, grey},
          {"A", E::Pixels, red, left},
          {"OnA", E::Pixels, faint, middle, BlendMode::Multiply, nullptr, false, true},
          {"H", E::Pixels, blue, corner, BlendMode::Normal, nullptr, true},
          {"OnH", E::Pixels, green, middle, BlendMode::Normal, nullptr, false, true},
          {"B", E::Pixels, green, corner}},
         {"Merged", "H", "OnH"}},
        {"hidden layers between",
         {{"Bg", E::Pixels, grey},
          {"A", E::Pixels, red, left},
          {"H", E::Pixels, blue, middle, BlendMode::Normal, nullptr, true},
          {"B", E::Pixels, green, corner}},
         {"Merged", "H"}},
        {"a group showing nothing between",
         {{"Bg", E::Pixels, grey},
          {"A", E::Pixels, red, left},
          {"g1", E::Pixels, blue, middle, BlendMode::Normal, "G", true},
          {"G", E::Group},
          {"B", E::Pixels, green, corner}},
         {"Merged", "g1", "G"}},
        {"a group at the top",
         {{"Bg", E::Pixels, grey},
          {"A", E::Pixels, red, left},
          {"B", E::Pixels, green, corner},
          {"g1", E::Pixels, blue, middle, BlendMode::Normal, "G"},
          {"G", E::Group}},
         {"Merged", "g1", "G"}},
        {"a group at the bottom under plain layers",
         {{"Bg", E::Pixels, grey, middle, BlendMode::Normal, "G"},
          {"G", E::Group},
          {"A", E::Pixels, red, left},
          {"B", E::Pixels, green, corner}},
         {"Bg", "G", "Merged"}},
        {"a group at the bottom under a layer in Multiply",
         {{"Bg", E::Pixels, grey, middle, BlendMode::Normal, "G"},
          {"G", E::Group},
          {"A", E::Pixels, red, left},
          {"B", E::Pixels, faint, corner, BlendMode::Multiply}},
         {"Merged"}},
        {"an adjustment at the bottom",
         {{"Bg", E::Pixels, grey, middle, BlendMode::Normal, nullptr, true},
          {"Inv", E::Invert},
          {"A", E::Pixels, red, left},
          {"B", E::Pixels, green, corner}},
         {"Bg", "Inv", "Merged"}},
        {"blend modes over a hidden layer",
         {{"Bg", E::Pixels, grey, {0, 0, 16, 12}, BlendMode::Normal, nullptr, true},
          {"A", E::Pixels, faint, left},
          {"B", E::Pixels, green, corner, BlendMode::Screen},
          {"C", E::Pixels, blue, middle, BlendMode::Difference}},
         {"Bg", "Merged"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        Build(f, c.Stack);
        const std::vector<std::string> before = Names(f);
        const Bytes canvas = f.E.Rendering().GetCompositePixels();

        ASSERT_TRUE(f.E.Merging().MergeVisible());
        EXPECT_EQ(Names(f), c.After);
        EXPECT_EQ(f.E.Rendering().GetCompositePixels(), canvas);
        const Layer* active = f.Doc().GetLayerById(f.E.LayerList().ActiveLayerId());
        EXPECT_TRUE(active && active->Name == "Merged");
        EXPECT_EQ(f.Label(f.Doc().History.Current()), "Merge Visible");

        // Undo must restore the names as well as the picture, and redo must reach the merged list
        // again, not just the same pixels.
        f.E.History().Undo();
        EXPECT_EQ(Names(f), before);
        EXPECT_EQ(f.E.Rendering().GetCompositePixels(), canvas);
        f.E.History().Redo();
        EXPECT_EQ(Names(f), c.After);
        EXPECT_EQ(f.E.Rendering().GetCompositePixels(), canvas);
    }
}

// The document's light angle lives on its lowest layer that carries one.
// Merged away with it, the angle fell back to 120 degrees and the shadows of
// the layers that stayed moved.
TEST(EngineFlattenTest, MergesKeepTheDocumentsLightAngle) {
    Fixture f;
    f.Fill(0, {250, 250, 250, 255});
    f.E.LayerProperties().SetGlobalLightAngle(30);
    // The angle has to sit on the layer about to be merged away, or the test would pass without
    // trying anything.
    ASSERT_TRUE(f.L(0).HasGlobalLightAngle);
    f.E.LayerList().AddLayer("A");
    f.Fill(1, {200, 0, 0, 255}, 0, 0, 5, 12);
    const uint64_t shaded = f.E.LayerList().AddLayer("Shaded");
    f.Fill(2, {0, 0, 200, 255}, 6, 4, 10, 8);
    // This shadow takes its direction from the document's angle, so a lost angle moves it by
    // pixels the composite can show.
    f.L(2).Effects = {fxtest::Effect("DropShadow", [](LayerEffect& e) {
        e.SetDistance(3);
        e.SetUseGlobalLight(true);
    })};
    // The group at the top keeps the shaded layer out of the merge. Only the first layer and A are
    // merged, which leaves three: the merged layer, Shaded and G.
    const uint64_t ids[] = {shaded};
    ASSERT_NE(f.E.LayerList().GroupLayers(ids, "G"), 0u);
    const Bytes canvas = f.E.Rendering().GetCompositePixels();

    ASSERT_TRUE(f.E.Merging().MergeVisible());
    ASSERT_EQ(f.Doc().Layers.size(), 3u) << "the group above stays";
    EXPECT_EQ(f.Doc().GlobalLightAngle(), 30);
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), canvas);
    f.E.History().Undo();
    EXPECT_EQ(f.Doc().GlobalLightAngle(), 30);
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), canvas);
    f.E.History().Redo();
    EXPECT_EQ(f.Doc().GlobalLightAngle(), 30);
    // Drawn again from the document, not from the shadow drawn before.
    for (const auto& layer : f.Doc().Layers) layer->EffectCache.Invalidate();
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), canvas);

    // Flattening turns the shadow into pixels, so the composite would no longer reveal a lost
    // angle; only the check of the angle itself does.
    f.E.Merging().FlattenLayers();
    EXPECT_EQ(f.Doc().GlobalLightAngle(), 30);
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), canvas);
}

TEST(EngineFlattenTest, MergeDownBlendsInCanvasSpaceAndUndoesInOneStep) {
    Fixture f;
    f.Fill(0, {200, 100, 0, 255});
    const uint64_t upper = f.E.LayerList().AddLayer("Upper");
    f.Fill(1, {0, 100, 200, 255});
    f.L(1).Opacity = 0.5f;
    const Bytes lowerBefore = f.L(0).Pixels;
    const Bytes composite = f.E.Rendering().GetCompositePixels();
    ASSERT_TRUE(f.E.Merging().MergeDown(upper));
    ASSERT_EQ(f.Doc().Layers.size(), 1u);
    EXPECT_EQ(f.E.LayerList().ActiveLayerId(), f.L(0).Id);
    EXPECT_EQ(f.L(0).Pixels, composite);
    Rgba mean;
    // A plain average gives 100 in each channel. Taking the expected colour from the blend
    // function spares the test any assumption about its rounding.
    BlendOps::BlendPixelsInto(Rgba{200, 100, 0, 255}, Rgba{0, 100, 200, 255}, BlendMode::Normal, nullptr, 0.5f, mean);
    EXPECT_EQ((Rgba{f.L(0).Pixels[0], f.L(0).Pixels[1], f.L(0).Pixels[2], f.L(0).Pixels[3]}), mean);
    EXPECT_EQ(f.Label(f.Doc().History.Current()), "Merge Down");
    EXPECT_TRUE(f.E.Filters().CanFade());
    // Fading to an opacity of 0 gives the lower layer its old pixels back but does not bring back
    // the upper layer. It is a history entry of its own, hence the two undos below: one for the
    // fade, one for the merge.
    f.E.Filters().CommitFade(BlendMode::Normal, 0);
    EXPECT_EQ(f.L(0).Pixels, lowerBefore);
    EXPECT_EQ(f.Label(f.Doc().History.Current()), "Fade Merge Down");
    f.E.History().Undo();
    f.E.History().Undo();
    ASSERT_EQ(f.Doc().Layers.size(), 2u);
    EXPECT_EQ(f.L(0).Pixels, lowerBefore);
    EXPECT_EQ(f.L(1).Id, upper);
}

TEST(EngineFlattenTest, MergeDownGrowsTheLowerLayerToWhatTheUpperDraws) {
    Fixture f;
    // A small lower layer at (2, 2); the upper one's outside stroke reaches
    // beyond it.
    auto square = [&](float x, float y, Rgba colour) {
        // Made by hand because it must be smaller than the canvas. Pushed straight onto the list,
        // it needs an id from the document, by which the merge is then asked for.
        auto layer = Layer::NewTransparent("Square", 4, 4);
        layer->OffsetX = x, layer->OffsetY = y;
        layer->Id = f.Doc().AllocateLayerId();
        for (int py = 0; py < 4; ++py)
            for (int px = 0; px < 4; ++px) layer->SetPixel(px, py, colour);
        f.Doc().Layers.push_back(layer);
        return layer->Id;
    };
    square(2, 2, {255, 255, 0, 255});
    const uint64_t upper = square(8, 6, {200, 0, 0, 255});
    f.L(2).Effects = {Stroke()};
    f.L(0).Visible = false;
    const Bytes composite = f.E.Rendering().GetCompositePixels();
    ASSERT_TRUE(f.E.Merging().MergeDown(upper));
    const Layer& merged = f.L(1);
    // The stroke's reach starts at x 8 - 3 = 5 and y 6 - 3 = 3, right of and below the lower
    // square's corner, so the origin stays and the layer grows only to the right and downwards.
    EXPECT_EQ(merged.OffsetX, 2);
    EXPECT_EQ(merged.OffsetY, 2);
    // To the stroke's reach of 3 beyond the upper square, within the canvas.
    EXPECT_EQ(merged.Width, 13u);
    // Across, the reach ends at 8 + 4 + 3 = 15, and 15 - 2 = 13. Down, it would end at 6 + 4 + 3 =
    // 13, but the canvas ends at 12, and 12 - 2 = 10.
    EXPECT_EQ(merged.Height, 10u);
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), composite);

    // Refusals come in two forms: false for a locked lower layer or when nothing lies beneath, an
    // exception for an upper layer in pass-through mode. None may change the layer list.
    Fixture locked;
    const uint64_t top = locked.E.LayerList().AddLayer("Top");
    locked.L(0).Locked = true;
    EXPECT_FALSE(locked.E.Merging().MergeDown(top));
    EXPECT_FALSE(locked.E.Merging().MergeDown(locked.L(0).Id)) << "the bottom layer";
    // Unlocked again so that the exception below can come only from the blend mode.
    locked.L(0).Locked = false;
    locked.L(1).BlendMode = BlendMode::PassThrough;
    EXPECT_THROW(locked.E.Merging().MergeDown(top), InvalidOperationError);
    EXPECT_EQ(locked.Doc().Layers.size(), 2u);
}

}  // namespace
}  // namespace zamo
