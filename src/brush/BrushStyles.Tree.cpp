/*
 * Builds a small tree from round dabs on each call, scaled by the working diameter d. One height
 * and one lean are drawn first and place the five trunk sections; branches then start on that same
 * leaning axis, and foliage gathers around each branch's end point. The random values come from a
 * single generator, so their number and order are part of the result: moving, adding or removing a
 * draw changes what is painted after it.
 */
#include "brush/BrushStyles.h"

#include <algorithm>
#include <cmath>

#include "brush/Brng.h"
#include "brush/StyleMath.h"

namespace zamo::BrushStyles {

using StyleMath::Range;

namespace {

// Channel values computed as floats are capped and truncated to bytes.
uint8_t TruncatedChannel(float v) { return ClampToByte(std::min(255.0f, v)); }

// Four discs at 0, 1/3, 2/3 and 1 of the way from a to b.
template <typename Disc>
void FourDiscs(float ax, float ay, float bx, float by, Disc disc) {
    for (int32_t k = 0; k < 4; ++k) {
        const float t = static_cast<float>(k) / 3.0f;
        disc(t, ax + (bx - ax) * t, ay + (by - ay) * t);
    }
}

}  // namespace

void DrawTreeBrush(const DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                   float pressure, float opacity, float hardness) {
    const float d = size * pressure;
    // Written as a negation so that a NaN diameter also returns, before any random value is used
    // up.
    if (!(d >= 0.5f)) return;
    IRng& rng = Brng::Current();
    // Erasing passes the colour through; painting pulls it towards brown, so black gives wood of
    // (40, 20, 0).
    const Rgba wood = eraser
                          ? colour
                          : Rgba{TruncatedChannel(colour[0] * 0.6f + 40.0f), TruncatedChannel(colour[1] * 0.4f + 20.0f),
                                 TruncatedChannel(colour[2] * 0.3f), colour[3]};

    const float heightFactor = Range(rng, 0.8f, 1.4f);
    const float lean = Range(rng, -0.3f, 0.3f);
    const float height = heightFactor * d;
    const float sway = std::sin(lean) * height;

    const float trunkHardness = std::clamp(hardness, 0.0f, 1.0f) * 0.2f + 0.8f;
    for (int32_t s = 0; s < 5; ++s) {
        const float e0 = static_cast<float>(s) / 5.0f;
        const float e1 = static_cast<float>(s + 1) / 5.0f;
        // The width follows the section's midpoint and so tapers upwards: with d = 100 the lowest
        // section is 20.8 pixels wide (midpoint 0.1) and the top one 11.2 (midpoint 0.9).
        const float width = (0.22f - (e0 + e1) / 2.0f * 0.12f) * d;
        const float shade = Range(rng, 0.85f, 1.15f);
        const Rgba section{TruncatedChannel(wood[0] * shade), TruncatedChannel(wood[1] * shade),
                           TruncatedChannel(wood[2] * shade), wood[3]};
        // Both ends are stamped, so neighbouring sections each put a disc at their shared joint,
        // apart only by the jitter.
        FourDiscs(x + sway * e0, y - e0 * height, x + sway * e1, y - e1 * height, [&](float, float px, float py) {
            const float jitter = Range(rng, -0.15f * width, 0.15f * width);
            DabOps::DrawDab(target, section, eraser, px + jitter, py, width, trunkHardness, opacity);
        });
    }

    const int32_t branches = 2 + rng.NextInt(3);
    for (int32_t b = 0; b < branches; ++b) {
        const float beta = rng.NextFloat() * StyleMath::TwoPi - StyleMath::Pi;
        const float lengthFactor = Range(rng, 0.3f, 0.8f);
        const float along = Range(rng, 0.3f, 0.9f);
        const float widthFactor = Range(rng, 0.04f, 0.1f);
        // Starts on the trunk's axis, 30 to 90 % of the way up, so the branch stays attached
        // whatever the lean.
        const float baseX = x + sway * along;
        const float baseY = y - along * height;
        const float length = lengthFactor * d;
        const float endX = baseX + std::cos(beta) * length;
        const float endY = baseY + std::sin(beta) * length * 0.6f;
        FourDiscs(baseX, baseY, endX, endY, [&](float t, float px, float py) {
            DabOps::DrawDab(target, wood, eraser, px, py, widthFactor * d * (1.0f - 0.6f * t), 1.0f, opacity * 0.8f);
        });

        if (eraser) {
            // The crown is erased as four blobs; no leaf colours are needed.
            for (int32_t k = 0; k < 4; ++k) {
                const float dx = Range(rng, -0.3f * length, 0.3f * length);
                const float dy = Range(rng, -0.3f * length, 0.3f * length);
                const float diameterFactor = Range(rng, 0.1f, 0.3f);
                DabOps::DrawDab(target, colour, true, endX + dx, endY + dy, diameterFactor * d, 0.4f, opacity);
            }
            // Erasing uses 12 values here while each leaf below takes ten, so the same seed gives
            // different later branches than painting does.
            continue;
        }

        const int32_t leaves = 6 + rng.NextInt(7);
        for (int32_t k = 0; k < leaves; ++k) {
            const float dx = Range(rng, -0.35f * length, 0.35f * length);
            const float dy = Range(rng, -0.3f * length, 0.3f * length);
            const float greenShift = Range(rng, -30.0f, 60.0f);
            // One shift feeds both red (times 0.3) and blue (times 0.1), so they move together,
            // while green has its own wider shift; a black brush still gets leaves up to about
            // (12, 60, 4).
            const float redShift = Range(rng, -20.0f, 40.0f);
            const float redFactor = Range(rng, 0.4f, 0.8f);
            const float red = std::clamp(redFactor * colour[0] + redShift * 0.3f, 0.0f, 255.0f);
            const float greenFactor = Range(rng, 0.8f, 1.3f);
            const float green = std::clamp(greenFactor * colour[1] + greenShift, 0.0f, 255.0f);
            const float blueFactor = Range(rng, 0.2f, 0.5f);
            const float blue = std::clamp(blueFactor * colour[2] + redShift * 0.1f, 0.0f, 255.0f);
            const Rgba leaf{ClampToByte(red), ClampToByte(green), ClampToByte(blue), colour[3]};
            const float diameterFactor = Range(rng, 0.08f, 0.28f);
            const float leafHardness = Range(rng, 0.2f, 0.6f);
            const float strength = Range(rng, 0.6f, 1.0f);
            DabOps::DrawDab(target, leaf, false, endX + dx, endY + dy, diameterFactor * d, leafHardness,
                            strength * opacity);
        }
    }
}

}  // namespace zamo::BrushStyles
