/*
 * Exercises layer styles end to end: style records become effects, effects are collected per
 * layer, and composites are compared pixel by pixel with hand-worked colours. Tests that count
 * renderer calls install a TestEffectRenderer through ScopedRenderer and read its counters to tell
 * a fresh drawing from a cached one. The cached image hangs off the layer's EffectCache, so
 * several tests call Invalidate between composites of a layer whose fields they have changed.
 * Pixel buffers hold four bytes per pixel, colour first and alpha last, and the small layer sizes
 * keep every expected value easy to derive.
 */
#include <gtest/gtest.h>

#include "CompositeTestSupport.h"
#include "composite/CompositeOps.h"
#include "composite/NoEffectRenderer.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using namespace test;

// Builds a new effect object on each call, so two layers given equal arguments hold equal but
// distinct effects; the cache sharing test depends on that. The result is returned mutable, which
// lets a caller adjust opacity afterwards.
std::shared_ptr<LayerEffect> Shadow(float size, float distance, Rgba colour) {
    auto shadow = Effect("DropShadow");
    shadow->SetSize(size);
    shadow->SetDistance(distance);
    shadow->SetColor(colour);
    return shadow;
}

// Each block converts one kind of record and checks the fields whose mapping is not one to one:
// renamed fields, labels turned into enum values, and defaults that step in when a label or
// gradient is absent or unknown.
TEST(CompositeStyles, StyleRecordsBecomeEquivalentEffects) {
    DropShadowStyle drop;
    drop.Enabled = true;
    drop.BlendMode = "Multiply";
    drop.Opacity = 0.5f;
    drop.Distance = 7;
    drop.KnockOut = true;
    auto e = CompositeOps::StyleToEffect(drop);
    EXPECT_EQ(e->Kind(), "DropShadow");
    EXPECT_TRUE(e->Enabled());
    EXPECT_EQ(e->BlendMode(), BlendMode::Multiply);
    EXPECT_EQ(e->Distance(), 7);
    EXPECT_TRUE(e->KnockOut());

    // Enabled is left untouched here, and the converted effect comes out disabled. The record's
    // Spread of 12 lands in Choke while the effect's own Spread stays 0, so a renderer must read
    // Choke for an inner glow.
    InnerGlowStyle glow;
    glow.Spread = 12;
    glow.Technique = "SOFTER";
    glow.Source = "center";
    glow.Reverse = true;
    e = CompositeOps::StyleToEffect(glow);
    EXPECT_EQ(e->Kind(), "InnerGlow");
    EXPECT_FALSE(e->Enabled());
    EXPECT_EQ(e->Choke(), 12);
    EXPECT_EQ(e->Spread(), 0);
    EXPECT_EQ(e->Technique(), Technique::Smooth);
    EXPECT_EQ(e->Source(), 1);
    EXPECT_TRUE(e->Invert());

    BevelEmbossStyle bevel;
    bevel.Style = "Pillow Emboss";
    bevel.Technique = "Chisel Soft";
    // Direction is given in capitals and still resolves to Down, as "SOFTER" resolves to Smooth
    // above. The stroke's position at the end of this test is stricter.
    bevel.Direction = "DOWN";
    bevel.Contour = "Cone";
    bevel.HighlightBlendMode = "Color Dodge";
    // The texture phase has no field of its own on the effect: its two parts arrive as the
    // horizontal and vertical offsets.
    bevel.TexturePhase = {3, 4};
    e = CompositeOps::StyleToEffect(bevel);
    EXPECT_EQ(e->Style(), BevelStyle::PillowEmboss);
    EXPECT_EQ(e->Technique(), Technique::ChiselSoft);
    EXPECT_EQ(e->Direction(), Direction::Down);
    ASSERT_TRUE(e->GlossContour());
    EXPECT_EQ(e->GlossContour()->Name, "Cone");
    EXPECT_EQ(e->GlossContour()->Points.size(), 2u);
    EXPECT_EQ(e->HighlightBlend(), BlendMode::ColorDodge);
    EXPECT_EQ(e->OffsetHorizontal(), 3);
    EXPECT_EQ(e->OffsetVertical(), 4);
    EXPECT_EQ(e->Opacity(), 0);  // a bevel draws with its highlight and shadow

    // With no gradient in the record, the effect gets the black to white stops, and the record's
    // type 2 is written into that gradient.
    GradientOverlayStyle overlay;
    overlay.GradientType = 2;
    e = CompositeOps::StyleToEffect(overlay);
    ASSERT_TRUE(e->Gradient());
    EXPECT_EQ(e->Gradient()->ColorStops, GradientDef::BlackToWhite().ColorStops);
    EXPECT_EQ(e->Gradient()->GradientType, 2u);
    // The last initialiser is the gradient's type, here 1 against the record's 2. The pointer
    // comparison below shows that the effect receives a new gradient object, not the caller's.
    auto own = std::make_shared<const GradientDef>(GradientDef{{{100, Red}}, {}, {}, {}, 50, 0, 100, 1});
    overlay.Gradient = own;
    e = CompositeOps::StyleToEffect(overlay);
    EXPECT_NE(e->Gradient(), own);
    EXPECT_EQ(e->Gradient()->ColorStops, own->ColorStops);
    EXPECT_EQ(e->Gradient()->GradientType, 1u) << "a non-zero type inside the gradient wins";
    // Same gradient with type 0, so the record's 2 fills the gap. The final check on this case
    // makes sure the 2 went into the copy and the caller's shared gradient still says 0.
    overlay.Gradient = std::make_shared<const GradientDef>(GradientDef{{{100, Red}}, {}, {}, {}, 50, 0, 100, 0});
    e = CompositeOps::StyleToEffect(overlay);
    EXPECT_EQ(e->Gradient()->GradientType, 2u) << "a linear gradient takes the record's type";
    EXPECT_EQ(overlay.Gradient->GradientType, 0u);

    PatternOverlayStyle pattern;
    pattern.PatternName = "Dots";
    pattern.Phase = {5, 6};
    e = CompositeOps::StyleToEffect(pattern);
    EXPECT_EQ(e->PatternId(), "Dots");
    EXPECT_EQ(e->OffsetVertical(), 6);
    EXPECT_TRUE(e->AlignWithLayer());

    StrokeStyle stroke;
    // Lower case "outside" is not recognised and falls back to Center, while "Pattern" matches its
    // label and is taken.
    stroke.Position = "outside";
    stroke.FillType = "Pattern";
    e = CompositeOps::StyleToEffect(stroke);
    EXPECT_EQ(e->Position(), StrokePosition::Center);  // labels match exactly
    EXPECT_EQ(e->FillType(), StrokeFillType::Pattern);
}

