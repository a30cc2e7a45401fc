#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/Guid.h"

namespace zamo {

// The canvas-sized RGBA bitmap (straight alpha) the canvas draws over the
// composite to show the selection: its one-pixel border as black-and-white
// marching ants, or, for a selection an AI made, a pink tint inside with an
// opaque black outline. The border (a selected pixel with an unselected or
// missing 4-neighbour) is found once per selection generation; each
// animation step only rewrites the border pixels, in place.
//
// Zoomed out, a one-pixel border drawn unsmoothed would lose most of its
// rows and columns on screen, so the bitmap is then built in cells of
// cell x cell document pixels: a cell is border when one of its pixels is,
// and the view draws the smaller bitmap at a scale of one device pixel or
// more per cell.
class SelectionAntsBitmap {
public:
    // The cell size that keeps every cell at least one device pixel wide on
    // screen: 1 from a scale of 1 up.
    static uint32_t CellFor(double devicePixelsPerDocumentPixel);

    // Builds the bitmap for the document's selection unless it was built for
    // the same document, generation, mode, size and cell. False (nothing to
    // draw) for an empty mask or one that is not width x height bytes.
    bool Ensure(const Guid& document, uint64_t generation, std::span<const uint8_t> mask, uint32_t width,
                uint32_t height, bool pink, uint32_t cell = 1);
    // Diagonal dashes along x + y of the cells: white where
    // (x + y + offset) mod 8 < 4, else black. Nothing in pink mode.
    void WriteDashes(uint32_t offset);
    // Forgets the bitmap.
    void Invalidate();

    bool HasBitmap() const { return !pixels_.empty(); }
    std::span<const uint8_t> Pixels() const { return pixels_; }
    // In cells, each Cell() document pixels wide and high.
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Cell() const { return cell_; }
    // Builds since construction.
    int32_t BuildCount() const { return buildCount_; }

    // The quick-mask tint: (180, 0, 0) with alpha (25500 - 100 m) / 255, so
    // unpainted pixels are tinted most and fully painted ones not at all.
    static std::vector<uint8_t> QuickMaskTint(std::span<const uint8_t> mask);
    // The tint of the document's quick mask, rebuilt only when the document
    // or the quick mask's generation changed; empty for an empty mask.
    std::span<const uint8_t> EnsureQuickMaskTint(const Guid& document, uint64_t generation,
                                                 std::span<const uint8_t> mask);
    int32_t TintBuildCount() const { return tintBuildCount_; }

private:
    Guid document_;
    uint64_t generation_ = 0;
    bool built_ = false;
    bool pink_ = false;
    uint32_t maskWidth_ = 0;
    uint32_t maskHeight_ = 0;
    uint32_t cell_ = 1;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint8_t> pixels_;
    // The border pixels in row order, as indices into the canvas: each step
    // touches only these.
    std::vector<uint32_t> border_;
    int32_t buildCount_ = 0;
    Guid tintDocument_;
    uint64_t tintGeneration_ = 0;
    std::vector<uint8_t> tint_;
    int32_t tintBuildCount_ = 0;
};

}  // namespace zamo
