#include "engine/LayerResample.h"

#include <algorithm>

namespace zamo::LayerResample {

namespace {

// A tap of the neighbourhood: outside the layer it keeps the colour of the
// nearest edge pixel but has no alpha.
inline void Tap(const Source& s, int32_t x, int32_t y, float out[4]) {
    const bool inside = x >= 0 && y >= 0 && x < s.Width && y < s.Height;
    const int32_t cx = std::clamp(x, 0, s.Width - 1);
    const int32_t cy = std::clamp(y, 0, s.Height - 1);
    const uint8_t* p = s.Pixels + (static_cast<size_t>(cy) * static_cast<size_t>(s.Width) + cx) * 4;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = inside ? p[3] : 0.0f;
}

inline bool Reaches(const Source& s, float lx, float ly) {
    return lx >= -1.0f && lx < static_cast<float>(s.Width) && ly >= -1.0f && ly < static_cast<float>(s.Height);
}

// Keys' cubic convolution kernel for a = -0.75 at the four taps around a
// fraction t in [0, 1).
inline void CubicWeights(float t, float w[4]) {
    constexpr float a = -0.75f;
    const auto near = [](float d) { return ((a + 2.0f) * d - (a + 3.0f)) * d * d + 1.0f; };
    const auto far = [](float d) { return ((a * d - 5.0f * a) * d + 8.0f * a) * d - 4.0f * a; };
    w[0] = far(t + 1.0f);
    w[1] = near(t);
    w[2] = near(1.0f - t);
    w[3] = far(2.0f - t);
}

}  // namespace

std::optional<OutputRect> OutputRectOf(double minX, double minY, double maxX, double maxY) {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
        return std::nullopt;
    const double left = std::floor(minX), top = std::floor(minY);
    const double width = std::ceil(maxX) - left + 1, height = std::ceil(maxY) - top + 1;
    if (width > MaxSide || height > MaxSide) return std::nullopt;
    if (left < INT32_MIN || top < INT32_MIN || left > INT32_MAX - MaxSide || top > INT32_MAX - MaxSide)
        return std::nullopt;
    return OutputRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(std::max(1.0, width)),
                      static_cast<int32_t>(std::max(1.0, height))};
}

bool SampleBilinear(const Source& s, float lx, float ly, float out[4]) {
    if (!Reaches(s, lx, ly)) return false;
    const float flx = std::floor(lx), fly = std::floor(ly);
    const auto x0 = static_cast<int32_t>(flx), y0 = static_cast<int32_t>(fly);
    const float fx = lx - flx, fy = ly - fly;
    float p00[4], p01[4], p10[4], p11[4];
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < s.Width && y0 + 1 < s.Height) {
        const uint8_t* a = s.Pixels + (static_cast<size_t>(y0) * static_cast<size_t>(s.Width) + x0) * 4;
        const uint8_t* b = a + static_cast<size_t>(s.Width) * 4;
        for (int k = 0; k < 4; ++k) {
            p00[k] = a[k];
            p01[k] = a[k + 4];
            p10[k] = b[k];
            p11[k] = b[k + 4];
        }
    } else {
        Tap(s, x0, y0, p00);
        Tap(s, x0 + 1, y0, p01);
        Tap(s, x0, y0 + 1, p10);
        Tap(s, x0 + 1, y0 + 1, p11);
    }
    const float gx = 1.0f - fx, gy = 1.0f - fy;
    for (int k = 0; k < 4; ++k) out[k] = (p10[k] * gx + p11[k] * fx) * fy + (p00[k] * gx + p01[k] * fx) * gy;
    return true;
}

bool SampleBicubic(const Source& s, float lx, float ly, float out[4]) {
    if (!Reaches(s, lx, ly)) return false;
    const float flx = std::floor(lx), fly = std::floor(ly);
    const auto x0 = static_cast<int32_t>(flx), y0 = static_cast<int32_t>(fly);
    float wx[4], wy[4];
    CubicWeights(lx - flx, wx);
    CubicWeights(ly - fly, wy);
    const bool interior = x0 >= 1 && y0 >= 1 && x0 + 2 < s.Width && y0 + 2 < s.Height;
    float acc[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float rowAcc[4] = {0, 0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            float p[4];
            if (interior) {
                const uint8_t* q = s.Pixels + (static_cast<size_t>(y0 - 1 + i) * static_cast<size_t>(s.Width) +
                                               static_cast<size_t>(x0 - 1 + j)) *
                                                  4;
                for (int k = 0; k < 4; ++k) p[k] = q[k];
            } else {
                Tap(s, x0 - 1 + j, y0 - 1 + i, p);
            }
            for (int k = 0; k < 4; ++k) rowAcc[k] += wx[j] * p[k];
        }
        for (int k = 0; k < 4; ++k) acc[k] += wy[i] * rowAcc[k];
    }
    for (int k = 0; k < 4; ++k) out[k] = acc[k];
    return true;
}

float SelectionCoverage(std::optional<std::span<const uint8_t>> mask, int32_t canvasWidth, int32_t canvasHeight,
                        float x, float y) {
    if (!mask || canvasWidth <= 0 || canvasHeight <= 0) return 1.0f;
    const size_t area = static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight);
    if (mask->size() < area) return 1.0f;
    const float fx = std::floor(x), fy = std::floor(y);
    if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(canvasWidth) && fy < static_cast<float>(canvasHeight)))
        return 0.0f;
    const size_t index = static_cast<size_t>(fy) * static_cast<size_t>(canvasWidth) + static_cast<size_t>(fx);
    return ByteToUnit((*mask)[index]);
}

}  // namespace zamo::LayerResample
