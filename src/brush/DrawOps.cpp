/*
 * Draws strokes, shapes, fills and stroke scratch buffers straight into RGBA bytes. A filled shape
 * works out the pixel range it can reach inside the layer, hands each candidate to BlendOnto,
 * which applies the selection and the buffer bound, and marks the layer once at the end if
 * something was drawn. FloodFill writes raw pixels behind the same bound check, while
 * CompositeStrokeScratch addresses its buffers directly, rows in parallel. DrawBrushStroke stands
 * apart: it turns points into capped dabs on a bare DabTarget and marks no layer. Writing and
 * marking are separate steps, so code built on WritePixel or BlendOnto must call MarkChanged
 * itself.
 */
#include "brush/DrawOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "brush/Brng.h"
#include "brush/BrushCore.h"
#include "brush/ColorVary.h"
#include "composite/BlendOps.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/PixelRect.h"

namespace zamo::DrawOps {

namespace {

// The byte offset of a layer pixel, or none outside the layer or its buffer.
std::optional<size_t> PixelOffset(const Layer& layer, int64_t x, int64_t y) {
    // The sign tests come first because the arithmetic below is unsigned. The whole pixel must
    // fit: in a layer 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92 and needs a buffer of
    // at least 96.
    if (x < 0 || y < 0 || x >= layer.Width || y >= layer.Height) return std::nullopt;
    const uint64_t offset = (static_cast<uint64_t>(y) * layer.Width + static_cast<uint64_t>(x)) * 4;
    if (offset + 4 > layer.Pixels.size()) return std::nullopt;
    return static_cast<size_t>(offset);
}

// Expects a position inside the layer, which callers ensure by clipping or by calling PixelOffset
// first. The index alone would not catch a bad x: with width 10, (-1, 1) wraps to index 9, the
// last pixel of the row above.
bool Selected(const SelectionMask& mask, const Layer& layer, int64_t x, int64_t y) {
    if (!mask) return true;
    const uint64_t index = static_cast<uint64_t>(y) * layer.Width + static_cast<uint64_t>(x);
    return index < mask->size() && (*mask)[index] != 0;
}

// Invalidates the effects of the whole layer, for operations that do not track how far their
// change reaches.
void MarkChanged(Layer& layer) {
    layer.MarkContentChanged();
    layer.EffectCache.Invalidate();
}

// As MarkChanged, for a change that stays within rect: the layer's effects
// are redrawn only as far as it reaches.
void MarkChanged(Layer& layer, const PixelRect& rect) {
    layer.MarkContentChanged();
    layer.EffectCache.InvalidateRegion(rect);
}

// Writes a pixel without marking the layer; true when it lies inside.
bool WritePixel(Layer& layer, int64_t x, int64_t y, const Rgba& rgba) {
    const std::optional<size_t> offset = PixelOffset(layer, x, y);
    if (!offset) return false;
    std::copy(rgba.begin(), rgba.end(), layer.Pixels.begin() + static_cast<std::ptrdiff_t>(*offset));
    return true;
}

// Blends a source pixel over a layer pixel in Normal mode at full opacity,
// without marking the layer; true when it was drawn.
bool BlendOnto(Layer& layer, int64_t x, int64_t y, const SelectionMask& mask, const Rgba& source) {
    if (!Selected(mask, layer, x, y)) return false;
    const std::optional<size_t> offset = PixelOffset(layer, x, y);
    if (!offset) return false;
    // The same four bytes are backdrop and output, so the pixel is blended in place.
    const std::span<uint8_t> pixel(layer.Pixels.data() + *offset, 4);
    BlendOps::BlendPixelsInto(pixel, source, BlendMode::Normal, nullptr, 1.0f, pixel);
    return true;
}

// The whole pixels from floor(max(0, lo)) up to but excluding
// ceil(min(hi, limit)), clipped to the layer.
struct PixelRange {
    int64_t From;
    // Exclusive in a range made by Range; the disc loops treat the end of a Reach as inclusive.
    int64_t To;
};

// Partly covered pixels count as whole: lo 2.3 and hi 5.1 give 2 up to but excluding 6. A span
// wholly off the layer collapses to an empty range, as with -5 to -2, which gives 0 to 0.
PixelRange Range(float lo, float hi, uint32_t limit) {
    const auto clip = [&](float v) {
        return std::clamp<int64_t>(SaturatingCast<int64_t>(v), 0, static_cast<int64_t>(limit));
    };
    return {clip(std::floor(std::max(0.0f, lo))), clip(std::ceil(std::min(hi, static_cast<float>(limit))))};
}

// The whole offsets from a centre that can round to a pixel in 0..limit - 1,
// with a pixel to spare on each side, so huge shapes visit only the layer.
PixelRange Reach(float centre, uint32_t limit) {
    // With centre 5 and limit 10 the offsets run from -6 to 6, that is pixels -1 to 11. The
    // surplus is harmless only because the caller tests each rounded pixel against the layer.
    return {SaturatingCast<int64_t>(std::floor(-centre) - 1.0f),
            SaturatingCast<int64_t>(std::ceil(static_cast<float>(limit) - centre) + 1.0f)};
}

PixelRect RangeRect(const PixelRange& columns, const PixelRange& rows, const Layer& layer) {
    return PixelRect::Clamped(columns.From, rows.From, columns.To, rows.To, layer.Width, layer.Height);
}

// The pixels a disc can round onto, a pixel to spare on each side; edges of
// huge discs are held far outside any layer instead of overflowing.
PixelRect CircleRect(float cx, float cy, float radius, const Layer& layer) {
    const auto edge = [](double v) { return static_cast<int64_t>(std::clamp(v, -1e12, 1e12)); };
    const double r = radius;
    // The far edges are exclusive, so + 2 leaves one spare pixel there just as - 1 does on the
    // near side: centre 5 and radius 2 give columns 2 up to but excluding 9.
    return PixelRect::Clamped(edge(std::floor(cx - r)) - 1, edge(std::floor(cy - r)) - 1, edge(std::ceil(cx + r)) + 2,
                              edge(std::ceil(cy + r)) + 2, layer.Width, layer.Height);
}

}  // namespace

// Puts one dab on the first point, then splits each segment into equal steps no longer than the
// spacing. Steps start afresh at each point, so closely placed points get dabs nearer together
// than the spacing; the stroke cap limits the alpha where they overlap.
void DrawBrushStroke(const DabOps::DabTarget& target, std::span<const Point3> points, const Rgba& colour,
                     const BrushTip& tip, bool erase, std::span<uint8_t> coverage,
                     std::optional<std::span<const uint8_t>> base) {
    // Written as a negation so that a NaN size is refused too. The size is a divisor further down.
    if (points.empty() || !(tip.Size > 0.0f)) return;
    const float spacing = std::clamp(tip.Spacing, 0.01f, 5.0f);
    const bool variation = tip.ColorVariant && tip.VariantAmount > 0.0f;
    IRng& generator = Brng::Current();
    std::vector<uint8_t> stamp;
    // Built once for the whole stroke. Left empty, it makes the dab call draw a plain round dab,
    // which is also what a Bitmap tip without a mask gets.
    if (tip.Style == BrushStyle::Bitmap && !tip.TipMask.empty() && tip.TipMaskWidth != 0 && tip.TipMaskHeight != 0) {
        stamp = BrushCore::GenerateBrushStamp(tip);
    }
    // The tip's opacity has two roles: here it is the ceiling for the stroke, and scaled by
    // pressure it goes into each dab's own alpha. The dab call therefore passes 1.0f as its
    // opacity.
    const DabOps::StrokeCap cap{tip.Opacity, coverage, base};
    // Jitter first, then the colour: the order of the random draws per dab.
    const auto dab = [&](float x, float y, float pressure, const auto& alphaOf) {
        const BrushCore::Offset offset = BrushCore::JitterOffset(tip.Jitter, tip.Size);
        Rgba dabColour = variation ? ColorVary::VaryColorHsl(colour, generator, tip.VariantAmount) : colour;
        // Opacity 0.5, pressure 0.8 and a colour alpha of 255 give 102.
        dabColour[3] = RoundToByte(alphaOf(static_cast<float>(dabColour[3])));
        // The size stops shrinking at a tenth of the tip, while the alpha follows pressure down to
        // 0. Pressure above 1 enlarges the dab but adds no alpha.
        DabOps::DrawDabCappedWithStamp(target, dabColour, erase, x + offset.X, y + offset.Y,
                                       std::max(0.1f, pressure) * tip.Size, tip.Hardness, 1.0f, cap, 1.0f, stamp,
                                       nullptr, {});
    };

    Point3 previous = points[0];
    dab(previous.X, previous.Y, previous.Pressure,
        [&](float alpha) { return tip.Opacity * std::clamp(previous.Pressure, 0.0f, 1.0f) * alpha; });
    for (size_t i = 1; i < points.size(); ++i) {
        const Point3& current = points[i];
        const float dx = current.X - previous.X;
        const float dy = current.Y - previous.Y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A repeated or non-finite point is passed over without becoming previous, so the next
        // segment starts from the last point that was used. Its pressure is dropped with it.
        if (length == 0.0f || !std::isfinite(length)) continue;
        // Size 20 at spacing 0.25 asks for a dab every 5 pixels; a segment of 12 gives ceil(2.4) =
        // 3 steps of 4 pixels each. A shorter segment still gets one dab, at its end.
        const auto n = SaturatingCast<int64_t>(std::ceil(std::max(1.0f, length / (tip.Size * spacing))));
        // Starts at 1 because the dab at previous was already drawn, by the segment before or by
        // the opening dab.
        for (int64_t k = 1; k <= n; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            const float q = t * current.Pressure + (1.0f - t) * previous.Pressure;
            dab(previous.X + dx * t, previous.Y + dy * t, q,
                [&](float alpha) { return alpha * (std::clamp(q, 0.0f, 1.0f) * tip.Opacity); });
        }
        previous = current;
    }
}

void DrawLine(Layer& layer, const Rgba& colour, SelectionMask mask, float x0, float y0, float x1, float y1,
              float width) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f || !std::isfinite(length)) return;
    // A length of 3 gives n = 6, so seven discs half a pixel apart, both ends included.
    const auto n = SaturatingCast<int64_t>(std::ceil(std::max(1.0f, 2.0f * length)));
    for (int64_t k = 0; k <= n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        DrawFilledCircle(layer, colour, mask, x0 + dx * t, y0 + dy * t, width * 0.5f);
    }
}

