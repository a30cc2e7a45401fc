#include "engine/GradientTool.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "core/Parallel.h"

namespace zamo {

void GradientTool::ApplyGradient(std::span<uint8_t> pixels, uint32_t width, uint32_t height, bool radial,
                                 const Rgba& start, const Rgba& end, float x0, float y0, float x1, float y1,
                                 float opacity, std::optional<std::span<const uint8_t>> mask) {
    if (pixels.size() != uint64_t{width} * height * 4) return;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    if (!(lengthSquared > 0.0001f)) return;
    const float length = std::sqrt(lengthSquared);
    const float o = std::clamp(opacity, 0.0f, 1.0f);
    ParallelFor(0, height, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            for (uint32_t j = 0; j < width; ++j) {
                const uint64_t index = static_cast<uint64_t>(i) * width + j;
                if (mask && (index >= mask->size() || (*mask)[index] == 0)) continue;
                const float px = static_cast<float>(j) + 0.5f - x0;
                const float py = static_cast<float>(i) + 0.5f - y0;
                float t = radial ? std::sqrt(px * px + py * py) / length : (px * dx + py * dy) / lengthSquared;
                t = std::clamp(t, 0.0f, 1.0f);
                uint8_t* pixel = pixels.data() + index * 4;
                for (int c = 0; c < 4; ++c) {
                    const float colour = static_cast<float>(start[c]) * (1 - t) + static_cast<float>(end[c]) * t;
                    pixel[c] = RoundToByte(static_cast<float>(pixel[c]) * (1 - o) + colour * o);
                }
            }
        }
    });
}

}  // namespace zamo
