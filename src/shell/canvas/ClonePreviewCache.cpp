/*
 * Builds the clone brush preview by sampling the composite around the anchor and multiplying each
 * sample's alpha by the dab's coverage. GetOrCreate first hashes a sparse grid of source pixels
 * into a key and returns the existing buffer when the key matches; otherwise it refills the buffer
 * and raises the generation.
 */
#include "shell/canvas/ClonePreviewCache.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo {

// The generation is kept, so the next rebuild still gets a number not used before.
void ClonePreviewCache::Dispose() {
    key_.reset();
    built_ = false;
    rgba_ = {};
    edge_ = 0;
}

void ClonePreviewCache::SampleNearest(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, float x,
                                      float y, std::span<uint8_t> output, size_t outputIndex) {
    uint8_t* out = output.data() + outputIndex;
    if (std::isfinite(x) && std::isfinite(y)) {
        const double rx = std::nearbyint(x), ry = std::nearbyint(y);
        if (rx >= 0 && ry >= 0 && rx < width && ry < height) {
            const uint64_t i = (static_cast<uint64_t>(ry) * width + static_cast<uint64_t>(rx)) * 4;
            // Guards against a buffer shorter than width x height x 4; such a pixel reads as
            // transparent.
            if (i + 3 < pixels.size()) {
                std::copy_n(pixels.data() + i, 4, out);
                return;
            }
        }
    }
    std::fill_n(out, 4, uint8_t{0});
}

uint64_t ClonePreviewCache::PreviewChecksum(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                            int32_t anchorX, int32_t anchorY, float radius) {
    constexpr uint64_t Prime = 0x100000001B3ull;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    // The radius limits the work. With anchor x 100 and radius 20, the columns read are 80, 87,
    // 94, 101, 108 and 115.
    const int64_t r = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(radius)), 1, 256);
    const int64_t y1 = std::min<int64_t>(height, int64_t{anchorY} + r + 1);
    const int64_t x1 = std::min<int64_t>(width, int64_t{anchorX} + r + 1);
    for (int64_t y = std::max<int64_t>(0, anchorY - r); y < y1; y += 7)
        for (int64_t x = std::max<int64_t>(0, anchorX - r); x < x1; x += 7) {
            const uint64_t i = (static_cast<uint64_t>(y) * width + static_cast<uint64_t>(x)) * 4;
            if (i + 3 >= pixels.size()) continue;
            h = h * Prime + pixels[i];
            h = h * Prime + pixels[i + 2];
        }
    return h;
}

const std::vector<uint8_t>* ClonePreviewCache::GetOrCreate(std::span<const uint8_t> composite, uint32_t sourceWidth,
                                                           uint32_t sourceHeight, PointF anchor,
                                                           const CloneConfig& config) {
    // An earlier preview stays cached when this returns null.
    if (composite.empty() || sourceWidth == 0 || sourceHeight == 0) return nullptr;
    const float diameter = std::max(1.0f, config.Size);
    const float radius = diameter * 0.5f;
    // A diameter of 1000 gives an edge of 256 and a step of about 3.9 source pixels; a diameter of
    // 1 gives an edge of 2 and a step of 0.5.
    const int32_t edge = std::clamp(static_cast<int32_t>(std::ceil(diameter)), 2, ClonePreviewMaxEdge);
    const float step = diameter / static_cast<float>(edge);
    const int32_t mirror = (config.MirrorX ? 1 : 0) + (config.MirrorY ? 2 : 0);
    const int32_t ax = SaturateToInt32(std::nearbyint(anchor.X)), ay = SaturateToInt32(std::nearbyint(anchor.Y));
    const uint64_t checksum = PreviewChecksum(composite, sourceWidth, sourceHeight, ax, ay, radius);
    const Key key{ax, ay, static_cast<uint32_t>(std::ceil(diameter)), mirror, checksum};
    if (key_ && *key_ == key && built_) return &rgba_;

    const size_t bytes = static_cast<size_t>(edge) * edge * 4;
    // An equally large buffer needs no clearing, since SampleNearest writes all four bytes of
    // every pixel.
    if (rgba_.size() != bytes) rgba_.assign(bytes, 0);
    // The centre lies between pixels for an even edge: with an edge of 2 it is 0.5, so the samples
    // sit evenly on both sides.
    const float c = static_cast<float>(edge - 1) * 0.5f;
    for (int32_t i = 0; i < edge; ++i)
        for (int32_t j = 0; j < edge; ++j) {
            const size_t at = (static_cast<size_t>(i) * edge + j) * 4;
            const float dy = (static_cast<float>(i) - c) * step, dx = (static_cast<float>(j) - c) * step;
            SampleNearest(composite, sourceWidth, sourceHeight, static_cast<float>(ax) + (config.MirrorX ? -dx : dx),
                          static_cast<float>(ay) + (config.MirrorY ? -dy : dy), rgba_, at);
            const float coverage =
                CloneTool::RadialCoverage(std::sqrt(dx * dx + dy * dy), radius, config.Hardness, config.Smooth);
            // Only alpha is faded; the colour bytes stay straight.
            rgba_[at + 3] = static_cast<uint8_t>(std::clamp(std::nearbyint(coverage * rgba_[at + 3]), 0.0f, 255.0f));
        }
    built_ = true;
    edge_ = edge;
    key_ = key;
    ++generation_;
    return &rgba_;
}

}  // namespace zamo
