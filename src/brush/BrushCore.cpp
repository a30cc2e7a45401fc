/*
 * Turns a brush tip into a square of coverage bytes and works out the offset and angle of a dab.
 * GenerateBrushStamp picks side, radius and centre and hands them to the generator for the tip's
 * style. The round, square, star and rotated bitmap generators pass a per-pixel function to
 * BuildStamp, which holds the size checks and the loop; ScaleBitmapToStamp runs its own. The
 * offset and angle helpers draw from the current Brng, so adding, dropping or reordering a draw
 * changes the random values that follow.
 */
#include "brush/BrushCore.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/Brng.h"
#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo::BrushCore {

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float HalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float QuarterPi = std::numbers::pi_v<float> / 4.0f;

uint8_t CoverageByte(float g) { return RoundToByte(std::clamp(g, 0.0f, 1.0f) * 255.0f); }

// A side x side stamp with value(dx, dy) at every pixel, measured from centre.
template <typename Value>
std::vector<uint8_t> BuildStamp(int32_t side, float centre, Value value) {
    // Returns before value is called, so a generator may divide by the side inside it.
    if (side <= 0) return {};
    if (side > MaxStampSide) throw ArgumentOutOfRangeError("side");
    std::vector<uint8_t> stamp(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int32_t y = 0; y < side; ++y) {
        const float dy = static_cast<float>(y) - centre;
        uint8_t* row = stamp.data() + static_cast<size_t>(y) * static_cast<size_t>(side);
        for (int32_t x = 0; x < side; ++x) row[x] = value(static_cast<float>(x) - centre, dy);
    }
    return stamp;
}

// Reads a mask byte, refusing an index beyond the mask rather than reading
// out of bounds: masks come from brush files and may be shorter than their
// declared size.
uint8_t MaskSample(std::span<const uint8_t> mask, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= mask.size()) throw ArgumentOutOfRangeError("mask");
    return mask[static_cast<size_t>(index)];
}

Offset RandomOffset(float amount, float length) {
    // Leaving before the draw keeps the random sequence unmoved while the setting is off.
    if (amount <= 0.0f) return {};
    const float phi = Brng::Current().NextFloat() * TwoPi;
    return {std::cos(phi) * length, std::sin(phi) * length};
}

}  // namespace

std::vector<uint8_t> GenerateBrushStamp(const BrushTip& tip) {
    int32_t side = SaturatingCast<int32_t>(std::ceil(2.0f * tip.Size));
    float radius = tip.Size;
    // The radius shrinks with the side so the shape still fills the stamp: Size 2000 asks for side
    // 4000, which becomes side 2048 with radius 1024.
    if (side > MaxStampSide) {
        radius = radius * static_cast<float>(MaxStampSide) / static_cast<float>(side);
        side = MaxStampSide;
    }
    const float centre = static_cast<float>(side) * 0.5f;

    switch (tip.Style) {
        case BrushStyle::Square: return GenerateSquareStamp(side, centre, radius, tip.Hardness);
        case BrushStyle::Star:
            // Roundness serves as the star's sharpness and Density as its inner radius fraction,
            // with defaults for zero or less. The generator clamps both again, so a Roundness of 1
            // acts as 0.35.
            return GenerateStarStamp(side, centre, radius, tip.Hardness, tip.Roundness > 0.0f ? tip.Roundness : 0.22f,
                                     tip.Density > 0.0f ? tip.Density : 0.08f);
        case BrushStyle::Bitmap:
            // A Bitmap tip without a usable mask falls through to the round stamp, as do the
            // styles not named here.
            if (!tip.TipMask.empty() && tip.TipMaskWidth != 0 && tip.TipMaskHeight != 0) {
                return TransformBitmapToStamp(tip.TipMask, tip.TipMaskWidth, tip.TipMaskHeight, side, tip.FlipX,
                                              tip.FlipY, tip.Angle);
            }
            break;
        default: break;
    }
    return GenerateRoundStamp(side, centre, radius, tip.Hardness);
}

