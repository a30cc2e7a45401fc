#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/Simd.h"
#include "document/PixelRect.h"
#include "document/RgbaView.h"

// The neighbourhood filters over a pixel view and a region: each writes the
// filtered pixels of `region` (inside source.Bounds()) into `destination`, a
// view of the region's size that must not overlap the source, reading the
// source as far around the region as the filter reaches (clamped or cut at
// the source's edges exactly as the whole-image filter is). So a selection
// costs its bounds, and the result inside them is the whole-image result.
namespace zamo {

class Layer;

namespace RegionFilters {

using Filter = std::function<void(ConstRgbaView source, PixelRect region, RgbaView destination)>;

// How many rows ahead a walk over a narrow part of a wide layer asks for:
// its rows lie a layer's width apart, beyond the reach of the hardware's own
// prefetch, and a fetch asked for early overlaps the work on the rows before.
inline constexpr int64_t RowsAhead = 8;

// Asks for the first few cache lines of row y of the view from column x0 to
// x1 (the hardware streams the rest); a row outside the view is ignored.
// Always inlined: the compiler takes a function that only asks for lines for
// one without effects and drops its calls unless it is inlined before it looks.
[[gnu::always_inline]] inline void PrefetchRow(ConstRgbaView view, int64_t y, int32_t x0, int32_t x1) {
    if (y < 0 || y >= view.Height || x1 <= x0) return;
    const uint8_t* row = view.Pixels.data() + static_cast<size_t>(y) * view.Stride + 4 * static_cast<size_t>(x0);
    for (size_t at = 0; at < std::min<size_t>(4 * static_cast<size_t>(x1 - x0), 256); at += 64)
        __builtin_prefetch(row + at);
}

// The most bytes of pixels PrefetchArea asks for at once: what stays in the
// core's own cache until the pass that reads them comes to it.
inline constexpr size_t PrefetchedAreaBytes = 128 * 1024;

// Asks for every cache line of the view's pixels within `area` (cut to the
// view) at once, when they number at most PrefetchedAreaBytes, and for none
// otherwise. A small area's rows lie a layer's width apart, each on a page of
// its own: asked for together, their fetches overlap one another and the
// set-up that runs before the pass instead of each waiting in turn. Kept out
// of interprocedural analysis, which would take a function that only asks
// for lines for one without effects and drop its calls.
ZAMO_NO_IPA void PrefetchArea(ConstRgbaView view, PixelRect area);

// The selected (non-zero) pixels of a mask as runs along its rows: all a
// filter needs of a selection, read without the mask's bytes (each row of a
// wide mask lies on a page of its own, a second plane to fetch beside the
// pixels). A selection keeps them beside its bounds.
struct MaskRuns {
    using Run = std::pair<int32_t, int32_t>;  // columns [first, end)

    // The bounds of the selected pixels; empty when there are none.
    PixelRect Bounds;
    // Row y's runs, left to right, are Runs[RowStarts[y - Bounds.Y0]] up to
    // Runs[RowStarts[y - Bounds.Y0 + 1]]; filled, every row's is Across.
    std::vector<uint32_t> RowStarts;
    std::vector<Run> Runs;
    // Every pixel of the bounds is selected (a rectangle): Across is the one
    // run across the bounds that every row shares, RowStarts and Runs hold
    // nothing (so a rectangle's runs take no storage of their own).
    bool Filled = false;
    Run Across{};