// Resolving the angle and applying it are separate steps: ResolveGlobalLightAngle picks one angle
// for the whole layer list, then CollectLayerEffects hands it to the effects that ask for global
// light.
TEST(CompositeStyles, GlobalLightComesFromTheLowestCarrier) {
    auto lit = Solid(1, 1, 1, Red);
    auto effect = Effect("BevelEmboss");
    effect->SetAngle(10);
    effect->SetUseGlobalLight(true);
    lit->Effects = {effect, Effect("Satin")};
    LayerList layers{lit};
    // No layer has its HasGlobalLightAngle flag set, so the result is the default 120. The
    // effect's own angle of 10 is not consulted.
    EXPECT_EQ(CompositeOps::ResolveGlobalLightAngle(layers), 120);
    auto first = Solid(2, 1, 1, Red);
    first->GlobalLightAngle = 30;
    first->HasGlobalLightAngle = true;
    auto second = Solid(3, 1, 1, Red);
    second->GlobalLightAngle = 60;
    second->HasGlobalLightAngle = true;
    // The list runs from bottom to top. The lowest layer carries no angle and is passed over, so
    // the next one supplies 30 and the 60 above it is ignored.
    layers = {lit, first, second};
    const float angle = CompositeOps::ResolveGlobalLightAngle(layers);
    EXPECT_EQ(angle, 30);

    const EffectList effects = CompositeOps::CollectLayerEffects(*lit, angle);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->Angle(), 30);
    EXPECT_EQ(effect->Angle(), 10);  // the stored effect keeps its own angle
    // Pointer equality: an effect that needs no angle change is passed through as the same object,
    // and only the globally lit one is replaced by an altered copy.
    EXPECT_EQ(effects[1], lit->Effects[1]);
}

