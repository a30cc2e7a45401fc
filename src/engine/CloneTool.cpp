/*
 * Paints copied pixels from a snapshot of the composite onto the active raster layer. SetSource
 * stores the snapshot and source point, BeginStroke fixes the anchor that ties source to
 * destination and paints the first dab, and StrokeTo spaces further dabs along the path. PaintDab
 * maps each covered pixel back into the snapshot, shifts its colour and blends it in, while a
 * per-pixel coverage buffer keeps overlapping dabs from exceeding the opacity. EndStroke or
 * CancelStroke hands the result to the painting service and then drops the stroke state.
 */
#include "engine/CloneTool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "composite/BlendOps.h"
#include "core/Numerics.h"
#include "engine/Engine.h"

namespace zamo {

namespace {

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A pressure that is not finite counts as full pressure, not as none.
float Pressure(float p) { return Clamp01(std::isfinite(p) ? p : 1.0f); }

// Wraps a fraction of a turn into [0, 1).
float WrapUnit(float h) {
    h -= std::floor(h);
    // A tiny negative input minus its floor of -1 can round up to exactly 1, which lies outside
    // the range.
    return h >= 1.0f ? 0.0f : h;
}

}  // namespace

float CloneConfig::NormalizeAngle(float degrees) {
    // fmod keeps the sign of its input, so -90 becomes 270 after the correction below. A tiny
    // negative angle can round to 360 there, hence the last test.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    return r >= 360.0f ? 0.0f : r;
}

// Values that are not finite are replaced before clamping, because std::clamp passes NaN through.
// An infinite Size therefore becomes 40, not 500, and a SourceScale of 0 or less becomes 1 rather
// than the minimum of 0.1.
CloneConfig CloneConfig::Clamped(const CloneConfig& c) {
    CloneConfig out = c;
    out.Size = std::clamp(FiniteOr(c.Size, 40), 1.0f, 500.0f);
    out.Opacity = Clamp01(FiniteOr(c.Opacity, 1));
    out.Hardness = Clamp01(FiniteOr(c.Hardness, 1));
    out.Smooth = Clamp01(FiniteOr(c.Smooth, 0));
    out.VariationAmount =
        std::isfinite(c.VariationAmount) && c.VariationAmount > 0 ? std::min(c.VariationAmount, 1.0f) : 0;
    out.SourceAngle = NormalizeAngle(FiniteOr(c.SourceAngle, 0));
    out.SourceScale = std::isfinite(c.SourceScale) && c.SourceScale > 0 ? std::clamp(c.SourceScale, 0.1f, 10.0f) : 1;
    return out;
}

// ---- Colour and geometry steps ----

float CloneTool::RadialCoverage(float distance, float radius, float, float smooth) {
    if (!(distance < radius)) return 0;
    const float s = Clamp01(smooth);
    // Coverage is full up to core and then falls linearly to 0 at the radius. The edge is at least
    // one pixel wide even when smooth is 0: with radius 20 the core is 19, and a distance of 19.5
    // gives 0.5. With smooth 0.5 the core is 10, and a distance of 15 gives 0.5.
    const float core = std::min((1.0f - s) * radius, std::max(0.0f, radius - 1.0f));
    const float span = std::max(std::numeric_limits<float>::denorm_min(), radius - core);
    return 1.0f - MathClamp((distance - core) / span, 0.0f, 1.0f);
}

Rgba CloneTool::AverageColor(std::span<const uint8_t> snapshot, int32_t width, int32_t height, int32_t radius, float x,
                             float y) {
    const int64_t cx = SaturateToInt64(RoundHalfEven(x)), cy = SaturateToInt64(RoundHalfEven(y));
    double sum[3] = {0, 0, 0}, weights = 0;
    int64_t count = 0;
    for (int64_t j = cy - radius; j <= cy + radius; ++j) {
        if (j < 0 || j >= height) continue;
        for (int64_t i = cx - radius; i <= cx + radius; ++i) {
            if (i < 0 || i >= width) continue;
            const size_t at = static_cast<size_t>((j * width + i) * 4);
            if (at + 4 > snapshot.size()) continue;
            // Colours are weighted by alpha so that the hidden colour of transparent pixels does
            // not tint the mean. One opaque red pixel beside one transparent pixel averages to
            // pure red at about half alpha.
            const double w = snapshot[at + 3] / 255.0;
            for (int k = 0; k < 3; ++k) sum[k] += snapshot[at + k] * w;
            weights += w;
            ++count;
        }
    }
    if (!(weights > 0) || count <= 0) return Rgba{0, 0, 0, 0};
    return Rgba{RoundToByte(sum[0] / weights), RoundToByte(sum[1] / weights), RoundToByte(sum[2] / weights),
                RoundToByte(weights / static_cast<double>(count) * 255.0)};
}

std::array<float, 3> CloneTool::RgbToHsl(const Rgba& c) {
    const float r = c[0] / 255.0f, g = c[1] / 255.0f, b = c[2] / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float l = (mx + mn) / 2;
    const float d = mx - mn;
    // Greys have no hue, and returning here also keeps d from being a zero divisor below.
    if (!(d > 0)) return {0, 0, l};
    const float s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    // Hue is counted in sixths of a turn and divided by 6 at the end. Pure green gives 2, so 1/3;
    // magenta gives -1 + 6 = 5, so 5/6, the added 6 keeping the hue from going negative.
    float h;
    if (mx == r)
        h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    return {h / 6, s, l};
}

Rgba CloneTool::HslToRgb(float h, float s, float l, uint8_t alpha) {
    h = WrapUnit(h);
    // Reads one channel at its place on the hue circle. The hue is already in [0, 1) and is
    // shifted by a third at most, so a single wrap either way is enough.
    const auto channel = [](float p, float q, float t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0f / 6) return p + (q - p) * 6 * t;
        if (t < 0.5f) return q;
        if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
        return p;
    };
    float r = l, g = l, b = l;
    if (s > 0) {
        const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
        const float p = 2 * l - q;
        r = channel(p, q, h + 1.0f / 3);
        g = channel(p, q, h);
        b = channel(p, q, h - 1.0f / 3);
    }
    return Rgba{RoundToByte(r * 255.0f), RoundToByte(g * 255.0f), RoundToByte(b * 255.0f), alpha};
}

