#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "document/Point2.h"
#include "engine/CloneTool.h"

namespace zamo {

// The clone stamp's live preview: the source pixels a dab would copy around
// the sample point, faded by the dab's coverage, in a square of at most
// 256 pixels. It is rebuilt only when the anchor, the brush size, the
// mirror flags or a sparse checksum of the source pixels change.
class ClonePreviewCache {
public:
    static constexpr int32_t ClonePreviewMaxEdge = 256;

    // The preview, Edge() x Edge() straight RGBA, or null for an empty
    // composite or size. The buffer stays the same object (and its
    // Generation() the same) while nothing it was built from changed.
    const std::vector<uint8_t>* GetOrCreate(std::span<const uint8_t> composite, uint32_t sourceWidth,
                                            uint32_t sourceHeight, PointF anchor, const CloneConfig& config);
    void Invalidate() { key_.reset(); }
    // Forgets the image and its buffer.
    void Dispose();

    const std::vector<uint8_t>* Bitmap() const { return built_ ? &rgba_ : nullptr; }
    int32_t Edge() const { return edge_; }
    // Counts the rebuilds.
    uint64_t Generation() const { return generation_; }

    // The pixel nearest (x, y), rounded half to even, or four zero bytes
    // off the image or for a non-finite point.
    static void SampleNearest(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, float x, float y,
                              std::span<uint8_t> output, size_t outputIndex);
    // FNV-style hash of the red and blue bytes of every seventh pixel in
    // each direction around the anchor.
    static uint64_t PreviewChecksum(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, int32_t anchorX,
                                    int32_t anchorY, float radius);

private:
    using Key = std::tuple<int32_t, int32_t, uint32_t, int32_t, uint64_t>;
    std::vector<uint8_t> rgba_;
    bool built_ = false;
    std::optional<Key> key_;
    int32_t edge_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace zamo
