/*
 * Turns the vector masks and fill blocks of PSD layers into pixels: parsers read big-endian path
 * records and descriptors into plain structures, and rasterizers draw from those into a layer's
 * RGBA buffer. Paths arrive as fractions of the canvas, are flattened to polylines, scaled to
 * canvas pixels and turned into a plane of 8-bit coverage, which then scales the fill's alpha.
 * Solid, gradient and pattern fills share one rasterizer and differ in the paint callback they
 * hand it. Embedded patterns are parsed on their own and matched to effects by id first, then by
 * name. Data kept beside the pixels for effects and strokes is stamped with the layer's content
 * generation at that moment.
 */
#include "io/psd/PsdFillLayers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "fx/EffectGenerators.h"
#include "fx/FxHelpers.h"
#include "io/psd/PsdAdjustments.h"
#include "io/psd/PsdEffectFields.h"
#include "io/psd/PsdReader.h"

namespace zamo::psd::PsdFillLayers {

namespace {
// Buffer and size change together, so that Pixels keeps holding Width x Height x 4 bytes, the size
// other functions here check before they index it. The offset is left alone, so each caller sets
// its own.
void SetPixels(Layer& layer, uint32_t width, uint32_t height, std::vector<uint8_t> pixels) {
    layer.Pixels = std::move(pixels);
    layer.Width = width;
    layer.Height = height;
    layer.MarkContentChanged();
}
}  // namespace

namespace {

// A cubic segment flattened into this many lines: the mask's curves (ellipses,
// rounded corners) keep their shape instead of becoming polygons through their anchors.
constexpr int CurveSteps = 16;

// Points are {x, y} as fractions of the canvas. The curve from knot a to knot b is shaped by
// a.Leaving and b.Preceding; a.Preceding belongs to the curve that arrives at a.
struct Knot {
    std::array<float, 2> Preceding, Anchor, Leaving;
};

// An open subpath ends at its last anchor; the fill joins it to the first
// with a straight edge.
Subpath Flatten(const std::vector<Knot>& knots, bool open) {
    Subpath out;
    // Each segment gives its points at t = 0, 1/16 up to 15/16 and leaves out its end, which the
    // next segment gives as its start, so no point comes twice. Four closed knots make 64 points;
    // four open ones make 3 x 16 + 1 = 49.
    for (size_t i = 0; i < knots.size(); ++i) {
        const Knot& a = knots[i];
        if (open && i + 1 == knots.size()) {
            out.push_back(a.Anchor);
            break;
        }
        // The modulo closes the path: after the last knot comes the first one again. An open path
        // has already left the loop by then.
        const Knot& b = knots[(i + 1) % knots.size()];
        for (int step = 0; step < CurveSteps; ++step) {
            // The weights below are the cubic Bernstein polynomials. At step 0, u is 1 and t is 0,
            // so the first point is exactly the anchor.
            const float t = static_cast<float>(step) / CurveSteps, u = 1 - t;
            std::array<float, 2> p{};
            for (size_t c = 0; c < 2; ++c)
                p[c] = u * u * u * a.Anchor[c] + 3 * u * u * t * a.Leaving[c] + 3 * u * t * t * b.Preceding[c] +
                       t * t * t * b.Anchor[c];
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace

// The flags sit in bytes 4 to 7 and the path records follow in steps of 26 bytes. Data shorter
// than 8 bytes gives a default mask without paths, which the rasterizers treat as no shape at all.
VectorMask ParseVectorMask(std::span<const uint8_t> data) {
    VectorMask mask;
    if (data.size() <= 7) return mask;
    const uint32_t flags = LoadU32BE(data.data() + 4);
    // Bit 0 inverts and bit 2 disables, so a flags value of 5 sets both.
    mask.Inverted = flags & 1;
    mask.Disabled = flags & 4;
    // An open subpath fills as though its ends were joined, as a closed one.
    std::vector<std::vector<Knot>> subpaths;
    // These lists grow together with subpaths, one entry for each length record, so an index means
    // the same subpath in all three.
    std::vector<bool> open;
    std::vector<int16_t> operations;
    size_t expected = 0;
    // The subtraction cannot wrap: at starts at 8 with at least 8 bytes present, and moves on by
    // 26 only when 26 bytes were left. With 60 bytes the records start at 8 and 34; a shorter tail
    // is ignored.
    for (size_t at = 8; data.size() - at >= 26; at += 26) {
        const uint16_t selector = LoadU16BE(data.data() + at);
        if (selector == 0 || selector == 3) {
            subpaths.emplace_back();
            open.push_back(selector == 3);
            // Read as signed, so that 0xFFFF becomes -1, the mark by which BuildPolygonCoverage
            // joins a subpath to the shape before it.
            operations.push_back(static_cast<int16_t>(LoadU16BE(data.data() + at + 4)));
            // The number of knots this subpath announces; further knot records are dropped once it
            // is reached.
            expected = LoadU16BE(data.data() + at + 2);
        } else if (selector == 8) {
            mask.FillAll = LoadU16BE(data.data() + at + 2) != 0;
        } else if (selector == 1 || selector == 2 || selector == 4 || selector == 5) {
            // A knot ahead of the first length record has no subpath to go to, and one beyond the
            // announced count is surplus. Both are skipped, and the loop still steps to the next
            // record.
            if (subpaths.empty() || subpaths.back().size() >= expected) continue;
            const auto point = [&](size_t o) {
                const auto fixed = [&](size_t f) {
                    // Signed fixed point with 24 fraction bits: 0x01000000 is 1.0, the full canvas
                    // side, and 0x00800000 is 0.5. The signed cast keeps points left of or above
                    // the canvas negative.
                    return static_cast<float>(static_cast<int32_t>(LoadU32BE(data.data() + at + f)) / 16777216.0);
                };
                return std::array<float, 2>{fixed(o + 4), fixed(o)};  // stored vertical, then horizontal
            };
            // Three points of 8 bytes each follow the 2-byte selector: the handle before the
            // anchor, the anchor, and the handle after it, which ends the record at byte 26.
            subpaths.back().push_back({point(2), point(10), point(18)});
        }
    }
    // A subpath without knots is left out together with its operation, so Paths and Operations
    // keep equal lengths and matching indices.
    for (size_t i = 0; i < subpaths.size(); ++i) {
        if (subpaths[i].empty()) continue;
        mask.Paths.push_back(Flatten(subpaths[i], open[i]));
        mask.Operations.push_back(operations[i]);
    }
    // The initial fill reveals everything in a mask without subpaths, and is
    // what a first subpath that subtracts, intersects or excludes works on; a
    // first subpath that combines starts from an empty mask.
    mask.FillAll = mask.FillAll && (mask.Paths.empty() || mask.Operations.front() != 1);
    return mask;
}

// Gives NaN for a missing field, a field of another type or a unit value without a known unit, so
// callers tell absence from a real 0 with std::isnan. Comparing the result with a number does not
// detect absence.
float ReadFloatField(const DescriptorField* field) {
    constexpr float Missing = std::numeric_limits<float>::quiet_NaN();
    if (!field) return Missing;
    if (const auto* u = field->As<UnitFloatStructure>()) return u->Unit == UnitKind::None ? Missing : float(u->Value);
    if (const auto* d = field->As<double>()) return static_cast<float>(*d);
    if (const auto* i = field->As<int32_t>()) return static_cast<float>(*i);
    if (const auto* l = field->As<FieldLargeInteger>()) return static_cast<float>(l->Value);
    return Missing;
}

// All three components have to be present; one missing gives none, which is how
// ReadGradientStopColor knows to try the other colour models.
std::optional<std::array<uint8_t, 3>> ReadRgbFromDescriptor(const DescriptorStructure& d) {
    const float v[3] = {ReadFloatField(d.Find("Rd  ")), ReadFloatField(d.Find("Grn ")), ReadFloatField(d.Find("Bl  "))};
    std::array<uint8_t, 3> rgb{};
    for (size_t i = 0; i < 3; ++i) {
        if (std::isnan(v[i])) return std::nullopt;
        // Rounds to nearest, with halves going to the even neighbour in the default rounding mode
        // (126.5 gives 126, 127.5 gives 128). The clamp comes before the cast because converting
        // an out-of-range float to an integer is undefined.
        rgb[i] = static_cast<uint8_t>(std::clamp(std::nearbyint(v[i]), 0.0f, 255.0f));
    }
    return rgb;
}

// Reads RGB colours only; ParseSolidColourOfAnyModel takes the other models. The first four bytes
// have to hold version 16, and the descriptor starts right after them. Nothing is caught here, so
// a parser exception reaches the caller.
std::optional<std::array<uint8_t, 3>> ParseSolidColorDescriptor(std::span<const uint8_t> data) {
    if (data.size() < 4 || LoadU32BE(data.data()) != 16) return std::nullopt;
    SliceCursor cursor(data, 4);
    const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(cursor);
    const DescriptorStructure* colour = d.Child("Clr ");
    return colour ? ReadRgbFromDescriptor(*colour) : std::nullopt;
}

std::pair<std::vector<Subpath>, Bounds> ScaleVectorMaskToCanvas(const std::vector<Subpath>& paths, int32_t width,
                                                                int32_t height) {
    // The bounds start inside out, so the first point sets all four sides. Without any point they
    // stay that way, which is why callers test the returned list for being empty before they use
    // the bounds.
    Bounds b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
             -std::numeric_limits<float>::max()};
    std::vector<Subpath> scaled;
    for (const Subpath& path : paths) {
        Subpath s;
        for (const auto& p : path) {
            // Fractions become canvas pixels: 0.25 on a canvas 800 pixels wide is x = 200. Values
            // below 0 or above 1 land outside the canvas and are kept.
            const float x = p[0] * static_cast<float>(width), y = p[1] * static_cast<float>(height);
            b.MinX = std::min(b.MinX, x), b.MinY = std::min(b.MinY, y);
            b.MaxX = std::max(b.MaxX, x), b.MaxY = std::max(b.MaxY, y);
            s.push_back({x, y});
        }
        // Fewer than three points enclose no area.
        if (s.size() >= 3) scaled.push_back(std::move(s));
    }
    return {std::move(scaled), b};
}

// Gives one coverage byte for each pixel of the width x height rectangle whose top left corner is
// canvas pixel (x0, y0); the points are in canvas pixels too. Shapes are combined in file order,
// and a subpath without an entry in operations is combined (1). Inversion comes last, over the
// finished result.
std::vector<uint8_t> BuildPolygonCoverage(const std::vector<Subpath>& scaled, bool inverted, int32_t x0, int32_t y0,
                                          int32_t width, int32_t height, std::span<const int16_t> operations,
                                          bool fillAll) {
    // Four sub-scanlines per row with exact span ends: soft edges like the
    // anti-aliased pixels the file stores beside the mask.
    constexpr int Rows = 4;
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The starting plane stands for what is there before the first shape, which matters for the
    // first shape's operation: subtracting from 0 leaves 0, while subtracting from 255 cuts a
    // hole.
    std::vector<uint8_t> coverage(area, fillAll ? 255 : 0), shape(area);
    std::vector<float> crossings, row(static_cast<size_t>(width));
    std::vector<uint8_t> component;
    int16_t componentOp = 1;
    // Merges the shape waiting in component into coverage and empties it, so that no shape is
    // applied twice. The first call finds nothing waiting.
    auto flush = [&] {
        if (component.empty()) return;
        for (size_t i = 0; i < area; ++i) {
            const int c = component[i], o = coverage[i];
            int v;
            // With o = 255 already there and c = 64 from the shape, excluding gives 191,
            // subtracting 191, intersecting 64 and combining 255. With o = 0, excluding gives 64
            // and subtracting 0.
            switch (componentOp) {
                case 0: v = std::abs(o - c); break;       // exclude the overlap
                case 2: v = std::min(o, 255 - c); break;  // subtract
                case 3: v = std::min(o, c); break;        // intersect
                default: v = std::max(o, c); break;       // combine
            }
            coverage[i] = static_cast<uint8_t>(v);
        }
        component.clear();
    };
    // A subpath marked -1 belongs to the shape before it: the subpaths of a
    // shape are filled together, even-odd (a ring's inner outline makes its
    // hole, as the stored pixels of such shapes show), and each shape is then
    // combined with what is there by its own operation.
    for (size_t index = 0; index < scaled.size();) {
        // Operations {1, -1, 2} make two groups: the first two subpaths are filled as one shape
        // and combined, then the third is subtracted.
        size_t end = index + 1;
        while (end < scaled.size() && end < operations.size() && operations[end] == -1) ++end;
        const int16_t op = index < operations.size() ? operations[index] : int16_t{1};
        // Cleared for each group, since rows the group does not touch are never written below and
        // have to read as 0.
        std::fill(shape.begin(), shape.end(), 0);
        float minY = std::numeric_limits<float>::max(), maxY = -minY;
        for (size_t p = index; p < end; ++p)
            for (const auto& q : scaled[p]) minY = std::min(minY, q[1]), maxY = std::max(maxY, q[1]);
        // Rows outside the canvas count too: the layer keeps its pixels there.
        const int64_t first = std::max<int64_t>(y0, static_cast<int64_t>(std::floor(minY)));
        // Rows are clipped to the plane. A shape wholly above or below it makes last smaller than
        // first, so shape stays 0. It still goes through flush, because intersecting with nothing
        // has to clear the coverage.
        const int64_t last = std::min<int64_t>(static_cast<int64_t>(std::ceil(maxY)), int64_t{y0} + height - 1);
        for (int64_t y = first; y <= last; ++y) {
            std::fill(row.begin(), row.end(), 0.0f);
            bool any = false;
            for (int sub = 0; sub < Rows; ++sub) {
                // Samples at the middle of each quarter row: y + 0.125, 0.375, 0.625 and 0.875.
                const float line = static_cast<float>(y) + (sub + 0.5f) / Rows;
                crossings.clear();
                for (size_t p = index; p < end; ++p) {
                    const Subpath& path = scaled[p];
                    for (size_t j = 0; j < path.size(); ++j) {
                        const auto& a = path[j];
                        const auto& b = path[(j + 1) % path.size()];
                        // One end of an edge counts and the other does not, so a line through a
                        // vertex the outline passes gives one crossing instead of two. Horizontal
                        // edges never match, which also keeps the divisor b[1] - a[1] from being
                        // zero.
                        if ((a[1] <= line && b[1] > line) || (b[1] <= line && a[1] > line))
                            crossings.push_back(a[0] + (line - a[1]) / (b[1] - a[1]) * (b[0] - a[0]));
                    }
                }
                if (crossings.size() < 2) continue;
                std::sort(crossings.begin(), crossings.end());
                // Sorted crossings pair up as enter and leave, across all subpaths of the group.
                // Crossings at 10, 20, 30 and 50 fill 10 to 20 and 30 to 50, so the part between
                // 20 and 30 stays a hole.
                for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                    // The span moves from canvas to plane coordinates and is cut to 0..width, so
                    // that the casts below cannot give a column outside the row.
                    const float from = std::max(crossings[k] - static_cast<float>(x0), 0.0f);
                    const float to = std::min(crossings[k + 1] - static_cast<float>(x0), static_cast<float>(width));
                    if (to <= from) continue;
                    any = true;
                    // The first and last pixel the span touches. A span from 2.25 to 4.5 covers
                    // pixels 2, 3 and 4 by 0.75, 1 and 0.5, and each share is divided by Rows,
                    // since four sub-scanlines add up to one full pixel.
                    const int64_t a = static_cast<int64_t>(from), b = static_cast<int64_t>(std::ceil(to)) - 1;
                    for (int64_t x = a; x <= b && x < width; ++x) {
                        const float l = std::max(from, static_cast<float>(x));
                        const float r = std::min(to, static_cast<float>(x + 1));
                        if (r > l) row[static_cast<size_t>(x)] += (r - l) / Rows;
                    }
                }
            }
            // No span reached this row, so its zeros in shape already stand.
            if (!any) continue;
            uint8_t* out = shape.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(width);
            for (int32_t x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>(std::clamp(std::lround(row[size_t(x)] * 255), 0L, 255L));
        }
        flush();
        // A copy, since shape is cleared and drawn again for the next group while this one waits
        // for its flush.
        component = shape;
        // Only the very first group can start with -1, because the loop above takes in every later
        // one. With no shape before it to join, it is combined.
        componentOp = op == -1 ? int16_t{1} : op;
        index = end;
    }
    // The last shape is still waiting when the loop ends.
    flush();
    if (inverted)
        for (uint8_t& c : coverage) c = static_cast<uint8_t>(255 - c);
    return coverage;
}

// Blurs in place and keeps the size, so anything blurred past the edge of the plane is lost;
// callers that need it enlarge the plane first. The first test is written as a negation so that
// NaN is refused as well. A plane that does not match its size stays as it is.
void FeatherPlane(std::vector<uint8_t>& plane, int64_t width, int64_t height, double feather) {
    if (!(feather > 0) || !std::isfinite(feather) || width <= 0 || height <= 0 ||
        plane.size() != static_cast<size_t>(width) * static_cast<size_t>(height) || width > INT32_MAX ||
        height > INT32_MAX)
        return;
    // The format's feather is the blur's standard deviation, in pixels.
    const auto blurred =
        FxHelpers::GaussianBoxBlurF32(FxHelpers::ToFloats(plane), static_cast<int32_t>(width),
                                      static_cast<int32_t>(height), 3, static_cast<float>(std::min(feather, 1000.0)));
    // Rounds back to whole samples and clamps, as the blur works in floats.
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = static_cast<uint8_t>(std::clamp(std::lround(blurred[i]), 0L, 255L));
}

namespace {

// What a vector mask lets through: its coverage feathered, then lifted by
// its density.
void FinishVectorCoverage(const Layer& layer, std::vector<uint8_t>& coverage, int64_t width, int64_t height) {
    // An unset feather counts as 0 and an unset density as 255, and both leave the plane alone.
    // The blur comes first, so it works on the plain coverage instead of on values the density has
    // already changed.
    FeatherPlane(coverage, width, height, layer.VectorMaskFeather.value_or(0));
    if (layer.VectorMaskDensity.value_or(255) != 255)
        for (uint8_t& c : coverage) c = Layer::ApplyMaskDensity(c, layer.VectorMaskDensity);
}

// True when the fill can show beyond the outline, which rules out a buffer cut to the shape's
// bounds. RasterizeFillLayer and SpreadStoredShapeLayer both decide by it.
bool SoftensVectorMask(const Layer& layer) {
    return layer.VectorMaskDensity.value_or(255) != 255 || layer.VectorMaskFeather.value_or(0) > 0;
}

// The signs are tested before the casts, as a negative side would turn into a huge unsigned
// number. Two positive 32-bit sides times 4 still fit 64 bits, so the product cannot wrap.
bool CanvasFits(int32_t canvasWidth, int32_t canvasHeight) {
    return canvasWidth > 0 && canvasHeight > 0 &&
           uint64_t(canvasWidth) * uint64_t(canvasHeight) * 4 <= Layer::MaxPixelBytes;
}

}  // namespace

// Draws either a buffer cut to the shape's bounds or one the size of the canvas. The paint
// callback gets the buffer's origin and size in canvas pixels and writes RGBA into pixels, and the
// coverage then scales that alpha. Every early return leaves the layer unchanged. mask->Disabled
// is not read here, so a disabled mask still shapes the fill unless the caller passes null.
void RasterizeFillLayer(Layer& layer, const VectorMask* mask, const FillPaint& paint, int32_t canvasWidth,
                        int32_t canvasHeight, int32_t left, int32_t top) {
    // A mask that lets part of the fill through outside its shape, or blurs
    // its edge, shows the fill beyond the shape's bounds: that fill covers
    // the canvas.
    if (mask && !mask->Paths.empty() && !mask->FillAll && !mask->Inverted && !SoftensVectorMask(layer)) {
        const auto [scaled, b] = ScaleVectorMaskToCanvas(mask->Paths, canvasWidth, canvasHeight);
        if (scaled.empty()) return;
        // One spare pixel on each side. Bounds from 10.3 to 20.6 give x0 = 9 and a right edge of
        // 22, so w is 13.
        const int64_t x0 = static_cast<int64_t>(std::floor(b.MinX)) - 1;
        const int64_t y0 = static_cast<int64_t>(std::floor(b.MinY)) - 1;
        const int64_t w = static_cast<int64_t>(std::ceil(b.MaxX)) + 1 - x0;
        const int64_t h = static_cast<int64_t>(std::ceil(b.MaxY)) + 1 - y0;
        // A mask reaching far outside the canvas must not size a huge layer.
        if (w < 1 || h < 1 || uint64_t(w) * uint64_t(h) * 4 > Layer::MaxPixelBytes) return;
        const auto coverage =
            BuildPolygonCoverage(scaled, false, int32_t(x0), int32_t(y0), int32_t(w), int32_t(h), mask->Operations);
        std::vector<uint8_t> pixels(coverage.size() * 4, 0);
        paint(x0, y0, w, h, pixels);
        // Pixels outside the shape lose their colour along with their alpha. Elsewhere the product
        // is cut down to a whole number: alpha 200 under coverage 128 gives 25600 / 255 = 100.
        for (size_t i = 0; i < coverage.size(); ++i) {
            uint8_t* p = pixels.data() + 4 * i;
            if (!coverage[i])
                p[0] = p[1] = p[2] = p[3] = 0;
            else
                p[3] = static_cast<uint8_t>(p[3] * coverage[i] / 255);
        }
        // The buffer starts at (x0, y0), so the offset has to be set to the same corner or the
        // shape would be drawn shifted.
        SetPixels(layer, uint32_t(w), uint32_t(h), std::move(pixels));
        layer.OffsetX = static_cast<float>(x0);
        layer.OffsetY = static_cast<float>(y0);
        return;
    }
    // A canvas too large for one layer buffer is not filled.
    if (!CanvasFits(canvasWidth, canvasHeight)) return;
    // Without a mask the fill covers the canvas; a mask that starts full or is
    // inverted covers it too, less its shapes.
    std::vector<uint8_t> coverage;
    // From here on an empty coverage means that nothing limits the fill: there is no mask, it has
    // no paths, or no path is left after scaling. The alpha then stays as painted.
    if (mask && !mask->Paths.empty()) {
        const auto [scaled, b] = ScaleVectorMaskToCanvas(mask->Paths, canvasWidth, canvasHeight);
        if (!scaled.empty())
            coverage = BuildPolygonCoverage(scaled, mask->Inverted, 0, 0, canvasWidth, canvasHeight, mask->Operations,
                                            mask->FillAll);
        if (!coverage.empty()) FinishVectorCoverage(layer, coverage, canvasWidth, canvasHeight);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight) * 4);
    paint(0, 0, canvasWidth, canvasHeight, pixels);
    if (!coverage.empty())
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i + 3] = static_cast<uint8_t>(pixels[i + 3] * coverage[i / 4] / 255);
    SetPixels(layer, uint32_t(canvasWidth), uint32_t(canvasHeight), std::move(pixels));
    // Coverage was worked out in canvas positions, so a masked buffer has to sit at the canvas
    // origin. Only an unmasked fill takes the caller's left and top.
    layer.OffsetX = coverage.empty() ? static_cast<float>(left) : 0.0f;
    layer.OffsetY = coverage.empty() ? static_cast<float>(top) : 0.0f;
}

void RasterizeShapeLayer(Layer& layer, const VectorMask* mask, std::array<uint8_t, 3> rgb, int32_t canvasWidth,
                         int32_t canvasHeight, int32_t left, int32_t top) {
    // The position is ignored, since the colour is the same everywhere. Alpha is set to 255, so
    // that the coverage alone makes the edge.
    const FillPaint solid = [rgb](int64_t, int64_t, int64_t, int64_t, std::vector<uint8_t>& pixels) {
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = rgb[0], pixels[i + 1] = rgb[1], pixels[i + 2] = rgb[2], pixels[i + 3] = 255;
    };
    RasterizeFillLayer(layer, mask, solid, canvasWidth, canvasHeight, left, top);
}

// For a shape that has a stored bitmap: its alpha serves as the coverage instead of the path, and
// the layer grows to the canvas so that feather and density have room to show. False means the
// layer was not touched, because nothing softens the mask, the canvas is too large or the buffer
// does not match its size.
bool SpreadStoredShapeLayer(Layer& layer, std::array<uint8_t, 3> rgb, int32_t canvasWidth, int32_t canvasHeight) {
    if (!SoftensVectorMask(layer) || !CanvasFits(canvasWidth, canvasHeight) || layer.Width > INT32_MAX ||
        layer.Height > INT32_MAX ||
        layer.Pixels.size() != static_cast<size_t>(layer.Width) * static_cast<size_t>(layer.Height) * 4)
        return false;
    // The stored alpha is the shape's coverage, placed on the canvas.
    const auto cw = static_cast<size_t>(canvasWidth), ch = static_cast<size_t>(canvasHeight);
    std::vector<uint8_t> coverage(cw * ch, 0);
    const int64_t ox = Layer::WholePixels(layer.OffsetX), oy = Layer::WholePixels(layer.OffsetY);
    const uint8_t* stored = layer.Pixels.data();
    // Copies the overlap of layer and canvas only. With ox = -5, canvas column 0 reads stored
    // column 5, and stored columns 0 to 4 are dropped.
    for (int64_t y = std::max<int64_t>(0, oy); y < std::min<int64_t>(canvasHeight, oy + layer.Height); ++y)
        for (int64_t x = std::max<int64_t>(0, ox); x < std::min<int64_t>(canvasWidth, ox + layer.Width); ++x)
            coverage[static_cast<size_t>(y) * cw + static_cast<size_t>(x)] =
                stored[4 * (static_cast<size_t>(y - oy) * layer.Width + static_cast<size_t>(x - ox)) + 3];
    FinishVectorCoverage(layer, coverage, canvasWidth, canvasHeight);
    std::vector<uint8_t> pixels(cw * ch * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        uint8_t* p = pixels.data() + 4 * i;
        // The colour is written for every pixel, because feather and density can reveal fill where
        // the stored bitmap had none to take it from.
        p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = coverage[i];
    }
    SetPixels(layer, uint32_t(canvasWidth), uint32_t(canvasHeight), std::move(pixels));
    layer.OffsetX = layer.OffsetY = 0.0f;
    return true;
}

// Blurs the user mask into its samples and enlarges its rectangle by the blur's reach. When a test
// fails the mask and its feather value both stay, so the feather is still recorded as not applied.
void FeatherUserMask(Layer& layer) {
    const double feather = layer.UserMaskFeather.value_or(0);
    if (!(feather > 0) || !std::isfinite(feather) || !layer.Mask || !layer.MaskBounds) return;
    const LayerMaskBounds b = *layer.MaskBounds;
    const int64_t width = int64_t{b.Right} - b.Left, height = int64_t{b.Bottom} - b.Top;
    if (width <= 0 || height <= 0 || layer.Mask->size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    // The blur reaches three deviations beyond the rectangle, where the mask
    // holds its default colour.
    const int64_t margin = static_cast<int64_t>(std::ceil(3 * std::min(feather, 1000.0)));
    const int64_t w = width + 2 * margin, h = height + 2 * margin;
    // The samples are limited to the pixel count of the largest RGBA buffer, and each new edge has
    // to fit the 32-bit bounds before the casts below.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > Layer::MaxPixelBytes / 4 ||
        int64_t{b.Left} - margin < INT32_MIN || int64_t{b.Right} + margin > INT32_MAX ||
        int64_t{b.Top} - margin < INT32_MIN || int64_t{b.Bottom} + margin > INT32_MAX)
        return;
    // The border takes the default colour, so the blurred edge runs into what the mask shows
    // outside its rectangle.
    std::vector<uint8_t> plane(static_cast<size_t>(w) * static_cast<size_t>(h), layer.MaskDefaultColor);
    for (int64_t y = 0; y < height; ++y)
        std::memcpy(plane.data() + static_cast<size_t>((y + margin) * w + margin),
                    layer.Mask->data() + static_cast<size_t>(y * width), static_cast<size_t>(width));
    FeatherPlane(plane, w, h, feather);
    layer.Mask = std::move(plane);
    // The values go in as top, left, bottom, right.
    layer.MaskBounds = LayerMaskBounds{static_cast<int32_t>(b.Top - margin), static_cast<int32_t>(b.Left - margin),
                                       static_cast<int32_t>(b.Bottom + margin), static_cast<int32_t>(b.Right + margin)};
    // The mask now holds its feather; keeping the value would blur it twice.
    layer.UserMaskFeather.reset();
    layer.MarkContentChanged();
}

// When every stop is in the document's own model and its conversion is at hand, the colours are
// mixed in the document's channels and converted afterwards; otherwise they are mixed in RGB. The
// two give different colours between the stops. The channel count has to match the stop count,
// since the paint callback indexes both lists together.
void RasterizeGradientFillLayer(Layer& layer, const VectorMask* mask, const GradientFill& fill, int32_t canvasWidth,
                                int32_t canvasHeight, int32_t left, int32_t top, const DocumentChannels* document) {
    // The gradient spans what it fills: the shape's bounds, or the canvas
    // (Photoshop aligns a fill's gradient with its layer).
    const bool own = document && document->ToRgb && !fill.Gradient.Noise && fill.Stored.Model == document->Model &&
                     fill.Stored.Channels.size() == fill.Gradient.ColorStops.size();
    const FillPaint gradient = [&](int64_t, int64_t, int64_t w, int64_t h, std::vector<uint8_t>& pixels) {
        // Full coverage, because the shape is not known here; RasterizeFillLayer cuts the result
        // afterwards.
        const std::vector<uint8_t> full(static_cast<size_t>(w * h), 255);
        auto render = [&](const GradientDef& def) {
            return EffectGenerators::GenerateGradientOverlay(
                full, static_cast<int32_t>(w), static_cast<int32_t>(h), def, fill.Reverse, fill.Gradient.Angle,
                fill.Gradient.Scale, fill.OffsetHorizontal, fill.OffsetVertical, true);
        };
        if (!own) {
            pixels = render(fill.Gradient);
            return;
        }
        // The stops mix in the document's channels: the first three in one
        // pass, a fourth (black ink) in a second.
        GradientDef first = fill.Gradient, fourth = fill.Gradient;
        // A stop stored as {200, 100, 50, 30} becomes the colour (200, 100, 50) in the first
        // gradient and the grey (30, 30, 30) in the fourth. Positions, midpoints and transparency
        // are the same in both copies.
        for (size_t i = 0; i < first.ColorStops.size(); ++i) {
            const std::array<uint8_t, 4>& c = fill.Stored.Channels[i];
            first.ColorStops[i].Color = Rgba{c[0], c[1], c[2], 255};
            fourth.ColorStops[i].Color = Rgba{c[3], c[3], c[3], 255};
        }
        pixels = render(first);
        // Only CMYK has a fourth channel; the other models skip the second pass, and 0 fills their
        // fourth byte below.
        const std::vector<uint8_t> black = document->Model == StopModel::Cmyk ? render(fourth) : std::vector<uint8_t>{};
        std::vector<uint8_t> channels(pixels.size());
        // Puts the two passes together into four channels a pixel. The black pass is grey, so its
        // first byte is enough. pixels still holds the first pass, alpha included, when the
        // conversion writes to it.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            std::memcpy(channels.data() + i, pixels.data() + i, 3);
            channels[i + 3] = black.empty() ? 0 : black[i];
        }
        document->ToRgb(channels, pixels);
    };
    RasterizeFillLayer(layer, mask, gradient, canvasWidth, canvasHeight, left, top);
}

void RasterizePatternFillLayer(Layer& layer, const VectorMask* mask, const PatternFill& fill,
                               const EmbeddedPattern& pattern, int32_t canvasWidth, int32_t canvasHeight, int32_t left,
                               int32_t top) {
    if (pattern.Width <= 0 || pattern.Height <= 0 ||
        pattern.Rgba.size() != static_cast<size_t>(pattern.Width) * static_cast<size_t>(pattern.Height) * 4)
        return;
    // The scale is a percentage: at 50 a pattern 64 pixels wide repeats every 32. Zero, negative
    // and non-finite scales count as 100, which also keeps the division below from being by zero.
    const double scale = std::isfinite(fill.Scale) && fill.Scale > 0 ? fill.Scale / 100.0 : 1.0;
    const double phaseX = std::isfinite(fill.PhaseX) ? fill.PhaseX : 0,
                 phaseY = std::isfinite(fill.PhaseY) ? fill.PhaseY : 0;
    // Brings any position into 0..size - 1. The remainder in C++ takes the sign of the dividend,
    // so with size 8 a position of -1 gives -1 and needs the added size to become 7.
    auto wrap = [](double v, int32_t size) {
        const auto i = static_cast<int64_t>(std::floor(v));
        const int64_t m = i % size;
        return static_cast<size_t>(m < 0 ? m + size : m);
    };
    const FillPaint tile = [&](int64_t x0, int64_t y0, int64_t w, int64_t h, std::vector<uint8_t>& pixels) {
        for (int64_t y = 0; y < h; ++y) {
            // Adding y0 ties the tiles to the canvas instead of the shape's box, so moving the
            // shape does not move the pattern. The phase is taken off before the division and is
            // therefore in canvas pixels: row 10 with phase 4 and a scale of 2 reads pattern row
            // 3.
            const size_t py = wrap((static_cast<double>(y0 + y) - phaseY) / scale, pattern.Height);
            for (int64_t x = 0; x < w; ++x) {
                const size_t px = wrap((static_cast<double>(x0 + x) - phaseX) / scale, pattern.Width);
                // Takes the one nearest lower pattern pixel with no mixing of neighbours, its
                // alpha included.
                std::memcpy(pixels.data() + 4 * (y * w + x),
                            pattern.Rgba.data() + 4 * (py * static_cast<size_t>(pattern.Width) + px), 4);
            }
        }
    };
    RasterizeFillLayer(layer, mask, tile, canvasWidth, canvasHeight, left, top);
}

namespace {

// What the vector mask lets through over the layer's own rectangle; none
// when the layer holds no pixels or the mask no path.
std::optional<std::vector<uint8_t>> VectorMaskCoverage(const Layer& layer, const VectorMask& mask, int32_t canvasWidth,
                                                       int32_t canvasHeight) {
    // The buffer has to match its size, because callers read Pixels[4 * i + 3] for each index i of
    // the coverage this returns.
    if (mask.Paths.empty() || layer.Pixels.empty() || layer.Width == 0 || layer.Height == 0 ||
        layer.Width > INT32_MAX || layer.Height > INT32_MAX ||
        layer.Pixels.size() != static_cast<size_t>(layer.Width) * static_cast<size_t>(layer.Height) * 4)
        return std::nullopt;
    const auto [scaled, b] = ScaleVectorMaskToCanvas(mask.Paths, canvasWidth, canvasHeight);
    if (scaled.empty()) return std::nullopt;
    // The plane is the layer's own rectangle, so coverage sample i belongs to layer pixel i. The
    // part of the path outside the bitmap is cut away.
    auto coverage = BuildPolygonCoverage(scaled, mask.Inverted, static_cast<int32_t>(layer.OffsetX),
                                         static_cast<int32_t>(layer.OffsetY), static_cast<int32_t>(layer.Width),
                                         static_cast<int32_t>(layer.Height), mask.Operations, mask.FillAll);
    // A vector mask's density lets through what it hides, in part.
    FinishVectorCoverage(layer, coverage, layer.Width, layer.Height);
    return coverage;
}

}  // namespace

// Stores an outline beside the pixels without changing them: for each pixel the larger of the
// path's coverage and the layer's own alpha. False leaves any earlier EffectShape in place.
bool KeepPathShapeForEffects(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight) {
    if (mask.Disabled) return false;
    std::optional<std::vector<uint8_t>> shape = VectorMaskCoverage(layer, mask, canvasWidth, canvasHeight);
    if (!shape) return false;
    // Where the stored rim is fuller than the path's coverage the pixels are
    // the better measure of the outline.
    for (size_t i = 0; i < shape->size(); ++i) (*shape)[i] = std::max((*shape)[i], layer.Pixels[4 * i + 3]);
    // The generation records which state of the pixels the outline was worked out from.
    layer.EffectShape = Layer::EffectShapeAlpha{std::make_shared<const std::vector<uint8_t>>(std::move(*shape)),
                                                layer.ContentGeneration()};
    return true;
}

// Keeps the path's bounding box, in the layer's own pixels, as the frame for effects. Masks that
// are inverted or start full are refused, since what they show is not bounded by the path.
bool KeepPathFrameForEffects(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight) {
    if (mask.Disabled || mask.Inverted || mask.FillAll || mask.Paths.empty()) return false;
    const auto [scaled, b] = ScaleVectorMaskToCanvas(mask.Paths, canvasWidth, canvasHeight);
    // The test has to come before the casts below, as converting an infinite or NaN float to an
    // integer is undefined.
    if (scaled.empty() || !std::isfinite(b.MinX) || !std::isfinite(b.MinY) || !std::isfinite(b.MaxX) ||
        !std::isfinite(b.MaxY))
        return false;
    const int64_t left = Layer::WholePixels(layer.OffsetX), top = Layer::WholePixels(layer.OffsetY);
    // The box is rounded outwards and moved to the layer's origin: a left edge of 110.4 on a layer
    // at 100 gives x0 = 10.
    const int64_t x0 = static_cast<int64_t>(std::floor(b.MinX)) - left;
    const int64_t y0 = static_cast<int64_t>(std::floor(b.MinY)) - top;
    const int64_t x1 = static_cast<int64_t>(std::ceil(b.MaxX)) - left;
    const int64_t y1 = static_cast<int64_t>(std::ceil(b.MaxY)) - top;
    // A box that is empty or reaches past the bitmap is refused instead of being cut to it.
    if (x0 < 0 || y0 < 0 || x1 > int64_t{layer.Width} || y1 > int64_t{layer.Height} || x0 >= x1 || y0 >= y1)
        return false;
    layer.EffectFrame = Layer::EffectFrameBox{PixelRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                                                        static_cast<int32_t>(x1), static_cast<int32_t>(y1)},
                                              layer.ContentGeneration()};
    return true;
}