HslShift CloneTool::ColorMatchOffset(const Rgba& source, const Rgba& destination) {
    // A fully transparent average has no meaningful colour to match, so no shift is applied.
    if (source[3] == 0 || destination[3] == 0) return {};
    const auto s = RgbToHsl(source), d = RgbToHsl(destination);
    float hue = 0;
    // Near grey the hue is mostly noise, so only saturation and lightness are matched there.
    if (s[1] >= 0.05f && d[1] >= 0.05f) {
        hue = d[0] - s[0];
        // Takes the shorter way round the hue circle: from 0.9 to 0.1 the difference is -0.8,
        // which becomes 0.2.
        hue -= std::floor(hue + 0.5f);  // into [-0.5, 0.5)
    }
    return {hue, d[1] - s[1], d[2] - s[2]};
}

Rgba CloneTool::VaryColor(const Rgba& colour, const HslShift& shift) {
    // A zero shift returns the exact bytes and skips the rounding of a trip through HSL.
    if (shift.Hue == 0 && shift.Saturation == 0 && shift.Lightness == 0) return colour;
    const auto hsl = RgbToHsl(colour);
    return HslToRgb(WrapUnit(hsl[0] + shift.Hue), Clamp01(hsl[1] + shift.Saturation), Clamp01(hsl[2] + shift.Lightness),
                    colour[3]);
}

