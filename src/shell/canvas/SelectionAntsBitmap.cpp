/*
 * Builds the pixels of a selection outline from a mask, reduced to square cells, and separately a
 * tint for the quick mask. Ensure rebuilds the bitmap when its key changes and records which cells
 * lie on the border; WriteDashes then repaints just those cells for each offset. In pink mode the
 * border and the inside are colored during the build and no dashes are written. The tint has a key
 * of its own, and Invalidate drops both results.
 */
#include "shell/canvas/SelectionAntsBitmap.h"

#include <algorithm>
#include <cmath>

#include "core/Parallel.h"

namespace zamo {

uint32_t SelectionAntsBitmap::CellFor(double devicePixelsPerDocumentPixel) {
    // The negated tests send NaN to 1 and tiny scales to 4096. Between them the cell is rounded
    // up: 0.3 gives 3.33 and so 4, while the 1e-9 keeps 0.5 at exactly 2.
    if (!(devicePixelsPerDocumentPixel < 1)) return 1;
    if (!(devicePixelsPerDocumentPixel > 1.0 / 4096)) return 4096;
    return static_cast<uint32_t>(std::ceil(1 / devicePixelsPerDocumentPixel - 1e-9));
}

bool SelectionAntsBitmap::Ensure(const Guid& document, uint64_t generation, std::span<const uint8_t> mask,
                                 uint32_t width, uint32_t height, bool pink, uint32_t cell) {
    const uint64_t area = uint64_t{width} * height;
    // The area limit lets each cell index fit the 32-bit border list.
    if (mask.empty() || mask.size() != area || area > UINT32_MAX) return false;
    cell = std::max(cell, 1u);
    // The mask's contents are not compared, so a changed mask needs a new generation to be seen.
    if (built_ && document_ == document && generation_ == generation && pink_ == pink && maskWidth_ == width &&
        maskHeight_ == height && cell_ == cell)
        return true;

    maskWidth_ = width;
    maskHeight_ = height;
    cell_ = cell;
    // Rounded up so the last cell may be partial: width 10 with cell 4 gives 3 cells.
    width_ = (width + cell - 1) / cell;
    height_ = (height + cell - 1) / cell;
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    std::vector<uint8_t> border(static_cast<size_t>(width_) * height_, 0);
    // Rows of cells in parallel, each collecting its own border cells; joined
    // in row order afterwards. A cell is border when one of its pixels is.
    std::vector<std::vector<uint32_t>> rows(height_);
    // Each row of cells writes only its own part of pixels_ and border and its own list, so the
    // workers need no lock.
    ParallelFor(
        0, height_,
        [&](int64_t first, int64_t last) {
            for (auto gy = static_cast<uint32_t>(first); gy < last; ++gy) {
                const size_t cellRow = static_cast<size_t>(gy) * width_;
                for (uint32_t y = gy * cell; y < std::min(height, (gy + 1) * cell); ++y) {
                    const size_t row = static_cast<size_t>(y) * width;
                    for (uint32_t x = 0; x < width; ++x) {
                        const size_t i = row + x;
                        if (mask[i] == 0) continue;
                        const size_t c = cellRow + x / cell;
                        // The rim tests come first and cut the expression short, which keeps the
                        // four neighbor reads inside the mask.
                        const bool edge = x == 0 || y == 0 || x + 1 == width || y + 1 == height || mask[i - 1] == 0 ||
                                          mask[i + 1] == 0 || mask[i - width] == 0 || mask[i + width] == 0;
                        uint8_t* p = pixels_.data() + c * 4;
                        // Border wins over tint in a cell: it overwrites an earlier tint, and the
                        // border check below stops a later one.
                        if (edge) {
                            border[c] = 1;
                            if (pink) {
                                p[0] = p[1] = p[2] = 0;
                                p[3] = 255;
                            }
                        } else if (pink && mask[i] > 128 && !border[c]) {
                            p[0] = 235;
                            p[1] = 60;
                            p[2] = 210;
                            p[3] = 85;
                        }
                    }
                }
                // Runs after the whole row of cells is scanned, so a cell is listed once however
                // many edge pixels it has.
                for (uint32_t gx = 0; gx < width_; ++gx)
                    if (border[cellRow + gx]) rows[gy].push_back(static_cast<uint32_t>(cellRow + gx));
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
        // Dashes are four cells white, then four black, along x + y. Raising the offset by one
        // shifts the pattern one cell; the 64-bit sum keeps it from wrapping.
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
    width_ = height_ = maskWidth_ = maskHeight_ = 0;
    cell_ = 1;
    // An empty tint no longer matches the mask's size, which forces the next rebuild without a
    // flag.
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
    // The span views tint_, so it holds only until the next rebuild or Invalidate.
    return tint_;
}

std::vector<uint8_t> SelectionAntsBitmap::QuickMaskTint(std::span<const uint8_t> mask) {
    std::vector<uint8_t> tint(mask.size() * 4, 0);
    for (size_t i = 0; i < mask.size(); ++i) {
        // Alpha falls as the mask rises: 0 gives 100, 128 gives 49, and from 253 on it is 0,
        // leaving the pixel fully clear.
        const auto a = static_cast<uint8_t>((25500 - 100 * mask[i]) / 255);
        if (a == 0) continue;
        tint[i * 4] = 180;
        tint[i * 4 + 3] = a;
    }
    return tint;
}

}  // namespace zamo