// Multiplies the mask into the layer's alpha for good. Each call does so again, so a second one
// would thin soft edges further. mask.Disabled is not read here, which leaves that decision to the
// caller.
bool ApplyVectorMaskAlpha(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight) {
    const std::optional<std::vector<uint8_t>> coverage = VectorMaskCoverage(layer, mask, canvasWidth, canvasHeight);
    if (!coverage) return false;
    const std::vector<uint8_t>& softened = *coverage;
    for (size_t i = 0; i < softened.size(); ++i)
        if (const uint8_t c = softened[i]; c != 255)
            layer.Pixels[4 * i + 3] = static_cast<uint8_t>(layer.Pixels[4 * i + 3] * c / 255);
    layer.MarkContentChanged();
    return true;
}

// The reverse of ApplyVectorMaskAlpha: finds an alpha plane that the mask takes down to what the
// layer shows now. One pixel without such an alpha gives none for the whole layer.
std::optional<std::vector<uint8_t>> AlphaUnderVectorMask(const Layer& layer, const VectorMask& mask,
                                                         int32_t canvasWidth, int32_t canvasHeight) {
    if (mask.Disabled) return std::nullopt;
    const std::optional<std::vector<uint8_t>> coverage = VectorMaskCoverage(layer, mask, canvasWidth, canvasHeight);
    if (!coverage) return std::nullopt;
    const PsdRoundTripPayload* p = layer.PsdRoundTrip ? &*layer.PsdRoundTrip : nullptr;
    const ExtraChannelPlane* kept = p && p->UnmaskedAlpha ? &p->UnmaskedAlpha->Plane : nullptr;
    // The kept alpha is used only when it lies over exactly the same pixels, at one byte a sample;
    // otherwise its index i would mean another pixel.
    if (kept &&
        (p->UnmaskedAlpha->Left != Layer::WholePixels(layer.OffsetX) ||
         p->UnmaskedAlpha->Top != Layer::WholePixels(layer.OffsetY) ||
         static_cast<uint64_t>(kept->Width) != layer.Width || static_cast<uint64_t>(kept->Height) != layer.Height ||
         kept->BytesPerSample != 1 || kept->Data.size() != coverage->size()))
        kept = nullptr;
    std::vector<uint8_t> alpha(coverage->size());
    for (size_t i = 0; i < alpha.size(); ++i) {
        const unsigned c = (*coverage)[i], shown = layer.Pixels[4 * i + 3];
        // The kept value is preferred because the division loses detail. An alpha of 200 under
        // coverage 10 shows as 7, and from that 7 the least fitting alpha would be 179. Where the
        // pixel was edited since, the product no longer matches and the value is worked out below.
        if (kept && kept->Data[i] * c / 255 == shown) {
            alpha[i] = kept->Data[i];
            continue;
        }
        // Nothing shows, so the alpha stays at the 0 it was created with.
        if (shown == 0) continue;
        // The least alpha the mask takes down to what shows, when that is
        // an alpha at all.
        if (c == 0) return std::nullopt;
        // Division rounded up: 100 shown under coverage 128 gives 200, and 200 * 128 / 255 is 100
        // again. With 120 shown under coverage 100 it gives 306, which no alpha byte can hold, so
        // the result is none.
        const unsigned least = (shown * 255 + c - 1) / c;
        if (least > 255 || least * c / 255 != shown) return std::nullopt;
        alpha[i] = static_cast<uint8_t>(least);
    }
    return alpha;
}

