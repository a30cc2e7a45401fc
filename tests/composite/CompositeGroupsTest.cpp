#include <gtest/gtest.h>

#include "CompositeTestSupport.h"
#include "composite/CompositeCall.h"

namespace zamo {
namespace {

using namespace test;

std::shared_ptr<Layer> Isolated(uint64_t id, BlendMode mode, float opacity = 1) {
    auto group = Group(id);
    group->BlendInteriorAsGroup = true;
    group->BlendMode = mode;
    group->Opacity = opacity;
    return group;
}

std::shared_ptr<Layer> WithMode(std::shared_ptr<Layer> layer, BlendMode mode) {
    layer->BlendMode = mode;
    return layer;
}

Rgba Only(const LayerList& layers) { return PixelAt(Composite(layers, 1, 1), 1, 0, 0); }

TEST(CompositeGroups, IsolatedGroupOverTransparencyShowsItsContent) {
    EXPECT_EQ(Only({Inside(Solid(1, 1, 1, Red), 10), Isolated(10, BlendMode::Normal)}), Red);
    EXPECT_EQ(Only({Inside(Solid(1, 1, 1, {10, 20, 30, 128}), 10), Isolated(10, BlendMode::Multiply, 0.5f)}),
              Blend(Clear, {10, 20, 30, 128}, BlendMode::Multiply, 0.5f));
}

TEST(CompositeGroups, IsolatedGroupBlendsItsContentAsOneLayer) {
    // A group whose mode is not pass-through composites by itself with the
    // option unset too, as PSD merged images show.
    for (const bool option : {true, false}) {
        const Rgba backdrop{200, 100, 50, 255};
        const Rgba first{0, 0, 255, 255};
        const Rgba second{255, 255, 0, 128};
        const LayerList layers{Solid(1, 1, 1, backdrop), Inside(Solid(2, 1, 1, first), 10),
                               Inside(WithMode(Solid(3, 1, 1, second), BlendMode::Screen), 10),
                               Isolated(10, BlendMode::Multiply, 0.5f)};
        layers[3]->BlendInteriorAsGroup = option;
        const Rgba content = Blend(Blend(Clear, first, BlendMode::Normal), second, BlendMode::Screen);
        EXPECT_EQ(Only(layers), Blend(backdrop, content, BlendMode::Multiply, 0.5f)) << option;

        // The group's opacity applies once, to the merged content.
        layers[3]->BlendMode = BlendMode::Normal;
        layers[2]->BlendMode = BlendMode::Normal;
        layers[2]->Pixels = Filled(1, 1, Red);
        EXPECT_EQ(Only(layers), Blend(backdrop, Red, BlendMode::Normal, 0.5f)) << option;
    }
}

// A pass-through group with a lowered fill opacity composites by itself: the
// adjustment inside touches only the group's content, which lies over the
// backdrop at the fill opacity. With its opacity lowered it passes through
// onto a copy of the backdrop, which then lies over the backdrop at that
// opacity, as PSD merged images show.
TEST(CompositeGroups, PassThroughGroupWithFillOpacityIsolatesItsContent) {
    std::vector<uint8_t> invert(256);
    for (int v = 0; v < 256; ++v) invert[size_t(v)] = static_cast<uint8_t>(255 - v);
    auto invertLayer = Inside(Solid(3, 0, 0, Clear), 10);
    invertLayer->Adjustment =
        Adjustment{.Kind = AdjustmentKind::Curves, .LutR = invert, .LutG = invert, .LutB = invert};
    // Red over the left pixel only; the backdrop is white.
    const LayerList layers{Solid(1, 2, 1, White), Inside(Solid(2, 1, 1, Red), 10), invertLayer, Group(10)};
    const Rgba cyan{0, 255, 255, 255};
    const Rgba black{0, 0, 0, 255};
    // Pass-through at half opacity: red over white inverted, then half of
    // that over white (red at half, then inverted at half, was 128 grey).
    const struct {
        float Opacity, Fill;
        Rgba Left, Right;
    } cases[] = {
        {1, 1, cyan, black},
        {1, 0.4f, Blend(White, cyan, BlendMode::Normal, 0.4f), White},
        {0.5f, 1, Blend(White, cyan, BlendMode::Normal, 0.5f), Blend(White, black, BlendMode::Normal, 0.5f)},
    };
    for (const auto& c : cases) {
        layers[3]->Opacity = c.Opacity;
        layers[3]->FillOpacity = c.Fill;
        const std::vector<uint8_t> image = Composite(layers, 2, 1);
        EXPECT_EQ(PixelAt(image, 2, 0, 0), c.Left) << c.Opacity << ' ' << c.Fill;
        EXPECT_EQ(PixelAt(image, 2, 1, 0), c.Right) << c.Opacity << ' ' << c.Fill;
    }
}

// In a pass-through group with a lowered fill a layer in a blend mode of its
// own blends against the backdrop at the share the fill leaves, which is
// then taken out of its colour again: a Lighten layer darker than the
// backdrop shows half of itself at fill 0.5 (the backdrop wins by half), not
// all of itself as a layer composited alone, nor none as one in place.
TEST(CompositeGroups, ALayerInAFilledPassThroughGroupSeesPartOfTheBackdrop) {
    const Rgba backdrop{200, 200, 200, 255};
    const struct {
        const char* Name;
        BlendMode Mode;
        uint8_t Alpha;
        float Fill;
        uint8_t Expected;
    } cases[] = {
        {"lighten, opaque", BlendMode::Lighten, 255, 0.5f, 175},
        {"lighten, half covered", BlendMode::Lighten, 128, 0.5f, 188},
        {"normal", BlendMode::Normal, 255, 0.5f, 150},
        {"lighten, whole fill", BlendMode::Lighten, 255, 1, 200},
    };
    for (const auto& c : cases) {
        auto group = Group(10);
        group->FillOpacity = c.Fill;
        const LayerList layers{Solid(1, 1, 1, backdrop),
                               Inside(WithMode(Solid(2, 1, 1, {100, 100, 100, c.Alpha}), c.Mode), 10), group};
        const Rgba pixel = Only(layers);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[size_t(channel)], c.Expected, 1) << c.Name << " channel " << channel;
        EXPECT_EQ(pixel[3], 255) << c.Name;
    }
}

// A pass-through group's mask limits where its content, adjustments
// included, changes what lies below; a half-open mask lets half through.
TEST(CompositeGroups, MaskedPassThroughGroupChangesOnlyWhereItsMaskLets) {
    std::vector<uint8_t> invert(256);
    for (int v = 0; v < 256; ++v) invert[size_t(v)] = static_cast<uint8_t>(255 - v);
    auto invertLayer = Inside(Solid(3, 0, 0, Clear), 10);
    invertLayer->Adjustment =
        Adjustment{.Kind = AdjustmentKind::Curves, .LutR = invert, .LutG = invert, .LutB = invert};
    const Rgba backdrop{200, 100, 50, 255};
    const Rgba inverted{55, 155, 205, 255};
    auto group = Group(10);
    SetMask(*group, {0, 0, 1, 3}, {255, 0, 128});
    const LayerList layers{Solid(1, 3, 1, backdrop), invertLayer, group};
    const std::vector<uint8_t> image = Composite(layers, 3, 1);
    EXPECT_EQ(PixelAt(image, 3, 0, 0), inverted);
    EXPECT_EQ(PixelAt(image, 3, 1, 0), backdrop);
    EXPECT_EQ(PixelAt(image, 3, 2, 0), Blend(backdrop, inverted, BlendMode::Normal, 128 / 255.0f));
    // Disabled, the mask lets the group change everything.
    group->MaskDisabled = true;
    EXPECT_EQ(PixelAt(Composite(layers, 3, 1), 3, 1, 0), inverted);
}

// A group's mask rendered from its vector mask lets through what the vector
// mask's density says; a layer's own pixels carry that density instead.
TEST(CompositeGroups, GroupMaskRenderedFromItsVectorMaskTakesItsDensity) {
    std::vector<uint8_t> invert(256);
    for (int v = 0; v < 256; ++v) invert[size_t(v)] = static_cast<uint8_t>(255 - v);
    const Rgba backdrop{200, 100, 50, 255};
    const Rgba inverted{55, 155, 205, 255};
    auto invertLayer = Inside(Solid(3, 0, 0, Clear), 10);
    invertLayer->Adjustment =
        Adjustment{.Kind = AdjustmentKind::Curves, .LutR = invert, .LutG = invert, .LutB = invert};
    // A mask that hides everything, rendered from a vector mask of density
    // 128: the group changes what lies below by 127 / 255.
    auto group = Group(10);
    SetMask(*group, {0, 0, 1, 1}, {0});
    group->MaskFromRenderedData = true;
    group->VectorMaskDensity = 128;
    const LayerList dense{Solid(1, 1, 1, backdrop), invertLayer, group};
    const Rgba half = PixelAt(Composite(dense, 1, 1), 1, 0, 0);
    EXPECT_EQ(half, Blend(backdrop, inverted, BlendMode::Normal, 127 / 255.0f));
    // A mask of the group's own keeps its values.
    group->MaskFromRenderedData = false;
    EXPECT_EQ(PixelAt(Composite(dense, 1, 1), 1, 0, 0), backdrop);
}

// A pass-through group that is a clip base still passes its content's
// blending through, but an adjustment it holds reaches only where its own
// content is, as PSD merged images show; what clips to it reads that content.
TEST(CompositeGroups, AdjustmentsInAPassThroughClipBaseReachOnlyItsContent) {
    std::vector<uint8_t> invert(256);
    for (int v = 0; v < 256; ++v) invert[size_t(v)] = static_cast<uint8_t>(255 - v);
    const Rgba backdrop{200, 100, 50, 255};
    auto invertLayer = Inside(Solid(3, 0, 0, Clear), 10);
    invertLayer->Adjustment =
        Adjustment{.Kind = AdjustmentKind::Curves, .LutR = invert, .LutG = invert, .LutB = invert};
    auto clipped = Clipped(Solid(4, 0, 0, Clear));
    // Red over the left pixel inside the group, then the inversion.
    const LayerList layers{Solid(1, 2, 1, backdrop), Inside(Solid(2, 1, 1, Red), 10), invertLayer, Group(10), clipped};
    std::vector<uint8_t> image = Composite(layers, 2, 1);
    EXPECT_EQ(PixelAt(image, 2, 0, 0), (Rgba{0, 255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 2, 1, 0), backdrop);
    // Not a clip base, the group inverts everything below it.
    clipped->ClippingMask = false;
    image = Composite(layers, 2, 1);
    EXPECT_EQ(PixelAt(image, 2, 1, 0), (Rgba{55, 155, 205, 255}));
    // A clipped layer reads the group's content: it shows over the left pixel.
    clipped->ClippingMask = true;
    clipped->Width = 2, clipped->Height = 1, clipped->Pixels = Filled(2, 1, White);
    image = Composite(layers, 2, 1);
    EXPECT_EQ(PixelAt(image, 2, 0, 0), White);
    EXPECT_EQ(PixelAt(image, 2, 1, 0), backdrop);
}

// A layer clipped to a group composites atop the share of each pixel the
// group's content added: it replaces that share's colour, blending with it in
// its own mode, while what the backdrop shows beside it and the pixel's alpha
// stay, as PSD merged images show.
TEST(CompositeGroups, LayersClippedToAGroupCompositeAtopItsShare) {
    const Rgba backdrop{255, 255, 255, 128};
    const Rgba green{0, 255, 0, 255};
    // The group's content: half-transparent red, in place over the backdrop.
    auto content = Inside(Solid(2, 1, 1, {255, 0, 0, 128}), 10);
    auto clipped = Clipped(Solid(3, 1, 1, green));
    const LayerList layers{Solid(1, 1, 1, backdrop), content, Group(10), clipped};
    clipped->Visible = false;
    const Rgba group = Only(layers);
    clipped->Visible = true;
    const float share = 128.0f / 255, beneath = 128.0f / 255 * (1 - share);
    const float covered = group[3] / 255.0f;
    auto channel = [&](float clippedShare) { return (255 * beneath + 255 * clippedShare * share) / covered; };
    struct Case {
        const char* Name;
        BlendMode Mode;
        float Opacity;
        // The clipped colour's part of the share, by channel.
        Rgba Expected;
    };
    const Case cases[] = {
        // Green replaces the red share; the backdrop's white still shows.
        {"normal", BlendMode::Normal, 1, {0, 255, 0, 0}},
        // Half of the share turns green, half stays red.
        {"half", BlendMode::Normal, 0.5f, {128, 128, 0, 0}},
        // Multiplied with the share's red, not with what the backdrop adds.
        {"multiply", BlendMode::Multiply, 1, {0, 0, 0, 0}},
        {"screen", BlendMode::Screen, 1, {255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        clipped->BlendMode = c.Mode;
        clipped->Opacity = c.Opacity;
        const Rgba out = Only(layers);
        EXPECT_EQ(out[3], group[3]) << c.Name;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], channel(c.Expected[i] / 255.0f), 1.0) << c.Name << " channel " << i;
    }
    // A second clipped layer composites atop the share the first one left.
    clipped->BlendMode = BlendMode::Normal;
    clipped->Opacity = 1;
    auto second = Clipped(Solid(4, 1, 1, {0, 0, 255, 255}));
    second->Opacity = 0.5f;
    const Rgba chained = Only({Solid(1, 1, 1, backdrop), content, Group(10), clipped, second});
    EXPECT_EQ(chained[3], group[3]);
    EXPECT_NEAR(chained[0], channel(0), 1.0);
    EXPECT_NEAR(chained[1], channel(0.5f), 1.0);
    EXPECT_NEAR(chained[2], channel(0.5f), 1.0);
    // Over nothing the share is the whole pixel; where the group has no
    // content the clipped layer leaves the backdrop alone.
    EXPECT_EQ(Only({content, Group(10), clipped}), (Rgba{0, 255, 0, 128}));
    EXPECT_EQ(Only({Solid(1, 1, 1, backdrop), Inside(Solid(2, 1, 1, Clear), 10), Group(10), clipped}), backdrop);
}

// A clipped adjustment recolours only where its clip base is: the share of
// each pixel its base covers (half of it over an opaque backdrop where the
// base is half transparent), cut by the base's mask, and for a group base
// the group's content, as PSD merged images show.
TEST(CompositeGroups, ClippedAdjustmentsRecolourOnlyTheirBase) {
    std::vector<uint8_t> invert(256);
    for (int v = 0; v < 256; ++v) invert[size_t(v)] = static_cast<uint8_t>(255 - v);
    const Rgba backdrop{200, 100, 50, 255};
    const Rgba inverted{55, 155, 205, 255};
    auto invertLayer = Clipped(Solid(3, 0, 0, Clear));
    invertLayer->Adjustment =
        Adjustment{.Kind = AdjustmentKind::Curves, .LutR = invert, .LutG = invert, .LutB = invert};
    // The base: transparent over the left pixel, half over the middle one,
    // opaque over the right one.
    auto base = Solid(2, 3, 1, Clear);
    base->Pixels = {0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 255};
    base->BlendMode = BlendMode::Lighten;  // leaves the backdrop as it is
    std::vector<uint8_t> image = Composite({Solid(1, 3, 1, backdrop), base, invertLayer}, 3, 1);
    EXPECT_EQ(PixelAt(image, 3, 0, 0), backdrop);
    const Rgba half = PixelAt(image, 3, 1, 0);
    EXPECT_NEAR(half[0], 128, 1);
    EXPECT_EQ(PixelAt(image, 3, 2, 0), inverted);
    // Where nothing but the base lies, the whole pixel is recoloured, also
    // where the base is half transparent.
    image = Composite({Solid(1, 1, 1, {200, 100, 50, 128}), invertLayer}, 1, 1);
    EXPECT_EQ(PixelAt(image, 1, 0, 0), (Rgba{55, 155, 205, 128}));
    // The base's mask cuts it too.
    SetMask(*base, {0, 0, 3, 1}, {255, 255, 0});
    image = Composite({Solid(1, 3, 1, backdrop), base, invertLayer}, 3, 1);
    EXPECT_EQ(PixelAt(image, 3, 2, 0), backdrop);
    // A group base: where its content is (red over the left pixel alone).
    auto group = Group(10);
    group->BlendMode = BlendMode::Normal;
    image = Composite(
        {Solid(1, 2, 1, backdrop), Inside(WithMode(Solid(4, 1, 1, Red), BlendMode::Lighten), 10), group, invertLayer},
        2, 1);
    EXPECT_EQ(PixelAt(image, 2, 0, 0), (Rgba{0, 255, 255, 255}));
    EXPECT_EQ(PixelAt(image, 2, 1, 0), backdrop);
}

// A group that does not pass through composites by itself and its mask then
// cuts the merged content.
TEST(CompositeGroups, IsolatedGroupOfItsOwnModeIsCutByItsMask) {
    const Rgba backdrop{200, 100, 50, 255};
    auto group = Group(10);
    group->BlendMode = BlendMode::Normal;
    SetMask(*group, {0, 0, 1, 3}, {255, 0, 128});
    const LayerList layers{Solid(1, 3, 1, backdrop), Inside(Solid(2, 3, 1, Red), 10), group};
    const std::vector<uint8_t> image = Composite(layers, 3, 1);
    EXPECT_EQ(PixelAt(image, 3, 0, 0), Red);
    EXPECT_EQ(PixelAt(image, 3, 1, 0), backdrop);
    EXPECT_EQ(PixelAt(image, 3, 2, 0), Blend(backdrop, Red, BlendMode::Normal, 128 / 255.0f));
}

TEST(CompositeGroups, NestedIsolatedGroupsAreMergedInsideOut) {
    const Rgba backdrop{40, 80, 120, 255};
    const Rgba lower{200, 10, 10, 255};
    const Rgba upper{90, 200, 90, 160};
    const LayerList layers{Solid(1, 1, 1, backdrop), Inside(Solid(2, 1, 1, lower), 10),
                           Inside(Solid(3, 1, 1, upper), 11), Inside(Isolated(11, BlendMode::Difference, 0.75f), 10),
                           Isolated(10, BlendMode::Multiply)};
    const Rgba inner = Blend(Clear, upper, BlendMode::Normal);
    const Rgba outer = Blend(Blend(Clear, lower, BlendMode::Normal), inner, BlendMode::Difference, 0.75f);
    EXPECT_EQ(Only(layers), Blend(backdrop, outer, BlendMode::Multiply));
}

TEST(CompositeGroups, GroupsThatCannotBeIsolatedCompositeAsNormalGroups) {
    const Rgba backdrop{200, 200, 200, 255};
    const Rgba child{10, 200, 30, 200};
    auto plain = [&](bool isolated) {
        auto group = Group(10);
        group->BlendInteriorAsGroup = isolated;
        group->BlendMode = BlendMode::Difference;
        // The child is not next to its group.
        return LayerList{Inside(Solid(2, 1, 1, child), 10), Solid(1, 1, 1, backdrop), group};
    };
    EXPECT_EQ(Only(plain(true)), Only(plain(false)));

    // A range that holds the group but not its child draws nothing.
    const LayerList cut{Solid(1, 1, 1, backdrop), Inside(Solid(2, 1, 1, child), 10), Isolated(10, BlendMode::Normal)};
    std::vector<uint8_t> output(4);
    CompositeOps::CompositeTiledIntoRangeCore(cut, {}, 1, 1, 0, 0, 1, 1, output, 2, 3);
    EXPECT_EQ(PixelAt(output, 1, 0, 0), Clear);
}

// A clip base inside a group that merges its clipped layers as a group.
LayerList MergingChain(std::vector<std::shared_ptr<Layer>> clipped, Rgba base = {200, 200, 200, 255}) {
    auto group = Group(20);
    group->BlendClippedAsGroup = true;
    LayerList layers{Inside(Solid(1, 1, 1, base), 20)};
    for (auto& layer : clipped) layers.push_back(Inside(Clipped(layer), 20));
    layers.push_back(group);
    return layers;
}

TEST(CompositeGroups, SingleClippedLayerIsNeverMergedAsAChain) {
    const Rgba base{200, 200, 200, 255};
    const Rgba shade{100, 100, 100, 255};
    EXPECT_EQ(Only(MergingChain({WithMode(Solid(2, 1, 1, shade), BlendMode::Multiply)})),
              Blend(base, shade, BlendMode::Multiply));
}

TEST(CompositeGroups, MergedChainBlendsOnlyWithinItselfThenCoversTheBase) {
    const Rgba base{200, 200, 200, 128};
    const Rgba first{50, 100, 150, 128};
    const Rgba second{200, 220, 240, 255};
    auto upper = WithMode(Solid(3, 1, 1, second), BlendMode::Multiply);
    upper->Opacity = 0.8f;
    const LayerList layers = MergingChain({Solid(2, 1, 1, first), upper}, base);
    const Rgba chain = Blend(Blend(Clear, first, BlendMode::Normal), second, BlendMode::Multiply, 0.8f);
    // The merged chain lies over the base's colour where the base is, and the
    // base's alpha stays.
    const Rgba opaqueBase{base[0], base[1], base[2], 255};
    const Rgba over = Blend(opaqueBase, chain, BlendMode::Normal);
    EXPECT_EQ(Only(layers), (Rgba{over[0], over[1], over[2], base[3]}));

    // Without the group option the same layers are clipped one by one.
    layers.back()->BlendClippedAsGroup = false;
    const Rgba each = Blend(Blend(opaqueBase, first, BlendMode::Normal), second, BlendMode::Multiply, 0.8f);
    EXPECT_EQ(Only(layers), (Rgba{each[0], each[1], each[2], base[3]}));
}

TEST(CompositeGroups, ConflictingStepsAreDropped) {
    struct Case {
        ClippedBlendChain chain;
        InteriorBlendSpan span;
        bool chainKept;
        bool spanKept;
    };
    for (const Case& c : {Case{{1, 2, 0}, {2, 3, 3}, false, false}, Case{{2, 3, 1}, {1, 4, 4}, true, true},
                          Case{{1, 4, 0}, {2, 3, 3}, false, true}, Case{{5, 6, 4}, {1, 3, 3}, true, true}}) {
        CompositeOps::InteriorSpanMap spans{{c.span.First, {c.span}}};
        CompositeOps::ClippedChainMap chains{{c.chain.First, c.chain}};
        CompositeOps::DropConflictingGroupBlendSteps(spans, chains);
        EXPECT_EQ(chains.size(), c.chainKept ? 1u : 0u) << c.chain.First << ".." << c.chain.Last;
        EXPECT_EQ(spans.size(), c.spanKept ? 1u : 0u) << c.span.First << ".." << c.span.Last;
    }
}

TEST(CompositeGroups, StepsAreFoundInOrderAndSpansAroundTheCurrentOneAreSkipped) {
    // Outer group 10 holds layers 0..3, inner group 11 holds 0..1.
    const LayerList layers{Inside(Solid(1, 1, 1, Red), 11), Inside(Isolated(11, BlendMode::Normal), 10),
                           Inside(Solid(2, 1, 1, Red), 10), Isolated(10, BlendMode::Normal)};
    const CompositeOps::LayerIndex index(layers);
    const CompositeOps::InteriorSpanMap spans = CompositeOps::BuildInteriorBlendSpans(index, 0, 4, {});
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans.at(0), (std::vector<InteriorBlendSpan>{{0, 3, 3}, {0, 1, 1}}));
    EXPECT_EQ(CompositeOps::FindNextGroupBlendStep(0, 4, spans, {}, std::nullopt), 0);
    EXPECT_EQ(CompositeOps::FindNextGroupBlendStep(0, 4, spans, {}, InteriorBlendSpan{0, 3, 3}), 0);
    EXPECT_EQ(CompositeOps::FindNextGroupBlendStep(0, 2, spans, {}, InteriorBlendSpan{0, 1, 1}), -1);
    EXPECT_TRUE(CompositeOps::IsAncestorOf(10, *layers[0], index));
    EXPECT_FALSE(CompositeOps::IsAncestorOf(11, *layers[2], index));
}

TEST(CompositeGroups, GroupSpansFollowTheParentChainsAsTheyAreRead) {
    struct Case {
        const char* name;
        LayerList layers;
        int32_t group;
        std::optional<InteriorBlendSpan> span;
    };
    const auto nested = [] {
        return LayerList{Inside(Solid(1, 1, 1, Red), 11), Inside(Group(11), 10), Solid(2, 1, 1, Red), Group(10)};
    };
    const LayerList cycle{Inside(Solid(1, 1, 1, Red), 10), Inside(Group(11), 10), Inside(Group(10), 11)};
    const LayerList twins{Inside(Solid(1, 1, 1, Red), 10), Group(10), Inside(Solid(2, 1, 1, Red), 10), Group(10)};
    LayerList nestedAround = nested();
    nestedAround[2]->ParentId = 10;
    const Case cases[] = {
        {"inner group", nestedAround, 1, InteriorBlendSpan{0, 1, 1}},
        {"outer group", nestedAround, 3, InteriorBlendSpan{0, 3, 3}},
        {"a layer between outside", nested(), 3, std::nullopt},
        {"empty group", {Solid(1, 1, 1, Red), Group(10)}, 1, InteriorBlendSpan{1, 1, 1}},
        // Group 10 lies in 11, which lies in 10: the walk stops where an id
        // repeats, and the group counts once though its chain reaches it.
        {"groups in each other", cycle, 2, InteriorBlendSpan{0, 2, 2}},
        {"inner group of the loop", cycle, 1, InteriorBlendSpan{0, 2, 1}},
        // Ids are looked up where the last duplicate wins; both twins share
        // the layers that name their id.
        {"lower twin", twins, 1, InteriorBlendSpan{0, 2, 1}},
        {"upper twin", twins, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        const CompositeOps::LayerIndex index(c.layers);
        EXPECT_EQ(CompositeOps::GroupSpan(index, c.group), c.span) << c.name;
    }
}

// A knockout layer composites onto what lay beneath its group instead of
// onto the group's layers below it: in place, the backdrop under the group;
// in a group that composites by itself, transparency. Where it does not
// reach, the layers below it show; its fill opacity takes no part in the
// knockout, so a layer with no fill reveals the backdrop.
TEST(CompositeGroups, KnockoutLayersRevealTheirGroupsBackdrop) {
    const Rgba backdrop{128, 128, 128, 255};
    const Rgba top{0, 200, 255, 255};
    const Rgba below = Blend(backdrop, Red, BlendMode::Normal);
    const struct Case {
        const char* Name;
        BlendMode GroupMode;
        bool Knockout;
        float Fill;
        Rgba Expected;
    } cases[] = {
        {"in place", BlendMode::PassThrough, true, 1, Blend(backdrop, top, BlendMode::Multiply)},
        {"by itself", BlendMode::Normal, true, 1,
         Blend(backdrop, Blend(Clear, top, BlendMode::Multiply), BlendMode::Normal)},
        {"no fill", BlendMode::PassThrough, true, 0, backdrop},
        {"no knockout", BlendMode::PassThrough, false, 1, Blend(below, top, BlendMode::Multiply)},
    };
    for (const Case& c : cases) {
        auto knocking = WithMode(Inside(Solid(3, 1, 1, top), 10), BlendMode::Multiply);
        knocking->Knockout = c.Knockout;
        knocking->FillOpacity = c.Fill;
        auto group = Group(10);
        group->BlendMode = c.GroupMode;
        const std::vector<uint8_t> image =
            Composite({Solid(1, 2, 1, backdrop), Inside(Solid(2, 2, 1, Red), 10), knocking, group}, 2, 1);
        EXPECT_EQ(PixelAt(image, 2, 0, 0), c.Expected) << c.Name;
        EXPECT_EQ(PixelAt(image, 2, 1, 0), below) << c.Name;
    }
}

TEST(CompositeGroups, TemporaryBuffersStartClearOverTheRegion) {
    // Leave a pooled buffer full of red behind.
    Composite({Inside(Solid(1, 64, 64, Red), 10), Isolated(10, BlendMode::Normal)}, 64, 64);
    const LayerList corner{Inside(Solid(1, 4, 4, Red), 10), Isolated(10, BlendMode::Normal)};
    std::vector<uint8_t> output(64 * 64 * 4);
    CompositeOps::CompositeTiledIntoRangeCore(corner, {}, 64, 64, 10, 10, 30, 30, output, 0, 2);
    EXPECT_EQ(output, std::vector<uint8_t>(output.size()));
}

// An artboard draws its background under its content, as the bottom of its
// own composite, and shows nothing of either outside its rectangle; what
// lies outside every artboard is drawn as it is.
TEST(CompositeGroups, ArtboardsDrawTheirBackgroundAndCutTheirContent) {
    const Rgba below{0, 0, 255, 255};
    const Rgba halfRed{255, 0, 0, 128};
    const struct {
        ArtboardBackground Background;
        Rgba Drawn;
    } cases[] = {{ArtboardBackground::White, White},
                 {ArtboardBackground::Black, {0, 0, 0, 255}},
                 {ArtboardBackground::Transparent, Clear},
                 {ArtboardBackground::Color, {18, 108, 200, 255}}};
    for (const auto& c : cases) {
        for (const BlendMode mode : {BlendMode::PassThrough, BlendMode::Normal}) {
            auto board = Group(10);
            board->BlendMode = mode;
            board->ArtboardFrame = ArtboardFrame{1, 0, 4, 3, c.Background, {18, 108, 200}};
            // The content reaches past the rectangle on both sides.
            const LayerList layers{Solid(1, 6, 3, below), Inside(Solid(2, 6, 1, halfRed, 0, 1), 10), board};
            const std::vector<uint8_t> image = Composite(layers, 6, 3);
            const Rgba background = Blend(below, c.Drawn, BlendMode::Normal);
            const Rgba covered = Blend(
                below, Blend(Blend(Clear, c.Drawn, BlendMode::Normal), halfRed, BlendMode::Normal), BlendMode::Normal);
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 6; ++x) {
                    const bool inside = x >= 1 && x < 4;
                    EXPECT_EQ(PixelAt(image, 6, x, y), !inside  ? below
                                                       : y == 1 ? covered
                                                                : background)
                        << static_cast<int>(c.Background) << " " << static_cast<int>(mode) << " at " << x << "," << y;
                }
        }
    }
}

}  // namespace
}  // namespace zamo
