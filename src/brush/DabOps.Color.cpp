#include <algorithm>
#include <array>
#include <cmath>

#include "brush/DabOps.h"
#include "brush/StyleMath.h"
#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo::DabOps {

namespace {

// Keeps log() finite for black channels.
constexpr float PigmentFloor = 0.003f;

// ln(max(floor, (c / 255)^2.2)) of every byte: the per-channel logarithms of
// the mix, worked out once, since wet paint mixes several times per pixel.
const std::array<float, 256> LogLinear = [] {
    std::array<float, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = std::log(std::max(PigmentFloor, std::pow(c / 255.0f, 2.2f)));
    return table;
}();

uint8_t MixChannel(uint8_t c1, uint8_t c2, float t) {
    const float v = std::exp((1.0f - t) * LogLinear[c1] + t * LogLinear[c2]);
    return RoundToByte(std::pow(v, 0.45454544f) * 255.0f);
}

uint32_t PackRgb(uint8_t r, uint8_t g, uint8_t b) { return StyleMath::PackValues(r, g, b, 0); }

}  // namespace

uint32_t MixPigmentsValues(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2, float t) {
    t = std::min(t, 1.0f);
    if (!(t > 0.0f)) return PackRgb(r1, g1, b1);
    if (t >= 1.0f) return PackRgb(r2, g2, b2);
    // The floor would lift the dark channels of a colour mixed with itself
    // (black with black would give a dark grey), so equal colours stay as they are.
    if (r1 == r2 && g1 == g2 && b1 == b2) return PackRgb(r1, g1, b1);
    return PackRgb(MixChannel(r1, r2, t), MixChannel(g1, g2, t), MixChannel(b1, b2, t));
}

Rgb MixPigments(std::span<const uint8_t> a, std::span<const uint8_t> b, float t) {
    if (a.size() < 3) throw ArgumentOutOfRangeError("a");
    if (b.size() < 3) throw ArgumentOutOfRangeError("b");
    const uint32_t packed = MixPigmentsValues(a[0], a[1], a[2], b[0], b[1], b[2], t);
    return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16)};
}

std::optional<Rgb> SampleNeighborhoodColor(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                           int32_t radius, float x, float y) {
    if (width <= 0 || height <= 0 || radius < 0 || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    if (pixels.size() / 4 < static_cast<size_t>(width) * static_cast<size_t>(height)) return std::nullopt;

    const int64_t cx = SaturateToInt64(RoundHalfEven(x));
    const int64_t cy = SaturateToInt64(RoundHalfEven(y));
    const int64_t x0 = std::max<int64_t>(0, cx - radius);
    const int64_t x1 = std::min<int64_t>(width - 1, cx + radius);
    const int64_t y0 = std::max<int64_t>(0, cy - radius);
    const int64_t y1 = std::min<int64_t>(height - 1, cy + radius);

    double sum = 0.0;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    for (int64_t i = y0; i <= y1; ++i) {
        for (int64_t j = x0; j <= x1; ++j) {
            const uint8_t* pixel = pixels.data() + (i * width + j) * 4;
            const double a = pixel[3] / 255.0;
            if (a <= 0.01) continue;
            r += pixel[0] * a;
            g += pixel[1] * a;
            b += pixel[2] * a;
            sum += a;
        }
    }
    if (sum == 0.0) return std::nullopt;
    return Rgb{RoundToByte(r / sum), RoundToByte(g / sum), RoundToByte(b / sum)};
}

}  // namespace zamo::DabOps