namespace {

using DescriptorAccessors::InkCoverageToByte;

// A stop's colour in RGB, with its model and its channels as a document of
// that model stores them.
struct StopColour {
    Rgba Rgb{};
    StopModel Model = StopModel::Rgb;
    // The fourth byte is 0 for the models other than CMYK.
    std::array<uint8_t, 4> Stored{};
};

uint8_t StoredByte(float v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); }

// Tries RGB, grey, Lab and CMYK in that order and takes the first whose components are all there.
// An incomplete set counts as not there.
std::optional<StopColour> ReadGradientStopColor(const DescriptorStructure& d) {
    if (const auto rgb = ReadRgbFromDescriptor(d)) {
        const Rgba c{(*rgb)[0], (*rgb)[1], (*rgb)[2], 255};
        return StopColour{c, StopModel::Rgb, {c[0], c[1], c[2], 0}};
    }
    // Grey documents store grey stops as a percentage of black ink.
    if (const float grey = ReadFloatField(d.Find("Gry ")); !std::isnan(grey)) {
        // The field counts ink while the document stores light, so the byte is inverted: more ink
        // gives a darker value.
        const auto v = static_cast<uint8_t>(255 - InkCoverageToByte(grey));
        return StopColour{Rgba{v, v, v, 255}, StopModel::Grey, {v, v, v, 0}};
    }
    // Lab documents store Lab stops.
    const float l = ReadFloatField(d.Find("Lmnc")), a = ReadFloatField(d.Find("A   ")),
                bb = ReadFloatField(d.Find("B   "));
    if (!std::isnan(l) && !std::isnan(a) && !std::isnan(bb)) {
        const auto rgb = PsdAdjustments::LabToRgb(l, a, bb);
        // L runs from 0 to 100 and is stretched to a byte, while a and b are shifted by 128: L =
        // 40, a = 0 and b = -128 are stored as 102, 128 and 0.
        return StopColour{Rgba{rgb[0], rgb[1], rgb[2], 255},
                          StopModel::Lab,
                          {StoredByte(l * 2.55f), StoredByte(a + 128), StoredByte(bb + 128), 0}};
    }
    const float c = ReadFloatField(d.Find("Cyn ")), m = ReadFloatField(d.Find("Mgnt"));
    const float y = ReadFloatField(d.Find("Ylw ")), k = ReadFloatField(d.Find("Blck"));
    if (std::isnan(c) || std::isnan(m) || std::isnan(y) || std::isnan(k)) return std::nullopt;
    auto none = [](float ink) { return static_cast<uint8_t>(255 - InkCoverageToByte(ink)); };
    return StopColour{
        DescriptorAccessors::CmykToRgb(c, m, y, k), StopModel::Cmyk, {none(c), none(m), none(y), none(k)}};
}

