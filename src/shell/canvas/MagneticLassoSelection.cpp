/*
 * Turns the clicked seed points into a closed outline that follows the image, as whole pixels
 * inside the canvas. Input that cannot be traced and a trace that fails both come back as an empty
 * list.
 */
#include "shell/canvas/MagneticLassoSelection.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "engine/MagneticLasso.h"

namespace zamo::MagneticLassoSelection {

std::vector<std::pair<uint32_t, uint32_t>> Trace(std::span<const uint8_t> composite, uint32_t width, uint32_t height,
                                                 std::span<const std::pair<uint32_t, uint32_t>> seeds) {
    // Fewer than three seeds enclose no area. The sides must fit the tracer's int32_t, and the
    // byte count is multiplied in 64 bits so that large canvases do not wrap.
    if (width == 0 || height == 0 || seeds.size() <= 2 || width > INT32_MAX || height > INT32_MAX ||
        composite.size() != uint64_t{width} * height * 4)
        return {};
    std::vector<MagneticLassoPoint> points;
    points.reserve(seeds.size());
    for (const auto& [x, y] : seeds)
        points.push_back({double(std::min(x, width - 1)), double(std::min(y, height - 1))});
    std::vector<MagneticLassoPoint> ring;
    // These two error kinds mean no outline; other exceptions pass on to the caller.
    try {
        ring = MagneticLasso::TraceRing(composite, static_cast<int32_t>(width), static_cast<int32_t>(height), &points,
                                        false, MagneticLassoOptions::Default());
    } catch (const ArgumentError&) {
        return {};
    } catch (const InvalidOperationError&) {
        return {};
    }
    if (ring.size() <= 2) return {};
    std::vector<std::pair<uint32_t, uint32_t>> result;
    result.reserve(ring.size());
    auto whole = [](double v, uint32_t size) {
        // Rounding alone could leave the canvas: at width 100, 99.6 rounds to 100 and is held at
        // 99.
        return static_cast<uint32_t>(std::clamp(std::nearbyint(v), 0.0, double(size - 1)));
    };
    for (const MagneticLassoPoint& p : ring) result.emplace_back(whole(p.X, width), whole(p.Y, height));
    return result;
}

}  // namespace zamo::MagneticLassoSelection
