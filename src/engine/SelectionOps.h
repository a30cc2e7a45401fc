#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/PixelRect.h"

namespace zamo {

class Layer;
namespace RegionFilters {
struct MaskRuns;
}

// One byte of coverage per pixel, rows top to bottom, pixel (x, y) at
// y * width + x: 0 unselected, 255 fully selected. A document selection is
// always canvas-sized.
using SelectionMask = std::vector<uint8_t>;

// How a new mask joins the existing selection.
enum class SelectionMode : int32_t { Replace = 0, Add = 1, Subtract = 2, Intersect = 3 };

struct MaskBounds {
    uint32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;  // inclusive
};

// Pure operations over selection masks. Pixels are tested at their integer
// position, not their centre. Counts and coordinates are unsigned: a
// negative value handed in from a caller is a very large one, hence outside.
class SelectionOps {
public:
    static SelectionMask CreateRectMask(uint32_t width, uint32_t height, uint32_t x1, uint32_t y1, uint32_t x2,
                                        uint32_t y2);
    static SelectionMask CreateEllipseMask(uint32_t width, uint32_t height, uint32_t cx, uint32_t cy, uint32_t rx,
                                           uint32_t ry);
    // The same shapes drawn into a canvas-sized mask: 255 where they select,
    // every other byte as it was; a mask of another size is left alone.
    static void RectFillMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t x1, uint32_t y1,
                             uint32_t x2, uint32_t y2);
    // The two below also give `runs`, when asked, the runs of the pixels
    // they select (RegionFilters::MaskRuns, as its Find would find them in
    // a mask of the shape alone).
    static void EllipseFillMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t cx, uint32_t cy,
                                uint32_t rx, uint32_t ry, RegionFilters::MaskRuns* runs = nullptr);
    // Even-odd fill of the polygon; fewer than three points leave the mask as it is.
    static void LassoFillMask(std::span<uint8_t> mask, uint32_t width, uint32_t height,
                              std::span<const std::pair<uint32_t, uint32_t>> points,
                              RegionFilters::MaskRuns* runs = nullptr);
    // Boxes that hold every pixel the three masks above select (a little
    // more where rounding could reach further; the whole grid where the
    // coordinates are too large to say).
    static PixelRect RectMaskBox(uint32_t width, uint32_t height, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
    static PixelRect EllipseMaskBox(uint32_t width, uint32_t height, uint32_t cx, uint32_t cy, uint32_t rx,
                                    uint32_t ry);
    static PixelRect LassoMaskBox(uint32_t width, uint32_t height,
                                  std::span<const std::pair<uint32_t, uint32_t>> points);
    // The polygon's fill joined into a canvas-sized mask in place, as
    // CombineMasks joins LassoFillMask's mask of it (fewer than three points:
    // an empty shape), where maskBox holds every selected byte of the mask;
    // nothing outside maskBox and LassoMaskBox's box is touched.
    static void LassoJoinMask(std::span<uint8_t> mask, uint32_t width, uint32_t height,
                              std::span<const std::pair<uint32_t, uint32_t>> points, SelectionMode mode,
                              PixelRect maskBox);
    // The 4-connected region whose every channel lies within the tolerance of
    // the seed's; not contiguous, every such pixel of the image.
    static SelectionMask MagicWandMask(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, uint32_t seedX,
                                       uint32_t seedY, uint8_t tolerance, bool contiguous = true);
    static SelectionMask FromLayerAlpha(const Layer& layer, uint32_t canvasWidth, uint32_t canvasHeight);

    static void GrowMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t pixels);
    static void ShrinkMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t pixels);
    static void FeatherMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, float radius);
    static void BorderMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t pixels);
    static void SmoothMask(std::span<uint8_t> mask, uint32_t width, uint32_t height, uint32_t radius);
    static void InvertMask(std::span<uint8_t> mask);
    static SelectionMask CombineMasks(const SelectionMask* existing, SelectionMask incoming, SelectionMode mode);
    // The same, in place into existing (both masks width bytes a row, of one
    // size, else nothing), where existingBox and incomingBox hold every
    // selected byte of each (boxes within the masks).
    static void CombineMasksWithin(std::span<uint8_t> existing, std::span<const uint8_t> incoming, uint32_t width,
                                   PixelRect existingBox, PixelRect incomingBox, SelectionMode mode);
    // A box holding every selected pixel of CombineMasks' result, from boxes
    // holding those of its two masks (hasExisting: as CombineMasks is handed
    // an existing mask of the incoming one's size).
    static PixelRect CombinedBox(bool hasExisting, PixelRect existing, PixelRect incoming, SelectionMode mode);

    static SelectionMask TranslateMask(std::span<const uint8_t> mask, uint32_t width, uint32_t height, int32_t dx,
                                       int32_t dy);
    static SelectionMask TransformMask(std::span<const uint8_t> mask, uint32_t width, uint32_t height, bool bilinear,
                                       float tx, float ty, float sx, float sy, float angle, float pivotX, float pivotY);
    static std::optional<MaskBounds> GetMaskBoundingBox(std::span<const uint8_t> mask, uint32_t width, uint32_t height);

    // Pulls each pixel of after back toward before where the mask covers it
    // partly, and all the way back where it does not cover it, so that an
    // edit made under a soft selection is weighted by it and none reaches
    // past it (a shape's fill is drawn without the mask).
    // The three must agree in size (pixels four bytes each); otherwise nothing.
    static void WeightBySelection(std::span<uint8_t> after, std::span<const uint8_t> before,
                                  std::span<const uint8_t> mask);
};

}  // namespace zamo