// A missing midpoint lies halfway, at 50. The clamp keeps the cast to a 32-bit integer defined for
// absurd values.
int32_t ReadGradientStopMidpoint(const DescriptorStructure& d) {
    const float v = ReadFloatField(d.Find("Mdpn"));
    return std::isnan(v) ? 50 : static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9f, 1e9f));
}

uint32_t Location(float v) { return static_cast<uint32_t>(std::min(std::nearbyint(v), 4294967295.0f)); }

// The descriptor after a block's version 16.
std::optional<DescriptorStructure> VersionedDescriptor(std::span<const uint8_t> data) {
    if (data.size() < 8 || LoadU32BE(data.data()) != 16) return std::nullopt;
    SliceCursor cursor(data, 4);
    return PsdDescriptorParser::ReadDescriptorStructure(cursor);
}

// Strips NULs from both ends and keeps any inside the text; a string of NULs alone becomes empty.
// FindPattern compares exactly, so a terminator left on one side would prevent a match.
std::string TrimNuls(std::string text) {
    const size_t first = text.find_first_not_of('\0');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of('\0') - first + 1);
}

}  // namespace

std::optional<ModelColour> ReadModelColour(const DescriptorStructure& colour) {
    if (const std::optional<StopColour> c = ReadGradientStopColor(colour))
        return ModelColour{{c->Rgb[0], c->Rgb[1], c->Rgb[2]}, c->Model, c->Stored};
    // HSB, and book colours whose components sit in a colour object of their own.
    const std::string classId(colour.ClassId.begin(), colour.ClassId.end());
    if (classId != "HSBC" && classId != "BkCl") return std::nullopt;
    // ParseColorFromKey looks a colour up under a key of a parent descriptor, so the colour is
    // wrapped in a parent made for this call.
    DescriptorStructure holder;
    holder.Keys.push_back("Clr ");
    holder.Fields.emplace("Clr ", DescriptorField{FieldDescriptor{std::make_shared<DescriptorStructure>(colour)}});
    const std::optional<Rgba> rgb = DescriptorAccessors::ParseColorFromKey(holder, "Clr ");
    if (!rgb) return std::nullopt;
    // The result counts as an RGB colour, so DocumentRgb converts it from RGB even when the
    // document has another model.
    return ModelColour{{(*rgb)[0], (*rgb)[1], (*rgb)[2]}, StopModel::Rgb, {(*rgb)[0], (*rgb)[1], (*rgb)[2], 0}};
}