// Four candidates shrink to two: the disabled stroke and the default SatinStyle, which is not
// enabled, drop out. Stored effects come before converted styles, and that order is part of what
// is checked.
TEST(CompositeStyles, EffectListTakesEnabledEffectsThenEnabledStyles) {
    auto layer = Solid(1, 1, 1, Red);
    auto off = Effect("Stroke");
    off->SetEnabled(false);
    layer->Effects = {off, Effect("Satin")};
    ColorOverlayStyle on;
    on.Enabled = true;
    layer->Styles = {SatinStyle{}, on};
    const EffectList effects = CompositeOps::CollectLayerEffects(*layer, 120);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->Kind(), "Satin");
    EXPECT_EQ(effects[1]->Kind(), "ColorOverlay");
}

TEST(CompositeStyles, FillOpacityGoesThroughTheRendererExceptOnVectorLayers) {
    // The product's default renderer: no effects, fill opacity applied.
    auto raster = Solid(1, 1, 1, Red);
    raster->FillOpacity = 0.5f;
    // Half of alpha 255 is 127.5, which rounds up to 128. The colour bytes stay at full strength
    // because alpha is not premultiplied.
    EXPECT_EQ(PixelAt(Composite({raster}, 1, 1), 1, 0, 0), (Rgba{255, 0, 0, 128}));
    auto vector = Layer::WithPixels("v", 1, 1, Filled(1, 1, Red), LayerType::Vector);
    vector->FillOpacity = 0.5f;
    EXPECT_EQ(PixelAt(Composite({vector}, 1, 1), 1, 0, 0), Red);
    // Without a renderer installed, effects are left out altogether.
    raster->FillOpacity = 1;
    raster->EffectCache.Invalidate();
    raster->Effects = {Shadow(2, 1, White)};
    const std::vector<uint8_t> image = Composite({raster}, 3, 3);
    EXPECT_EQ(PixelAt(image, 3, 0, 0), Red);
    // The 3 x 3 image has 36 bytes. The red pixel contributes two zeros (green and blue) and the
    // eight empty pixels contribute 32, giving 34; a shadow pixel anywhere would lower the count.
    EXPECT_EQ(std::count(image.begin(), image.end(), 0), 34);
}

