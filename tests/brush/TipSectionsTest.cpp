/*
 * Checks the texture and dual-tip sections that thin out a dab's coverage. Prepare does the costly
 * work once per tip, building a texture tile with its levels applied and a dual-tip stamp, and
 * returns null when neither section is enabled. Modulate then combines a pixel's coverage with the
 * stamp and the tile. Several tests fill a TipSections by hand instead, so that the tile values
 * are known; the tile's width and height must then match the number of values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BrushTestSupport.h"
#include "brush/Brng.h"
#include "brush/BrushCore.h"
#include "brush/TipSections.h"

namespace zamo {
namespace {

using Mode = BrushMaskMode;
using testing::CountingRng;

// Takes the section by value and switches it on, so callers set just the fields under test.
BrushTip WithTexture(BrushTexture texture) {
    BrushTip tip;
    texture.Enabled = true;
    tip.Texture = std::make_shared<const BrushTexture>(std::move(texture));
    return tip;
}

BrushTip WithDual(DualBrushSettings dual) {
    BrushTip tip;
    dual.Enabled = true;
    tip.DualBrush = std::make_shared<const DualBrushSettings>(std::move(dual));
    return tip;
}

TEST(TipSections, PreparesOnlyEnabledSections) {
    EXPECT_EQ(TipSections::Prepare(nullptr), nullptr);
    const BrushTip plain;
    // A tip whose sections are unset gives null just like a missing tip, so callers must check the
    // result before use.
    EXPECT_EQ(TipSections::Prepare(&plain), nullptr);
    const BrushTip dual = WithDual({});
    const auto sections = TipSections::Prepare(&dual);
    ASSERT_NE(sections, nullptr);
    EXPECT_TRUE(sections->TextureTile.empty());
    EXPECT_EQ(sections->DualSide, 40);
    EXPECT_EQ(sections->NextTextureDepth(), 0);
}

TEST(TipSections, ImagePatternsNeedAMatchingSize) {
    BrushPattern image;
    image.Kind = 1;
    image.Pixels = {0, 51, 102, 255, 255, 255};
    image.Width = 3;
    image.Height = 2;
    const TipSections::Tile tile = TipSections::BuildTile(image);
    EXPECT_EQ(tile.Width, 3);
    // Bytes become a share of 255: 51 / 255 = 0.2.
    EXPECT_EQ(tile.Values[1], 0.2f);

    // A pixel count that is not Width x Height falls back to the procedural tile.
    image.Width = 4;
    // Four by two would need 8 pixels and there are 6, so the image is not read. The procedural
    // size is held between 8 and 512.
    image.ProceduralSize = 1000;
    const TipSections::Tile fallback = TipSections::BuildTile(image);
    EXPECT_EQ(fallback.Width, 512);
    EXPECT_EQ(fallback.Values.size(), 512u * 512u);
    image.ProceduralSize = 2;
    EXPECT_EQ(TipSections::BuildTile(image).Width, 8);
    // The seed shifts the grain lattice.
    BrushPattern grain;
    grain.Seed = 3;
    // The first texel sits at lattice position (0, 0), so what remains is the shift from the seed.
    // The products are unsigned and wrap, which keeps the negative shift well defined.
    EXPECT_EQ(TipSections::BuildProceduralTile(grain).Values[0],
              BrushCore::GrainUnit(-3u * 1640531535u, -3u * 2048144777u));
}

TEST(TipSections, TextureLevelsAreAppliedOnceToTheTile) {
    BrushTexture texture;
    texture.Pattern.Kind = 1;
    texture.Pattern.Pixels = {0, 51};
    texture.Pattern.Width = 2;
    texture.Pattern.Height = 1;
    texture.Brightness = 1;
    texture.Depth = 3;
    texture.Scale = 0;
    const BrushTip tip = WithTexture(texture);
    const auto sections = TipSections::Prepare(&tip);
    ASSERT_NE(sections, nullptr);
    // Full brightness adds 150 / 255 to each of these texels: 0 becomes 0.588 and 51 / 255 becomes
    // 201 / 255 = 0.788.
    EXPECT_FLOAT_EQ(sections->TextureTile[0], 0.5882353f);
    EXPECT_FLOAT_EQ(sections->TextureTile[1], 0.7882353f);
    EXPECT_EQ(sections->TextureDepth, 1);
    // A scale of 0 is raised to 0.01, which keeps the division by the scale finite when sampling.
    EXPECT_EQ(sections->TextureScale, 0.01f);
}

TEST(TipSections, SamplingWrapsTheTile) {
    TipSections sections;
    // Stored row by row: 0 and 0.25 on top, 0.5 and 1 below.
    sections.TextureTile = {0.0f, 0.25f, 0.5f, 1.0f};
    sections.TileWidth = 2;
    sections.TileHeight = 2;
    EXPECT_EQ(sections.Sample(-1, 0), 0.25f);
    EXPECT_EQ(sections.Sample(2, 3), 0.5f);
    // Coordinates are floored, not truncated: -0.5 goes to column -1, which wraps to column 1.
    // Truncation would pick column 0 and give 0.5.
    EXPECT_EQ(sections.TexelAt(-0.5f, 1.5f), 1.0f);
    // Not-a-number has no valid integer conversion, so it has to be caught before it becomes an
    // index; it reads as the first texel.
    EXPECT_EQ(sections.TexelAt(std::numeric_limits<float>::quiet_NaN(), 0), 0.0f);
    // Scale 2: pixel (1, 0) maps to (0.25, -0.25), between rows 1 (wrapped)
    // and 0: (0.5 x 0.75 + 1 x 0.25) x 0.25 + (0 x 0.75 + 0.25 x 0.25) x 0.75.
    sections.TextureScale = 2;
    EXPECT_FLOAT_EQ(sections.Sample(1, 0), 0.203125f);
    // Without a tile the sample is 1, the factor that leaves coverage unchanged.
    EXPECT_EQ(TipSections().Sample(5, 5), 1.0f);
}

TEST(TipSections, DualStampFollowsSizeAndRoundness) {
    DualBrushSettings huge;
    huge.Size = 3000;
    const TipSections::DualTip big = TipSections::BuildDualStamp(huge);
    EXPECT_EQ(big.Side, 2048);
    EXPECT_EQ(big.Radius, 1024.0f);

    // Row i of a half-round stamp copies the row twice as far from the centre.
    std::vector<uint8_t> stamp(5 * 5);
    for (int row = 0; row < 5; ++row) std::fill_n(stamp.begin() + row * 5, 5, static_cast<uint8_t>(row * 10));
    const std::vector<uint8_t> squashed = TipSections::SquashStampRows(stamp, 5, 0.5f);
    for (int row = 0; row < 5; ++row) {
        // The rows sampled are -2, 0, 2, 4 and 6, and those outside are held to 0 and 4. That is
        // why the last row repeats 40 instead of going blank.
        EXPECT_EQ(squashed[row * 5], std::vector<uint8_t>({0, 0, 20, 40, 40})[row]) << row;
    }

    DualBrushSettings flat;
    flat.Size = 10;
    flat.Roundness = 0.5f;
    flat.Hardness = 1;
    const BrushTip tip = WithDual(flat);
    const auto sections = TipSections::Prepare(&tip);
    EXPECT_EQ(sections->DualCoverageAt(0, 0), 1.0f);
    // Positions count from the stamp's centre. 8 px out is covered and 11 px is not, so a size of
    // 10 acts as a radius.
    EXPECT_EQ(sections->DualCoverageAt(8, 0), 1.0f);
    EXPECT_EQ(sections->DualCoverageAt(5, 3), 1.0f);
    // Inside the round tip, outside the flattened one.
    EXPECT_EQ(sections->DualCoverageAt(5, 8), 0.0f);
    EXPECT_EQ(sections->DualCoverageAt(11, 0), 0.0f);
}

TEST(TipSections, MaskModes) {
    const struct {
        Mode mode;
        // a is the coverage, b the value laid over it and c the strength. Multiply with c = 0
        // returns a untouched, whereas LinearBurn ignores c and still gives a + b - 1 = 0.3. A
        // mode outside the enum also returns a, and a negative product is clamped to 0.
        float a, b, c, expected;
    } cases[] = {
        {Mode::Multiply, 0.8f, 0.5f, 1, 0.4f},  {Mode::Multiply, 0.8f, 0.5f, 0, 0.8f},
        {Mode::Subtract, 0.8f, 0.5f, 1, 0.3f},  {Mode::Darken, 0.8f, 0.5f, 1, 0.5f},
        {Mode::Overlay, 0.25f, 0.5f, 1, 0.25f}, {Mode::LinearBurn, 0.8f, 0.5f, 0, 0.3f},
        {Mode::HardMix, 0.6f, 0.5f, 1, 1},      {Mode::Height, 0.5f, 0.6f, 1, 0.5f},
        {Mode::Height, 0.5f, 0.4f, 1, 0},       {static_cast<Mode>(42), 0.7f, 0, 1, 0.7f},
        {Mode::Multiply, -0.1f, 1, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(TipSections::CombineMask(c.mode, c.a, c.b, c.c), c.expected) << static_cast<int>(c.mode);
    }
}

TEST(TipSections, TextureModes) {
    // Height at depth 0 removes the whole dab.
    EXPECT_EQ(TipSections::CombineTexture(Mode::Height, 1, 0.3f, 0), 0);
    // The depth scales the texture before it is taken away: 0.9 - 0.5 x 0.4 = 0.7.
    EXPECT_FLOAT_EQ(TipSections::CombineTexture(Mode::Subtract, 0.9f, 0.5f, 0.4f), 0.7f);
    EXPECT_FLOAT_EQ(TipSections::CombineTexture(Mode::Multiply, 0.9f, 0.5f, 1), 0.45f);
    // round(0.5 x 255) = 128 (ties to even), 128 x 12 / 255 x 0.1 = 0.6024.
    EXPECT_FLOAT_EQ(TipSections::CombineTexture(Mode::LinearHeight, 0.1f, 0.5f, 0.5f), 128 * 12 / 255.0f * 0.1f * 0.5f);
    // A texture value of 1 makes the dodge divisor 1 - 1 zero; the result must be full coverage,
    // not infinity.
    EXPECT_EQ(TipSections::CombineTexture(Mode::ColorDodge, 0.5f, 1, 1), 1);
}

TEST(TipSections, ModulateAppliesTheDualTipThenTheTexture) {
    TipSections sections;
    sections.TextureTile = {0.5f};
    sections.TileWidth = 1;
    sections.TileHeight = 1;
    EXPECT_FLOAT_EQ(sections.Modulate(3, 4, 0.8f, 0, 0, 1), 0.4f);
    EXPECT_EQ(sections.Modulate(3, 4, 0, 0, 0, 1), 0);
    // A blank stamp clears the dab, although the texture alone would leave 0.4.
    sections.DualStamp = std::vector<uint8_t>(4, 0);
    sections.DualSide = 2;
    sections.DualRadius = 1;
    EXPECT_EQ(sections.Modulate(3, 4, 0.8f, 0, 0, 1), 0);
}

TEST(TipSections, DepthVariesPerTipOnlyWhenAsked) {
    TipSections sections;
    sections.TextureTile = {0.5f};
    sections.TileWidth = 1;
    sections.TileHeight = 1;
    sections.TextureDepth = 0.8f;
    sections.DepthJitter = 1;
    sections.DepthMinimum = 0.5f;
    CountingRng generator;
    Brng::Scoped(generator, [&](IRng&) {
        EXPECT_EQ(sections.NextTextureDepth(), 0.8f);
        EXPECT_EQ(generator.Draws, 0);
        sections.TextureEachTip = true;
        const float depth = sections.NextTextureDepth();
        EXPECT_EQ(generator.Draws, 1);
        // The jitter moves the depth between its minimum share and the whole: 0.8 x 0.5 = 0.4 up
        // to 0.8.
        EXPECT_GE(depth, 0.4f);
        EXPECT_LE(depth, 0.8f);
    });
}

}  // namespace
}  // namespace zamo
