#include "shell/canvas/SelectionAntsBitmap.h"

#include <algorithm>

#include "core/Parallel.h"

namespace zamo {

bool SelectionAntsBitmap::Ensure(const Guid& document, uint64_t generation, std::span<const uint8_t> mask,
                                 uint32_t width, uint32_t height, bool pink) {
    const uint64_t area = uint64_t{width} * height;
    if (mask.empty() || mask.size() != area || area > UINT32_MAX) return false;
    if (built_ && document_ == document && generation_ == generation && pink_ == pink && width_ == width &&
        height_ == height)
        return true;

    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(area) * 4, 0);
    // Rows in parallel, each collecting its own border pixels; joined in row
    // order afterwards.
    std::vector<std::vector<uint32_t>> rows(height);
    ParallelFor(
        0, height,
        [&](int64_t first, int64_t last) {
            for (auto y = static_cast<uint32_t>(first); y < last; ++y) {
                const size_t row = static_cast<size_t>(y) * width;
                for (uint32_t x = 0; x < width; ++x) {
                    const size_t i = row + x;
                    if (mask[i] == 0) continue;
                    const bool border = x == 0 || y == 0 || x + 1 == width || y + 1 == height || mask[i - 1] == 0 ||
                                        mask[i + 1] == 0 || mask[i - width] == 0 || mask[i + width] == 0;
                    uint8_t* p = pixels_.data() + i * 4;
                    if (border) {
                        rows[y].push_back(static_cast<uint32_t>(i));
                        if (pink) p[3] = 255;
                    } else if (pink && mask[i] > 128) {
                        p[0] = 235;
                        p[1] = 60;
                        p[2] = 210;
                        p[3] = 85;
                    }
                }
            }
        },
        16);
    border_.clear();
    for (const std::vector<uint32_t>& row : rows) border_.insert(border_.end(), row.begin(), row.end());
    document_ = document;
    generation_ = generation;
    pink_ = pink;
    built_ = true;
    ++buildCount_;
    return true;
}

void SelectionAntsBitmap::WriteDashes(uint32_t offset) {
    if (pink_ || !built_) return;
    for (const uint32_t i : border_) {
        const uint32_t x = i % width_, y = i / width_;
        const uint8_t v = (uint64_t{x} + y + offset) % 8 < 4 ? 255 : 0;
        uint8_t* p = pixels_.data() + static_cast<size_t>(i) * 4;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
    }
}

void SelectionAntsBitmap::Invalidate() {
    built_ = false;
    pixels_.clear();
    border_.clear();
    width_ = height_ = 0;
    tint_.clear();
}

std::span<const uint8_t> SelectionAntsBitmap::EnsureQuickMaskTint(const Guid& document, uint64_t generation,
                                                                  std::span<const uint8_t> mask) {
    if (mask.empty()) return {};
    if (tint_.size() != mask.size() * 4 || tintDocument_ != document || tintGeneration_ != generation) {
        tint_ = QuickMaskTint(mask);
        tintDocument_ = document;
        tintGeneration_ = generation;
        ++tintBuildCount_;
    }
    return tint_;
}

std::vector<uint8_t> SelectionAntsBitmap::QuickMaskTint(std::span<const uint8_t> mask) {
    std::vector<uint8_t> tint(mask.size() * 4, 0);
    for (size_t i = 0; i < mask.size(); ++i) {
        const auto a = static_cast<uint8_t>((25500 - 100 * mask[i]) / 255);
        if (a == 0) continue;
        tint[i * 4] = 180;
        tint[i * 4 + 3] = a;
    }
    return tint;
}

}  // namespace zamo
