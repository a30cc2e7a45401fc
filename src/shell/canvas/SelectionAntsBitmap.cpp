#include "shell/canvas/SelectionAntsBitmap.h"

#include <algorithm>
#include <limits>

#include "engine/SelectionOps.h"

namespace zamo {

bool SelectionAntsBitmap::Ensure(const Guid& document, uint64_t generation, std::span<const uint8_t> mask,
                                 uint32_t width, uint32_t height, bool pink) {
    const uint64_t area = uint64_t{width} * height;
    if (mask.empty() || mask.size() != area) return false;
    if (built_ && document_ == document && generation_ == generation && pink_ == pink && width_ == width &&
        height_ == height)
        return true;

    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(area) * 4, 0);
    border_.assign(mask.begin(), mask.end());
    SelectionOps::BorderMask(border_, width, height, 1);
    minX_ = minY_ = std::numeric_limits<int32_t>::max();
    maxX_ = maxY_ = -1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            uint8_t* p = pixels_.data() + i * 4;
            if (border_[i] != 0) {
                minX_ = std::min<int64_t>(minX_, x);
                minY_ = std::min<int64_t>(minY_, y);
                maxX_ = std::max<int64_t>(maxX_, x);
                maxY_ = std::max<int64_t>(maxY_, y);
                if (pink) p[3] = 255;
            } else if (pink && mask[i] > 128) {
                p[0] = 235;
                p[1] = 60;
                p[2] = 210;
                p[3] = 85;
            }
        }
    }
    document_ = document;
    generation_ = generation;
    pink_ = pink;
    built_ = true;
    ++buildCount_;
    return true;
}

void SelectionAntsBitmap::WriteDashes(uint32_t offset) {
    if (pink_ || !built_ || maxX_ < 0) return;
    for (int64_t y = minY_; y <= maxY_; ++y) {
        const size_t row = static_cast<size_t>(y) * width_;
        for (int64_t x = minX_; x <= maxX_; ++x) {
            if (border_[row + static_cast<size_t>(x)] == 0) continue;
            const uint8_t v = (static_cast<uint64_t>(x + y) + offset) % 8 < 4 ? 255 : 0;
            uint8_t* p = pixels_.data() + (row + static_cast<size_t>(x)) * 4;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
}

void SelectionAntsBitmap::Invalidate() {
    built_ = false;
    pixels_.clear();
    border_.clear();
    width_ = height_ = 0;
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