// A colour in the document's own model goes from its stored channels straight to RGB, while others
// take the way through FromRgb first. Without a document, or without the conversion needed, the
// colour's plain RGB is returned.
std::array<uint8_t, 3> DocumentRgb(const ModelColour& colour, const DocumentChannels* document) {
    if (!document || !document->ToRgb) return colour.Rgb;
    std::array<uint8_t, 4> stored = colour.Stored;
    if (colour.Model != document->Model) {
        if (!document->FromRgb) return colour.Rgb;
        stored = document->FromRgb(colour.Rgb);
    }
    std::array<uint8_t, 4> rgba{0, 0, 0, 255};
    document->ToRgb(stored, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

std::optional<ModelColour> ParseSolidColourOfAnyModel(std::span<const uint8_t> data) {
    const std::optional<DescriptorStructure> d = VersionedDescriptor(data);
    const DescriptorStructure* colour = d ? d->Child("Clr ") : nullptr;
    return colour ? ReadModelColour(*colour) : std::nullopt;
}

// Angle, scale and type get defaults here, as they belong to the fill and not to the gradient;
// TryParseGradientFill overwrites them. stored may be null, when only the RGB stops are wanted.
GradientDef ReadGradientFillStops(const DescriptorStructure& gradient, StoredStops* stored) {
    GradientDef g;
    g.Midpoint = 50;
    g.Angle = 0;
    g.Scale = 100;
    g.GradientType = 0;
    g.Noise = DescriptorAccessors::ParseNoiseGradient(gradient);
    if (const auto* colours = gradient.Get<FieldList>("Clrs"))
        for (const DescriptorField& item : colours->Items) {
            const auto* stop = item.As<FieldDescriptor>();
            if (!stop || !stop->Value) continue;
            const DescriptorStructure* colour = stop->Value->Child("Clr ");
            if (!colour) continue;
            const std::optional<StopColour> read = ReadGradientStopColor(*colour);
            const float location = ReadFloatField(stop->Value->Find("Lctn"));
            // A stop that cannot be read in full is left out before anything is appended, so
            // stops, midpoints and stored channels keep the same count and order.
            if (!read || std::isnan(location) || location < 0) continue;
            g.ColorStops.push_back({Location(location), read->Rgb});
            g.ColorStopMidpoints.push_back(ReadGradientStopMidpoint(*stop->Value));
            if (!stored) continue;
            // The first stop sets the model and a later one that differs makes it Mixed. It then
            // stays Mixed, since no stop is read with that model. The test for an empty list
            // relies on the channels being appended only afterwards.
            stored->Model = stored->Channels.empty() || stored->Model == read->Model ? read->Model : StopModel::Mixed;
            stored->Channels.push_back(read->Stored);
        }
    if (const auto* transparency = gradient.Get<FieldList>("Trns"))
        for (const DescriptorField& item : transparency->Items) {
            const auto* stop = item.As<FieldDescriptor>();
            if (!stop || !stop->Value) continue;
            const float opacity = ReadFloatField(stop->Value->Find("Opct"));
            const float location = ReadFloatField(stop->Value->Find("Lctn"));
            if (std::isnan(opacity) || std::isnan(location) || location < 0) continue;
            // Percent to a byte, cut down instead of rounded: 50 gives 127 and 100 gives 255.
            const auto alpha = static_cast<uint8_t>(std::clamp(opacity, 0.0f, 100.0f) / 100.0f * 255.0f);
            g.TransparencyStops.push_back({Location(location), alpha});
            g.TransparencyStopMidpoints.push_back(ReadGradientStopMidpoint(*stop->Value));
        }
    // Converted only now that the lists are complete, since up to here they hold one midpoint for
    // each stop.
    g.ColorStopMidpoints = DescriptorAccessors::SpanMidpointsFromStops(std::move(g.ColorStopMidpoints));
    g.TransparencyStopMidpoints = DescriptorAccessors::SpanMidpointsFromStops(std::move(g.TransparencyStopMidpoints));
    return g;
}

// Gives none for another version, an unknown gradient type, a missing gradient or too few stops. A
// parser exception is logged and gives none too, so one bad block does not end the caller's work.
std::optional<GradientFill> TryParseGradientFill(std::span<const uint8_t> data) {
    try {
        const std::optional<DescriptorStructure> d = VersionedDescriptor(data);
        if (!d) return std::nullopt;
        static const std::pair<std::string_view, GradientStyle> Styles[] = {
            {"Lnr ", GradientStyle::Linear},    {"Rdl ", GradientStyle::Radial},  {"Angl", GradientStyle::Angle},
            {"Rflc", GradientStyle::Reflected}, {"Dmnd", GradientStyle::Diamond},
        };
        const std::string type = d->EnumValue("Type");
        const auto style =
            std::find_if(std::begin(Styles), std::end(Styles), [&](const auto& entry) { return entry.first == type; });
        if (style == std::end(Styles)) return std::nullopt;
        const DescriptorStructure* gradient = d->Child("Grad");
        if (!gradient) return std::nullopt;
        GradientFill fill;
        fill.Gradient = ReadGradientFillStops(*gradient, &fill.Stored);
        // A noise gradient makes its own colours, so it is exempt from needing two colour stops
        // and a transparency stop.
        if (!fill.Gradient.Noise && (fill.Gradient.ColorStops.size() < 2 || fill.Gradient.TransparencyStops.empty()))
            return std::nullopt;
        fill.Gradient.GradientType = static_cast<uint32_t>(style->second);
        // Photoshop leaves out the scale and the offset at their defaults.
        const float angle = ReadFloatField(d->Find("Angl")), scale = ReadFloatField(d->Find("Scl "));
        fill.Gradient.Angle = std::isnan(angle) ? 0 : angle;
        fill.Gradient.Scale = std::isnan(scale) ? 100 : scale;
        if (const DescriptorStructure* offset = d->Child("Ofst")) {
            const float h = ReadFloatField(offset->Find("Hrzn")), v = ReadFloatField(offset->Find("Vrtc"));
            fill.OffsetHorizontal = std::isnan(h) ? 0 : h;
            fill.OffsetVertical = std::isnan(v) ? 0 : v;
        }
        const auto* reverse = d->Get<bool>("Rvrs");
        // A missing flag means not reversed.
        fill.Reverse = reverse && *reverse;
        return fill;
    } catch (const Exception& error) {
        std::fprintf(stderr, "[PsdImporter] GdFl parse failed: %s\n", error.what());
        return std::nullopt;
    }
}

// Gives a stroke only when it is switched on and its content has a colour that can be read; stroke
// content without a colour gives none.
std::optional<VectorStroke> TryParseVectorStroke(std::span<const uint8_t> data) {
    try {
        // Read leniently: the line width and dash offset are in points, a
        // unit the strict reader refuses.
        if (data.size() < 8 || LoadU32BE(data.data()) != 16) return std::nullopt;
        SliceCursor cursor(data, 4);
        const std::optional<DescriptorStructure> d =
            PsdDescriptorParser::ReadDescriptorBody(cursor, {.Named = true, .Lenient = true});
        const auto* enabled = d->Get<bool>("strokeEnabled");
        const DescriptorStructure* content = d->Child("strokeStyleContent");
        const DescriptorStructure* colour = content ? content->Child("Clr ") : nullptr;
        if (!enabled || !*enabled || !colour) return std::nullopt;
        const std::optional<ModelColour> read = ReadModelColour(*colour);
        if (!read) return std::nullopt;
        VectorStroke stroke;
        stroke.Color = *read;
        const float opacity = ReadFloatField(d->Find("strokeStyleOpacity"));
        // Percent to 0..1, where a missing opacity means opaque.
        stroke.Opacity = std::isnan(opacity) ? 1.0f : std::clamp(opacity / 100.0f, 0.0f, 1.0f);
        const std::string mode = d->EnumValue("strokeStyleBlendMode");
        // A missing blend mode counts as normal. KeepShapeStroke refuses strokes in any other
        // mode.
        stroke.Normal = mode.empty() || mode == "Nrml";
        const auto* fill = d->Get<bool>("fillEnabled");
        // The fill counts as shown unless the block says it is off.
        stroke.FillEnabled = !fill || *fill;
        return stroke;
    } catch (const Exception& error) {
        std::fprintf(stderr, "[PsdImporter] vstk parse failed: %s\n", error.what());
        return std::nullopt;
    }
}

// Answers for any stroke content, so it can be true where TryParseVectorStroke gives none. Data
// that cannot be parsed counts as off, and nothing is logged.
bool VectorStrokeIsOn(std::span<const uint8_t> data) {
    try {
        if (data.size() < 8 || LoadU32BE(data.data()) != 16) return false;
        SliceCursor cursor(data, 4);
        const std::optional<DescriptorStructure> d =
            PsdDescriptorParser::ReadDescriptorBody(cursor, {.Named = true, .Lenient = true});
        const auto* enabled = d->Get<bool>("strokeEnabled");
        return enabled && *enabled;
    } catch (const Exception&) {
        return false;
    }
}

// Works out, from pixels that already hold fill and stroke together, how much of each one is
// stroke. The pixels stay as they are, and the shares are kept beside them. False leaves the
// layer's ShapeStroke alone.
bool KeepShapeStroke(Layer& layer, const VectorStroke& stroke, std::array<uint8_t, 3> fill) {
    const uint64_t n = uint64_t{layer.Width} * layer.Height;
    if (!stroke.Normal || n == 0 || layer.Pixels.size() != n * 4) return false;
    // A channel difference this small leaves the share to rounding.
    constexpr int Distinct = 24;
    std::array<float, 3> d{};
    float norm = 0;
    int widest = 0;
    for (size_t c = 0; c < 3; ++c) {
        const int diff = int{stroke.Color.Rgb[c]} - int{fill[c]};
        d[c] = static_cast<float>(diff);
        norm += d[c] * d[c];
        widest = std::max(widest, std::abs(diff));
    }
    // This also protects the division by norm below: one channel differing by 24 makes norm at
    // least 576. Without a fill the colours need not differ, because norm is not used then.
    if (stroke.FillEnabled && widest < Distinct) return false;
    std::vector<uint8_t> share(static_cast<size_t>(n), 0);
    bool any = false;
    const uint8_t* px = layer.Pixels.data();
    for (size_t i = 0; i < share.size(); ++i, px += 4) {
        if (px[3] == 0) continue;
        // Without a fill, whatever is visible is stroke, so the share is full.
        float t = 1;
        if (stroke.FillEnabled) {
            float dot = 0;
            for (size_t c = 0; c < 3; ++c) dot += (static_cast<float>(px[c]) - fill[c]) * d[c];
            // Projects the pixel onto the line from the fill's colour to the stroke's. With 0 for
            // the fill and 200 for the stroke in one channel, and the others equal, a pixel of 50
            // gives 50 * 200 / 40000 = 0.25, stored as 64.
            t = std::clamp(dot / norm, 0.0f, 1.0f);
        }
        share[i] = static_cast<uint8_t>(std::lround(t * 255.0f));
        any = any || share[i] != 0;
    }
    // No visible pixel holds any stroke, so there is no band to keep.
    if (!any) return false;
    // The stroke's colour at full strength: its opacity is in the share.
    layer.ShapeStroke = Layer::ShapeStrokeBand{std::make_shared<const std::vector<uint8_t>>(std::move(share)),
                                               Rgba{stroke.Color.Rgb[0], stroke.Color.Rgb[1], stroke.Color.Rgb[2], 255},
                                               layer.ContentGeneration()};
    return true;
}

std::optional<PatternFill> TryParsePatternFill(std::span<const uint8_t> data) {
    try {
        const std::optional<DescriptorStructure> d = VersionedDescriptor(data);
        if (!d) return std::nullopt;
        const DescriptorStructure* pattern = d->Child("Ptrn");
        if (!pattern) return std::nullopt;
        PatternFill fill;
        if (const auto* id = pattern->Get<std::string>("Idnt")) fill.PatternId = TrimNuls(*id);
        if (const auto* name = pattern->Get<std::string>("Nm  ")) fill.PatternName = TrimNuls(*name);
        // FindPattern matches by id or name, so a fill with neither could never be resolved.
        if (fill.PatternId.empty() && fill.PatternName.empty()) return std::nullopt;
        const float scale = ReadFloatField(d->Find("Scl "));
        // A missing, zero or negative scale keeps the default that PatternFill starts with.
        if (!std::isnan(scale) && scale > 0) fill.Scale = scale;
        if (const DescriptorStructure* phase = d->Child("phase")) {
            const float x = ReadFloatField(phase->Find("Hrzn")), y = ReadFloatField(phase->Find("Vrtc"));
            fill.PhaseX = std::isnan(x) ? 0 : x;
            fill.PhaseY = std::isnan(y) ? 0 : y;
        }
        return fill;
    } catch (const Exception& error) {
        std::fprintf(stderr, "[PsdImporter] PtFl parse failed: %s\n", error.what());
        return std::nullopt;
    }
}

namespace {

// One channel of a pattern's image list as 8-bit samples, or none when it
// is not written, not of the pattern's size or not decodable.
std::optional<std::vector<uint8_t>> ReadPatternChannel(PsdReader& reader, uint64_t end, int32_t width, int32_t height) {
    if (reader.Position() + 4 > end) return std::nullopt;
    // A zero here marks a channel that is not written; nothing follows it, so the reader stands at
    // the next channel.
    if (reader.ReadU32() == 0) return std::nullopt;
    if (reader.Position() + 4 > end) return std::nullopt;
    const uint32_t length = reader.ReadU32();
    // Thrown instead of returning none, and ParseEmbeddedPattern passes it on to its caller.
    if (length & 0x80000000u) throw OverflowError("A pattern channel's length is negative.");
    // 23 is what the channel's own header takes: 4 bytes of depth, 16 of rectangle, 2 of pixel
    // depth and 1 of compression. It also keeps length - 23 from wrapping.
    if (length < 23 || !RangeFits(reader.Position(), length, end)) return std::nullopt;
    const uint64_t channelEnd = reader.Position() + length;
    const uint32_t depth = reader.ReadU32();
    const int32_t top = reader.ReadI32(), left = reader.ReadI32(), bottom = reader.ReadI32(), right = reader.ReadI32();
    const uint16_t pixelDepth = reader.ReadU16();
    const uint8_t compression = reader.ReadU8();
    const std::span<const uint8_t> data = reader.ReadSpan(length - 23);
    // From here on each way out leaves the reader at the channel's end, so a refused channel does
    // not disturb the next one.
    reader.SetPosition(channelEnd);
    // 16- and 32-bit documents ("Pat2", "Pat3") store deeper samples.
    if (depth != pixelDepth || (depth != 8 && depth != 16 && depth != 32)) return std::nullopt;
    // An empty rectangle is accepted and its data read at the pattern's size; any other rectangle
    // has to match that size exactly.
    const bool empty = right <= left || bottom <= top;
    if (!empty && (int64_t{right} - left != width || int64_t{bottom} - top != height)) return std::nullopt;
    const uint64_t n = uint64_t(width) * uint64_t(height);
    const uint64_t bytesPerSample = depth / 8, rowBytes = uint64_t(width) * bytesPerSample;
    std::vector<uint8_t> stored;
    if (compression == 0) {
        if (data.size() < n * bytesPerSample) return std::nullopt;
        stored.assign(data.begin(), data.begin() + static_cast<ptrdiff_t>(n * bytesPerSample));
    } else if (compression == 1) {
        // The row lengths come first, two bytes for each row, and the packed rows follow them.
        const uint64_t table = uint64_t(height) * 2;
        // PackBits cannot grow two bytes into more than 128.
        if (data.size() < table || n * bytesPerSample > (data.size() - table) * 64 + 128) return std::nullopt;
        stored.assign(static_cast<size_t>(n * bytesPerSample), 0);
        uint64_t offset = table;
        for (int32_t y = 0; y < height; ++y) {
            const uint64_t rowLength = LoadU16BE(data.data() + 2 * static_cast<size_t>(y));
            // A row that runs past the data ends the decoding, and it and the rows after it stay
            // 0.
            if (!RangeFits(offset, rowLength, data.size())) break;
            PsdReader::PackBitsDecompress(
                data.subspan(static_cast<size_t>(offset), static_cast<size_t>(rowLength)),
                std::span<uint8_t>(stored).subspan(static_cast<size_t>(y * rowBytes), static_cast<size_t>(rowBytes)));
            offset += rowLength;
        }
    } else {
        return std::nullopt;
    }
    if (depth == 8) return stored;
    std::vector<uint8_t> samples(static_cast<size_t>(n));
    for (size_t i = 0; i < samples.size(); ++i) {
        if (depth == 16) {
            // Scales 0..65535 to 0..255 with rounding: 65535 gives 255 and 32768 gives 128.
            samples[i] = static_cast<uint8_t>((LoadU16BE(stored.data() + 2 * i) + 128) / 257);
        } else {
            // Float samples run from 0 to 1; values beyond are clamped, and infinities and NaN
            // become 0.
            const float v = std::bit_cast<float>(LoadU32BE(stored.data() + 4 * i));
            samples[i] = std::isfinite(v) ? static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)) : 0;
        }
    }
    return samples;
}

}  // namespace

