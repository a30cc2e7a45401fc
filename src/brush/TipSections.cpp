/*
 * Builds a tip's texture tile and second-tip stamp, then uses them to change a dab's coverage
 * pixel by pixel. Prepare does the building once and returns null when neither section is enabled
 * or yields data. After that, NextTextureDepth gives the depth for a dab, and Modulate applies the
 * dual stamp first and the texture second. These queries leave the tile and the stamp unchanged,
 * but a jittered depth advances the thread's current generator.
 */
#include "brush/TipSections.h"

#include <algorithm>
#include <cmath>

#include "brush/Brng.h"
#include "brush/BrushCore.h"
#include "core/Numerics.h"

namespace zamo {

namespace {

// The non-negative remainder of value / size.
int64_t Wrap(int64_t value, int32_t size) {
    // The % operator keeps the sign of value, so -1 % 8 is -1 and needs 8 added to become 7. The
    // size must not be 0, which TileValue checks first.
    const int64_t r = value % size;
    return r < 0 ? r + size : r;
}

bool SizeMatches(size_t count, int32_t width, int32_t height) {
    // The signs are tested before the casts, since a negative side would turn into a huge unsigned
    // number. The 64-bit product cannot overflow for two positive 32-bit sides.
    return width > 0 && height > 0 &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) == static_cast<uint64_t>(count);
}

// round(c x 255) x 12 / 255 x a: the relief height of the height modes.
float ReliefHeight(float depth, float coverage) { return RoundHalfEven(depth * 255.0f) * 12.0f / 255.0f * coverage; }

}  // namespace

std::shared_ptr<const TipSections> TipSections::Prepare(const BrushTip* tip) {
    if (tip == nullptr) return nullptr;
    const BrushTexture* texture = tip->Texture && tip->Texture->Enabled ? tip->Texture.get() : nullptr;
    const DualBrushSettings* dual = tip->DualBrush && tip->DualBrush->Enabled ? tip->DualBrush.get() : nullptr;
    if (!texture && !dual) return nullptr;

    auto sections = std::make_shared<TipSections>();
    if (texture) {
        Tile tile = BuildTile(texture->Pattern);
        // Levels are applied to the tile once here, so Sample interpolates values that are already
        // adjusted.
        for (float& v : tile.Values) v = texture->Level(v);
        sections->TextureTile = std::move(tile.Values);
        sections->TileWidth = tile.Width;
        sections->TileHeight = tile.Height;
        sections->TextureScale = std::clamp(texture->Scale, 0.01f, 10.0f);
        sections->TextureMode = texture->Mode;
        sections->TextureDepth = Clamp01(texture->Depth);
        sections->TextureEachTip = texture->TextureEachTip;
        sections->DepthJitter = Clamp01(texture->DepthDynamic.Jitter);
        sections->DepthMinimum = Clamp01(texture->DepthDynamic.Minimum);
    }
    if (dual) {
        DualTip tip2 = BuildDualStamp(*dual);
        sections->DualStamp = std::move(tip2.Stamp);
        sections->DualSide = tip2.Side;
        sections->DualRadius = tip2.Radius;
        sections->DualMode = dual->Mode;
    }
    // A texture always yields at least one value, so this null arises only when a dual section
    // alone is enabled and its stamp came out empty.
    if (sections->TextureTile.empty() && sections->DualStamp.empty()) return nullptr;
    return sections;
}

TipSections::Tile TipSections::BuildTile(const BrushPattern& pattern) {
    // An image whose pixel count disagrees with its sides falls back to the procedural grain
    // instead of being read out of bounds.
    const bool image = pattern.Kind == 1 && !pattern.Pixels.empty() &&
                       SizeMatches(pattern.Pixels.size(), pattern.Width, pattern.Height);
    if (!image) return BuildProceduralTile(pattern);
    Tile tile{std::vector<float>(pattern.Pixels.size()), pattern.Width, pattern.Height};
    std::transform(pattern.Pixels.begin(), pattern.Pixels.end(), tile.Values.begin(),
                   [](uint8_t v) { return static_cast<float>(v) / 255.0f; });
    return tile;
}