// Walks whole offsets from the centre and rounds centre plus offset to find the pixel. Coverage
// comes from the offset and the radius, not from the fraction of the centre.
void DrawFilledCircle(Layer& layer, const Rgba& colour, SelectionMask mask, float cx, float cy, float radius) {
    // A negative radius reaches no offset.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || radius < 0.0f) return;
    const int64_t e = SaturatingCast<int64_t>(std::ceil(radius));
    bool changed = false;
    const PixelRange rows = Reach(cy, layer.Height);
    for (int64_t dy = std::max(-e, rows.From); dy <= std::min(e, rows.To); ++dy) {
        const float fdy = static_cast<float>(dy);
        const int64_t row = SaturatingCast<int64_t>(RoundHalfEven(cy + fdy));
        if (row < 0 || row >= layer.Height) continue;
        // The outermost rows of a fractional radius lie beyond the circle: radius 2.5 reaches dy =
        // 3, where the root is NaN. Only dx = 0 is then tried, and the distance test below rejects
        // it.
        const float root = std::sqrt(radius * radius - fdy * fdy);
        const int64_t half = std::isnan(root) ? 0 : SaturatingCast<int64_t>(std::ceil(root));
        const PixelRange columns = Reach(cx, layer.Width);
        for (int64_t dx = std::max(-half, columns.From); dx <= std::min(half, columns.To); ++dx) {
            const float fdx = static_cast<float>(dx);
            const int64_t column = SaturatingCast<int64_t>(RoundHalfEven(cx + fdx));
            if (column < 0 || column >= layer.Width) continue;
            // From the integer offsets, so the edge is a one-pixel ramp.
            const float d = std::sqrt(fdx * fdx + fdy * fdy) - (radius - 1.0f);
            if (d > 1.0f) continue;
            // With radius 3, a distance of 2 has full coverage, the square root of 5 has about
            // 0.76, and 3 has none. Radius 0.5 leaves just the centre pixel, at half coverage.
            const float c = d < 0.0f ? 1.0f : 1.0f - d;
            if (c <= 0.0f) continue;
            // The |= evaluates BlendOnto for every pixel; a short-circuiting || would stop drawing
            // after the first success.
            changed |= BlendOnto(layer, column, row, mask,
                                 {colour[0], colour[1], colour[2], RoundToByte(c * static_cast<float>(colour[3]))});
        }
    }
    if (changed) MarkChanged(layer, CircleRect(cx, cy, radius, layer));
}