// The fields have to be read in exactly this order, since each one starts where the last one
// ended. A pattern of another version, an impossible size or without a readable channel gives
// none.
std::optional<EmbeddedPattern> ParseEmbeddedPattern(std::span<const uint8_t> data) {
    try {
        PsdReader reader(data);
        if (reader.ReadU32() != 1) return std::nullopt;
        const uint32_t mode = reader.ReadU32();
        reader.Skip(4);  // the point: height and width
        EmbeddedPattern pattern;
        pattern.Name = TrimNuls(reader.ReadUnicodeString());
        pattern.Id = TrimNuls(reader.ReadPascalString(1));
        std::span<const uint8_t> colourTable;
        // Only mode 2 has a palette. All 772 bytes have to be read to reach the next field, and
        // the first 768 are 256 colours of three bytes.
        if (mode == 2) colourTable = reader.ReadSpan(772).first(768);
        if (reader.ReadU32() != 3) return std::nullopt;
        const uint32_t listLength = reader.ReadU32();
        if (listLength & 0x80000000u) throw OverflowError("A pattern's image list length is negative.");
        if (!RangeFits(reader.Position(), listLength, data.size())) return std::nullopt;
        const uint64_t listEnd = reader.Position() + listLength;
        const int32_t top = reader.ReadI32(), left = reader.ReadI32(), bottom = reader.ReadI32(),
                      right = reader.ReadI32();
        if (left >= right || top >= bottom) return std::nullopt;
        const int64_t width = int64_t{right} - left, height = int64_t{bottom} - top;
        // The sides are tested first, so the product is only taken of two sides within the limit.
        // This bounds the buffers before a size from the file is used to allocate them.
        if (width > MaxPatternSide || height > MaxPatternSide || uint64_t(width * height) > MaxPatternPixels)
            return std::nullopt;
        pattern.Width = static_cast<int32_t>(width);
        pattern.Height = static_cast<int32_t>(height);
        const uint32_t channelCount = reader.ReadU32();
        // Adding 2 to a larger count would pass 2147483647, the largest signed 32-bit number.
        if (channelCount > 2147483645u) return std::nullopt;
        std::vector<std::vector<uint8_t>> channels;
        // The count is the file's word: a read that moves no further ends the
        // list (a few bytes too short for another channel would otherwise be
        // tried two billion times).
        for (uint64_t i = 0; i < uint64_t{channelCount} + 2 && reader.Position() < listEnd; ++i) {
            const uint64_t at = reader.Position();
            // Channels that give none are left out, so channels[0] is the first readable one.
            if (auto channel = ReadPatternChannel(reader, listEnd, pattern.Width, pattern.Height))
                channels.push_back(std::move(*channel));
            if (reader.Position() == at) break;
        }
        const size_t n = static_cast<size_t>(width * height);
        if (channels.empty() || channels[0].size() < n) return std::nullopt;
        // Colour planes are used only in mode 3 with three full channels. Otherwise the first
        // plane alone is used, as palette indices when there is a palette and as grey when not.
        const bool rgb = mode == 3 && channels.size() >= 3 && channels[1].size() >= n && channels[2].size() >= n;
        pattern.Gray.resize(n);
        pattern.Rgba.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t first = channels[0][i];
            uint8_t r = first, g = first, b = first;
            if (rgb) {
                g = channels[1][i], b = channels[2][i];
            } else if (!colourTable.empty()) {
                // Indexed patterns store palette indices: look the colours up.
                r = colourTable[first * 3u], g = colourTable[first * 3u + 1], b = colourTable[first * 3u + 2];
            }
            uint8_t* p = pattern.Rgba.data() + 4 * i;
            // Every pattern pixel is opaque; no transparency is taken from the channel list.
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            // The weights add up to 256, so the shift divides by their sum and 128 rounds it:
            // white gives (65280 + 128) >> 8 = 255. Patterns that are already grey keep their
            // samples untouched.
            pattern.Gray[i] = rgb || !colourTable.empty() ? static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8)
                                                          : channels[0][i];
        }
        return pattern;
    } catch (const OverflowError&) {
        // Handlers are tried in order, so this one has to stand ahead of the general one for an
        // overflow to reach the caller.
        throw;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Walks entries made of a 4-byte length, the pattern and padding to a multiple of 4. A pattern
// that cannot be read is skipped and the walk goes on, but an OverflowError from it ends the whole
// call.
std::vector<EmbeddedPattern> ParsePatternCollection(std::span<const uint8_t> data) {
    std::vector<EmbeddedPattern> patterns;
    uint64_t at = 0;
    while (at + 4 <= data.size()) {
        const uint32_t length = LoadU32BE(data.data() + at);
        // A zero, negative or overlong length leaves no way to find the next entry, so the list
        // ends with what was read so far.
        if (length == 0 || (length & 0x80000000u) || !RangeFits(at + 4, length, data.size())) break;
        if (auto pattern = ParseEmbeddedPattern(data.subspan(static_cast<size_t>(at + 4), length)))
            patterns.push_back(std::move(*pattern));
        // A length of 13 moves on by 16. The last entry may lack its padding: its pattern is
        // already stored when the test below ends the walk.
        const uint64_t padded = (uint64_t{length} + 3) / 4 * 4;
        if (!RangeFits(at + 4, padded, data.size())) break;
        at += 4 + padded;
    }
    return patterns;
}

// Every pattern is tried by id before any is tried by name, so an id match wins even when a name
// matches earlier in the list. Empty strings match nothing, and among duplicates the first one
// wins. The pointer leads into the caller's patterns and is valid only as long as they are.
const EmbeddedPattern* FindPattern(std::span<const EmbeddedPattern> patterns, std::string_view id,
                                   std::string_view name) {
    for (const EmbeddedPattern& p : patterns)
        if (!id.empty() && p.Id == id) return &p;
    for (const EmbeddedPattern& p : patterns)
        if (!name.empty() && p.Name == name) return &p;
    return nullptr;
}

// Textures take the pattern's grey plane, while overlays and strokes take its RGBA pixels. One
// effect can receive both. An effect whose pattern is not found keeps the source it has, and null
// entries are skipped.
void AttachEmbeddedTextures(std::span<const std::shared_ptr<LayerEffect>> effects,
                            std::span<const EmbeddedPattern> patterns) {
    if (patterns.empty()) return;
    for (const auto& effect : effects) {
        if (!effect) continue;
        if (effect->UseTexture())
            if (const EmbeddedPattern* p =
                    FindPattern(patterns, effect->TexturePatternId(), effect->TexturePatternName()))
                effect->SetTextureSource(std::make_shared<const EffectPixelSource>(
                    EffectPixelSource{p->Gray, uint32_t(p->Width), uint32_t(p->Height)}));
        // A stroke needs pattern pixels only when its fill type is a pattern.
        const bool patternStroke = effect->Kind() == "Stroke" && effect->FillType() == StrokeFillType::Pattern;
        if (effect->Kind() == "PatternOverlay" || patternStroke)
            if (const EmbeddedPattern* p = FindPattern(patterns, effect->PatternId(), effect->PatternName()))
                effect->SetPatternSource(std::make_shared<const EffectPixelSource>(
                    EffectPixelSource{p->Rgba, uint32_t(p->Width), uint32_t(p->Height)}));
    }
}

}  // namespace zamo::psd::PsdFillLayers