TipSections::Tile TipSections::BuildProceduralTile(const BrushPattern& pattern) {
    const int32_t n = std::clamp(pattern.ProceduralSize, 8, 512);
    const auto seed = static_cast<uint32_t>(pattern.Seed);
    // The seed moves the window into the grain rather than changing the grain function; seed 0
    // starts at the origin. Unsigned arithmetic makes the wrap-around well defined.
    const uint32_t offsetX = seed * 1640531535u;
    const uint32_t offsetY = seed * 2048144777u;
    Tile tile{std::vector<float>(static_cast<size_t>(n) * static_cast<size_t>(n)), n, n};
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            tile.Values[static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j)] =
                BrushCore::GrainUnit(static_cast<uint32_t>(j) - offsetX, static_cast<uint32_t>(i) - offsetY);
        }
    }
    return tile;
}

TipSections::DualTip TipSections::BuildDualStamp(const DualBrushSettings& dual) {
    const float e = std::clamp(dual.Size, 1.0f, 5000.0f);
    const bool usableMask =
        !dual.TipMask.empty() && SizeMatches(dual.TipMask.size(), dual.TipMaskWidth, dual.TipMaskHeight);
    BrushTip second;
    second.Style = usableMask ? BrushStyle::Bitmap : BrushStyle::Round;
    second.Size = e;
    second.Hardness = Clamp01(dual.Hardness);
    second.Angle = dual.Angle;
    second.FlipX = dual.Flip;
    // The stamp is generated fully round because SquashStampRows applies the dual roundness
    // afterwards; setting it here too would squash twice.
    second.Roundness = 1.0f;
    if (usableMask) {
        second.TipMask = dual.TipMask;
        second.TipMaskWidth = dual.TipMaskWidth;
        second.TipMaskHeight = dual.TipMaskHeight;
    }
    DualTip result;
    std::vector<uint8_t> stamp = BrushCore::GenerateBrushStamp(second);
    // The stamp comes back as bytes without a side, so the side is the square root of the count:
    // 441 bytes mean 21.
    result.Side = static_cast<int32_t>(RoundHalfEven(std::sqrt(static_cast<double>(stamp.size()))));
    result.Radius = e;
    // The stamp generator scales tips beyond its largest side.
    const float side = std::ceil(2.0f * e);
    if (side > static_cast<float>(BrushCore::MaxStampSide)) {
        // The radius shrinks with the stamp, so DualCoverageAt still spans all of it: a side twice
        // the maximum halves the radius.
        result.Radius = e * static_cast<float>(BrushCore::MaxStampSide) / side;
    }
    if (result.Side <= 0) return result;
    const float r = std::clamp(dual.Roundness, 0.01f, 1.0f);
    result.Stamp = r < 1.0f ? SquashStampRows(stamp, result.Side, r) : std::move(stamp);
    return result;
}

std::vector<uint8_t> TipSections::SquashStampRows(std::span<const uint8_t> stamp, int32_t side, float roundness) {
    const auto width = static_cast<size_t>(std::max(0, side));
    // A stamp too short for its side is returned unchanged, as copying rows from it would read
    // past its end.
    if (side <= 0 || stamp.size() < width * width) return {stamp.begin(), stamp.end()};
    std::vector<uint8_t> squashed(width * width);
    const float centre = static_cast<float>(side - 1) * 0.5f;
    for (int32_t i = 0; i < side; ++i) {
        // Each row reads from a source row further from the centre. With side 21 and roundness
        // 0.5, row 13 reads row 16 and row 15 reads row 20; row 16 would need row 22 and repeats
        // row 20 instead.
        const float source = RoundHalfEven((static_cast<float>(i) - centre) / roundness + centre);
        const auto row = static_cast<size_t>(std::clamp(SaturatingCast<int32_t>(source), 0, side - 1));
        std::copy_n(stamp.begin() + static_cast<std::ptrdiff_t>(row * width), width,
                    squashed.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(i) * width));
    }
    return squashed;
}

