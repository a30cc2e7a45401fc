/*
 * Varies a brush colour by converting it to HSL, adding offsets that wander from call to call, and
 * converting back. The offsets live in a thread-local table keyed by the packed base colour, so
 * callers must pass the unvaried colour each time: a result fed back in would usually find another
 * entry and could drift past the bounds.
 */
#include "brush/ColorVary.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo::ColorVary {

Hsl RgbToHsl(uint8_t r8, uint8_t g8, uint8_t b8) {
    const float r = r8 / 255.0f;
    const float g = g8 / 255.0f;
    const float b = b8 / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    Hsl hsl;
    hsl.L = (max + min) / 2.0f;
    // Greys leave with hue and saturation 0; going on would divide by d = 0.
    if (max == min) return hsl;

    const float d = max - min;
    hsl.S = hsl.L > 0.5f ? d / (2.0f - max - min) : d / (max + min);
    if (max == r) {
        // Adding 6 keeps the hue positive when blue exceeds green: (255, 0, 51) gives -0.2 + 6 =
        // 5.8, or 348 degrees.
        hsl.H = std::fmod((g - b) / d + (b > g ? 6.0f : 0.0f), 6.0f) * 60.0f;
    } else if (max == g) {
        hsl.H = ((b - r) / d + 2.0f) * 60.0f;
    } else {
        hsl.H = ((r - g) / d + 4.0f) * 60.0f;
    }
    return hsl;
}

std::array<uint8_t, 3> HslToRgb(float h, float s, float l) {
    const float c = s * (1.0f - std::fabs(2.0f * l - 1.0f));
    const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = l - c / 2.0f;
    float r, g, b;
    if (h < 60.0f) {
        r = c, g = x, b = 0.0f;
    } else if (h < 120.0f) {
        r = x, g = c, b = 0.0f;
    } else if (h < 180.0f) {
        r = 0.0f, g = c, b = x;
    } else if (h < 240.0f) {
        r = 0.0f, g = x, b = c;
    } else if (h < 300.0f) {
        r = x, g = 0.0f, b = c;
    } else {
        // Hue 360, which the clamp in VaryColorHsl lets through, lands here with x = 0 and so
        // matches hue 0.
        r = c, g = 0.0f, b = x;
    }
    return {RoundToByte((r + m) * 255.0f), RoundToByte((g + m) * 255.0f), RoundToByte((b + m) * 255.0f)};
}

uint32_t ColorHash(const Rgba& colour) {
    return static_cast<uint32_t>(colour[0]) << 24 | static_cast<uint32_t>(colour[1]) << 16 |
           static_cast<uint32_t>(colour[2]) << 8 | colour[3];
}

WalkTable& Walk() {
    thread_local WalkTable table;
    return table;
}

Rgba VaryColorHsl(const Rgba& colour, IRng& generator, float amount) {
    const float a = std::min(amount, 1.0f);
    if (!(a > 0.0f)) return colour;

    const Hsl hsl = RgbToHsl(colour[0], colour[1], colour[2]);
    WalkEntry& walk = Walk()[ColorHash(colour)];
    // Moves an offset by a random part of the stride, then holds it within the bound. At amount 1,
    // a hue offset of 55 and a draw of 0.75 give t = 0.5 and 55 + 9 = 64, cut to 60.
    const auto step = [&generator](float offset, float stride, float bound) {
        const float t = 2.0f * generator.NextFloat() - 1.0f;
        return std::clamp(t * stride + offset, -bound, bound);
    };
    walk.Hue = step(walk.Hue, 18.0f * a, 60.0f * a);
    walk.Lightness = step(walk.Lightness, 0.12f * a, 0.35f * a);
    walk.Saturation = step(walk.Saturation, 0.1f * a, 0.25f * a);

    const auto rgb =
        HslToRgb(std::clamp(hsl.H + walk.Hue, 0.0f, 360.0f), std::clamp(hsl.S + walk.Saturation, 0.0f, 1.0f),
                 std::clamp(hsl.L + walk.Lightness, 0.0f, 1.0f));
    return {rgb[0], rgb[1], rgb[2], colour[3]};
}

}  // namespace zamo::ColorVary
