#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The geometry of aligning and distributing boxes, shared by whatever lines
// things up: the subpaths of a path document and the layers of a document.
namespace zamo {

enum class AlignTarget : int32_t { Left = 0, HorizontalCenter = 1, Right = 2, Top = 3, VerticalCenter = 4, Bottom = 5 };
enum class DistributeAxis : int32_t { Horizontal = 0, Vertical = 1 };

// A box by its edges (Min <= Max for a box that has an extent).
struct ArrangeBox {
    float MinX = 0;
    float MinY = 0;
    float MaxX = 0;
    float MaxY = 0;

    float CenterX() const { return (MinX + MaxX) * 0.5f; }
    float CenterY() const { return (MinY + MaxY) * 0.5f; }
    friend bool operator==(const ArrangeBox&, const ArrangeBox&) = default;
};

namespace ArrangeOps {

// The move (dx, dy) that puts the box's edge or centre the target names onto
// the reference's; the other coordinate does not change.
std::pair<float, float> AlignOffset(const ArrangeBox& box, const ArrangeBox& reference, AlignTarget target);

// Indices ordered by a value, NaN first, equal values in their order.
std::vector<size_t> OrderBy(std::span<const float> values);

// Equal gaps along one axis: the moves that put the boxes, in the order of
// their low edges, one after the other from start to end with the same gap
// between each two (the first box starts at start, the last ends at end).
struct Spacing {
    std::vector<float> Offsets;  // one per box, in the boxes' order
    float Gap = 0;
};
// The boxes' low edges and extents along the axis (an extent below 0 counts
// as 0). Span (start, end) is where they spread; none: from the lowest low
// edge to where the box with the highest low edge ends. None when there are
// fewer than two boxes or the gap is not finite.
std::optional<Spacing> SpaceEvenly(std::span<const float> lows, std::span<const float> extents,
                                   std::optional<std::pair<float, float>> span);

}  // namespace ArrangeOps

}  // namespace zamo