// Each touched pixel is painted in full: x from 1.5 to 3.2 fills columns 1, 2 and 3. Equal
// whole-number corners enclose no column and draw nothing.
void DrawFilledRect(Layer& layer, const Rgba& colour, SelectionMask mask, float x0, float y0, float x1, float y1) {
    const PixelRange columns = Range(std::min(x0, x1), std::max(x0, x1), layer.Width);
    const PixelRange rows = Range(std::min(y0, y1), std::max(y0, y1), layer.Height);
    bool changed = false;
    for (int64_t y = rows.From; y < rows.To; ++y) {
        for (int64_t x = columns.From; x < columns.To; ++x) changed |= BlendOnto(layer, x, y, mask, colour);
    }
    if (changed) MarkChanged(layer, RangeRect(columns, rows, layer));
}

void DrawFilledEllipse(Layer& layer, const Rgba& colour, SelectionMask mask, float cx, float cy, float rx, float ry) {
    // The negated tests also refuse NaN, and they keep the divisions by rx and ry below from
    // dividing by zero.
    if (!(rx > 0.0f) || !(ry > 0.0f)) return;
    const PixelRange columns = Range(cx - rx, cx + rx, layer.Width);
    const PixelRange rows = Range(cy - ry, cy + ry, layer.Height);
    bool changed = false;
    for (int64_t y = rows.From; y < rows.To; ++y) {
        const float v = (static_cast<float>(y) - cy) / ry;
        for (int64_t x = columns.From; x < columns.To; ++x) {
            const float u = (static_cast<float>(x) - cx) / rx;
            // Inside or outside, with no partial coverage. For radii 4 and 2, offset (2, 1) sums
            // to 0.25 + 0.25 and is drawn, while (3, 2) exceeds 1 and is not.
            if (v * v + u * u <= 1.0f) changed |= BlendOnto(layer, x, y, mask, colour);
        }
    }
    if (changed) MarkChanged(layer, RangeRect(columns, rows, layer));
}