TEST(CompositeStyles, NoEffectRendererChecksWhatItIsGiven) {
    const NoEffectRenderer renderer;
    const std::vector<uint8_t> pixels = Filled(2, 1, {1, 2, 3, 255});
    // The padding adds one column on the left and one row at the bottom, so 2 x 1 grows to 3 x 2,
    // or 24 bytes. The first row is an empty pixel followed by the two source pixels at half
    // alpha, and the second row is empty.
    EXPECT_EQ(renderer.ApplyLayerEffectsExpanded(pixels, 2, 1, {}, {1, 0, 0, 1}, 0.5f, std::nullopt, false, nullptr),
              (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 128, 1, 2, 3, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A 2 x 1 surface needs 8 bytes and this span has 7. A try block is used instead of
    // EXPECT_THROW because the message and the parameter name are checked too.
    try {
        renderer.ApplyLayerEffectsExpanded(pixels, 2, 1, {}, {}, 1, std::span<const uint8_t>(pixels).first(7), false,
                                           nullptr);
        ADD_FAILURE();
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "The internal surface must exactly match the original layer dimensions.");
        EXPECT_EQ(error.ParamName(), "internalSurface");
    }
    // The buffer holds 8 bytes but 3 x 1 pixels would take 12. The negative padding in the next
    // call is reported as a different error type.
    EXPECT_THROW(renderer.ApplyInternalLayerEffects(pixels, 3, 1, {}, false, 1), ArgumentError);
    EXPECT_THROW(renderer.ApplyLayerEffectsExpanded(pixels, 2, 1, {}, {-1, 0, 0, 0}, 1, std::nullopt, false, nullptr),
                 OverflowError);
}

TEST(CompositeStyles, BehindSurfacesFadeWithTheLayerAndAreCutByItsMask) {
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    // A 1 x 1 red layer at (2, 1) with a white shadow 1 pixel to its right.
    auto layer = Solid(1, 1, 1, Red, 2, 1);
    auto shadow = Shadow(2, 1, White);
    shadow->SetOpacity(0.5f);
    layer->Effects = {shadow};
    layer->Opacity = 0.5f;
    std::vector<uint8_t> image = Composite({layer}, 5, 3);
    EXPECT_EQ(PixelAt(image, 5, 2, 1), Blend(Clear, Red, BlendMode::Normal, 0.5f));
    // Layer opacity and shadow opacity multiply: 0.5 x 0.5 leaves the shadow at a quarter
    // strength, while the red content is faded by the layer alone.
    EXPECT_EQ(PixelAt(image, 5, 3, 1), Blend(Clear, White, BlendMode::Normal, 0.5f * 0.5f));

    // The mask reaches the effects beyond the layer's rectangle with its
    // default colour.
    layer->Mask = std::vector<uint8_t>{255};
    // The bounds are ordered top, left, bottom, right, so this one-byte mask covers exactly the
    // layer's pixel at (2, 1). The shadow pixel at (3, 1) lies outside it.
    layer->MaskBounds = LayerMaskBounds{1, 2, 2, 3};
    image = Composite({layer}, 5, 3);
    EXPECT_EQ(PixelAt(image, 5, 2, 1), Blend(Clear, Red, BlendMode::Normal, 0.5f));
    EXPECT_EQ(PixelAt(image, 5, 3, 1), Clear);

    // Fill opacity fades the content, not the shadow.
    layer->Mask.reset();
    layer->Opacity = 1;
    layer->FillOpacity = 0;
    // Drops the effect image drawn at the earlier fill opacity before compositing again. The
    // opacity and mask changes above were made without this step, and the results still follow
    // them.
    layer->EffectCache.Invalidate();
    image = Composite({layer}, 5, 3);
    EXPECT_EQ(PixelAt(image, 5, 2, 1), Clear);
    EXPECT_EQ(PixelAt(image, 5, 3, 1), Blend(Clear, White, BlendMode::Normal, 0.5f));
}

// ExpandedCalls is the measure: it rises when an effect image is drawn and stands still when a
// cached one is reused.
TEST(CompositeStyles, EffectImagesAreCachedUntilTheLayerOrAnEffectChanges) {
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    auto layer = Solid(1, 2, 2, Red, 1, 1);
    auto overlay = Effect("ColorOverlay");
    overlay->SetColor({0, 255, 0, 255});
    layer->Effects = {overlay};
    const LayerList layers{layer};
    EXPECT_EQ(PixelAt(Composite(layers, 4, 4), 4, 1, 1), (Rgba{0, 255, 0, 255}));
    Composite(layers, 4, 4);
    EXPECT_EQ(renderer->ExpandedCalls, 1);
    ASSERT_TRUE(layer->EffectCache.Load());

    layer->EffectCache.Invalidate();
    Composite(layers, 4, 4);
    EXPECT_EQ(renderer->ExpandedCalls, 2);

    // An effect edit alone makes the image stale: nobody marked the layer.
    overlay->SetColor({0, 0, 255, 255});
    EXPECT_EQ(PixelAt(Composite(layers, 4, 4), 4, 2, 2), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(renderer->ExpandedCalls, 3);
    Composite(layers, 4, 4);
    EXPECT_EQ(renderer->ExpandedCalls, 3);
}

// Sharing is decided by content, not by object, layer id or position. The four 3 x 3 layers sit in
// separate corners of the 8 x 8 canvas and need two drawings: one for the three red layers and one
// for the white layer, whose shadow is equal but whose pixels differ.
TEST(CompositeStyles, IdenticalLayersShareOneCacheRecord) {
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    auto first = Solid(1, 3, 3, Red);
    first->Effects = {Shadow(1, 1, White)};
    auto twin = Solid(2, 3, 3, Red, 4, 0);
    twin->Effects = {Shadow(1, 1, White)};  // another object, the same effect
    auto clone = Layer::CloneLayer(*first);
    clone->Id = 3;
    clone->OffsetY = 4;
    auto other = Solid(4, 3, 3, White, 4, 4);
    other->Effects = {Shadow(1, 1, White)};
    const LayerList layers{first, twin, clone, other};
    Composite(layers, 8, 8);
    EXPECT_EQ(renderer->ExpandedCalls, 2);
    // Load results are compared as pointers, so equality means one common record rather than two
    // records with equal contents.
    EXPECT_EQ(first->EffectCache.Load(), twin->EffectCache.Load());
    EXPECT_EQ(first->EffectCache.Load(), clone->EffectCache.Load());
    EXPECT_NE(first->EffectCache.Load(), other->EffectCache.Load());
    Composite(layers, 8, 8);
    EXPECT_EQ(renderer->ExpandedCalls, 2);
}

// Twin layers share a cached effect image only when their noise gradients
// match: two seeds draw two gradients.
TEST(CompositeStyles, NoiseGradientsOfOtherSeedsAreNotShared) {
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    // Every call allocates its own gradient and effect, so a match between layers can come only
    // from comparing what the gradients contain. The seed is the sole difference between the
    // strokes.
    auto stroke = [](int32_t seed) {
        auto gradient = std::make_shared<GradientDef>();
        gradient->Noise = GradientNoise{};
        gradient->Noise->Seed = seed;
        auto effect = Effect("Stroke");
        effect->SetFillType(StrokeFillType::Gradient);
        effect->SetGradient(gradient);
        return effect;
    };
    auto first = Solid(1, 3, 3, Red);
    first->Effects = {stroke(1)};
    auto twin = Solid(2, 3, 3, Red, 4, 0);
    twin->Effects = {stroke(1)};
    auto reseeded = Solid(3, 3, 3, Red, 0, 4);
    reseeded->Effects = {stroke(2)};
    Composite({first, twin, reseeded}, 8, 8);
    // Three layers, two drawings: both seed 1 strokes share one, and seed 2 needs its own. The
    // equivalence checks below must agree with this, since a false match would show one gradient
    // in place of the other.
    EXPECT_EQ(renderer->ExpandedCalls, 2);
    EXPECT_EQ(first->EffectCache.Load(), twin->EffectCache.Load());
    EXPECT_NE(first->EffectCache.Load(), reseeded->EffectCache.Load());
    EXPECT_TRUE(CompositeOps::AreEffectsEquivalent(*first->Effects[0], *twin->Effects[0]));
    EXPECT_FALSE(CompositeOps::AreEffectsEquivalent(*first->Effects[0], *reseeded->Effects[0]));
}

// A bevel on a clipping base is drawn in two stages: the base's effect image is made with the
// bevel held back, the clipped layer is composited, and then the deferred pass draws the bevel
// over both.
TEST(CompositeStyles, ClipBaseBevelLiesOverItsClippedLayers) {
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    auto base = Solid(1, 2, 1, {100, 100, 0, 255});
    base->Effects = {Effect("BevelEmboss")};
    auto clipped = Clipped(Solid(2, 1, 1, Red));
    const LayerList layers{base, clipped};
    const std::vector<uint8_t> image = Composite(layers, 3, 1);
    // The deferred pass sets blue over the base's shape, clipped layer included.
    EXPECT_EQ(PixelAt(image, 3, 0, 0), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(PixelAt(image, 3, 1, 0), (Rgba{100, 100, 255, 255}));
    EXPECT_EQ(PixelAt(image, 3, 2, 0), Clear);
    // A single recorded flag, set to true: the base was drawn once, with its bevel deferred.
    EXPECT_EQ(renderer->DeferFlags, std::vector<bool>{true});
    EXPECT_EQ(renderer->DeferredCalls, 1);

    // A region the topmost clipped layer does not reach: no deferred pass.
    std::vector<uint8_t> output(12);
    // The region starts at x = 1 while the clipped layer covers only x = 0. The output is still
    // addressed in canvas coordinates with the full width of 3, hence 12 bytes, and pixel 1 keeps
    // the base's blue of 0.
    CompositeOps::CompositeTiledIntoRangeCore(layers, {}, 3, 1, 1, 0, 3, 1, output, 0, 2);
    EXPECT_EQ(renderer->DeferredCalls, 1);
    EXPECT_EQ(PixelAt(output, 3, 1, 0), (Rgba{100, 100, 0, 255}));
}

// With fill opacity 0 the red content must leave no trace: the black pixel beneath gains blue
// only. The expanded drawing is skipped entirely, and the deferred pass does all the work.
TEST(CompositeStyles, FillZeroBevelLayerDrawsOnlyItsDeferredBevel) {
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    auto bevelled = Solid(2, 1, 1, Red, 1, 0);
    bevelled->FillOpacity = 0;
    bevelled->Effects = {Effect("BevelEmboss")};
    const Rgba black{0, 0, 0, 255};
    const std::vector<uint8_t> image = Composite({Solid(1, 2, 1, black), bevelled}, 2, 1);
    EXPECT_EQ(PixelAt(image, 2, 0, 0), black);
    EXPECT_EQ(PixelAt(image, 2, 1, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(renderer->ExpandedCalls, 0);
    EXPECT_EQ(renderer->DeferredCalls, 1);
}

TEST(CompositeStyles, ImpastoIsLitOnEveryCompositeAndNeverCached) {
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    auto layer = Solid(1, 2, 1, Red);
    layer->ImpastoDepth = 1;
    layer->Heightmap = std::vector<uint8_t>{10, 20};
    std::vector<uint8_t> image = Composite({layer}, 2, 1);
    // The test renderer shows relief by putting the height into green, so the second pixel's 20
    // proves that the heightmap was read at the right position.
    EXPECT_EQ(PixelAt(image, 2, 1, 0), (Rgba{255, 20, 0, 255}));
    EXPECT_FALSE(layer->EffectCache.Load());
    // A heightmap of the wrong size is no relief.
    layer->Heightmap = std::vector<uint8_t>{10};
    EXPECT_EQ(PixelAt(Composite({layer}, 2, 1), 2, 0, 0), Red);
}

TEST(CompositeStyles, CompositingClonesOnlyReadsThePixelsTheyShare) {
    // A snapshot's clones are composited on a worker: no path may copy them.
    auto renderer = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(renderer);
    // The layers cover different drawing paths: a plain base, an effect, a clipped layer with a
    // half-strength 3 x 3 mask, and a relief. Each path must leave the source pixels alone.
    auto base = Solid(1, 4, 3, Blue);
    auto shadowed = Solid(2, 2, 2, Red, 1, 0);
    shadowed->Effects = {Shadow(1, 1, White)};
    auto clipped = Clipped(Solid(3, 3, 3, White, 1, 0));
    SetMask(*clipped, {0, 1, 3, 4}, std::vector<uint8_t>(9, 128));
    auto lit = Solid(4, 2, 1, Red, 0, 2);
    lit->ImpastoDepth = 1;
    lit->Heightmap = std::vector<uint8_t>{10, 20};
    const LayerList originals{base, shadowed, clipped, lit};
    LayerList clones;
    for (const auto& layer : originals) clones.push_back(Layer::CloneLayer(*layer));
    EXPECT_EQ(Composite(clones, 5, 3), Composite(originals, 5, 3));
    // Checked after both composites have run, so a write that separated a clone's pixels from its
    // original during either one would show up here, even if the images matched.
    for (size_t i = 0; i < clones.size(); ++i)
        EXPECT_TRUE(clones[i]->Pixels.SharesStorageWith(originals[i]->Pixels)) << "layer " << i;
}

// Two renderers of the same kind are told apart only by their counters, since both would draw the
// same white shadow pixel at (3, 1).
TEST(CompositeStyles, TheCallersServicesDrawInsteadOfTheInstalledRenderer) {
    auto installed = std::make_shared<TestEffectRenderer>();
    ScopedRenderer install(installed);
    auto given = std::make_shared<TestEffectRenderer>();
    auto layer = Solid(1, 1, 1, Red, 2, 1);
    layer->Effects = {Shadow(2, 1, White)};

    const std::vector<uint8_t> image =
        CompositeOps::CompositeTiled({layer}, {}, 5, 3, nullptr, CompositeServices{given});
    EXPECT_EQ(PixelAt(image, 5, 3, 1), White);
    EXPECT_GT(given->ExpandedCalls.load(), 0);
    EXPECT_EQ(installed->ExpandedCalls.load(), 0);

    // Without services the installed renderer draws.
    layer->EffectCache.Invalidate();
    EXPECT_EQ(PixelAt(Composite({layer}, 5, 3), 5, 3, 1), White);
    EXPECT_GT(installed->ExpandedCalls.load(), 0);
}

}  // namespace
}  // namespace zamo
