/*
 * Composites small stacks of layers onto a canvas and compares the resulting RGBA bytes with
 * hand-worked values, with a one-layer reference blend, or with a second composite that must give
 * the same bytes. The earlier tests take one rule at a time: ranges, regions, visibility,
 * clipping, masks, tiles, adjustments, channels and dissolve. The later ones share two larger
 * fixtures, a document that mixes many features and a stack of noise layers, and use them to
 * compare serial, parallel, concurrent and partial composites. The last test reduces whole images
 * to digests that are pinned in the source, so the fixtures and the hash are part of its expected
 * values. Tests that draw the mixed document install its effect renderer first and keep it
 * installed until their last composite.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <span>
#include <thread>

#include "CompositeTestSupport.h"
#include "composite/CompositeCall.h"
#include "composite/CompositePlan.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "document/BlendModes.h"

namespace zamo {
namespace {

using namespace test;
using CompositeOps::CompositeTiledIntoRangeCore;

// Refusal has to come before any drawing, as an ArgumentError with one shared message for range
// and buffer faults.
TEST(CompositeOps, BadRangeOrShortOutputIsRefused) {
    // One 2 x 2 layer: the valid range is 0..1 and the canvas needs 2 x 2 x 4 = 16 bytes.
    const LayerList layers{Solid(1, 2, 2, Red)};
    std::vector<uint8_t> output(16);
    struct Case {
        int32_t start;
        int32_t end;
        size_t outputBytes;
    };
    // Each case breaks one rule: a start below zero, an end before the start, an end past the
    // single layer, and a buffer one byte short of 16.
    for (const Case& c : {Case{-1, 1, 16}, Case{1, 0, 16}, Case{0, 2, 16}, Case{0, 1, 15}}) {
        std::vector<uint8_t> out(c.outputBytes);
        // The try block is written out because the message is compared as well as the type. If
        // nothing is thrown, control reaches ADD_FAILURE, which names the case.
        try {
            CompositeTiledIntoRangeCore(layers, {}, 2, 2, 0, 0, 2, 2, out, c.start, c.end);
            ADD_FAILURE() << c.start << ".." << c.end << " with " << c.outputBytes << " bytes";
        } catch (const ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Invalid composite layer range or output buffer.");
        }
    }
    // A negative canvas width is refused by the allocating entry point too, so no buffer size is
    // computed from it.
    EXPECT_THROW(CompositeOps::CompositeTiled(layers, {}, -1, 2), ArgumentError);
}

// Nothing to draw is not an error, and it must not clear the buffer either.
TEST(CompositeOps, EmptyRegionLeavesTheOutputUntouched) {
    const LayerList layers{Solid(1, 4, 4, Red)};
    struct Region {
        int32_t x0, y0, x1, y1, end;
    };
    // In order: zero width, zero height, a region wholly right of the 4-pixel canvas (9..12 is
    // empty once clamped), and a full region with the empty layer range 0..0.
    for (const Region& r :
         {Region{1, 0, 1, 4, 1}, Region{0, 2, 4, 2, 1}, Region{9, 0, 12, 4, 1}, Region{0, 0, 4, 4, 0}}) {
        // The fill of 7 differs from both clear and red, so a stray clear shows up as well as a
        // stray draw.
        std::vector<uint8_t> output(64, 7);
        CompositeTiledIntoRangeCore(layers, {}, 4, 4, r.x0, r.y0, r.x1, r.y1, output, 0, r.end);
        EXPECT_EQ(output, std::vector<uint8_t>(64, 7)) << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
    }
}

// Clamping happens on both sides: negative layer offsets must skip source pixels, and a region end
// of 100 must stop at the canvas edge.
TEST(CompositeOps, RegionAndLayersAreClampedToTheCanvas) {
    // A 6 x 5 layer at (-1, -1) over a 4 x 3 canvas, region reaching past it.
    const LayerList layers{Solid(1, 6, 5, Red, -1, -1)};
    std::vector<uint8_t> output(4 * 3 * 4);
    // The region clamps to columns 2..3 and rows 1..2. The layer spans columns -1..4 and rows
    // -1..3, so it covers that whole area.
    CompositeTiledIntoRangeCore(layers, {}, 4, 3, 2, 1, 100, 100, output, 0, 1);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(PixelAt(output, 4, x, y), (x >= 2 && y >= 1 ? Red : Clear)) << x << "," << y;
        }
    }
    // Zero-sized layers draw nothing.
    EXPECT_EQ(Composite({Solid(1, 0, 3, Red)}, 4, 3), std::vector<uint8_t>(48));
}

// The layer's own parent, group 11, stays visible throughout. Only the outer group changes, so
// visibility has to be read along the whole chain of parents.
TEST(CompositeOps, HiddenGroupHidesEverythingNestedInIt) {
    auto outer = Group(10);
    auto inner = Inside(Group(11), 10);
    const LayerList layers{Inside(Solid(1, 2, 2, Red), 11), inner, outer};
    outer->Visible = false;
    EXPECT_EQ(Composite(layers, 2, 2), std::vector<uint8_t>(16));
    outer->Visible = true;
    EXPECT_EQ(PixelAt(Composite(layers, 2, 2), 2, 1, 1), Red);
}

TEST(CompositeOps, GroupOpacitiesMultiplyAndGroupModesDoNothingOnTheirOwn) {
    auto outer = Group(10);
    auto inner = Inside(Group(11), 10);
    // The two halves multiply to 0.25 on the way to the nested layer, which is itself at full
    // opacity.
    outer->Opacity = 0.5f;
    inner->Opacity = 0.5f;
    outer->BlendMode = BlendMode::Multiply;
    const LayerList layers{Inside(Solid(1, 1, 1, {255, 255, 255, 255}), 11), inner, outer};
    // A quarter of full opacity over transparency: alpha trunc(0.25 x 255 + 0.5).
    EXPECT_EQ(PixelAt(Composite(layers, 1, 1), 1, 0, 0), (Rgba{255, 255, 255, 64}));
}

// A clipped layer whose base cannot draw must vanish, not fall back to drawing as an ordinary
// layer.
TEST(CompositeOps, ClippedLayerWithoutADrawableBaseDrawsNothing) {
    struct Case {
        const char* name;
        bool hideBase;
        bool excludeBase;
        bool baseMissing;
    };
    for (const Case& c : {Case{"hidden", true, false, false}, Case{"excluded", false, true, false},
                          Case{"missing", false, false, true}}) {
        auto base = Solid(1, 2, 1, Red);
        base->Visible = !c.hideBase;
        LayerList layers;
        if (!c.baseMissing) layers.push_back(base);
        layers.push_back(Clipped(Solid(2, 2, 1, Blue)));
        // The set names id 1, the base, and is passed on only in the excluded case; the others
        // pass a null pointer.
        const CompositeOps::LayerIdSet excluded{1};
        EXPECT_EQ(Composite(layers, 2, 1, c.excludeBase ? &excluded : nullptr), std::vector<uint8_t>(8)) << c.name;
    }
}

// The clipped layer has no mask itself; what cuts it is the base's coverage after masking.
TEST(CompositeOps, MaskedOutPartOfTheBaseClipsItsClippedLayers) {
    auto base = Solid(1, 3, 1, Red);
    // Mask bounds are given as top, left, bottom, right with the last two exclusive, so this is
    // one row of three columns: hidden, open and half open.
    SetMask(*base, {0, 0, 1, 3}, {0, 255, 128});
    const LayerList layers{base, Clipped(Solid(2, 3, 1, Blue))};
    const std::vector<uint8_t> image = Composite(layers, 3, 1);
    EXPECT_EQ(PixelAt(image, 3, 0, 0), Clear);
    EXPECT_EQ(PixelAt(image, 3, 1, 0), Blue);
    // Half the base shows, and the clipped layer takes its colour there.
    EXPECT_EQ(PixelAt(image, 3, 2, 0), (Rgba{0, 0, 255, 128}));
}

// A clipped layer composites atop its base's share of each pixel, as PSD
// merged images show: it replaces the colour the base added, blending with
// that colour alone, fades with the base's opacity and never adds alpha.
TEST(CompositeOps, ClippedLayersCompositeAtopTheirBasesShare) {
    struct Case {
        const char* Name;
        Rgba Base;
        float BaseOpacity;
        BlendMode Mode;
        Rgba Expected;
    };
    // Worked through for the soft base: red at 128 over white gives about (255, 127, 127). The
    // base's half of that red is replaced by blue, leaving 127 of white in each channel plus 128
    // of blue, so (127, 127, 255).
    const Case cases[] = {
        // Half of the pixel is the base's: blue replaces that half's red.
        {"soft base", {255, 0, 0, 128}, 1, BlendMode::Normal, {127, 127, 255, 255}},
        {"faded base", Red, 0.5f, BlendMode::Normal, {128, 128, 255, 255}},
        // Multiplied with the base's red, not with the white beside it.
        {"multiply", {255, 0, 0, 128}, 1, BlendMode::Multiply, {127, 127, 127, 255}},
        {"opaque base", Red, 1, BlendMode::Normal, Blue},
    };
    for (const Case& c : cases) {
        auto base = Solid(2, 1, 1, c.Base);
        base->Opacity = c.BaseOpacity;
        auto clipped = Clipped(Solid(3, 1, 1, Blue));
        clipped->BlendMode = c.Mode;
        const Rgba out = PixelAt(Composite({Solid(1, 1, 1, White), base, clipped}, 1, 1), 1, 0, 0);
        // A tolerance of one allows for rounding: the soft and the faded base both stand for about
        // half, yet are listed as 127 and 128.
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.Expected[i], 1) << c.Name << " channel " << i;
    }
    // Over nothing the base's share is the whole pixel, at the base's alpha.
    EXPECT_EQ(PixelAt(Composite({Solid(2, 1, 1, {255, 0, 0, 128}), Clipped(Solid(3, 1, 1, Blue))}, 1, 1), 1, 0, 0),
              (Rgba{0, 0, 255, 128}));
    // One base after another, each over its own pixel: each clipped layer
    // reads what lay beneath its own base.
    const Rgba halfRed{255, 0, 0, 128};
    // Both clipped layers are two pixels wide while their bases cover one each, so blue must stop
    // at the left pixel and green at the right one. In the right pixel, green replaces the half
    // that the second red added over white.
    const std::vector<uint8_t> two =
        Composite({Solid(1, 2, 1, White), Solid(2, 1, 1, halfRed), Clipped(Solid(3, 2, 1, Blue)),
                   Solid(4, 1, 1, halfRed, 1), Clipped(Solid(5, 2, 1, {0, 255, 0, 255}))},
                  2, 1);
    const Rgba left = PixelAt(two, 2, 0, 0), right = PixelAt(two, 2, 1, 0);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(left[i], (Rgba{127, 127, 255, 255})[i], 1) << "left channel " << i;
        EXPECT_NEAR(right[i], (Rgba{127, 255, 127, 255})[i], 1) << "right channel " << i;
    }
}

// A base keeps what lay beneath it over its own rectangle only: two small
// soft bases off the canvas's corner, each with layers clipped to it that
// reach past it, composite byte for byte as the same bases padded to the
// whole canvas with clear pixels, over the canvas and over regions that cut
// the bases' edges.
TEST(CompositeOps, ABaseKeepsWhatLayBeneathItOverItsOwnRectangle) {
    // The soft bases span columns 11..23 by rows 7..15 and columns 27..36 by rows 16..25, so both
    // lie inside this canvas and do not touch each other.
    constexpr int32_t W = 40, H = 30;
    // The bytes depend only on the index and the id, so two calls with the same arguments build
    // identical layers. With soft unset, the alpha bytes are overwritten with 255 to make the
    // layer opaque.
    const auto noise = [](uint64_t id, uint32_t width, uint32_t height, float x, float y, bool soft) {
        auto layer = Solid(id, width, height, Clear, x, y);
        for (size_t i = 0; i < layer->Pixels.size(); ++i)
            layer->Pixels[i] = static_cast<uint8_t>(i * 131 + id * 17 + (i >> 3));
        if (!soft)
            for (size_t i = 3; i < layer->Pixels.size(); i += 4) layer->Pixels[i] = 255;
        return layer;
    };
    // The layer moved onto a clear canvas-sized buffer at (0, 0).
    const auto padded = [&](const Layer& small) {
        // The copy needs a layer that lies wholly on the canvas at whole, non-negative offsets;
        // otherwise the row copies below would run outside the buffer. It takes over the id and
        // the pixels only, not the opacity, mode or mask.
        auto whole = Solid(small.Id, W, H, Clear);
        const auto x0 = static_cast<int32_t>(small.OffsetX), y0 = static_cast<int32_t>(small.OffsetY);
        // Rows are copied one at a time because the source is small.Width pixels wide and the
        // destination W.
        for (uint32_t y = 0; y < small.Height; ++y)
            std::memcpy(whole->Pixels.data() + ((size_t(y0) + y) * W + size_t(x0)) * 4,
                        small.Pixels.data() + size_t(y) * small.Width * 4, size_t(small.Width) * 4);
        return whole;
    };
    // Only the two bases differ between the padded and unpadded stacks. The backdrop and the
    // clipped layers are rebuilt with the same bytes, so a mismatch points at how a base's
    // rectangle is handled.
    const auto stack = [&](bool pad) {
        auto first = noise(2, 13, 9, 11, 7, true), second = noise(5, 10, 10, 27, 16, true);
        auto multiply = Clipped(noise(3, 30, 20, 5, 5, true));
        multiply->BlendMode = BlendMode::Multiply;
        // Layers run from bottom to top: the backdrop, the first base with two layers clipped to
        // it, then the second base with one.
        return LayerList{noise(1, W, H, 0, 0, false),
                         pad ? padded(*first) : first,
                         multiply,
                         Clipped(noise(4, 20, 12, 8, 9, true)),
                         pad ? padded(*second) : second,
                         Clipped(noise(6, 25, 25, 15, 5, false))};
    };
    const LayerList small = stack(false), whole = stack(true);
    EXPECT_EQ(Composite(small, W, H), Composite(whole, W, H));
    // The regions take the first base's top left corner, a part of its inside, its right edge
    // together with the whole second base, and a strip that starts right of the first base and
    // cuts through the second.
    for (const PixelRect region :
         {PixelRect{0, 0, 14, 12}, PixelRect{12, 8, 20, 14}, PixelRect{20, 10, 40, 30}, PixelRect{25, 0, 31, 30}}) {
        // Both buffers start from the same filler, so a difference can only come from what the two
        // composites write.
        std::vector<uint8_t> ours(size_t{W} * H * 4, 7), theirs(size_t{W} * H * 4, 7);
        CompositeOps::CompositeTiledRegionInto(small, {}, W, H, region.X0, region.Y0, region.X1, region.Y1, ours);
        CompositeOps::CompositeTiledRegionInto(whole, {}, W, H, region.X0, region.Y0, region.X1, region.Y1, theirs);
        EXPECT_EQ(ours, theirs) << region.X0 << "," << region.Y0 << " to " << region.X1 << "," << region.Y1;
    }
}

// Checks the whole domain of 65,536 byte pairs. For example 128 and 128 give 64.25, plus 0.5,
// truncated to 64.
TEST(CompositeOps, ClipAlphaIsTheSinglePrecisionFormula) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const auto expected = static_cast<uint8_t>(static_cast<float>(a) * static_cast<float>(b) / 255.0f + 0.5f);
            // ASSERT ends the test at the first wrong pair, where EXPECT could report thousands.
            ASSERT_EQ(CompositeRows::ClipAlpha(static_cast<uint8_t>(a), static_cast<uint8_t>(b)), expected)
                << a << " " << b;
        }
    }
}

TEST(CompositeOps, ClipBaseIsTheNearestUnclippedLayerAndAGroupClipsAsItsContent) {
    // Three pixels wide; what lies in the base covers only the first one.
    const Rgba green{0, 255, 0, 255};
    // Builds a new layer per use, so that no two stacks share one; the last stack hides its own
    // base.
    auto red = [] { return Solid(1, 1, 1, Red); };
    auto masked = Group(10);
    // The default colour is not needed here: the bounds cover the three columns, hiding the first
    // and leaving the others open.
    SetMask(*masked, {0, 0, 1, 3}, {0, 255, 255});
    struct Case {
        const char* name;
        LayerList layers;
        std::array<Rgba, 3> expected;
    } cases[] = {
        // A group base has no pixels: its content's alpha clips.
        {"group base", {Inside(red(), 10), Group(10), Clipped(Solid(2, 3, 1, Blue))}, {Blue, Clear, Clear}},
        // The group's mask cuts its content's alpha.
        {"masked group base",
         {Inside(Solid(1, 3, 1, Red), 10), masked, Clipped(Solid(2, 3, 1, Blue))},
         {Clear, Blue, Blue}},
        // A clipped group is cut by the layer below its subtree as a whole,
        // and what is clipped above it shares that base.
        {"clipped group",
         {red(), Inside(Solid(2, 3, 1, Blue), 10), Clipped(Group(10)), Clipped(Solid(3, 2, 1, green))},
         {green, Clear, Clear}},
        {"clipped group, nothing above",
         {red(), Inside(Solid(2, 3, 1, Blue), 10), Clipped(Group(10))},
         {Blue, Clear, Clear}},
        // A layer inside a group still clips to whatever lies below it.
        {"first layer of a group", {red(), Inside(Clipped(Solid(2, 3, 1, Blue)), 10), Group(10)}, {Blue, Clear, Clear}},
    };
    // Expected pixels are listed from left to right. In the clipped group case blue reaches only
    // the first column because red is one pixel wide, and green, clipped to the same red, then
    // replaces blue there.
    for (const Case& c : cases) {
        const std::vector<uint8_t> image = Composite(c.layers, 3, 1);
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(image, 3, x, 0), c.expected[size_t(x)]) << c.name << " " << x;
    }
    // With its base hidden a clipped group shows nothing.
    const LayerList hidden{red(), Inside(Solid(2, 3, 1, Blue), 10), Clipped(Group(10))};
    // The group's child carries no clipping flag of its own, so the hidden base must act through
    // the group for the child to disappear.
    hidden[0]->Visible = false;
    EXPECT_EQ(Composite(hidden, 3, 1), std::vector<uint8_t>(12));
}

// The backdrop is partly transparent and compared exactly, so a mode that mixes at weight zero and
// rounds on the way back would be caught.
TEST(CompositeOps, MaskZeroLeavesTheOutputUntouchedInEveryMode) {
    const Rgba backdrop{100, 150, 200, 180};
    for (BlendMode mode : BlendModes::All) {
        // PassThrough is a way for groups to composite, not a formula for a layer's own pixels.
        if (mode == BlendMode::PassThrough) continue;
        auto top = Solid(2, 2, 1, {30, 60, 90, 200});
        top->BlendMode = mode;
        // The bounds hold only the first pixel, so the second takes the default colour. Both are
        // zero, which tests the stored byte and the default separately.
        SetMask(*top, {0, 0, 1, 1}, {0}, 0);
        const std::vector<uint8_t> image = Composite({Solid(1, 2, 1, backdrop), top}, 2, 1);
        EXPECT_EQ(PixelAt(image, 2, 0, 0), backdrop) << BlendModes::Label(mode);
        EXPECT_EQ(PixelAt(image, 2, 1, 0), backdrop) << BlendModes::Label(mode) << " (default colour)";
    }
}

// Mask values are read in three situations: from a stored byte, outside the bounds, and inside the
// bounds where the data has run out. The last two both give the default of 51.
TEST(CompositeOps, MaskWeightsDensityAndDisabledMasks) {
    auto layer = Solid(1, 4, 1, Red);
    // Bounds cover columns 1..2; the mask holds one byte too few.
    SetMask(*layer, {0, 1, 1, 3}, {255}, 51);
    EXPECT_EQ(CompositeOps::GetMaskValueInline(*layer, 0, 0), 51);
    EXPECT_EQ(CompositeOps::GetMaskValueInline(*layer, 1, 0), 255);
    EXPECT_EQ(CompositeOps::GetMaskValueInline(*layer, 2, 0), 51);
    // Density pulls a mask value towards 255: 255 - (255 - 51) x 128 / 255 = 152.6, which rounds
    // to 153.
    layer->UserMaskDensity = 128;
    EXPECT_EQ(CompositeOps::GetMaskValueInline(*layer, 0, 0), 153);
    // Density is removed again so that the composite below works with the plain value 51, a weight
    // of 0.2.
    layer->UserMaskDensity.reset();

    const std::vector<uint8_t> image = Composite({layer}, 4, 1);
    EXPECT_EQ(PixelAt(image, 4, 1, 0), Red);
    EXPECT_EQ(PixelAt(image, 4, 3, 0), Blend(Clear, Red, BlendMode::Normal, 51 / 255.0f));
    // Disabled, the mask is ignored as a whole, default colour included, so the result equals that
    // of a layer without one.
    layer->MaskDisabled = true;
    EXPECT_EQ(Composite({layer}, 4, 1), Composite({Solid(1, 4, 1, Red)}, 4, 1));
}

// The row reader must agree with the bounds for any start and length, including spans that miss
// the bounds altogether.
TEST(CompositeOps, MaskRowsBesideTheBoundsAreTheDefaultColour) {
    auto layer = Solid(1, 8, 3, Red);
    // Bounds cover columns 4..5 of rows 0..1; the mask holds one byte too few.
    SetMask(*layer, {0, 4, 2, 6}, {10, 20, 30}, 7);
    struct Case {
        int32_t X, Y, Count;
        std::vector<uint8_t> Expected;
    };
    const Case cases[] = {
        {0, 0, 3, {7, 7, 7}},                   // wholly left of the bounds
        {6, 0, 2, {7, 7}},                      // wholly right of them
        {3, 0, 4, {7, 10, 20, 7}},              // across them
        {2, 1, 4, {7, 7, 30, 7}},               // across the byte the mask lacks
        {6, 1, 2, {7, 7}},                      // right of the held bytes
        {0, 2, 8, std::vector<uint8_t>(8, 7)},  // below them
    };
    for (const Case& c : cases) {
        // 99 occurs in no expected row, so a byte the reader fails to write stays visible.
        std::vector<uint8_t> row(static_cast<size_t>(c.Count), 99);
        CompositeRows::MaskRow(*layer, c.X, c.Y, c.Count, row.data());
        EXPECT_EQ(row, c.Expected) << c.X << "," << c.Y << " x" << c.Count;
    }
}

// The layer's own pixels are red while its mirrors say otherwise, so the colour that comes out
// tells which source was read.
TEST(CompositeOps, TileMirrorDecidesWhatALayerShows) {
    auto layer = Solid(1, 300, 2, Red);
    const std::vector<uint8_t> blue = Filled(300, 2, Blue);
    const TiledLayer empty = TiledLayer::FromDense(std::vector<uint8_t>(300 * 2 * 4), 300, 2);
    const TiledLayer mirror = TiledLayer::FromDense(blue, 300, 2);
    const LayerList layers{layer};

    // Mirrors are matched to layers by position. This one is entirely clear, and the layer then
    // shows nothing despite its red pixels.
    const TiledLayer* none[] = {&empty};
    EXPECT_EQ(CompositeOps::CompositeTiled(layers, none, 300, 2), std::vector<uint8_t>(300 * 2 * 4));
    const TiledLayer* tiles[] = {&mirror};
    EXPECT_EQ(CompositeOps::CompositeTiled(layers, tiles, 300, 2), blue);
    // A text layer always draws its own pixels.
    layer->Type = LayerType::Text;
    EXPECT_EQ(CompositeOps::CompositeTiled(layers, none, 300, 2), Filled(300, 2, Red));
}

// The layer's own offset and the text's are summed and the fraction dropped: 1 + 1.9 lands in
// column 2, where rounding would give 3 and leave the canvas.
TEST(CompositeOps, TextLayersAddTheirTextOffset) {
    auto text = Solid(1, 1, 1, Red, 1, 0);
    TextData data;
    data.OffsetX = 1.9f;
    data.OffsetY = 1;
    text->Data = data;
    const std::vector<uint8_t> image = Composite({text}, 3, 2);
    EXPECT_EQ(PixelAt(image, 3, 2, 1), Red);
    // Opaque red holds two bytes of 255, red and alpha, so a count of two means exactly one pixel
    // was drawn.
    EXPECT_EQ(std::count(image.begin(), image.end(), 255), 2);
}

TEST(CompositeOps, AdjustmentLayersRecolourTheWholeRegionBelow) {
    // The layer gets no pixels or size, since an adjustment's reach does not come from its own
    // rectangle.
    auto invert = std::make_shared<Layer>();
    invert->Id = 2;
    // Kind keeps its default here; the expected values rest on that default applying the three
    // tables.
    Adjustment curves;
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    curves.LutR = curves.LutG = curves.LutB = table;
    invert->Adjustment = curves;
    // The backdrop leaves column 2 transparent; the adjustment has no size.
    const LayerList layers{Solid(1, 2, 1, {10, 20, 30, 255}), invert};
    const std::vector<uint8_t> image = Composite(layers, 3, 1);
    EXPECT_EQ(PixelAt(image, 3, 1, 0), (Rgba{245, 235, 225, 255}));
    // Recolouring must not add alpha: inverting the clear pixel's zero colour must not turn it
    // white.
    EXPECT_EQ(PixelAt(image, 3, 2, 0), Clear);

    invert->Opacity = 0.5f;
    // The mask hides column 0 and its default of 255 leaves the other columns open.
    SetMask(*invert, {0, 0, 1, 1}, {0}, 255);
    const std::vector<uint8_t> masked = Composite(layers, 3, 1);
    EXPECT_EQ(PixelAt(masked, 3, 0, 0), (Rgba{10, 20, 30, 255}));
    // Half way between original and inverse is the same in each channel, for example (10 + 245) /
    // 2 = 127.5, rounded up to 128.
    EXPECT_EQ(PixelAt(masked, 3, 1, 0), (Rgba{128, 128, 128, 255}));
}

// Runs each combination of the three channel bits through four kinds of stack, so that the drawing
// paths agree on what a cleared bit means.
TEST(CompositeOps, ChannelsALayerDoesNotBlendIntoKeepTheBackdrop) {
    const Rgba below{10, 20, 30, 255};
    const Rgba colour{200, 210, 220, 255};
    std::vector<uint8_t> invertTable(256);
    for (int i = 0; i < 256; ++i) invertTable[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    Adjustment invert;
    invert.LutR = invert.LutG = invert.LutB = invertTable;
    struct Case {
        const char* Name;
        // Builds a new stack for the given bits, so no state carries over from one combination to
        // the next.
        std::function<LayerList(uint8_t)> Stack;
        // The result with the three bits set; the expected pixel for other combinations is derived
        // from it below.
        Rgba All;
    };
    const Case cases[] = {
        {"plain layer",
         [&](uint8_t channels) {
             auto top = Solid(2, 1, 1, colour);
             top->BlendChannels = channels;
             return LayerList{Solid(1, 1, 1, below), top};
         },
         colour},
        {"masked layer in a mode",
         [&](uint8_t channels) {
             auto top = Solid(2, 1, 1, colour);
             top->BlendMode = BlendMode::Screen;
             // A fully open mask changes no value, so the expected pixel is still the plain Screen
             // result while the layer does carry a mask.
             SetMask(*top, {0, 0, 1, 1}, {255});
             top->BlendChannels = channels;
             return LayerList{Solid(1, 1, 1, below), top};
         },
         Blend(below, colour, BlendMode::Screen)},
        {"adjustment layer",
         [&](uint8_t channels) {
             auto adjustment = std::make_shared<Layer>();
             adjustment->Id = 2;
             adjustment->Adjustment = invert;
             adjustment->BlendChannels = channels;
             return LayerList{Solid(1, 1, 1, below), adjustment};
         },
         Rgba{245, 235, 225, 255}},
        {"group composited by itself",
         [&](uint8_t channels) {
             auto group = Group(10);
             // Normal rather than pass-through makes the group merge its content first, and its
             // channel bits then govern how the merged result is laid down.
             group->BlendMode = BlendMode::Normal;
             group->BlendChannels = channels;
             return LayerList{Solid(1, 1, 1, below), Inside(Solid(2, 1, 1, colour), 10), group};
         },
         colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The counter is a byte, so AllBlendChannels has to stay below 255 for this loop to end.
        for (uint8_t channels = 0; channels <= Layer::AllBlendChannels; ++channels) {
            Rgba expected = c.All;
            // Bits 0, 1 and 2 stand for red, green and blue, and alpha is not affected. For the
            // plain layer, bits 101 keep the backdrop's green and give (200, 20, 220).
            for (int k = 0; k < 3; ++k)
                if (!(channels & (1 << k))) expected[static_cast<size_t>(k)] = below[static_cast<size_t>(k)];
            // The braces turn the byte into an int, so the message shows a number instead of a
            // character.
            EXPECT_EQ(PixelAt(Composite(c.Stack(channels), 1, 1), 1, 0, 0), expected) << int{channels};
        }
    }
}

// Blend-if, opacity and a blend mode have to combine as factors of one weight and not replace each
// other.
TEST(CompositeOps, BlendIfAndModesReachEveryPixelPath) {
    auto top = Solid(2, 2, 1, {200, 200, 200, 255});
    top->BlendMode = BlendMode::Multiply;
    top->Opacity = 0.75f;
    BlendIfRanges ranges;
    // The first two numbers are a ramp from 0 to 100: an underlying value of 50 lies half way up
    // it, and 220 is past its end.
    ranges.Underlying = BlendIfRange{0, 100, 255, 255};
    top->BlendIf = ranges;
    const Rgba dark{50, 50, 50, 255};
    const Rgba light{220, 220, 220, 255};
    auto backdrop = Solid(1, 2, 1, dark);
    // Overwrites the second pixel, so one row holds a backdrop inside the ramp and one beyond it.
    std::memcpy(backdrop->Pixels.data() + 4, light.data(), 4);
    const std::vector<uint8_t> image = Composite({backdrop, top}, 2, 1);
    // Underlying luminance 50 lets half through; 220 all of it.
    EXPECT_EQ(PixelAt(image, 2, 0, 0), Blend(dark, {200, 200, 200, 255}, BlendMode::Multiply, 0.75f * 0.5f));
    EXPECT_EQ(PixelAt(image, 2, 1, 0), Blend(light, {200, 200, 200, 255}, BlendMode::Multiply, 0.75f));
}

// Dissolve draws a pattern fixed by the pixel's canvas position and the
// layer: every composite and every region of one (rows in parallel or not)
// give the same pixels, which are each the layer's colour or nothing, about
// half of them at half alpha; another layer dissolves otherwise. An
// adjustment layer in Dissolve recolours wholly or not at all, alike.
TEST(CompositeOps, DissolveIsAPatternOfThePixelsPositionAndTheLayer) {
    // 300 x 300 gives 90,000 samples, enough for a drawn share within 0.01 to be a meaningful
    // check.
    constexpr int32_t Size = 300;
    auto layer = Solid(1, Size, Size, {0, 0, 0, 128});
    layer->BlendMode = BlendMode::Dissolve;
    const std::vector<uint8_t> whole = Composite({layer}, Size, Size);
    EXPECT_EQ(Composite({layer}, Size, Size), whole);
    size_t drawn = 0;
    for (size_t i = 0; i < whole.size(); i += 4) {
        const Rgba pixel{whole[i], whole[i + 1], whole[i + 2], whole[i + 3]};
        // Pixels that are drawn keep the layer's alpha of 128, so two exact values are possible
        // and nothing in between.
        ASSERT_TRUE(pixel == Clear || pixel == (Rgba{0, 0, 0, 128})) << i / 4;
        drawn += pixel != Clear;
    }
    EXPECT_NEAR(static_cast<double>(drawn) / (Size * Size), 0.5, 0.01);
    std::vector<uint8_t> region(whole.size());
    // Starts at an uneven corner and spans two rows, so a pattern counted from the region's corner
    // instead of the canvas's would not match.
    CompositeTiledIntoRangeCore({layer}, {}, Size, Size, 101, 7, 180, 9, region, 0, 1);
    for (int32_t y = 7; y < 9; ++y)
        for (int32_t x = 101; x < 180; ++x) ASSERT_EQ(PixelAt(region, Size, x, y), PixelAt(whole, Size, x, y));
    // The id is the only thing that changes, which shows that it takes part in choosing the
    // pattern.
    layer->Id = 2;
    EXPECT_NE(Composite({layer}, Size, Size), whole);

    auto invert = std::make_shared<Layer>();
    invert->Id = 3;
    invert->BlendMode = BlendMode::Dissolve;
    invert->Opacity = 0.5f;
    Adjustment curves;
    // The tables turn any value into 255, so over black a pixel reads 255 if recoloured and 0 if
    // not; a partial blend would fall between.
    curves.LutR = curves.LutG = curves.LutB = std::vector<uint8_t>(256, 255);
    invert->Adjustment = curves;
    const LayerList adjusted{Solid(4, Size, Size, {0, 0, 0, 255}), invert};
    const std::vector<uint8_t> once = Composite(adjusted, Size, Size);
    EXPECT_EQ(Composite(adjusted, Size, Size), once);
    size_t recoloured = 0;
    for (size_t i = 0; i < once.size(); i += 4) {
        ASSERT_TRUE(once[i] == 0 || once[i] == 255) << i / 4;
        recoloured += once[i] == 255;
    }
    EXPECT_NEAR(static_cast<double>(recoloured) / (Size * Size), 0.5, 0.01);
}

// Every feature at once, on a canvas big enough to run rows in parallel.
struct BusyDocument {
    static constexpr int32_t Size = 300;
    LayerList layers;
    // The mirrors list holds this member's address. A copied or moved document would still point
    // at the source object's mirror, so the tests use a document where it was built.
    TiledLayer mirror;
    // One entry per layer in the same order, null for those without a mirror.
    std::vector<const TiledLayer*> mirrors;
    // Held here but not installed by the constructor. The tests pass it to a ScopedRenderer before
    // compositing, as one of the layers has a drop shadow.
    std::shared_ptr<TestEffectRenderer> renderer = std::make_shared<TestEffectRenderer>();

    // Sizes and offsets overlap on purpose, so that the features act on each other's results. The
    // pinned digest of this document depends on the values set here.
    BusyDocument() {
        std::vector<uint8_t> gradient(static_cast<size_t>(Size) * Size * 4);
        for (size_t i = 0; i < gradient.size(); i += 4) {
            // Red repeats every 251 pixels, which does not divide the row length of 300, so
            // neighbouring rows differ. Green follows the row number, wrapping at 256.
            gradient[i] = static_cast<uint8_t>(i / 4 % 251);
            gradient[i + 1] = static_cast<uint8_t>(i / 4 / Size);
            gradient[i + 2] = 90;
            // Each seventh pixel is opaque and the others have alpha 100 to 249, so the bottom
            // layer is already partly transparent.
            gradient[i + 3] = static_cast<uint8_t>(i / 4 % 7 == 0 ? 255 : 100 + i / 4 % 150);
        }
        auto background = Layer::WithPixels("bg", Size, Size, gradient, LayerType::Raster);
        background->Id = 1;
        auto masked = Solid(2, 200, 150, {40, 200, 90, 230}, 30, 20);
        std::vector<uint8_t> mask(250 * 250);
        for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 7);
        // The bounds span 250 rows and 250 columns, matching the 250 x 250 mask bytes.
        SetMask(*masked, {10, 10, 260, 260}, mask, 90);
        masked->BlendMode = BlendMode::Overlay;
        auto clipped = Clipped(Solid(3, 120, 260, {250, 120, 0, 160}, 100, 10));
        clipped->BlendMode = BlendMode::Screen;
        auto shadowed = Solid(4, 80, 60, {0, 80, 250, 255}, 150, 180);
        auto shadow = Effect("DropShadow");
        shadow->SetSize(6);
        shadow->SetDistance(4);
        shadow->SetColor({0, 0, 0, 255});
        shadow->SetOpacity(0.6f);
        shadowed->Effects = {shadow};
        shadowed->Opacity = 0.8f;
        auto group = Group(20);
        group->BlendInteriorAsGroup = true;
        group->BlendMode = BlendMode::Multiply;
        group->Opacity = 0.9f;
        auto inGroup = Inside(Solid(5, 250, 40, {200, 30, 30, 200}, 20, 240), 20);
        auto chainGroup = Group(21);
        // Two clipped layers follow the base because a chain with a single one is not merged as a
        // group.
        chainGroup->BlendClippedAsGroup = true;
        auto chainBase = Inside(Solid(6, 90, 90, {255, 255, 255, 255}, 200, 20), 21);
        auto chainA = Inside(Clipped(Solid(7, 300, 30, {0, 0, 0, 255}, 0, 50)), 21);
        auto chainB = Inside(Clipped(Solid(8, 40, 300, {0, 255, 0, 128}, 230, 0)), 21);
        chainB->BlendMode = BlendMode::Multiply;
        auto adjustment = std::make_shared<Layer>();
        adjustment->Id = 9;
        Adjustment hue;
        hue.Kind = AdjustmentKind::HueSaturation;
        hue.Hue = 40;
        adjustment->Adjustment = hue;
        adjustment->Opacity = 0.7f;
        // The layer's own pixels have alpha 0, so whatever it shows can only come from the mirror.
        auto tiled = Solid(10, 280, 280, {10, 10, 10, 0}, 10, 10);
        std::vector<uint8_t> tilePixels(280 * 280 * 4);
        // The step of 4 x 17 bytes marks each seventeenth pixel; the pixels between stay clear.
        for (size_t i = 0; i < tilePixels.size(); i += 4 * 17) tilePixels[i + 3] = 200;
        mirror = TiledLayer::FromDense(tilePixels, 280, 280);
        // The order is from bottom to top: a clipped layer comes after its base, and a group after
        // its children.
        layers = {background, masked, clipped, shadowed,   inGroup,    group,
                  chainBase,  chainA, chainB,  chainGroup, adjustment, tiled};
        mirrors.assign(layers.size(), nullptr);
        mirrors.back() = &mirror;
    }

    // Takes the buffer by value and returns it, so a caller can move one buffer through several
    // regions and keep what earlier calls drew.
    std::vector<uint8_t> Region(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<uint8_t> into) const {
        CompositeTiledIntoRangeCore(layers, mirrors, Size, Size, x0, y0, x1, y1, into, 0,
                                    static_cast<int32_t>(layers.size()));
        return into;
    }
    std::vector<uint8_t> Full() const { return Region(0, 0, Size, Size, std::vector<uint8_t>(Size * Size * 4)); }
};

// The serial result is the reference. Splitting the work by rows or by regions must not change a
// byte of it.
TEST(CompositeOps, ParallelRowsAndRegionsGiveTheSameBytes) {
    BusyDocument document;
    ScopedRenderer install(document.renderer);
    std::vector<uint8_t> serial;
    {
        // The inner block ends the forced serial mode before the second composite, which would
        // otherwise run serially as well and prove nothing.
        ScopedForceSerial force(true);
        serial = document.Full();
    }
    const std::vector<uint8_t> parallel = document.Full();
    EXPECT_EQ(parallel, serial);

    // Quadrants with uneven edges, each into the same buffer.
    std::vector<uint8_t> stitched(serial.size());
    // The four parts meet at column 137 and row 161 without gap or overlap, so each pixel of the
    // canvas is composited exactly once.
    for (auto [x0, y0, x1, y1] : {std::array{0, 0, 137, 161}, std::array{137, 0, 300, 161},
                                  std::array{0, 161, 137, 300}, std::array{137, 161, 300, 300}}) {
        stitched = document.Region(x0, y0, x1, y1, std::move(stitched));
    }
    EXPECT_EQ(stitched, serial);
}

// The replacing composites clear each band as they reach it: whatever the
// buffer held, the region shows the document and nothing outside it moves.
TEST(CompositeOps, ReplacingCompositesIgnoreWhatTheBufferHeld) {
    BusyDocument document;
    constexpr int32_t Size = BusyDocument::Size;
    ScopedRenderer install(document.renderer);
    const std::vector<uint8_t> expected = document.Full();
    // Filler that is neither clear nor opaque: any of it showing through, or being blended with,
    // would change the result.
    std::vector<uint8_t> whole(expected.size(), 0xAB);
    CompositeOps::CompositeTiled(document.layers, document.mirrors, Size, Size, whole);
    EXPECT_EQ(whole, expected);

    // The regions are the whole canvas, a part of the middle, and one whose right edge lies beyond
    // the canvas and has to be clamped at 300.
    for (auto [x0, y0, x1, y1] : {std::array{0, 0, 300, 300}, std::array{37, 61, 251, 170}, std::array{280, 5, 400, 9},
                                  // Large enough to be built band by band off the buffer, and its
                                  // rows start and end off any alignment.
                                  std::array{37, 3, 299, 298}}) {
        std::vector<uint8_t> region(expected.size(), 0xAB);
        CompositeOps::CompositeTiledRegionInto(document.layers, document.mirrors, Size, Size, x0, y0, x1, y1, region);
        for (int32_t y = 0; y < Size; ++y) {
            for (int32_t x = 0; x < Size; ++x) {
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                // Pixels outside the region must still hold the filler, which catches a clear that
                // covers whole rows instead of the region's part of them.
                ASSERT_EQ(PixelAt(region, Size, x, y),
                          inside ? PixelAt(expected, Size, x, y) : (Rgba{0xAB, 0xAB, 0xAB, 0xAB}))
                    << x << "," << y << " of " << x0 << "," << y0 << " " << x1 << "," << y1;
            }
        }
    }
}

// The threads share one document and one installed renderer, so compositing must leave no state in
// either that could disturb another run.
TEST(CompositeOps, ConcurrentCompositesOfOneDocumentAgree) {
    BusyDocument document;
    ScopedRenderer install(document.renderer);
    std::vector<uint8_t> results[3];
    {
        // Each thread writes its own array element, and the jthreads join at the end of the block,
        // so the third composite and the comparisons run after both have finished.
        std::jthread a([&] { results[0] = document.Full(); });
        std::jthread b([&] { results[1] = document.Full(); });
    }
    results[2] = document.Full();
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], results[2]);
}

// Folds each byte into the running value before multiplying, so the order of the bytes counts as
// well as their values. The pinned numbers depend on this exact arithmetic, including its wrap at
// 64 bits.
uint64_t Digest(std::span<const uint8_t> bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

// A pure function of its argument, so the noise is the same on each run and platform; the pinned
// digests need that. Zero maps to zero, which makes the first pixel of the bottom layer black.
uint32_t Noise(uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    return static_cast<uint32_t>(v);
}

// A stack like a painter's: an opaque base, then layers that alternate
// between blocks of holes in opaque paint and a varying partial alpha (a few
// pixels nearly transparent), all of noise.
struct NoiseStack {
    // An odd width and height leave remainders for code that works on several pixels or rows at
    // once.
    static constexpr int32_t Width = 301;
    static constexpr int32_t Height = 233;
    LayerList layers;

    // The pixels of a layer depend on its index but not on the count, so a shorter stack is the
    // lower part of a longer one.
    explicit NoiseStack(int32_t count) {
        for (int32_t index = 0; index < count; ++index) {
            std::vector<uint8_t> pixels(static_cast<size_t>(Width) * Height * 4);
            for (int32_t y = 0; y < Height; ++y) {
                for (int32_t x = 0; x < Width; ++x) {
                    uint8_t* p = pixels.data() + (static_cast<size_t>(y) * Width + x) * 4;
                    // Index, row and column occupy separate bit ranges, so pixels do not share a
                    // key while rows and columns stay below 2 to the power of 20. The shifts bind
                    // tighter than the XOR.
                    const uint32_t v = Noise(static_cast<uint64_t>(index) << 40 ^ static_cast<uint64_t>(y) << 20 ^
                                             static_cast<uint64_t>(x));
                    p[0] = static_cast<uint8_t>(v);
                    p[1] = static_cast<uint8_t>(v >> 8);
                    p[2] = static_cast<uint8_t>(v >> 16);
                    // Odd layers cut holes where the block numbers add up to a multiple of 3; in
                    // layer 1 the blocks are 10 x 6, so (0, 0) is a hole and (10, 0) is opaque.
                    // For even layers the top four bits decide: zero, about one pixel in sixteen,
                    // gives alpha 0 to 15, anything else 136 to 255.
                    if (index == 0)
                        p[3] = 255;
                    else if (index % 2 == 1)
                        p[3] = (x / (9 + index) + y / (5 + index)) % 3 == 0 ? 0 : 255;
                    else
                        p[3] = v >> 28 == 0 ? static_cast<uint8_t>(v >> 24) : static_cast<uint8_t>(128 + (v >> 25));
                }
            }
            auto layer = Layer::WithPixels("Layer", Width, Height, std::move(pixels), LayerType::Raster);
            // Ids start at 1 and follow the stacking order.
            layer->Id = static_cast<uint64_t>(index) + 1;
            layers.push_back(layer);
        }
    }
    std::vector<uint8_t> Full() const { return Composite(layers, Width, Height); }
};

// The bytes of composites down every blend path, pinned: changes to the
// kernels or the band walk must leave each one as it is.
TEST(CompositeOps, CompositesKeepTheirBytesOnEveryBlendPath) {
    struct Case {
        const char* Name;
        // Run by the loop below, so each case builds its own stack and its changes do not reach
        // the others.
        std::function<std::vector<uint8_t>()> Run;
        // Digest of the whole buffer. It changes with the noise, the hash or the fixture as well
        // as with the compositing.
        uint64_t Expected;
    };
    const std::vector<Case> cases = {
        {"normal", [] { return NoiseStack(7).Full(); }, 0x554c4a4d105f4f2eull},
        {"soft light in the middle",
         [] {
             // The layers below and above the two stay in their default mode, so the mode changes
             // twice on the way up.
             NoiseStack stack(7);
             stack.layers[3]->BlendMode = BlendMode::SoftLight;
             stack.layers[4]->BlendMode = BlendMode::SoftLight;
             return stack.Full();
         },
         0xa17c18d853b2df41ull},
        {"below full opacity",
         [] {
             // Opacity rises from 0.45 on layer 1 to 0.85 on layer 5, while the opaque base keeps
             // its full opacity.
             NoiseStack stack(6);
             for (size_t i = 1; i < stack.layers.size(); ++i) stack.layers[i]->Opacity = 0.35f + 0.1f * i;
             return stack.Full();
         },
         0x1243366edf8c7388ull},
        {"over transparency",
         [] {
             // Removes the opaque base, so the lowest layer left is one with holes and the result
             // has transparent parts.
             NoiseStack stack(5);
             stack.layers.erase(stack.layers.begin());
             return stack.Full();
         },
         0xaf37c407f46354d4ull},
        {"masked and offset",
         [] {
             NoiseStack stack(5);
             std::vector<uint8_t> mask(200 * 150);
             for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(Noise(i) >> 3);
             // The bounds cover rows 40 to 239 and columns 30 to 179. They end below the canvas's
             // last row, 232, and elsewhere the default of 70 applies.
             SetMask(*stack.layers[2], {40, 30, 240, 180}, mask, 70);
             // Shifted left and down, this layer leaves the last 7 columns and the first 13 rows
             // to the layers beneath it.
             stack.layers[3]->OffsetX = -7;
             stack.layers[3]->OffsetY = 13;
             stack.layers[4]->OffsetX = 51;
             return stack.Full();
         },
         0x76e60b5fd03165c4ull},
        {"every mode",
         [] {
             // The enumerator's value serves as the layer count, so layer i can take mode i;
             // layers 0 and 1 keep their default mode. This needs the layer modes to have
             // consecutive values below PassThrough, and adding one there changes the digest.
             NoiseStack stack(static_cast<int32_t>(BlendMode::PassThrough));
             for (size_t i = 2; i < stack.layers.size(); ++i) stack.layers[i]->BlendMode = static_cast<BlendMode>(i);
             return stack.Full();
         },
         0xcdb3f863731239c3ull},
        {"a layer whose bytes end mid-row",
         [] {
             NoiseStack stack(4);
             for (size_t i = 1; i < stack.layers.size(); ++i) {
                 PixelBuffer& pixels = stack.layers[i]->Pixels;
                 // Drops whole rows plus 37 x i pixels while the layer's width and height stay.
                 // Layer 1 loses 8,766 pixels, so its data stops 264 pixels into row 203.
                 pixels.resize(pixels.size() - (NoiseStack::Width * (20 + 9 * i) + 37 * i) * 4);
             }
             return stack.Full();
         },
         0x4a1ef79fe26c4540ull},
        {"region into a kept buffer",
         [] {
             NoiseStack stack(6);
             // The filler outside the region is hashed too, so a write beyond the region's edges
             // changes the digest.
             std::vector<uint8_t> out(static_cast<size_t>(NoiseStack::Width) * NoiseStack::Height * 4, 0xAB);
             CompositeOps::CompositeTiledRegionInto(stack.layers, {}, NoiseStack::Width, NoiseStack::Height, 13, 7, 290,
                                                    220, out);
             return out;
         },
         0x3a53a18e7f7650f8ull},
        {"from tiles",
         [] {
             NoiseStack stack(4);
             // The mirror is made from layer 2's own pixels, so this case reads the same image
             // through tiles. It must outlive the call, as the list holds only its address.
             const TiledLayer mirror =
                 TiledLayer::FromDense(stack.layers[2]->Pixels, NoiseStack::Width, NoiseStack::Height);
             std::vector<const TiledLayer*> mirrors{nullptr, nullptr, &mirror, nullptr};
             return CompositeOps::CompositeTiled(stack.layers, mirrors, NoiseStack::Width, NoiseStack::Height);
         },
         0x5de9b7b84ce1457eull},
        {"every feature",
         [] {
             BusyDocument document;
             ScopedRenderer install(document.renderer);
             return document.Full();
         },
         0x5dfff9d409a486f2ull},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = c.Run();
        // On failure the new digest is printed in hex, ready to be compared with the pinned one or
        // to replace it after an intended change.
        EXPECT_EQ(Digest(bytes), c.Expected) << c.Name << std::hex << " 0x" << Digest(bytes);
    }
}

}  // namespace
}  // namespace zamo