float TipSections::CombineMask(BrushMaskMode mode, float a, float b, float c) {
    // No mode may add paint where the tip has none.
    if (a <= 0.0f) return 0.0f;
    float v;
    switch (mode) {
        // The strength c moves the factor from 1 towards b: a = 0.8, b = 0.5 and c = 0.5 give 0.8
        // x 0.75 = 0.6.
        case BrushMaskMode::Multiply: v = a * (b * c + 1.0f - c); break;
        case BrushMaskMode::Subtract: v = std::max(0.0f, a - (1.0f - b) * c); break;
        case BrushMaskMode::Darken: v = std::min(a, b * c + 1.0f - c); break;
        case BrushMaskMode::Overlay: {
            // Both branches give b at a = 0.5, so the curve has no jump there.
            const float t = a < 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b);
            v = a + (t - a) * c;
            break;
        }
        case BrushMaskMode::ColorDodge: {
            // The floor of 0.001 avoids dividing by zero when b is 1.
            const float t = std::min(1.0f, a / std::max(0.001f, 1.0f - b));
            v = a + (t - a) * c;
            break;
        }
        case BrushMaskMode::ColorBurn: {
            const float t = 1.0f - std::min(1.0f, (1.0f - a) / std::max(0.001f, b));
            v = a + (t - a) * c;
            break;
        }
        // This mode and the default ignore the strength c.
        case BrushMaskMode::LinearBurn: v = std::max(0.0f, a + b - 1.0f); break;
        case BrushMaskMode::HardMix: {
            const float t = a + b > 1.0f ? 1.0f : 0.0f;
            v = a + (t - a) * c;
            break;
        }
        case BrushMaskMode::LinearHeight: {
            // More coverage or strength lowers the level that b must reach, and the edge ramps
            // over a quarter of the range. With a = 0.8 and c = 0.5 the level is 0.6, and b = 0.6
            // gives 0.4.
            const float level = 1.0f - c * a;
            v = a * std::clamp((b - level) * 4.0f + 0.5f, 0.0f, 1.0f);
            break;
        }
        // The same level as LinearHeight, but with a hard cut: the pixel keeps all its coverage or
        // none.
        case BrushMaskMode::Height: v = b >= 1.0f - c * a ? a : 0.0f; break;
        default: v = a; break;
    }
    return MathClamp(v, 0.0f, 1.0f);
}