uint64_t CloneTool::SplitMix64(uint64_t state) {
    uint64_t z = state + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float CloneTool::SignedUnit(uint64_t value) {
    // The top 24 bits give 0 to 16777215, which maps onto -1 to 1 with both ends included.
    return static_cast<float>(static_cast<double>(value >> 40) / 16777215.0 * 2.0 - 1.0);
}

// The shift depends only on the two counters and the amount, so the same dab of the same stroke
// gets the same variation. At amount 1 the hue moves by up to 1/30 of a turn (12 degrees),
// saturation by 0.08 and lightness by 0.06.
HslShift CloneTool::VariationForDab(int64_t strokeCounter, int64_t dabCounter, float amount) {
    if (!(amount > 0)) return {};
    const uint64_t seed =
        static_cast<uint64_t>(strokeCounter) ^ (static_cast<uint64_t>(dabCounter) * 0x9E3779B97F4A7C15ull);
    const uint64_t a = SplitMix64(seed), b = SplitMix64(a), c = SplitMix64(b);
    return {SignedUnit(a) * amount / 30.0f, SignedUnit(b) * 0.08f * amount, SignedUnit(c) * 0.06f * amount};
}

// The pixel's offset from the anchor is mirrored, scaled, rotated and added to the source point,
// in that order. With source (100, 50), anchor (10, 10), scale 2 and angle 90, pixel (13, 10) has
// offset (3, 0), then (6, 0), then (0, 6), and reads (100, 56). Scale 2 steps two source pixels
// per painted pixel, so the copy appears at half size.
PointF CloneTool::MapSample(const CloneConfig& config, PointF source, PointF anchor, float px, float py) {
    float u = (config.MirrorX ? -1.0f : 1.0f) * (px - anchor.X);
    float v = (config.MirrorY ? -1.0f : 1.0f) * (py - anchor.Y);
    if (config.SourceScale != 1.0f) {
        u *= config.SourceScale;
        v *= config.SourceScale;
    }
    if (config.SourceAngle != 0.0f) {
        const float rad = config.SourceAngle * static_cast<float>(M_PI / 180.0);
        const float c = std::cos(rad), s = std::sin(rad);
        const float ru = u * c - v * s;
        v = u * s + v * c;
        u = ru;
    }
    return {source.X + u, source.Y + v};
}

Rgba CloneTool::SampleSourceNearest(std::span<const uint8_t> snapshot, int32_t width, int32_t height, float x,
                                    float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return Rgba{0, 0, 0, 0};
    const float rx = RoundHalfEven(x), ry = RoundHalfEven(y);
    // The range is tested while the values are still floats, since converting a negative or
    // oversized float to size_t is undefined.
    if (rx < 0 || ry < 0 || rx >= static_cast<float>(width) || ry >= static_cast<float>(height))
        return Rgba{0, 0, 0, 0};
    const size_t at = (static_cast<size_t>(ry) * static_cast<size_t>(width) + static_cast<size_t>(rx)) * 4;
    if (at + 4 > snapshot.size()) return Rgba{0, 0, 0, 0};
    return Rgba{snapshot[at], snapshot[at + 1], snapshot[at + 2], snapshot[at + 3]};
}

// ---- Source ----

std::optional<CloneSourceInfo> CloneTool::SetSource(float x, float y) {
    const auto [w, h] = engine_.GetCanvasSize();
    if (engine_.Painting().StrokeActive() || inProgress_ || !std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 ||
        x >= static_cast<float>(w) || y >= static_cast<float>(h))
        return std::nullopt;
    std::vector<uint8_t> composite = engine_.Rendering().GetCompositePixels();
    // A composite of another size is not taken. An earlier snapshot then stays in use, and without
    // one SourceInfo returns nothing.
    if (composite.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        snapshot_ = std::move(composite);
        snapshotWidth_ = w;
        snapshotHeight_ = h;
    }
    hasSource_ = true;
    source_ = {x, y};
    // The next aligned stroke must pair its own start with the new source point.
    alignedAnchor_.reset();
    return SourceInfo();
}

void CloneTool::ClearSource() {
    // Must come first: the stroke is undone while its layer id is still known.
    CancelStroke();
    hasSource_ = false;
    snapshot_.clear();
    snapshotWidth_ = snapshotHeight_ = 0;
    alignedAnchor_.reset();
}

std::optional<CloneSourceInfo> CloneTool::SourceInfo() const {
    if (!hasSource_ || snapshot_.empty()) return std::nullopt;
    return CloneSourceInfo{source_.X, source_.Y, snapshotWidth_, snapshotHeight_, alignedAnchor_.has_value()};
}

std::optional<PointF> CloneTool::SamplePosition(float x, float y) const {
    // During a stroke its own anchor wins; between strokes the aligned anchor, if there is one,
    // still predicts where painting would read.
    const std::optional<PointF> anchor = strokeAnchor_ ? strokeAnchor_ : alignedAnchor_;
    if (!hasSource_ || !anchor) return std::nullopt;
    return MapSample(config_, source_, *anchor, x, y);
}

void CloneTool::Reset() {
    // Unlike ClearSource, this drops the stroke state without asking the painting service to
    // cancel.
    EndStrokeState();
    hasSource_ = false;
    snapshot_.clear();
    snapshotWidth_ = snapshotHeight_ = 0;
    alignedAnchor_.reset();
}

// ---- Strokes ----

std::optional<CloneErrorKind> CloneTool::BeginStroke(float x, float y, float pressure) {
    if (snapshot_.empty() || !hasSource_) return CloneErrorKind::SourceNotSelected;
    if (engine_.Painting().StrokeActive() || inProgress_) return CloneErrorKind::StrokeAlreadyActive;
    engine_.History().CommitPendingStrokeHistory();
    if (!std::isfinite(x) || !std::isfinite(y)) return CloneErrorKind::DestinationNotEditable;
    const Document& doc = engine_.GetDocument();
    const Layer* layer = doc.ActiveLayerRef();
    if (!layer || !layer->Visible || layer->Locked || layer->Type != LayerType::Raster ||
        !std::holds_alternative<RasterData>(layer->Data))
        return CloneErrorKind::DestinationNotEditable;
    const size_t canvasBytes = static_cast<size_t>(doc.Width) * static_cast<size_t>(doc.Height) * 4;
    if (layer->Width != static_cast<uint32_t>(doc.Width) || layer->Height != static_cast<uint32_t>(doc.Height) ||
        layer->Pixels.size() != canvasBytes)
        return CloneErrorKind::DimensionMismatch;
    if (!config_.SnapshotOnSourceOnly) {
        // The composite is taken once, before the first dab, so the stroke does not sample its own
        // paint.
        std::vector<uint8_t> composite = engine_.Rendering().GetCompositePixels();
        if (composite.size() != canvasBytes) return CloneErrorKind::DimensionMismatch;
        snapshot_ = std::move(composite);
        snapshotWidth_ = doc.Width;
        snapshotHeight_ = doc.Height;
    }
    std::vector<uint8_t> reference;
    // Both composites are fetched and checked before BeginStrokeInternal, so a size mismatch
    // returns with no stroke opened.
    if (config_.ColorMatch) {
        reference = engine_.Rendering().GetCompositePixels();
        if (reference.size() != canvasBytes) return CloneErrorKind::DimensionMismatch;
    }
    const float p = Pressure(pressure);
    PointF anchor{x, y};
    // Aligned strokes share the anchor of the first one, so the offset between source and
    // destination holds across strokes. Otherwise each stroke starts reading at the source point
    // again.
    if (config_.Aligned) {
        if (alignedAnchor_)
            anchor = *alignedAnchor_;
        else
            alignedAnchor_ = anchor;
    }

    // Read before the stroke changes the document, so that CancelStroke can pass the earlier flag
    // back.
    wasModified_ = doc.Modified;
    engine_.Painting().BeginStrokeInternal();
    if (!engine_.Painting().TryGetLiveBaseline(layer->Id)) return CloneErrorKind::DestinationNotEditable;
    strokeAnchor_ = anchor;
    inProgress_ = true;
    layerId_ = layer->Id;
    last_ = std::array<float, 3>{x, y, p};
    spacingRemainder_ = 0;
    // Together with dabCounter_ this seeds the variation, so successive strokes vary differently.
    ++strokeCounter_;
    dabCounter_ = 0;
    coverage_.assign(static_cast<size_t>(doc.Width) * static_cast<size_t>(doc.Height), 0);
    colorMatch_ = {};
    // The shift is measured once, from 9 x 9 pixel averages around the mapped source point and the
    // stroke's start, and then holds for the whole stroke.
    if (config_.ColorMatch) {
        const PointF mapped = MapSample(config_, source_, anchor, x, y);
        colorMatch_ = ColorMatchOffset(AverageColor(snapshot_, snapshotWidth_, snapshotHeight_, 4, mapped.X, mapped.Y),
                                       AverageColor(reference, doc.Width, doc.Height, 4, x, y));
    }
    PaintDab(x, y, p);
    return std::nullopt;
}

std::optional<CloneErrorKind> CloneTool::StrokeTo(float x, float y, float pressure) {
    if (!inProgress_) return CloneErrorKind::StrokeNotActive;
    // A bad point is skipped without ending the stroke; the next good one continues from the last
    // good position.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const float p = Pressure(pressure);
    const auto [lx, ly, lp] = *last_;
    const float dx = x - lx, dy = y - ly;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 0) {
        const float step = std::max(1.0f, config_.Size * 0.15f);
        // spacingRemainder_ carries the distance travelled since the last dab, so spacing does not
        // depend on how the path is split into calls. At Size 40 the step is 6: a first move of 10
        // paints at 6 and leaves 4, so the next move paints after 2.
        for (float t = step - spacingRemainder_; t <= d; t += step) {
            const float k = t / d;
            PaintDab(lx + dx * k, ly + dy * k, lp + (p - lp) * k);
        }
        spacingRemainder_ = std::fmod(d + spacingRemainder_, step);
    }
    last_ = std::array<float, 3>{x, y, p};
    return std::nullopt;
}