// Each channel is judged alone, alpha included: at tolerance 10 a pixel off by 10 in all four
// matches, one off by 11 in a single channel does not. Fully transparent pixels with different
// colour bytes can therefore differ.
bool ColorMatch(const Rgba& pixel, const Rgba& reference, uint8_t tolerance) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(static_cast<int>(pixel[i]) - static_cast<int>(reference[i])) > tolerance) return false;
    }
    return true;
}

void FloodFill(Layer& layer, int32_t x, int32_t y, const Rgba& fill, uint8_t tolerance, SelectionMask mask) {
    const std::optional<size_t> start = PixelOffset(layer, x, y);
    if (!start || !Selected(mask, layer, x, y)) return;
    // Copied out before anything is written, since the start pixel is itself overwritten.
    Rgba target;
    std::copy_n(layer.Pixels.begin() + static_cast<std::ptrdiff_t>(*start), 4, target.begin());
    // The fill colour does not match the target, so a filled pixel never
    // matches again: the pixels themselves record where the fill has been,
    // and no visited map is needed.
    if (ColorMatch(target, fill, tolerance)) return;

    const auto fillable = [&](int64_t column, int64_t row) {
        const std::optional<size_t> offset = PixelOffset(layer, column, row);
        if (!offset || !Selected(mask, layer, column, row)) return false;
        Rgba pixel;
        std::copy_n(layer.Pixels.begin() + static_cast<std::ptrdiff_t>(*offset), 4, pixel.begin());
        return ColorMatch(pixel, target, tolerance);
    };
    // Pending work is one seed per run of fillable pixels next to a filled
    // run, not one entry per pixel.
    struct Seed {
        int64_t X;
        int64_t Y;
    };
    std::vector<Seed> seeds{{x, y}};
    // Marking before the loop is accurate: the start pixel is selected and matches itself, so at
    // least one pixel will be written.
    MarkChanged(layer);
    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        // Another run may have filled this pixel after the seed was pushed.
        if (!fillable(seed.X, seed.Y)) continue;
        // Both ends are found before the row is written, as filled pixels no longer count as
        // fillable.
        int64_t left = seed.X;
        while (fillable(left - 1, seed.Y)) --left;
        int64_t right = seed.X;
        while (fillable(right + 1, seed.Y)) ++right;
        for (int64_t column = left; column <= right; ++column) WritePixel(layer, column, seed.Y, fill);
        // Rows off the layer need no test here because fillable refuses them. If columns 2 to 4
        // and 6 are open in a neighbouring row, it gets seeds at 2 and 6; a run reaching past left
        // or right is widened when its seed is popped.
        for (const int64_t row : {seed.Y - 1, seed.Y + 1}) {
            bool inRun = false;
            for (int64_t column = left; column <= right; ++column) {
                const bool open = fillable(column, row);
                if (open && !inRun) seeds.push_back({column, row});
                inRun = open;
            }
        }
    }
}