std::vector<uint8_t> GenerateRoundStamp(int32_t side, float centre, float radius, float hardness) {
    const float r2 = radius * radius;
    const bool hard = hardness >= 1.0f;
    const float exponent = 1.0f - std::clamp(hardness, 0.0f, 0.99f);
    return BuildStamp(side, centre, [&](float dx, float dy) -> uint8_t {
        const float d2 = dx * dx + dy * dy;
        // Also keeps a zero radius away from the division below, since every pixel then returns
        // here.
        if (d2 >= r2) return 0;
        if (hard) return 255;
        const float f = std::clamp(std::sqrt(d2) / radius, 0.0f, 1.0f);
        // Smoothstep falloff, raised to a power that shrinks as hardness grows. At half the radius
        // s is 0.5; hardness 0.5 gives 0.5 to the power 0.5, about 0.71, or byte 180.
        const float s = f * f * (3.0f - 2.0f * f);
        return CoverageByte(std::pow(1.0f - s, exponent));
    });
}

std::vector<uint8_t> GenerateSquareStamp(int32_t side, float centre, float radius, float hardness) {
    const bool hard = hardness >= 1.0f;
    const float exponent = 1.0f - std::clamp(hardness, 0.0f, 0.99f);
    return BuildStamp(side, centre, [&](float dx, float dy) -> uint8_t {
        // The larger of the two axis distances makes the contours square. The falloff is linear
        // before the power: at hardness 0 and 0.8 of the radius, coverage is 0.2, or byte 51.
        const float d = std::max(std::fabs(dx), std::fabs(dy));
        if (d >= radius) return 0;
        if (hard) return 255;
        const float f = std::clamp(d / radius, 0.0f, 1.0f);
        return CoverageByte(std::pow(1.0f - f, exponent));
    });
}

std::vector<uint8_t> GenerateStarStamp(int32_t side, float centre, float radius, float hardness, float sharpness,
                                       float minimumRadiusFraction) {
    const float s = std::clamp(sharpness, 0.08f, 0.35f);
    const float m = std::clamp(minimumRadiusFraction, 0.04f, 0.12f);
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    // Maps sharpness 0.35 to power 1.2 and 0.08 to power 4. A higher power pulls the outline in
    // faster away from the axes, so a lower sharpness value gives thinner points.
    const float power = (0.35f - s) / 0.27f * 2.8f + 1.2f;
    const float inner = m * radius;
    const float feather = std::max(0.75f, (1.0f - h) * radius * 0.35f);
    return BuildStamp(side, centre, [&](float dx, float dy) -> uint8_t {
        const float theta = std::atan2(dy, dx);
        // Folds the angle into one quarter turn, negative angles included: -pi/4 becomes pi/4.
        // Then t runs from 0 on an axis, where the outline reaches the full radius, to 1 on a
        // diagonal, where it drops to inner.
        const float a = theta - std::floor(theta / HalfPi) * HalfPi;
        const float t = std::clamp(std::min(a, HalfPi - a) / QuarterPi, 0.0f, 1.0f);
        const float outline = std::pow(1.0f - t, power) * (radius - inner) + inner;
        const float u = std::sqrt(dx * dx + dy * dy);
        if (u >= outline) return 0;
        // The floor of 0 keeps the exact centre opaque where the feather is wider than the
        // outline.
        if (u <= std::max(0.0f, outline - feather)) return 255;
        return CoverageByte((outline - u) / feather);
    });
}

std::vector<uint8_t> TransformBitmapToStamp(std::span<const uint8_t> mask, int32_t maskWidth, int32_t maskHeight,
                                            int32_t side, bool flipX, bool flipY, float angle) {
    if (!flipX && !flipY && std::fabs(angle) < 0.0001f) return ScaleBitmapToStamp(mask, maskWidth, maskHeight, side);

    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    const float sideF = static_cast<float>(side);
    const float widthF = static_cast<float>(maskWidth);
    const float heightF = static_cast<float>(maskHeight);
    // A centre of 0 makes BuildStamp pass plain column and row numbers, which are then scaled to
    // -0.5..0.5 at pixel centres. Both mask axes use that range, so a mask that is not square is
    // stretched to fill the stamp.
    return BuildStamp(side, 0.0f, [&](float column, float row) -> uint8_t {
        const float u = (column + 0.5f) / sideF - 0.5f;
        const float v = (row + 0.5f) / sideF - 0.5f;
        // Works backwards from stamp to mask by undoing the rotation, so each stamp pixel gets
        // exactly one sample. The flips follow and so mirror the mask along its own axes, whatever
        // the angle.
        float mu = u * cosA + v * sinA;
        float mv = v * cosA - u * sinA;
        if (flipX) mu = -mu;
        if (flipY) mv = -mv;
        const int32_t sx = SaturatingCast<int32_t>(widthF * (mu + 0.5f));
        const int32_t sy = SaturatingCast<int32_t>((mv + 0.5f) * heightF);
        if (sx < 0 || sy < 0 || sx >= maskWidth || sy >= maskHeight) return 0;
        return MaskSample(mask, sx + static_cast<int64_t>(maskWidth) * sy);
    });
}