std::optional<CloneErrorKind> CloneTool::EndStroke() {
    if (!inProgress_) return CloneErrorKind::StrokeNotActive;
    // The painting service needs layerId_, which EndStrokeState sets to 0, so the order matters.
    engine_.Painting().EndStrokeInternal(layerId_, "Clone Stamp");
    EndStrokeState();
    return std::nullopt;
}

void CloneTool::CancelStroke() {
    if (!inProgress_) return;
    engine_.Painting().CancelStrokeInternal(layerId_, wasModified_);
    EndStrokeState();
}

// Clears only what belongs to one stroke. The source, its snapshot and the aligned anchor stay for
// the next stroke.
void CloneTool::EndStrokeState() {
    inProgress_ = false;
    strokeAnchor_.reset();
    last_.reset();
    layerId_ = 0;
    spacingRemainder_ = 0;
    dabCounter_ = 0;
    colorMatch_ = {};
    coverage_.clear();
    coverage_.shrink_to_fit();
}

void CloneTool::PaintDab(float x, float y, float pressure) {
    if (!inProgress_ || !hasSource_ || snapshot_.empty() || !strokeAnchor_) return;
    Document& doc = engine_.MutableDocument();
    Layer* layer = doc.GetLayerByIdMut(layerId_);
    if (!layer) return;
    const HslShift variation = VariationForDab(strokeCounter_, dabCounter_, config_.VariationAmount);
    ++dabCounter_;
    const int32_t w = doc.Width, h = doc.Height;
    const size_t canvasBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // The loops index both buffers by canvas size, so a buffer of any other size paints nothing.
    if (layer->Pixels.size() != canvasBytes || coverage_.size() * 4 != canvasBytes) return;

    const float r = std::max(0.5f, pressure * config_.Size * 0.5f);
    const auto lo = [](float v) { return SaturateToInt32(std::floor(v)); };
    const auto hi = [](float v) { return SaturateToInt32(std::ceil(v)); };
    const int32_t x0 = std::max(0, lo(x - r - 1)), x1 = std::min(w, hi(x + r + 1));
    const int32_t y0 = std::max(0, lo(y - r - 1)), y1 = std::min(h, hi(y + r + 1));
    const std::optional<std::span<const uint8_t>> baseline = engine_.Painting().TryGetLiveBaseline(layerId_);
    // Each dab blends over the baseline with the coverage gathered so far, not over the previous
    // dab's result; otherwise overlapping dabs would count twice. The layer's current pixels stand
    // in when no fitting baseline exists.
    const std::span<const uint8_t> base =
        baseline && baseline->size() == canvasBytes ? *baseline : std::span<const uint8_t>(layer->Pixels);
    const auto& selection = engine_.Selection().GetSelectionMask();
    // A mask too small for the canvas selects nothing, while no mask at all selects everything.
    const bool selectionFits = selection && selection->size() * 4 >= canvasBytes;
    // A layer moved off the origin holds canvas pixel (px, py) at (px - ox,
    // py - oy): the dab paints where the pointer is, and the part of it
    // beside the layer paints nothing.
    const int64_t ox = Layer::WholePixels(layer->OffsetX), oy = Layer::WholePixels(layer->OffsetY);

    int32_t cx0 = INT32_MAX, cy0 = INT32_MAX, cx1 = INT32_MIN, cy1 = INT32_MIN;
    for (int32_t py = y0; py < y1; ++py) {
        const int64_t ly = py - oy;
        if (ly < 0 || ly >= h) continue;
        for (int32_t px = x0; px < x1; ++px) {
            const int64_t lx = px - ox;
            if (lx < 0 || lx >= w) continue;
            const float ex = static_cast<float>(px) - x, ey = static_cast<float>(py) - y;
            float c = RadialCoverage(std::sqrt(ex * ex + ey * ey), r, config_.Hardness, config_.Smooth);
            if (!(c > 0)) continue;
            // Coverage and selection are indexed by canvas position, the layer and baseline by
            // layer position. With ox = 5, canvas column 12 is layer column 7.
            const size_t cell = static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px);
            const size_t pixel = static_cast<size_t>(ly) * static_cast<size_t>(w) + static_cast<size_t>(lx);
            const float s = selection ? (selectionFits ? ByteToUnit((*selection)[cell]) : 0.0f) : 1.0f;
            c = c * config_.Opacity * pressure * s;
            if (!(c > 0)) continue;
            const PointF at =
                MapSample(config_, source_, *strokeAnchor_, static_cast<float>(px), static_cast<float>(py));
            Rgba sample = SampleSourceNearest(snapshot_, snapshotWidth_, snapshotHeight_, at.X, at.Y);
            if (sample[3] == 0) continue;
            // The colour match comes first and the dab's variation second; saturation and
            // lightness are clamped in each step, so swapping them could change the result.
            sample = VaryColor(VaryColor(sample, colorMatch_), variation);
            const float m = ByteToUnit(coverage_[cell]);
            // Coverage builds towards the opacity and stops there. With opacity 0.8 and c = 0.5,
            // three dabs give about 0.5, 0.75 and then 0.8 instead of 0.875.
            const float next = std::min(m + (1.0f - m) * c, config_.Opacity);
            coverage_[cell] = RoundToByte(next * 255.0f);
            uint8_t blended[4];
            BlendOps::BlendPixelsInto(base.subspan(pixel * 4, 4), sample, BlendMode::Normal, nullptr, next, blended);
            uint8_t* dst = layer->Pixels.data() + pixel * 4;
            // Pixels that keep their bytes do not widen the changed rectangle.
            if (std::equal(blended, blended + 4, dst)) continue;
            std::copy(blended, blended + 4, dst);
            cx0 = std::min(cx0, px), cy0 = std::min(cy0, py), cx1 = std::max(cx1, px + 1), cy1 = std::max(cy1, py + 1);
        }
    }
    // A dab that changed nothing leaves the modified flag and change counter alone.
    if (cx0 >= cx1) return;
    // Every changed pixel lies on the layer, so its rectangle in layer pixels fits 32 bits.
    doc.MarkLayerPixelsChanged(*layer, {static_cast<int32_t>(cx0 - ox), static_cast<int32_t>(cy0 - oy),
                                        static_cast<int32_t>(cx1 - ox), static_cast<int32_t>(cy1 - oy)});
    // This rectangle stays in canvas pixels, whereas the one above is shifted into layer pixels.
    doc.ExpandDirtyRect(static_cast<uint32_t>(cx0), static_cast<uint32_t>(cy0), static_cast<uint32_t>(cx1),
                        static_cast<uint32_t>(cy1), 0);
    doc.Modified = true;
    doc.Dirty = true;
    ++doc.ChangeCounter;
}

}  // namespace zamo
