/*
 * Checks how layer effects are previewed, committed, cancelled and toggled, and how their rendered
 * image is kept up to date. The first tests drive Effects() on a small document and compare effect
 * lists, history entries and composites. A table of effect stacks then compares an effect image
 * redrawn in part after an edit with one drawn from nothing. The last tests follow the effect
 * shape and shape stroke, planes stamped with the layer's content generation, through edits, undo,
 * redo and cancel. Many tests write layer fields directly, so the history holds just the steps
 * they are about.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "composite/CompositeOps.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "fx/FxTestSupport.h"
#include "fx/LayerEffectRenderer.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// An opaque 8 x 8 square in the middle of a 24 x 24 layer, with 8 empty pixels on each side where
// a shadow or a glow can show. The square is set pixel by pixel without a history entry, so the
// count starts at 0.
struct Fixture {
    Engine E{"Untitled", 24, 24, true};
    Fixture() {
        Layer& layer = L();
        for (int y = 8; y < 16; ++y)
            for (int x = 8; x < 16; ++x) layer.SetPixel(x, y, {200, 40, 40, 255});
    }
    Document& Doc() { return EngineTestAccess::Doc(E); }
    Layer& L() { return *Doc().Layers[0]; }
    uint64_t Id() { return L().Id; }
    std::string Label(int32_t entry) { return Doc().History.EntryDescription(entry).value_or(""); }
};

// A drop shadow that differs from another just by its distance, which lets a test tell which list
// a layer holds. The distance is captured by value, so the edit does not depend on the caller's
// variable.
std::shared_ptr<LayerEffect> Shadow(float distance) {
    return fxtest::Effect("DropShadow", [=](LayerEffect& e) {
        e.SetAngle(90);
        e.SetDistance(distance);
    });
}

// The list to go back to is the one from before the first preview. Here that is Shadow(1); if the
// second preview took its own starting list, the cancel would restore Shadow(3).
TEST(EngineEffectsTest, PreviewsReplaceTheShownListAndCancelRestoresTheFirst) {
    Fixture f;
    // Set on the layer directly, without a commit, so the history is still empty when the previews
    // are checked.
    f.L().Effects = {Shadow(1)};
    const Bytes original = f.E.Rendering().GetCompositePixels();
    f.E.Effects().PreviewLayerEffects(f.Id(), {Shadow(3)});
    EXPECT_TRUE(f.E.Effects().HasPendingLayerEffectsPreview());
    const Bytes previewA = f.E.Rendering().GetCompositePixels();
    EXPECT_NE(previewA, original);
    f.E.Effects().PreviewLayerEffects(f.Id(), {Shadow(5)});
    EXPECT_EQ(f.Doc().History.EntryCount(), 0) << "previews record no history";
    f.E.Effects().CancelLayerEffectsPreview(f.Id());
    EXPECT_FALSE(f.E.Effects().HasPendingLayerEffectsPreview());
    ASSERT_EQ(f.L().Effects.size(), 1u);
    EXPECT_EQ(f.L().Effects[0]->Distance(), 1);
    // Comparing composites as well shows that the cancel also refreshed the rendered image, not
    // just the list.
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), original);
}

// Two previews and a commit make one step, and its undo leads to the empty list from before the
// first preview, not to a previewed shadow.
TEST(EngineEffectsTest, CommitIsOneStepFromThePrePreviewList) {
    Fixture f;
    // Taken before any effect is shown, as the reference for the undo below.
    const Bytes plain = f.E.Rendering().GetCompositePixels();
    f.E.Effects().PreviewLayerEffects(f.Id(), {Shadow(3)});
    f.E.Effects().PreviewLayerEffects(f.Id(), {Shadow(5)});
    auto glow = fxtest::Effect("OuterGlow", [](LayerEffect& e) {
        e.SetSize(4);
        e.SetRange(30);
    });
    // The committed list is not one of the previewed ones: the commit takes the list it is given
    // and ends the preview.
    f.E.Effects().CommitLayerEffects(f.Id(), {glow});
    EXPECT_FALSE(f.E.Effects().HasPendingLayerEffectsPreview());
    ASSERT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.Label(0), "Layer Effects");
    EXPECT_TRUE(f.Doc().Modified);
    const Bytes committed = f.E.Rendering().GetCompositePixels();
    EXPECT_NE(committed, plain);
    // If the layer shared the caller's object, a later change to glow would alter the layer
    // without a step.
    EXPECT_NE(f.L().Effects[0].get(), glow.get()) << "the layer holds its own copy";

    f.E.History().Undo();
    EXPECT_TRUE(f.L().Effects.empty());
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), plain) << "undo restores the exact composite";
    f.E.History().Redo();
    ASSERT_EQ(f.L().Effects.size(), 1u);
    // The range tells the restored glow from a default one.
    EXPECT_EQ(f.L().Effects[0]->Range(), 30);
    EXPECT_EQ(f.E.Rendering().GetCompositePixels(), committed);

    // Switching the restored effect in place never reaches the history.
    f.E.Effects().ToggleLayerEffects(f.Id());
    f.E.History().Undo();
    f.E.History().Redo();
    EXPECT_TRUE(f.L().Effects[0]->Enabled());

    // A commit without a preview, of the same list, is still a step.
    f.E.Effects().CommitLayerEffects(f.Id(), f.E.Effects().GetLayerEffects(f.Id()));
    EXPECT_EQ(f.Doc().History.EntryCount(), 2);
}

TEST(EngineEffectsTest, LockedAndUnknownLayers) {
    Fixture f;
    // An id that no layer has gives an empty list, not a failure.
    EXPECT_TRUE(f.E.Effects().GetLayerEffects(987654).empty());
    f.E.Effects().PreviewLayerEffects(f.Id(), {Shadow(3)});
    // Written to the field directly, as a lock made through the engine would add an entry to the
    // history counted below.
    f.L().Locked = true;
    // Refused because of the lock. Its Shadow(4) is not kept for later either: the distance found
    // after unlocking is the previewed 3.
    f.E.Effects().CommitLayerEffects(f.Id(), {Shadow(4)});
    f.E.Effects().CommitAllPendingLayerEffectsPreviews();
    EXPECT_TRUE(f.E.Effects().HasPendingLayerEffectsPreview()) << "a locked layer keeps its preview pending";
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
    f.L().Locked = false;
    f.E.Effects().CommitAllPendingLayerEffectsPreviews();
    EXPECT_FALSE(f.E.Effects().HasPendingLayerEffectsPreview());
    // With the lock gone, the same call turns the waiting preview into one ordinary step.
    EXPECT_EQ(f.Doc().History.EntryCount(), 1);
    EXPECT_EQ(f.L().Effects[0]->Distance(), 3);

    // A pending entry of a layer that is gone is dropped quietly.
    const uint64_t second = f.E.LayerList().AddLayer("Second");
    f.E.Effects().PreviewLayerEffects(second, {Shadow(2)});
    // The preview is still pending when its layer goes, which leaves an entry whose id no longer
    // finds a layer.
    f.E.LayerList().DeleteLayer(second);
    f.E.Effects().CommitAllPendingLayerEffectsPreviews();
    EXPECT_FALSE(f.E.Effects().HasPendingLayerEffectsPreview());
    // Its deletion's undo brings it back as the history holds it, without
    // the style that was only previewed.
    f.E.History().Undo();
    ASSERT_NE(f.Doc().GetLayerById(second), nullptr);
    EXPECT_TRUE(f.Doc().GetLayerById(second)->Effects.empty());
}

// GetLayerEffects has to copy deeply, down to the contour and gradient objects that an effect
// holds by pointer. The fields set here are a sample of those a copy could drop.
TEST(EngineEffectsTest, CopiesAreIndependent) {
    Fixture f;
    auto satin = Shadow(2);
    satin->SetContour(std::make_shared<const ContourCurve>(ContourCurve{"Ring", {{0, 0}, {0.5f, 1}, {1, 0}}}));
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {1, 2, 3, 255}}, {4096, {4, 5, 6, 255}}};
    gradient->ColorStopMidpoints = {30};
    satin->SetGradient(gradient);
    satin->SetOffsetHorizontal(12);
    satin->SetKnockOut(true);
    // The layer holds this very object, so satin stands for the layer's own effect in the checks
    // below.
    f.L().Effects = {satin};
    EffectStack copy = f.E.Effects().GetLayerEffects(f.Id());
    ASSERT_EQ(copy.size(), 1u);
    // A different object with the same content: the pointer must differ while the name, and the
    // gradient's midpoints below, agree.
    EXPECT_NE(copy[0]->Contour().get(), satin->Contour().get());
    EXPECT_EQ(copy[0]->Contour()->Name, "Ring");
    EXPECT_EQ(copy[0]->Gradient()->ColorStopMidpoints, (std::vector<int32_t>{30}));
    EXPECT_EQ(copy[0]->OffsetHorizontal(), 12);
    EXPECT_TRUE(copy[0]->KnockOut());
    copy[0]->SetColor({9, 9, 9, 9});
    // The colour was not set on satin, so this is the default; the change made to the copy has not
    // reached it.
    EXPECT_EQ(satin->Color(), (Rgba{0, 0, 0, 255}));
}

// The result is the state after the call. If any effect or style is on, all go off and it returns
// false; if none is on, all go on and it returns true.
TEST(EngineEffectsTest, ToggleSwitchesEffectsAndStylesTogether) {
    Fixture f;
    // An unknown layer also gives false, and there is nothing to switch.
    EXPECT_FALSE(f.E.Effects().ToggleLayerEffects(987654));
    EXPECT_TRUE(f.E.Effects().ToggleLayerEffects(f.Id())) << "nothing on: everything goes on";
    EXPECT_TRUE(f.Doc().Modified);
    auto off = Shadow(2);
    off->SetEnabled(false);
    f.L().Effects = {off};
    DropShadowStyle style;
    style.Enabled = true;
    f.L().Styles = {style};
    // The effect is off but the style is on, and one is enough to make the call turn everything
    // off.
    EXPECT_FALSE(f.E.Effects().ToggleLayerEffects(f.Id()));
    EXPECT_FALSE(std::get<DropShadowStyle>(f.L().Styles[0]).Enabled);
    EXPECT_TRUE(f.E.Effects().ToggleLayerEffects(f.Id()));
    ASSERT_EQ(f.L().Effects.size(), 1u);
    // Read through the layer again, since the toggle put a copy in place of the object named off.
    EXPECT_TRUE(f.L().Effects.front()->Enabled());
    // The layer switches copies: an effect object it shared (with a
    // duplicate of the layer, with history) keeps its state.
    EXPECT_FALSE(off->Enabled());
    // Toggling marks the document as modified, as checked above, but is not a step that can be
    // undone.
    EXPECT_EQ(f.Doc().History.EntryCount(), 0);
}

// The effect image's buffers: the layer with its effects, then the surfaces
// behind it.
std::vector<Bytes> ImageBuffers(const LayerEffectCache& image) {
    std::vector<Bytes> buffers{image.Pixels};
    for (const BehindStyleSurface& surface : image.BehindSurfaces) buffers.push_back(surface.Pixels);
    return buffers;
}

// Buffers of different size give at least 256, more than two bytes can differ by, so a mismatch in
// size cannot pass as equal. The subtraction is done in int, so a[i] may be the smaller one.
int MaxDifference(const Bytes& a, const Bytes& b) {
    int most = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// Each row goes through three comparisons: the first image against one render of the whole layer
// where the stack can be tiled, the image after an edit against a fresh one, and the two
// composites. All must agree to the byte, so a reach that is too short shows up as stale pixels
// around the edit.
TEST(EngineEffectsTest, AnEditRedrawsTheEffectTilesItReachesAsAWholeRenderDrawsThem) {
    using Make = std::function<EffectStack()>;
    auto set = [](const char* kind, std::function<void(LayerEffect&)> edit) { return fxtest::Effect(kind, edit); };
    // The size and the soften value both widen the area a changed pixel can affect; style and
    // technique choose the row's variant.
    auto bevel = [&](BevelStyle style, Technique technique) {
        return set("BevelEmboss", [=](LayerEffect& e) {
            e.SetStyle(style);
            e.SetTechnique(technique);
            e.SetSize(16);
            e.SetSoften(3);
            e.SetDepth(100);
            e.SetAngle(120);
            e.SetAltitude(30);
        });
    };
    // Size, distance and knock-out are left to the rows, as these decide how far the shadow
    // reaches and whether it shows under the layer.
    auto shadow = [&](float size, float distance, bool knockOut) {
        return set("DropShadow", [=](LayerEffect& e) {
            e.SetSize(size);
            e.SetDistance(distance);
            e.SetAngle(120);
            e.SetKnockOut(knockOut);
        });
    };
    // Nine pixels wide, so the three positions differ clearly in how much of the stroke lies
    // outside the shape.
    auto stroke = [&](StrokePosition position) {
        return set("Stroke", [=](LayerEffect& e) {
            e.SetPosition(position);
            e.SetSize(9);
            e.SetColor({20, 200, 90, 255});
        });
    };
    const struct {
        const char* Name;
        // A function rather than a finished stack, so the effects are built when the row runs.
        Make Effects;
        // Whether the renderer can state how far a change reaches. Without such a reach the
        // effects are drawn whole.
        bool Tiled;
    } cases[] = {
        {"drop shadow size 50",
         [&] {
             // A large size together with a distance makes this a far-reaching row: the redrawn
             // area has to take in both the blur and the shift.
             return EffectStack{set("DropShadow", [](LayerEffect& e) {
                 e.SetSize(50);
                 e.SetDistance(20);
                 e.SetAngle(120);
                 e.SetSpread(10);
                 e.SetOpacity(0.75f);
             })};
         },
         true},
        {"glows and an inner shadow",
         [&] {
             // The three differ in size and, for the inner shadow, in distance. An area measured
             // for one of them would not do for the others.
             return EffectStack{set("OuterGlow", [](LayerEffect& e) { e.SetSize(20); }),
                                set("InnerGlow",
                                    [](LayerEffect& e) {
                                        e.SetSize(10);
                                        e.SetTechnique(Technique::ChiselHard);
                                        e.SetColor({255, 255, 0, 255});
                                    }),
                                set("InnerShadow", [](LayerEffect& e) {
                                    e.SetSize(12);
                                    e.SetDistance(8);
                                    e.SetAngle(45);
                                })};
         },
         true},
        {"outside stroke over a colour overlay",
         [&] {
             return EffectStack{stroke(StrokePosition::Outside), set("ColorOverlay", [](LayerEffect& e) {
                                    e.SetColor({0, 0, 255, 255});
                                })};
         },
         true},
        {"centre stroke", [&] { return EffectStack{stroke(StrokePosition::Center)}; }, true},
        {"inside stroke", [&] { return EffectStack{stroke(StrokePosition::Inside)}; }, true},
        {"smooth inner bevel", [&] { return EffectStack{bevel(BevelStyle::InnerBevel, Technique::Smooth)}; }, true},
        {"smooth outer bevel", [&] { return EffectStack{bevel(BevelStyle::OuterBevel, Technique::Smooth)}; }, true},
        {"smooth emboss lit in screen",
         [&] {
             // The blend modes are set afterwards, since the bevel helper has no parameters for
             // them.
             EffectStack effects{bevel(BevelStyle::Emboss, Technique::Smooth)};
             effects[0]->SetHighlightBlend(BlendMode::Screen);
             effects[0]->SetShadowBlend(BlendMode::Multiply);
             return effects;
         },
         true},
        {"spread outer glow",
         [&] {
             return EffectStack{set("OuterGlow", [](LayerEffect& e) {
                 e.SetSize(24);
                 e.SetSpread(30);
             })};
         },
         true},
        {"precise outer glow",
         [&] {
             return EffectStack{set("OuterGlow", [](LayerEffect& e) {
                 e.SetSize(9);
                 e.SetTechnique(Technique::ChiselHard);
             })};
         },
         true},
        {"hard outer bevel", [&] { return EffectStack{bevel(BevelStyle::OuterBevel, Technique::ChiselHard)}; }, true},
        {"emboss", [&] { return EffectStack{bevel(BevelStyle::Emboss, Technique::ChiselSoft)}; }, true},
        {"pillow emboss", [&] { return EffectStack{bevel(BevelStyle::PillowEmboss, Technique::Smooth)}; }, true},
        {"stroke emboss",
         [&] {
             return EffectStack{stroke(StrokePosition::Outside), bevel(BevelStyle::StrokeEmboss, Technique::Smooth)};
         },
         true},
        // Each redrawn as far as it reaches, the shadow and the glow apart.
        {"shadow, glow, stroke and bevel",
         [&] {
             return EffectStack{shadow(50, 20, false), set("OuterGlow", [](LayerEffect& e) { e.SetSize(20); }),
                                stroke(StrokePosition::Inside), bevel(BevelStyle::InnerBevel, Technique::Smooth)};
         },
         true},
        // Only the first shadow draws, beside a surface behind the layer
        // that the rest of the effects fill.
        {"two shadows, a glow and a stroke over the backdrop",
         [&] {
             return EffectStack{shadow(8, 0, false), shadow(30, 40, false),
                                set("OuterGlow", [](LayerEffect& e) { e.SetSize(12); }),
                                set("Stroke", [](LayerEffect& e) { e.SetBlendMode(BlendMode::Multiply); })};
         },
         true},
        // The outer pass draws the first outside stroke, after an inside one.
        {"a shadow knocked out under an outside stroke",
         [&] {
             return EffectStack{shadow(10, 6, true), stroke(StrokePosition::Inside), set("Stroke", [](LayerEffect& e) {
                                    e.SetPosition(StrokePosition::Outside);
                                    e.SetOpacity(0.5f);
                                })};
         },
         true},
        // Reads the layer's bounds: drawn whole, still right after the edit.
        {"gradient overlay",
         [&] {
             // The gradient is laid out over the layer's bounds, so the edit's distant dot, which
             // changes them, can shift colours all over the layer.
             return EffectStack{set("GradientOverlay", [](LayerEffect& e) {
                 e.SetGradient(std::make_shared<const GradientDef>(GradientDef::BlackToWhite(0)));
             })};
         },
         false},
    };
    const auto renderer = LayerEffectRenderer::Shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Large beside the edit below, so a partial redraw leaves much of the image untouched. The
        // ellipse spans x = 110 to 550 and y = 140 to 460, which leaves room for effects around
        // it.
        Engine engine{"Untitled", 700, 600, true};
        engine.Painting().DrawEllipse(330, 300, 220, 160, {200, 120, 40, 255}, true, 1);
        // Puts the ellipse into the history before the effects are committed as a step after it.
        engine.History().CommitPendingStrokeHistory();
        engine.Effects().CommitLayerEffects(engine.LayerList().ActiveLayerId(), c.Effects());
        Layer& layer = *EngineTestAccess::Doc(engine).Layers[0];
        // Called for its side effect: compositing renders the effects and fills the layer's effect
        // cache, which the next line reads.
        engine.Rendering().GetCompositePixels();
        // A plain pointer that does not keep the cache alive. It is read while the layer still
        // holds the image, and after the edit its address alone is compared.
        const LayerEffectCache* first = layer.EffectCache.Load().get();
        ASSERT_NE(first, nullptr);
        const EffectList effects = CompositeOps::CollectLayerEffects(layer, 120, renderer.get());
        EXPECT_EQ(renderer->RegionReach(effects).has_value(), c.Tiled);

        if (c.Tiled) {
            // The tiles give the bytes of one render of the whole layer.
            std::vector<BehindStyleSurface> behind;
            // As the composite pads it: the layer covers the canvas, which
            // leaves a shadow no room past it.
            const EffectPadding padding = renderer->CalculateEffectPaddingWithin(effects, EffectPadding{});
            LayerEffectCache whole;
            // Renders the layer in one piece from its dense pixels. The surfaces behind it come
            // back through the last argument and are moved into place below, so both images have
            // the same form.
            whole.Pixels = renderer->ApplyLayerEffectsExpanded(layer.Pixels, 700, 600, effects, padding,
                                                               layer.FillOpacity, std::nullopt, false, &behind);
            whole.BehindSurfaces = std::move(behind);
            const std::vector<Bytes> tiled = ImageBuffers(*first), reference = ImageBuffers(whole);
            // An ASSERT, since the loop uses one index for both lists.
            ASSERT_EQ(tiled.size(), reference.size());
            for (size_t i = 0; i < tiled.size(); ++i)
                EXPECT_EQ(MaxDifference(tiled[i], reference[i]), 0) << "buffer " << i;
        }

        // A stroke on the shape's edge and a dot far from it.
        engine.Painting().DrawRect(520, 280, 600, 330, {30, 60, 200, 255}, true, 1);
        engine.Painting().DrawEllipse(40, 40, 6, 6, {250, 250, 250, 255}, true, 1);
        // Compositing brings the effect image up to date, so it has to come before the cache is
        // loaded again.
        const Bytes edited = engine.Rendering().GetCompositePixels();
        const std::shared_ptr<const LayerEffectCache> redrawn = layer.EffectCache.Load();
        ASSERT_NE(redrawn, nullptr);
        if (c.Tiled) {
            // The same address means that the image was updated, not replaced. Rows that are drawn
            // whole are not held to this.
            EXPECT_EQ(redrawn.get(), first) << "redrawn in place, not drawn anew";
        }
        // Copied before the cache is dropped, so the partly redrawn bytes are still there for the
        // last comparison.
        const std::vector<Bytes> incremental = ImageBuffers(*redrawn);

        // Forces the next composite to render the effects from nothing, which gives the reference
        // for the partial redraw.
        layer.EffectCache.Invalidate();
        EXPECT_EQ(engine.Rendering().GetCompositePixels(), edited);
        const std::vector<Bytes> full = ImageBuffers(*layer.EffectCache.Load());
        ASSERT_EQ(incremental.size(), full.size());
        // The composite can hide differences, for example under opaque pixels, so the buffers
        // themselves are compared too.
        for (size_t i = 0; i < full.size(); ++i) EXPECT_TRUE(incremental[i] == full[i]) << "buffer " << i;
    }
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// A ramp of one byte per pixel of an 8 x 6 layer, given to the layer as its
// effect shape and, where asked, as its own stroke's share; both belong to
// the pixels it holds now.
std::vector<uint8_t> GiveEffectPlanes(Layer& layer, bool stroke) {
    std::vector<uint8_t> shape(48);
    // Each pixel gets its own value, so a shifted or flipped plane differs from the original. The
    // largest is 47 * 5 = 235, which fits in a byte.
    for (size_t i = 0; i < shape.size(); ++i) shape[i] = static_cast<uint8_t>(i * 5);
    layer.EffectShape =
        Layer::EffectShapeAlpha{std::make_shared<const std::vector<uint8_t>>(shape), layer.ContentGeneration()};
    if (stroke)
        layer.ShapeStroke = Layer::ShapeStrokeBand{std::make_shared<const std::vector<uint8_t>>(shape),
                                                   Rgba{200, 0, 0, 255}, layer.ContentGeneration()};
    return shape;
}

// A layer's effect shape stays with its pixels through what keeps them (a
// move), follows them through a document transform, leaves with
// them when they change (paint, a fill, a filter) and comes back with them
// when that change is undone; each row starts afresh.
TEST(EngineEffectsTest, AnEffectShapeStaysWithThePixelsItBelongsTo) {
    // KeptAfter says whether the planes are still current after the change and again after its
    // redo. After the undo each row expects them back exactly.
    struct Case {
        const char* Name;
        std::function<void(Engine&, uint64_t)> Change;
        bool KeptAfter;
    };
    const Case cases[] = {
        {"move", [](Engine& e, uint64_t id) { e.Transforms().TranslateLayer(id, "Move", 2, 1); }, true},
        {"crop", [](Engine& e, uint64_t) { e.Geometry().Crop(1, 1, 6, 4); }, true},
        {"rotate", [](Engine& e, uint64_t) { e.Geometry().RotateDocument90Cw(); }, true},
        {"paint",
         [](Engine& e, uint64_t) {
             // Covers a small part of the layer, yet the planes are dropped as a whole, since they
             // belong to the content as one.
             e.Painting().DrawRect(1, 1, 3, 3, {9, 9, 9, 255}, true, 1);
         },
         false},
        {"brush stroke",
         [](Engine& e, uint64_t) {
             // Goes through the live stroke calls rather than DrawStroke, so the drop is also
             // checked for strokes built up point by point.
             e.Painting().BeginStroke(1, 1, 1);
             e.Painting().StrokeTo(6, 4, 1);
             e.Painting().EndStroke();
         },
         false},
        {"fill",
         [](Engine& e, uint64_t) {
             e.Painting().FillActiveLayerOrSelection({9, 9, 9, 255});
         },
         false},
        {"filter", [](Engine& e, uint64_t) { e.Filters().ApplyFilter("invert", nullptr); }, false},
        {"flood recolor",
         [](Engine& e, uint64_t) {
             // An ASSERT inside a lambda leaves just the lambda. The test goes on, but it is
             // already marked as failed.
             ASSERT_TRUE(e.Painting().GetRecolorTool().FloodRecolor({9, 200, 9, 255}, 2, 2));
         },
         false},
        {"flip layer", [](Engine& e, uint64_t id) { e.Transforms().FlipLayerHorizontal(id, "Flip"); }, true},
        {"transform layer",
         [](Engine& e, uint64_t id) {
             // A turn by a free angle with scale 1. It computes new pixels, so the planes go,
             // unlike in the flip above, which moves whole pixels.
             e.Transforms().TransformLayer(id, "Rotate", std::nullopt, 0, 0, 1, 1, 0.3f, 4, 3);
         },
         false},
        {"perspective crop",
         [](Engine& e, uint64_t) {
             // The corners are those of the whole 8 x 6 canvas, and the result has the same size.
             e.Geometry().PerspectiveCrop(std::array{PointD{0, 0}, PointD{8, 0}, PointD{8, 6}, PointD{0, 6}}, 8, 6);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine e("Untitled", 8, 6, true);
        const uint64_t id = e.LayerList().AddLayer("Shape");
        Layer& layer = *EngineTestAccess::Doc(e).GetLayerByIdMut(id);
        // Pixels that no turn or flip leaves as they were.
        std::vector<uint8_t> pixels(layer.Pixels.size());
        // Alpha is 255 and the other bytes are their own index, up to 190, so no two pixels are
        // alike.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i);
        layer.Pixels = pixels;
        // The buffer was replaced directly, so the layer has to be told. It must happen before the
        // planes are given, as they take the generation that is current then.
        layer.MarkContentChanged();
        // A shape's own stroke belongs to the pixels in the same way.
        const std::vector<uint8_t> shape = GiveEffectPlanes(layer, true);
        // Checks the starting point: without planes at the start, the rows that expect none after
        // the change would pass for nothing.
        ASSERT_TRUE(std::ranges::equal(layer.CurrentEffectShape(), shape));
        ASSERT_TRUE(std::ranges::equal(layer.CurrentShapeStrokeShare(), shape));
        // Finds the layer by id at each call, so the checks do not depend on the reference taken
        // before the change, undo or redo.
        const auto current = [&] { return EngineTestAccess::Doc(e).GetLayerById(id)->CurrentEffectShape(); };
        const auto stroke = [&] { return EngineTestAccess::Doc(e).GetLayerById(id)->CurrentShapeStrokeShare(); };

        c.Change(e, id);
        // Checks just whether a plane is there, as a crop or a turn rightly changes its size or
        // order. The values are compared after the undo.
        EXPECT_EQ(!current().empty(), c.KeptAfter) << "after the change";
        EXPECT_EQ(!stroke().empty(), c.KeptAfter) << "the stroke after the change";
        // One undo takes back the row's change but not the AddLayer before it, so the layer can
        // still be found.
        e.History().Undo();
        EXPECT_TRUE(std::ranges::equal(current(), shape)) << "after undo";
        EXPECT_TRUE(std::ranges::equal(stroke(), shape)) << "the stroke after undo";
        e.History().Redo();
        // The redo has to come to the same result as the change itself, not leave behind the
        // planes that the undo restored.
        EXPECT_EQ(!current().empty(), c.KeptAfter) << "after redo";
        EXPECT_EQ(!stroke().empty(), c.KeptAfter) << "the stroke after redo";
    }
}

// Strokes wait in the history queue: only undoing the first of two gives
// back the planes its pixels had, and the second's undo leaves the first's
// pixels without them.
TEST(EngineEffectsTest, OnlyTheStrokeThatLeftTheEffectShapeGivesItBack) {
    Engine e("Untitled", 8, 6, true);
    const uint64_t id = e.LayerList().AddLayer("Shape");
    Layer& layer = *EngineTestAccess::Doc(e).GetLayerByIdMut(id);
    const std::vector<uint8_t> shape = GiveEffectPlanes(layer, false);
    const auto current = [&] { return EngineTestAccess::Doc(e).GetLayerById(id)->CurrentEffectShape(); };
    // Two strokes on separate rows. The first drops the shape, so the second starts on pixels that
    // have none.
    for (const float y : {1.0f, 4.0f}) {
        e.Painting().BeginStroke(1, y, 1);
        e.Painting().StrokeTo(6, y, 1);
        e.Painting().EndStroke();
    }
    // Takes back the second stroke. The shape must stay away, since the pixels still hold the
    // first one.
    e.History().Undo();
    EXPECT_TRUE(current().empty()) << "the first stroke's pixels";
    e.History().Undo();
    EXPECT_TRUE(std::ranges::equal(current(), shape)) << "the pixels from before both";
    // Goes through both strokes once more, to show that the shape is still held by the first step
    // after it has been given back once.
    e.History().Redo();
    e.History().Redo();
    e.History().Undo();
    EXPECT_TRUE(current().empty()) << "the first stroke's pixels again";
    e.History().Undo();
    EXPECT_TRUE(std::ranges::equal(current(), shape)) << "the pixels from before both again";
}

// What a cancelled stroke or transform preview puts back is the layer's
// pixels from before, with their effect shape and shape stroke.
TEST(EngineEffectsTest, ACancelGivesBackTheEffectShapeOfThePixelsItPutsBack) {
    const struct {
        const char* Name;
        // Starts an operation and cancels it, so that the checks after it find the layer as it was
        // before.
        std::function<void(Engine&, uint64_t)> RunAndCancel;
    } cases[] = {
        {"retouch stroke",
         [](Engine& e, uint64_t) {
             // No point is added to the stroke: beginning and cancelling alone must not cost the
             // layer its planes.
             ASSERT_TRUE(e.Painting().BeginRedEyeStroke());
             e.Painting().CancelRedEyeStroke();
         }},
        {"transform preview",
         [](Engine& e, uint64_t id) {
             ASSERT_TRUE(e.Transforms().BeginTransformPreview(id));
             e.Transforms().TransformLayer(id, "Rotate", std::nullopt, 0, 0, 1, 1, 0.3f, 4, 3);
             // Shows that the preview really dropped the shape. Without this, the row would also
             // pass if the preview had changed nothing and the cancel had nothing to restore.
             ASSERT_TRUE(EngineTestAccess::Doc(e).GetLayerById(id)->CurrentEffectShape().empty());
             e.Transforms().CancelTransformPreview();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine e("Untitled", 8, 6, true);
        const uint64_t id = e.LayerList().AddLayer("Shape");
        Layer& layer = *EngineTestAccess::Doc(e).GetLayerByIdMut(id);
        const std::vector<uint8_t> shape = GiveEffectPlanes(layer, true);
        c.RunAndCancel(e, id);
        // Looked up after the cancel, so the checks read the layer that the document holds then.
        const Layer& after = *EngineTestAccess::Doc(e).GetLayerById(id);
        EXPECT_TRUE(std::ranges::equal(after.CurrentEffectShape(), shape));
        EXPECT_TRUE(std::ranges::equal(after.CurrentShapeStrokeShare(), shape));
    }
}

}  // namespace
}  // namespace zamo
