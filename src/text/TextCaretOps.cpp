/*
 * Answers caret and selection questions from a finished layout without changing it. Most functions
 * first snap the given index to an existing caret stop with ClampCaret, then find the line or stop
 * that holds it. Where several stops share an index the later one is used, so a caret's box, line
 * range and vertical moves agree on its line. HitTestCaret goes the other way, from a point to an
 * index.
 */
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/Errors.h"
#include "text/TextCaretOps.h"
#include "text/TextRenderer.h"

namespace zamo::text::TextCaretOps {

namespace {

const std::vector<TextLayoutLine>& LinesOf(const TextLayoutResult& layout) {
    // Static, so the reference returned for a layout without lines stays valid.
    static const std::vector<TextLayoutLine> none;
    return layout.Lines ? *layout.Lines : none;
}

// The caret index nearest to index; on a tie the smaller one. One pass over
// the stops, as every caret move and hit test asks it.
int32_t ClampCaret(const TextLayoutResult& layout, int32_t index) {
    std::optional<int32_t> best;
    int64_t bestDistance = 0;
    for (const TextLayoutLine& line : LinesOf(layout)) {
        if (!line.CaretStops) continue;
        for (const TextCaretStop& stop : *line.CaretStops) {
            const int32_t candidate = stop.SourceIndex;
            // Widened to 64 bits because the difference of two int32 indices can overflow.
            const int64_t d = std::llabs(int64_t{candidate} - index);
            // With stops at 2 and 4, index 3 gives 2, whatever order the stops come in.
            if (!best || d < bestDistance || (d == bestDistance && candidate < *best)) {
                best = candidate;
                bestDistance = d;
            }
        }
    }
    return best.value_or(0);
}

// The last line with a stop at the index, or -1.
int32_t LastLineWith(const std::vector<TextLayoutLine>& lines, int32_t index) {
    // Searched from the end because two lines can both have a stop at the index where one ends and
    // the next begins; the caret then belongs to the later line.
    for (auto i = static_cast<int32_t>(lines.size()) - 1; i >= 0; --i)
        for (const TextCaretStop& stop : *lines[static_cast<size_t>(i)].CaretStops)
            if (stop.SourceIndex == index) return i;
    return -1;
}

}  // namespace

// Picks the stop whose box centre is closest to the point. Squared distances order the same way as
// real ones, and on a tie the earlier stop stays.
int32_t HitTestCaret(const TextLayoutResult& layout, float x, float y) {
    const TextCaretStop* best = nullptr;
    float bestDistance = 0;
    for (const TextLayoutLine& line : LinesOf(layout))
        for (const TextCaretStop& stop : *line.CaretStops) {
            const float dx = stop.X + stop.Width / 2 - x, dy = stop.Y + stop.Height / 2 - y;
            const float d = dx * dx + dy * dy;
            // A NaN taken as the first best would never be replaced, since no distance compares
            // less than it.
            if (std::isnan(d)) continue;
            if (!best || d < bestDistance) {
                best = &stop;
                bestDistance = d;
            }
        }
    return best ? best->SourceIndex : 0;
}

// Yields at most one rectangle per line. Anchor and caret may come in either order, and nothing is
// returned when both snap to the same stop.
std::vector<TextSelectionRect> GetSelectionRects(const TextData& data, const TextLayoutResult& layout, int32_t anchor,
                                                 int32_t caret) {
    const int32_t a = ClampCaret(layout, anchor), c = ClampCaret(layout, caret);
    const int32_t start = std::min(a, c), end = std::max(a, c);
    std::vector<TextSelectionRect> rects;
    if (start == end) return rects;
    const bool vertical = data.Orientation == TextOrientation::Vertical;
    for (const TextLayoutLine& line : LinesOf(layout)) {
        const TextLayoutCluster* first = nullptr;
        const TextLayoutCluster* last = nullptr;
        // Right-to-left runs put selected clusters out of x order, so the
        // rectangle spans their leftmost and rightmost edges.
        float left = 0, right = 0;
        for (const TextLayoutCluster& cluster : *line.Clusters) {
            // Both ranges are half-open, and a cluster is selected whole: a selection of 4 to 6
            // takes in a cluster covering 3 to 5, but not one starting at 6.
            if (!(cluster.SourceStart < end && start < cluster.SourceEnd)) continue;
            if (!first) {
                first = &cluster;
                left = cluster.X;
                right = cluster.X + cluster.Advance;
            }
            last = &cluster;
            left = std::min(left, cluster.X);
            right = std::max(right, cluster.X + cluster.Advance);
        }
        if (!first) continue;
        if (vertical) {
            // The cell height is the line's height shared evenly among its clusters. A height of
            // 100 with 5 clusters gives 20, so a selection from Y 20 to a last cluster at Y 60 is
            // 60 tall.
            const float cell = line.Height / std::max(1.0f, static_cast<float>(line.Clusters->size()));
            rects.push_back({line.X, first->Y, line.Width, std::max(0.0f, cell + last->Y - first->Y)});
        } else {
            rects.push_back({left, line.Y, right - left, line.Height});
        }
    }
    return rects;
}

// Moves the caret to the neighbouring line, at the stop closest to the wanted position along the
// line. That position is returned with the index; passing it back as preferredAxis keeps the
// column while the caret crosses shorter lines.
VisualCaretMove MoveCaretVisual(const TextData& data, const TextLayoutResult& layout, int32_t index, int32_t direction,
                                std::optional<float> preferredAxis) {
    const std::vector<TextLayoutLine>& lines = LinesOf(layout);
    if (lines.empty()) return {0, preferredAxis.value_or(0.0f)};
    const bool vertical = data.Orientation == TextOrientation::Vertical;
    const int32_t c = ClampCaret(layout, index);
    int32_t current = LastLineWith(lines, c);
    if (current < 0) current = 0;
    const TextLayoutLine& line = lines[static_cast<size_t>(current)];
    const TextCaretStop* stop = &line.CaretStops->front();
    for (const TextCaretStop& candidate : *line.CaretStops)
        if (candidate.SourceIndex == c) stop = &candidate;
    // In vertical text the position along a line is its y, so the axis switches with the
    // orientation.
    const float axis = preferredAxis.value_or(vertical ? stop->Y : stop->X);
    // Only the sign counts: a direction of 5 still moves one line.
    const int32_t step = direction > 0 ? 1 : (direction < 0 ? -1 : 0);
    // On the first or last line a move outwards stays on that line, and the search below then
    // picks its stop nearest to the axis.
    const int32_t target = std::clamp(current + step, 0, static_cast<int32_t>(lines.size()) - 1);
    const TextCaretStop* nearest = nullptr;
    float nearestDistance = 0;
    for (const TextCaretStop& candidate : *lines[static_cast<size_t>(target)].CaretStops) {
        const float d = std::fabs((vertical ? candidate.Y : candidate.X) - axis);
        if (!nearest || d < nearestDistance) {
            nearest = &candidate;
            nearestDistance = d;
        }
    }
    return {nearest->SourceIndex, axis};
}

// For an index shared by two lines this is the range of the later one; without any stops it is
// empty at 0.
VisualLineRange GetVisualLineRange(const TextLayoutResult& layout, int32_t index) {
    const std::vector<TextLayoutLine>& lines = LinesOf(layout);
    const int32_t line = LastLineWith(lines, ClampCaret(layout, index));
    if (line < 0) return {0, 0};
    return {lines[static_cast<size_t>(line)].SourceStart, lines[static_cast<size_t>(line)].SourceEnd};
}

CaretBox MeasureCaret(const TextData& data, const TextLayoutResult& layout, int32_t index) {
    const int32_t c = ClampCaret(layout, index);
    const TextCaretStop* found = nullptr;
    for (const TextLayoutLine& line : LinesOf(layout))
        for (const TextCaretStop& stop : *line.CaretStops)
            if (stop.SourceIndex == c) found = &stop;
    // ClampCaret returns an existing stop whenever there is one, so this is reached only when the
    // layout has none at all.
    if (!found) throw InvalidOperationError("The layout has no caret stop at the index.");
    // Shifts the box from layout coordinates by the raster's inset; the size is unaffected.
    const float inset = TextRenderer::GetRasterInset(data);
    return {found->X + inset, found->Y + inset, found->Width, found->Height};
}

}  // namespace zamo::text::TextCaretOps