// Replaces the bytes without blending and consults no selection. The coordinates are widened
// before 1 is added, so the largest int32_t does not overflow.
void SetPixel(Layer& layer, int32_t x, int32_t y, const Rgba& rgba) {
    if (WritePixel(layer, x, y, rgba))
        MarkChanged(layer, PixelRect::Clamped(x, y, int64_t{x} + 1, int64_t{y} + 1, layer.Width, layer.Height));
}

void CompositeStrokeScratch(Layer& layer, std::span<const uint8_t> base, std::span<const uint8_t> scratch, uint32_t x0,
                            uint32_t y0, uint32_t x1, uint32_t y1, float opacity, bool erase, BlendMode mode) {
    if (layer.Width == 0 || layer.Height == 0) return;
    const uint32_t columnFrom = std::min(layer.Width, x0);
    const uint32_t columnTo = std::min(layer.Width, x1);
    const uint32_t rowFrom = std::min(layer.Height, y0);
    const uint32_t rowTo = std::min(layer.Height, y1);
    // An empty or inverted region leaves here, before the layer is marked.
    if (columnFrom >= columnTo || rowFrom >= rowTo) return;
    // NaN is handled apart because clamp would pass it through; it becomes 0, which draws nothing.
    opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    // The shortest of the three buffers bounds them all, so one comparison per offset covers both
    // reads and the write.
    const size_t limit = std::min({layer.Pixels.size(), base.size(), scratch.size()});
    // Taken once, before the rows run in parallel (a first write may copy).
    uint8_t* const pixels = layer.Pixels.data();
    // A live stroke writes a region of the brush's reach after every
    // segment: large brushes cover millions of pixels, each row on its own.
    ParallelFor(
        rowFrom, rowTo,
        [&](int64_t firstRow, int64_t endRow) {
            for (int64_t y = firstRow; y < endRow; ++y) {
                // Plain painting takes a whole row in one call, with the count cut to the pixels
                // that fit within limit. Erasing and the other blend modes go pixel by pixel
                // below.
                if (!erase && mode == BlendMode::Normal) {
                    const uint64_t start = (static_cast<uint64_t>(y) * layer.Width + columnFrom) * 4;
                    if (start + 4 > limit) continue;
                    const auto count =
                        static_cast<int32_t>(std::min<uint64_t>(columnTo - columnFrom, (limit - start) / 4));
                    DabOps::CompositeScratchRowOver(base.data() + start, scratch.data() + start, pixels + start, count,
                                                    opacity);
                    continue;
                }
                for (uint32_t x = columnFrom; x < columnTo; ++x) {
                    const uint64_t offset = (static_cast<uint64_t>(y) * layer.Width + x) * 4;
                    if (offset + 4 > limit) continue;
                    const uint8_t* from = base.data() + offset;
                    const uint8_t* stroke = scratch.data() + offset;
                    uint8_t* pixel = pixels + offset;
                    const float a = static_cast<float>(stroke[3]) / 255.0f * opacity;
                    // Where the stroke left no alpha, the layer's current pixel stays; it is not
                    // reset to the base.
                    if (a <= 0.0f) continue;
                    if (erase) {
                        // Alpha is scaled from the base, not from the current pixel, so repeating
                        // the call does not erase deeper: base alpha 200 with a = 0.5 gives 100
                        // each time.
                        std::copy_n(from, 3, pixel);
                        pixel[3] = RoundToByte(static_cast<float>(from[3]) * (1.0f - a));
                        continue;
                    }
                    // The opacity is already folded into this alpha, hence the 1.0f in the blend:
                    // scratch alpha 128 at opacity 0.5 becomes 64.
                    const Rgba source{stroke[0], stroke[1], stroke[2], RoundToByte(a * 255.0f)};
                    BlendOps::BlendPixelsInto(std::span(from, 4), source, mode, nullptr, 1.0f, std::span(pixel, 4));
                }
            }
        },
        16);
    MarkChanged(layer);
}

}  // namespace zamo::DrawOps