float TipSections::CombineTexture(BrushMaskMode mode, float a, float b, float c) {
    if (a <= 0.0f) return 0.0f;
    float v;
    switch (mode) {
        // High texture values remove paint here, the reverse of CombineMask: a = 0.8, b = 1 and c
        // = 0.5 give 0.3, where CombineMask would keep 0.8.
        case BrushMaskMode::Subtract: v = a - b * c; break;
        case BrushMaskMode::ColorDodge: v = a / std::max(0.001f, 1.0f - b * c); break;
        case BrushMaskMode::ColorBurn: v = 1.0f - (1.0f - a) / std::max(0.001f, 1.0f - c + b * c); break;
        case BrushMaskMode::LinearHeight: {
            const float h = ReliefHeight(c, a);
            // At full depth, coverage 0.05 gives h = 0.6, scaled by b = 0.5 to 0.3; coverage 0.1
            // gives h = 1.2, and subtracting b leaves 0.7.
            v = h < 1.0f ? h * (1.0f - b) : h - b;
            break;
        }
        case BrushMaskMode::Height: v = ReliefHeight(c, a) - b; break;
        default: v = CombineMask(mode, a, b, c); break;
    }
    // The test for finite values comes first because std::clamp would let a NaN through.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

float TipSections::TileValue(int64_t column, int64_t row) const {
    // A tile whose size does not match its values reads as no texture.
    if (!SizeMatches(TextureTile.size(), TileWidth, TileHeight)) return 1.0f;
    return TextureTile[static_cast<size_t>(Wrap(row, TileHeight) * TileWidth + Wrap(column, TileWidth))];
}

float TipSections::TexelAt(float u, float v) const {
    const auto floorOf = [](float f) { return std::isnan(f) ? 0 : SaturatingCast<int64_t>(std::floor(f)); };
    return TileValue(floorOf(u), floorOf(v));
}

float TipSections::Sample(int32_t column, int32_t row) const {
    if (TextureTile.empty()) return 1.0f;
    if (TextureScale == 1.0f) return TileValue(column, row);
    // Maps pixel centres to texel centres. At scale 2, column 0 gives u = -0.25, which blends a
    // quarter of the tile's last column with three quarters of its first, so the repeat has no
    // seam.
    const float u = (static_cast<float>(column) + 0.5f) / TextureScale - 0.5f;
    const float v = (static_cast<float>(row) + 0.5f) / TextureScale - 0.5f;
    const float x0 = std::floor(u);
    const float y0 = std::floor(v);
    const float fx = u - x0;
    const float fy = v - y0;
    const float top = TexelAt(x0, y0) * (1.0f - fx) + TexelAt(x0 + 1.0f, y0) * fx;
    const float bottom = TexelAt(x0, y0 + 1.0f) * (1.0f - fx) + TexelAt(x0 + 1.0f, y0 + 1.0f) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

float TipSections::DualCoverageAt(float dx, float dy) const {
    if (DualStamp.empty() || dx * dx + dy * dy > (DualRadius + 0.5f) * (DualRadius + 0.5f)) return 0.0f;
    const float side = static_cast<float>(DualSide);
    const float diameter = 2.0f * DualRadius;
    // With radius 10 and side 21, dx = 0 gives 10.5, which rounds to the centre column 10. dx = 10
    // gives 21, one past the last column, and reads as 0 below.
    const int32_t column = SaturatingCast<int32_t>(RoundHalfEven((dx + DualRadius) * side / diameter));
    const int32_t row = SaturatingCast<int32_t>(RoundHalfEven((dy + DualRadius) * side / diameter));
    if (column < 0 || row < 0 || column >= DualSide || row >= DualSide) return 0.0f;
    return static_cast<float>(
               DualStamp[static_cast<size_t>(row) * static_cast<size_t>(DualSide) + static_cast<size_t>(column)]) /
           255.0f;
}

float TipSections::NextTextureDepth() const {
    if (TextureTile.empty()) return 0.0f;
    if (!TextureEachTip || !(DepthJitter > 0.0f)) return TextureDepth;
    // Each call draws anew, so the pixels of one dab share a depth only if they are given the same
    // result.
    const float u = Brng::Current().NextFloat();
    // With u = 0.5, jitter 0.5 and minimum 0.25 the factor is 0.75 x 0.75 + 0.25 = 0.8125, which
    // turns a depth of 0.8 into 0.65.
    const float e = Clamp01((1.0f - u * DepthJitter) * (1.0f - DepthMinimum) + DepthMinimum);
    return Clamp01(TextureDepth * e);
}

float TipSections::Modulate(int32_t column, int32_t row, float coverage, float dx, float dy, float depth) const {
    if (coverage <= 0.0f) return 0.0f;
    if (!DualStamp.empty()) {
        // The dual stamp works at full strength; depth applies to the texture alone. It goes first
        // because the texture's height modes depend on the coverage it leaves.
        coverage = CombineMask(DualMode, coverage, DualCoverageAt(dx, dy), 1.0f);
        if (coverage <= 0.0f) return 0.0f;
    }
    if (!TextureTile.empty()) coverage = CombineTexture(TextureMode, coverage, Sample(column, row), Clamp01(depth));
    return Clamp01(coverage);
}

}  // namespace zamo