std::vector<uint8_t> ScaleBitmapToStamp(std::span<const uint8_t> mask, int32_t maskWidth, int32_t maskHeight,
                                        int32_t side) {
    if (side <= 0) return {};
    if (side > MaxStampSide) throw ArgumentOutOfRangeError("side");
    const size_t count = static_cast<size_t>(side) * static_cast<size_t>(side);
    // At equal size the bytes are copied in one go; bytes beyond side x side are ignored.
    if (maskWidth == side && maskHeight == side) {
        if (mask.size() < count) throw ArgumentOutOfRangeError("mask");
        return {mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    const float sideF = static_cast<float>(side);
    std::vector<int32_t> columns(static_cast<size_t>(side));
    for (int32_t j = 0; j < side; ++j) {
        // Columns are worked out once for all rows: width 8 onto side 4 gives 0, 2, 4, 6. A mask
        // width of 0 gives -1, which MaskSample refuses.
        columns[j] = std::min(maskWidth - 1,
                              SaturatingCast<int32_t>(static_cast<float>(j) * static_cast<float>(maskWidth) / sideF));
    }
    std::vector<uint8_t> stamp(count);
    for (int32_t i = 0; i < side; ++i) {
        const int32_t sy = std::min(
            maskHeight - 1, SaturatingCast<int32_t>(static_cast<float>(i) * static_cast<float>(maskHeight) / sideF));
        const int64_t rowStart = static_cast<int64_t>(maskWidth) * sy;
        uint8_t* row = stamp.data() + static_cast<size_t>(i) * static_cast<size_t>(side);
        for (int32_t j = 0; j < side; ++j) row[j] = MaskSample(mask, columns[j] + rowStart);
    }
    return stamp;
}

Offset JitterOffset(float amount, float size) { return RandomOffset(amount, amount * size * 0.5f); }

Offset ScatterOffset(float amount, float size) { return RandomOffset(amount, amount * size * 0.3f); }

float EffectiveDabAngle(const BrushTip& tip, float directionX, float directionY) {
    return EffectiveDabAngle(tip.Angle, tip.RotationRandom, tip.DrawingAngle, directionX, directionY);
}

float EffectiveDabAngle(float angle, float rotationRandom, bool drawingAngle, float directionX, float directionY) {
    // A dab without direction keeps the tip angle. The random turn is added one way only and the
    // sum is not wrapped.
    float result =
        drawingAngle && (directionX != 0.0f || directionY != 0.0f) ? std::atan2(directionY, directionX) : angle;
    if (rotationRandom > 0.0f) result += Brng::Current().NextFloat() * TwoPi * rotationRandom;
    return result;
}

float GrainUnit(uint32_t x, uint32_t y) {
    uint32_t h = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u);
    // Only the low ten bits are returned, so the shifts fold the better mixed high bits down into
    // them. Products wrap modulo 2^32, and (0, 0) gives exactly 0.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0x3FFu) / 1023.0f;
}

BrushTip& ApplyProtectedTexture(BrushTip& newTip, const BrushTip* previousTip) {
    if (previousTip == nullptr || !previousTip->ProtectTexture || !previousTip->Texture ||
        !previousTip->Texture->Enabled || !newTip.Texture || !newTip.Texture->Enabled) {
        return newTip;
    }
    // Changes a copy, because other holders of the same texture section must not see the new
    // pattern. Only Pattern and Scale are carried over; depth, mode and levels stay the new tip's.
    auto texture = std::make_shared<BrushTexture>(*newTip.Texture);
    texture->Pattern = previousTip->Texture->Pattern;
    texture->Scale = previousTip->Texture->Scale;
    newTip.Texture = std::move(texture);
    // Passes the protection on, so the texture also survives the next change of tip.
    newTip.ProtectTexture = true;
    return newTip;
}

}  // namespace zamo::BrushCore