    // The runs of the mask (width x height) within `within`; none when they
    // would number more than `most`, or the mask is not of that size.
    static std::optional<MaskRuns> Of(std::span<const uint8_t> mask, int32_t width, int32_t height, PixelRect within,
                                      size_t most);
    // The same into these runs, whose storage serves again, in one pass over
    // the mask within `within` that finds the bounds with the runs: false
    // (the runs left empty) where Of gives none.
    bool Find(std::span<const uint8_t> mask, int32_t width, int32_t height, PixelRect within, size_t most);
    // These runs become those of `box` filled (none when it is empty), as
    // Find would find them, without a mask.
    void MakeRectangle(PixelRect box);
    // These runs become those a shape hands over as it draws them, as Find
    // would find them in a mask of the shape alone: Start, then Add for
    // each of its runs [first, end), rows top down and a row's runs left to
    // right (runs of a row that meet or overlap are joined), then Finish.
    // Start keeps room for a run on each of `rows` rows.
    void Start(size_t rows = 0);
    void Add(int32_t y, int32_t first, int32_t end);
    void Finish();
    // The runs of row y (none outside the bounds).
    std::span<const Run> Row(int32_t y) const;
    // The runs inside `rect`, moved so that its corner is the origin.
    MaskRuns Cut(PixelRect rect) const;
    // A mask of width x height bytes, 255 on the runs (whose own corner lies
    // at the origin) and 0 elsewhere.
    std::vector<uint8_t> Paint(int32_t width, int32_t height) const;
};

// Runs a region filter over the whole layer into a scratch buffer and copies
// the result back, so the layer keeps its buffer. A layer whose buffer does
// not hold its size is left alone.
void FilterWholeLayer(Layer& layer, const Filter& filter);

// A filter that computes one output row from the rows within `reach` of it:
// rows[i] is row y - reach + i as it was before the filter (null beyond the
// layer), out is row y of the layer.
using RowFilter = std::function<void(const uint8_t* const* rows, uint8_t* out)>;

// Runs a row filter over the whole layer in place, bands of rows in
// parallel: the rows a band still reads once they are overwritten (its own,
// until the rows below are done with them, and its neighbours' edges) are
// kept aside first, so the layer needs no second buffer. A layer whose
// buffer does not hold its size is left alone.
void FilterRowsInPlace(Layer& layer, int32_t reach, const RowFilter& filter);

// The bounds of a mask's non-zero bytes (one per pixel of a width x height
// grid, row by row) within `within` (cut to the grid), reading only that
// part of the mask; empty when none is set there.
PixelRect MaskBounds(std::span<const uint8_t> mask, int32_t width, int32_t height, PixelRect within);
PixelRect MaskBounds(std::span<const uint8_t> mask, int32_t width, int32_t height);
// A width x height mask copied into `into` (of the same size; it may be the
// mask itself), its bounds found in the same pass over its rows: as
// MaskBounds over the whole grid. Throws std::invalid_argument when either
// is not of that size.
PixelRect CopyMaskBounds(std::span<const uint8_t> mask, std::span<uint8_t> into, int32_t width, int32_t height);

// Runs a region filter on the bounds of the mask's selected (non-zero)
// pixels and writes back those pixels alone: the whole-layer result where
// the mask selects, the layer's own pixels elsewhere. Returns whether any
// byte changed (and marks the layer dirty then). The mask holds one byte per
// layer pixel; `selected`, where the caller knows it, is a rectangle that
// holds every selected pixel, so that only it is read.
//
// Where the caller keeps the selection's runs, `runs` gives them (each of
// these then reads them in place of the mask, which may be empty).
bool FilterMasked(Layer& layer, std::span<const uint8_t> mask, const Filter& filter,
                  std::optional<PixelRect> selected = std::nullopt, const MaskRuns* runs = nullptr);

// Maps the colour bytes of the mask's selected pixels through the table (a
// point operation of one channel value at a time), reading each row of the
// mask once, with its pixels: a row that selects nothing is left, one that
// selects every pixel is mapped whole. `selected` as for FilterMasked.
// Returns whether any byte changed (and marks the layer dirty then).
bool MapColoursMasked(Layer& layer, std::span<const uint8_t> mask, const std::array<uint8_t, 256>& table,
                      std::optional<PixelRect> selected = std::nullopt, const MaskRuns* runs = nullptr);

// The same two kept apart from the layer: the result of `region` (a
// rectangle inside the layer that holds every pixel the mask selects) is
// written into `out`, a view of its size, the filtered pixels where the mask
// selects and the layer's own elsewhere, and the layer is left as it is.
// Returns whether `out` differs from the layer's pixels there. An empty
// region still runs the filter, so bad parameters fail alike.
bool FilterMaskedInto(const Layer& layer, std::span<const uint8_t> mask, const Filter& filter, PixelRect region,
                      RgbaView out, const MaskRuns* runs = nullptr);
bool MapColoursMaskedInto(const Layer& layer, std::span<const uint8_t> mask, const std::array<uint8_t, 256>& table,
                          PixelRect region, RgbaView out, const MaskRuns* runs = nullptr);

// FilterMaskedInto for a layer that takes the result at once: the layer's
// pixels of `region` become the result and `kept` (a tight view of the
// region's size) keeps what they were, as FilterMaskedInto into `kept` and
// an exchange of the two would leave them, in one pass after the filter.
// Returns whether any byte changed (and marks the layer dirty then);
// unchanged, the layer's pixels are as they were.
bool FilterMaskedExchanging(Layer& layer, std::span<const uint8_t> mask, const Filter& filter, PixelRect region,
                            RgbaView kept, const MaskRuns* runs = nullptr);

// MapColoursMasked on `region` (a rectangle inside the layer that holds
// every pixel the mask selects) that keeps the region's pixels as they were
// in `kept`, its rows tight, reading each of them once. Returns whether any
// byte changed (and marks the layer dirty then).
bool MapColoursMaskedKeeping(Layer& layer, std::span<const uint8_t> mask, const std::array<uint8_t, 256>& table,
                             PixelRect region, std::span<uint8_t> kept, const MaskRuns* runs = nullptr);

// Runs a region filter on each of `regions` (disjoint rectangles inside the
// layer), all read from the layer as it is, then writes their results back:
// the whole-layer result there, the layer's own pixels elsewhere. Returns
// whether any byte changed (and marks the layer dirty then). A layer whose
// buffer does not hold its size is left alone.
bool FilterRegions(Layer& layer, std::span<const PixelRect> regions, const Filter& filter);

// The region form of a whole-layer filter whose every pixel depends only on
// the pixels within `reach` of it (edges clamped or cut at the layer's edges):
// runs `run` on a layer holding the region grown by the reach and keeps the
// region's part, so it costs the grown region rather than the whole layer.
void ThroughLayer(ConstRgbaView source, PixelRect region, RgbaView destination, int64_t reach,
                  const std::function<void(Layer&)>& run);

// How far the Gaussian of this radius reads beyond a pixel: its kernel
// half-width ceil(3 sigma), with the radius read as ApplyGaussianBlur reads it.
int32_t GaussianReach(float radius);

void GaussianBlur(ConstRgbaView source, PixelRect region, RgbaView destination, float radius);
void UnsharpMask(ConstRgbaView source, PixelRect region, RgbaView destination, float radius, float amount);
void Median(ConstRgbaView source, PixelRect region, RgbaView destination, uint32_t radius);
void BoxBlur(ConstRgbaView source, PixelRect region, RgbaView destination, uint32_t radius);
// The motion streak: 2 (distance / 2) + 1 samples along (dx, dy) =
// distance (cos, sin) of the angle in degrees, clamped into the image;
// distance 1 or less copies the region.
void MotionBlur(ConstRgbaView source, PixelRect region, RgbaView destination, int32_t distance, float angle);

}  // namespace RegionFilters

}  // namespace zamo
