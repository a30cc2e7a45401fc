#include "io/kra/KraLayerStyles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/GradientStopOrder.h"
#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/FxMath.h"
#include "fx/KritaEffectSizes.h"
#include "io/psd/PsdEffectReader.h"
#include "io/psd/PsdFillLayers.h"

namespace zamo::kra {

namespace KraEffectSize {

float AsKritaDraws(std::string_view kind, float size) { return KritaEffectSizes::AsKritaDraws(kind, size); }
float AsDrawnHere(std::string_view kind, float kritaSize) { return KritaEffectSizes::AsDrawnHere(kind, kritaSize); }

}  // namespace KraEffectSize

namespace KraShadowOffset {
namespace {

using Offset = std::array<double, 2>;

// The whole pixels the shadow renderer moves a shadow by: its offset
// rounded, angle 0 casting it to the left and 90 straight down.
Offset HereOf(float angle, float distance) {
    const float a = FxMath::Radians(angle);
    return {RoundHalfEven(-std::cos(a) * distance), RoundHalfEven(std::sin(a) * distance)};
}

// The whole pixels Krita moves it by: the offset of its whole distance, in
// double precision, rounded half away from zero.
Offset KritaOf(float angle, float distance) {
    const double a = angle * std::numbers::pi / 180, d = std::trunc(static_cast<double>(distance));
    return {std::round(-std::cos(a) * d), std::round(std::sin(a) * d)};
}

bool Finite(float angle, float distance) { return std::isfinite(angle) && std::isfinite(distance); }

Placement Towards(float angle, const Offset& offset, bool wholeDistance) {
    if (offset[0] == 0 && offset[1] == 0) return {angle, 0};
    const double length = std::hypot(offset[0], offset[1]);
    return {static_cast<float>(std::atan2(offset[1], -offset[0]) * 180 / std::numbers::pi),
            static_cast<float>(wholeDistance ? std::round(length) : length)};
}

}  // namespace

Placement AsKritaDraws(float angle, float distance) {
    if (!Finite(angle, distance)) return {angle, distance};
    const Offset here = HereOf(angle, distance);
    if (KritaOf(angle, distance) == here) return {angle, distance};
    // Krita moves by the whole distance's offset, rounded: the nearest whole
    // distance towards the pixels moved here lands within half a pixel of
    // each.
    const Placement placement = Towards(angle, here, true);
    return KritaOf(placement.Angle, placement.Distance) == here ? placement : Placement{angle, distance};
}

Placement AsDrawnHere(float angle, float distance) {
    if (!Finite(angle, distance)) return {angle, distance};
    const Offset krita = KritaOf(angle, distance);
    if (HereOf(angle, distance) == krita) return {angle, distance};
    return Towards(angle, krita, false);
}

}  // namespace KraShadowOffset

namespace KraGradientDirection {

bool ReverseAsKritaDraws(uint32_t gradientType, bool reverse) {
    return gradientType == static_cast<uint32_t>(GradientStyle::Reflected) ? !reverse : reverse;
}

uint32_t StyleOf(const GradientOverlayStyle& overlay) {
    return overlay.Gradient && overlay.Gradient->GradientType != 0 ? overlay.Gradient->GradientType
                                                                   : overlay.GradientType;
}

bool DrawsDiamond(const Layer& layer) {
    constexpr auto Diamond = static_cast<uint32_t>(GradientStyle::Diamond);
    const auto diamond = [](const GradientPtr& g) { return g && g->GradientType == Diamond; };
    for (const auto& e : layer.Effects)
        if (e && e->Enabled() && diamond(e->Gradient()) &&
            (e->Kind() == "GradientOverlay" || (e->Kind() == "Stroke" && e->FillType() == StrokeFillType::Gradient)))
            return true;
    for (const LayerStyle& style : layer.Styles) {
        if (const auto* overlay = std::get_if<GradientOverlayStyle>(&style))
            if (overlay->Enabled && StyleOf(*overlay) == Diamond) return true;
        if (const auto* stroke = std::get_if<StrokeStyle>(&style))
            if (stroke->Enabled && ToLowerInvariant(stroke->FillType) == "gradient" && diamond(stroke->Gradient))
                return true;
    }
    return false;
}

}  // namespace KraGradientDirection

namespace KraStrokeGradient {
namespace {

// How far a gradient spans a box of this size at the angle (its half, as the
// overlay's span is taken), in pixels.
double Span(double width, double height, double angle) {
    const double a = angle * std::numbers::pi / 180, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double largest = std::numeric_limits<double>::max();
    return std::min(c > 1e-6 ? width / 2 / c : largest, s > 1e-6 ? height / 2 / s : largest);
}

// Krita's span over this system's for the stroke; none where they agree or
// cannot be told.
std::optional<double> Ratio(const LayerEffect& stroke, int64_t width, int64_t height) {
    if (stroke.Kind() != "Stroke" || stroke.FillType() != StrokeFillType::Gradient || !stroke.AlignWithLayer() ||
        width <= 0 || height <= 0 || !std::isfinite(stroke.Size()) || !std::isfinite(stroke.Angle()) ||
        !std::isfinite(stroke.Scale()))
        return std::nullopt;
    const double size = std::max(1.0f, stroke.Size());
    const double beyond = stroke.Position() == StrokePosition::Outside  ? size
                          : stroke.Position() == StrokePosition::Center ? size / 2
                                                                        : 0;
    if (beyond == 0) return std::nullopt;
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    return Span(w + 2 * beyond, h + 2 * beyond, stroke.Angle()) / Span(w, h, stroke.Angle());
}

}  // namespace

float AsKritaDraws(const LayerEffect& stroke, int64_t width, int64_t height) {
    const std::optional<double> ratio = Ratio(stroke, width, height);
    const float scale = stroke.Scale();
    if (!ratio) return scale;
    float krita = static_cast<float>(scale * *ratio);
    // The float nearest the product can turn back an ulp off the scale.
    for (int i = 0; i < 4 && static_cast<float>(krita / *ratio) != scale; ++i)
        krita = std::nextafter(krita, static_cast<float>(krita / *ratio) < scale ? INFINITY : -INFINITY);
    return krita;
}

float AsDrawnHere(const LayerEffect& stroke, int64_t width, int64_t height) {
    const std::optional<double> ratio = Ratio(stroke, width, height);
    return ratio ? static_cast<float>(stroke.Scale() / *ratio) : stroke.Scale();
}

}  // namespace KraStrokeGradient

namespace KraGradientPlacement {
namespace {

// A gradient's two ends, in pixels where pixel x lies at x.
using Point = std::array<double, 2>;
using Ends = std::array<Point, 2>;

// The centre a gradient is laid from and the sides its span and offsets
// are measured on.
struct Frame {
    double X, Y, Width, Height;
};

// The ends of a gradient laid from the frame's centre (moved by the
// offsets, in percent of its sides) out along the angle as far as the
// scale takes the half of the frame's span at that angle.
Ends EndsOn(const Placement& p, const Frame& f) {
    const double a = static_cast<double>(p.Angle) * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double k = p.Scale > 0 ? static_cast<double>(p.Scale) / 100 : 1;
    const double largest = std::numeric_limits<double>::max();
    const double reach = std::min(std::abs(c) > 1e-6 ? f.Width / 2 / std::abs(c) : largest,
                                  std::abs(s) > 1e-6 ? f.Height / 2 / std::abs(s) : largest);
    const double half = std::max(1e-4, k * reach);
    const double x = f.X + static_cast<double>(p.OffsetHorizontal) / 100 * f.Width;
    const double y = f.Y + static_cast<double>(p.OffsetVertical) / 100 * f.Height;
    return {Point{x - c * half, y + s * half}, Point{x + c * half, y - s * half}};
}

// This system lays a gradient from its frame's first pixel to its last.
Frame Here(const PixelRect& frame) {
    const double w = static_cast<double>(std::max<int64_t>(frame.Width(), 1) - 1);
    const double h = static_cast<double>(std::max<int64_t>(frame.Height(), 1) - 1);
    return {frame.X0 + w / 2, frame.Y0 + h / 2, w, h};
}

// Krita measures the span on the box's edges, from the centre pixel of the
// box (the one left of and above the middle of an even side).
Frame Krita(const PixelRect& box) {
    const auto centre = [](int32_t from, int64_t size) {
        return std::floor((2 * static_cast<double>(from) + static_cast<double>(size) - 1) / 2);
    };
    return {centre(box.X0, box.Width()), centre(box.Y0, box.Height()), static_cast<double>(box.Width()),
            static_cast<double>(box.Height())};
}

// The placement whose ends on the frame are the given ones; none where the
// ends meet or the frame has no width or height to place them on.
std::optional<Placement> Through(const Ends& e, const Frame& f) {
    const double dx = e[1][0] - e[0][0], dy = e[1][1] - e[0][1];
    if ((dx == 0 && dy == 0) || !(f.Width > 0) || !(f.Height > 0)) return std::nullopt;
    const double a = std::atan2(-dy, dx), c = std::cos(a), s = std::sin(a);
    const double largest = std::numeric_limits<double>::max();
    const double reach = std::min(std::abs(c) > 1e-6 ? f.Width / 2 / std::abs(c) : largest,
                                  std::abs(s) > 1e-6 ? f.Height / 2 / std::abs(s) : largest);
    const double x = (e[0][0] + e[1][0]) / 2, y = (e[0][1] + e[1][1]) / 2;
    return Placement{static_cast<float>(a * 180 / std::numbers::pi),
                     static_cast<float>(std::hypot(dx, dy) / 2 / reach * 100),
                     static_cast<float>((x - f.X) / f.Width * 100), static_cast<float>((y - f.Y) / f.Height * 100)};
}

bool Finite(const Placement& p) {
    return std::isfinite(p.Angle) && std::isfinite(p.Scale) && std::isfinite(p.OffsetHorizontal) &&
           std::isfinite(p.OffsetVertical);
}

// Where a point lies along a gradient's ends: 0 at the first, 1 at the last.
double Along(const Ends& e, const Point& p) {
    const double dx = e[1][0] - e[0][0], dy = e[1][1] - e[0][1];
    return ((p[0] - e[0][0]) * dx + (p[1] - e[0][1]) * dy) / (dx * dx + dy * dy);
}

// Where Krita's ends lie along this system's, where either lies more than
// a hundredth of the span from this system's end: Krita is then given the
// stops drawn between those places. 0 and 1 otherwise.
Span SpanOf(const Ends& krita, const Ends& here) {
    const Span span{Along(here, krita[0]), Along(here, krita[1])};
    if (!(std::abs(span.First) > 0.01 || std::abs(span.Last - 1) > 0.01) || !(span.Last - span.First > 1e-3)) return {};
    return span;
}

// Where a pixel lies along a gradient (0 at its first end, 1 at its last):
// a linear one holds its ends' values past them; a reflected one runs out
// from its middle to both ends, where Krita draws it again, mirrored, and
// this system holds its last value.
double Position(const Ends& e, const Point& p, bool reflected, bool krita) {
    const double along = Along(e, p);
    if (!reflected) return std::clamp(along, 0.0, 1.0);
    const double out = std::abs(2 * along - 1);
    if (!krita) return std::min(out, 1.0);
    const double folded = std::fmod(out, 2.0);
    return folded <= 1 ? folded : 2 - folded;
}

// How far apart two gradients lie over the box's pixels: the mean
// difference of their positions, the first (Krita's) drawing the stops of
// the second (this system's) between the places of its span, on at most 64
// pixels across and down.
double Apart(const Ends& a, const Ends& b, const PixelRect& box, Span span = {}, bool reflected = false) {
    const auto samples = [](int64_t size) { return std::clamp<int64_t>(size, 1, 64); };
    const int64_t nx = samples(box.Width()), ny = samples(box.Height());
    double sum = 0;
    for (int64_t j = 0; j < ny; ++j)
        for (int64_t i = 0; i < nx; ++i) {
            const double x = box.X0 + (nx > 1 ? std::round(static_cast<double>(i * (box.Width() - 1)) / (nx - 1)) : 0);
            const double y = box.Y0 + (ny > 1 ? std::round(static_cast<double>(j * (box.Height() - 1)) / (ny - 1)) : 0);
            const double given = Position(a, {x, y}, reflected, true);
            const double drawn = std::clamp(span.First + given * (span.Last - span.First), 0.0, 1.0);
            sum += std::abs(drawn - Position(b, {x, y}, reflected, false));
        }
    return sum / static_cast<double>(nx * ny);
}

// How far Krita moves an overlay for an offset: by the offset's whole
// percent (rounded, halves up) of the box's side, cut towards zero to whole
// pixels (given 0.5, 0.7 and 1 % of a 200 pixel wide layer it moved its
// overlay by 2 pixels, given 3.34 % of a 30 pixel wide one by none).
double Moved(double percent, double side) { return std::trunc(std::floor(percent + 0.5) * side / 100); }

// The whole percent of the side for which Krita moves an overlay by these
// pixels: the middle one of those that do; none where none does.
std::optional<double> PercentMoving(double pixels, double side) {
    if (pixels == 0) return 0.0;
    if (!(side >= 1) || !(std::abs(pixels) <= side)) return std::nullopt;
    const double from = std::floor(std::min(pixels, pixels - 1) * 100 / side) - 1;
    const double to = std::ceil(std::max(pixels, pixels + 1) * 100 / side) + 1;
    std::optional<double> first, last;
    for (double q = from; q <= to; ++q)
        if (Moved(q, side) == pixels) {
            if (!first) first = q;
            last = q;
        }
    if (!first) return std::nullopt;
    return std::floor((*first + *last) / 2);
}

// Krita's whole-pixel ends for a placement on the box: it lays the
// gradient at the whole degrees of its angle, cut towards zero (given
// 86.2, 86.5 and 86.9 degrees on a 600 x 60 layer it drew each at 86, at
// every scale; given 87.3 and 87.6 at 87).
Ends Rounded(const Placement& p, const PixelRect& box) {
    const Frame krita = Krita(box);
    Placement whole = p;
    whole.Angle = std::trunc(p.Angle);
    whole.OffsetHorizontal = static_cast<float>(Moved(p.OffsetHorizontal, krita.Width) / krita.Width * 100);
    whole.OffsetVertical = static_cast<float>(Moved(p.OffsetVertical, krita.Height) / krita.Height * 100);
    Ends ends = EndsOn(whole, krita);
    // Krita rounds each end half away from zero.
    for (Point& end : ends)
        for (double& v : end) v = std::round(v);
    return ends;
}

// A placement at whole degrees that Krita lays between the ends, moved by
// the given offsets: at the whole degrees next to the ends' own direction
// (the nearest first), scaled so that the ends' longer side is as long;
// none where no such placement gives the ends.
std::optional<Placement> AtWholeDegrees(const Ends& ends, const Frame& krita, const PixelRect& box, float offsetX,
                                        float offsetY) {
    const std::optional<Placement> exact = Through(ends, krita);
    if (!exact || !Finite(*exact)) return std::nullopt;
    const double cut = std::trunc(static_cast<double>(exact->Angle));
    std::vector<double> angles = {cut, cut + 1, cut - 1};
    std::stable_sort(angles.begin(), angles.end(),
                     [&](double a, double b) { return std::abs(a - exact->Angle) < std::abs(b - exact->Angle); });
    const double dx = (ends[1][0] - ends[0][0]) / 2, dy = (ends[1][1] - ends[0][1]) / 2;
    for (const double angle : angles) {
        const double a = angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        const double largest = std::numeric_limits<double>::max();
        const double reach = std::min(std::abs(c) > 1e-6 ? krita.Width / 2 / std::abs(c) : largest,
                                      std::abs(s) > 1e-6 ? krita.Height / 2 / std::abs(s) : largest);
        const double along =
            std::abs(dx) >= std::abs(dy) ? std::abs(dx) / (reach * std::abs(c)) : std::abs(dy) / (reach * std::abs(s));
        if (!std::isfinite(along) || !(along > 0)) continue;
        const Placement placed{static_cast<float>(angle), static_cast<float>(along * 100), offsetX, offsetY};
        if (Finite(placed) && placed.Scale <= 1000 && Rounded(placed, box) == ends) return placed;
    }
    return std::nullopt;
}

}  // namespace

bool LaysBetweenEnds(uint32_t gradientStyle) {
    return gradientStyle == static_cast<uint32_t>(GradientStyle::Linear) ||
           gradientStyle == static_cast<uint32_t>(GradientStyle::Reflected);
}

namespace {

// The placement Krita is given, the span of the stops it is given and how
// far apart its gradient then lies from this system's.
struct Choice {
    Placement Given;
    Span Stops;
    double Apart = 0;
};

// How far the box's farthest pixel lies from the middle of a reflected
// gradient laid between the ends, in its half spans.
double ReachOf(const Ends& ends, const PixelRect& box) {
    const double hx = (ends[1][0] - ends[0][0]) / 2, hy = (ends[1][1] - ends[0][1]) / 2;
    const double span = hx * hx + hy * hy;
    if (!(span > 0)) return 1;
    const double mx = (ends[0][0] + ends[1][0]) / 2, my = (ends[0][1] + ends[1][1]) / 2;
    double reach = 0;
    for (const double x : {static_cast<double>(box.X0), static_cast<double>(box.X1) - 1})
        for (const double y : {static_cast<double>(box.Y0), static_cast<double>(box.Y1) - 1})
            reach = std::max(reach, std::abs((x - mx) * hx + (y - my) * hy) / span);
    return reach;
}

// Whether Krita draws a reflected gradient between the ends again, mirrored,
// over the box's pixels: pixels less than one past an end are drawn alike.
bool Mirrors(const Ends& ends, const PixelRect& box) {
    const double half = std::hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1]) / 2;
    const double reach = ReachOf(ends, box);
    return half > 0 && !(reach <= 1 + 1 / half);
}

// Where a reflected gradient given to Krita with these ends lies along the
// one drawn here: its ends as far out along this system's as they are long
// against its ends; 0 and 1 where they are as long to a hundredth.
Span ReflectedSpanOf(const Ends& krita, const Ends& here) {
    const double given = std::hypot(krita[1][0] - krita[0][0], krita[1][1] - krita[0][1]);
    const double own = std::hypot(here[1][0] - here[0][0], here[1][1] - here[0][1]);
    if (!(own > 0) || !std::isfinite(given / own) || std::abs(given / own - 1) <= 0.01) return {};
    return {0, given / own};
}

// Whole-pixel ends whose direction lies nearest this system's, from as
// long as its ends up to three times as long: with the stops placed along
// them, longer ends turn the gradient by less (87 degrees on a 200 x 30
// layer: ends 30 pixels apart draw at 86.2, 38 apart at 87.0). Each pair
// lies about Krita's centre pixel moved down by whole pixels about those of
// the overlay's vertical offset and across by the whole pixels of its
// horizontal one (a reflected one's by those nearest that lay its middle
// line through this system's middle), an even number of pixels apart each
// way: Krita lays the ends from that centre, so that ends an odd number
// apart would rest on its rounding of half pixels.
std::vector<Ends> TurnedLess(const Ends& here, const Frame& krita, double across, int ownDown, bool reflected) {
    const Point d = {here[1][0] - here[0][0], here[1][1] - here[0][1]};
    const int major = std::abs(d[0]) >= std::abs(d[1]) ? 0 : 1, minor = 1 - major;
    const double length = std::abs(d[major]);
    if (!(length >= 1) || !(length < 1e5)) return {};
    const double ratio = d[minor] / d[major], sign = d[major] < 0 ? -1 : 1, angle = std::atan2(d[1], d[0]);
    // The pixels along and across of the ends, by how far they turn it.
    std::vector<std::pair<double, Point>> turned;
    const int64_t first = std::max<int64_t>(2, static_cast<int64_t>(std::floor(length / 2)) * 2);
    const int64_t last = std::min<int64_t>(first + 800, static_cast<int64_t>(std::ceil(3 * length)));
    for (int64_t n = first; n <= last; n += 2) {
        const double m = static_cast<double>(n) * ratio / 2;
        for (const double k : {2 * std::floor(m), 2 * std::ceil(m)}) {
            Point v{};
            v[major] = sign * static_cast<double>(n), v[minor] = sign * k;
            const double off = std::abs(std::remainder(std::atan2(v[1], v[0]) - angle, 2 * std::numbers::pi));
            if (turned.empty() || turned.back().second != v) turned.emplace_back(off, v);
        }
    }
    constexpr size_t Kept = 64;
    std::stable_sort(turned.begin(), turned.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (turned.size() > Kept) turned.resize(Kept);
    const Point middle = {(here[0][0] + here[1][0]) / 2, (here[0][1] + here[1][1]) / 2};
    std::vector<Ends> ends;
    for (const auto& [off, v] : turned)
        for (int down = ownDown - 1; down <= ownDown + 1; ++down) {
            const double y = krita.Y + down;
            std::vector<double> rights = {across};
            if (reflected && v[0] != 0) {
                const double through = middle[0] - (y - middle[1]) * v[1] / v[0] - krita.X;
                if (std::abs(through) <= krita.Width)
                    for (double right = std::floor(through) - 2; right <= std::ceil(through) + 2; ++right)
                        if (right != across) rights.push_back(right);
            }
            for (const double right : rights)
                ends.push_back(
                    {Point{krita.X + right - v[0] / 2, y - v[1] / 2}, Point{krita.X + right + v[0] / 2, y + v[1] / 2}});
        }
    return ends;
}

// The ends nearest this system's, among those about Krita's centre pixel
// (see AsKritaDraws), judged with or without the stops placed along them
// (a reflected gradient's always).
Choice Nearest(const Placement& own, const PixelRect& frame, const PixelRect& box, bool spanned, bool reflected) {
    const Ends here = EndsOn(own, Here(frame));
    const auto spanOf = [&](const Ends& ends) {
        return reflected ? ReflectedSpanOf(ends, here) : spanned ? SpanOf(ends, here) : Span{};
    };
    const Ends rounded = Rounded(own, box);
    // A reflected gradient that Krita would draw mirrored over the box is
    // no choice.
    const auto eligible = [&](const Ends& ends) { return !reflected || !Mirrors(ends, box); };
    double closest = eligible(rounded) ? Apart(rounded, here, box, reflected ? Span{} : spanOf(rounded), reflected)
                                       : std::numeric_limits<double>::infinity();
    Choice choice{own, reflected ? Span{} : spanOf(rounded), closest};
    const Frame krita = Krita(box);
    // Across by the whole pixels nearest the overlay's own offset that a
    // whole percent moves it by.
    double across = std::round(static_cast<double>(own.OffsetHorizontal) / 100 * krita.Width);
    for (int step = 1; step <= 4 && !PercentMoving(across, krita.Width); ++step)
        for (const double near : {across - step, across + step})
            if (PercentMoving(near, krita.Width)) {
                across = near;
                break;
            }
    const int ownDown = static_cast<int>(std::clamp(
        std::trunc(static_cast<double>(own.OffsetVertical) / 100 * krita.Height), -krita.Height, krita.Height));
    // Ends about Krita's centre pixel moved so, given the whole percents
    // that move it so.
    const auto consider = [&](const Ends& ends, double right, int down) {
        if (ends[0] == ends[1] || !eligible(ends)) return;
        const std::optional<double> x = PercentMoving(right, krita.Width), y = PercentMoving(down, krita.Height);
        if (!x || !y) return;
        const std::optional<Placement> placed =
            AtWholeDegrees(ends, krita, box, static_cast<float>(*x), static_cast<float>(*y));
        if (!placed) return;
        const Span span = spanOf(ends);
        const double apart = Apart(ends, here, box, span, reflected);
        if (!(apart < closest - 1e-9)) return;
        closest = apart, choice = {*placed, span, apart};
    };
    // The ends Krita can be given lie about its centre pixel moved across
    // by the whole pixels of the overlay's horizontal offset and down or up
    // by whole pixels about those of its vertical one, each a whole pixel
    // from it: those nearest this system's over the box, where they lie
    // nearer than Krita's rounding of the overlay's own placement.
    const Point half = {std::round((here[1][0] - here[0][0]) / 2), std::round((here[1][1] - here[0][1]) / 2)};
    constexpr int Reach = 2;
    for (int down = ownDown - Reach; down <= ownDown + Reach; ++down)
        for (int dx = -Reach; dx <= Reach; ++dx)
            for (int dy = -Reach; dy <= Reach; ++dy) {
                const Point d = {half[0] + dx, half[1] + dy};
                consider({Point{krita.X + across - d[0], krita.Y + down - d[1]},
                          Point{krita.X + across + d[0], krita.Y + down + d[1]}},
                         across, down);
            }
    // A reflected gradient stretched to a pixel past the box's farthest one.
    if (reflected) {
        const double half = std::hypot(rounded[1][0] - rounded[0][0], rounded[1][1] - rounded[0][1]) / 2;
        const double reach = ReachOf(rounded, box);
        if (half > 0 && std::isfinite(reach)) {
            Placement stretched = own;
            stretched.Scale = static_cast<float>(std::min(1000.0, own.Scale * (reach + 1 / half)));
            const Ends ends = Rounded(stretched, box);
            if (eligible(ends) && ends[0] != ends[1]) {
                const double apart = Apart(ends, here, box, spanOf(ends), true);
                if (apart < closest - 1e-9) closest = apart, choice = {stretched, spanOf(ends), apart};
            }
        }
    }
    // Where the stops are placed along them, longer ends that turn the
    // gradient less, where Krita lays them so.
    if (spanned || reflected)
        for (const Ends& ends : TurnedLess(here, krita, across, ownDown, reflected))
            consider(ends, (ends[0][0] + ends[1][0]) / 2 - krita.X,
                     static_cast<int>(std::lround((ends[0][1] + ends[1][1]) / 2 - krita.Y)));
    return choice;
}

// The stops are placed along Krita's ends only where that brings its
// gradient within half the distance the nearest ends alone do; elsewhere
// the nearest ends alone are chosen (on a 47 pixel tall text whose ends
// Krita's rounding moves half a pixel out, placing the stops along them
// drew Krita's overlay further from ours). A reflected gradient's stops are
// always placed along its ends.
Choice Choose(const Placement& own, uint32_t gradientStyle, const PixelRect& frame, const PixelRect& box) {
    if (!Finite(own) || frame.IsEmpty() || box.IsEmpty()) return {own, {}};
    if (gradientStyle == static_cast<uint32_t>(GradientStyle::Reflected))
        return own.Scale > 0 ? Nearest(own, frame, box, true, true) : Choice{own, {}};
    if (gradientStyle != static_cast<uint32_t>(GradientStyle::Linear)) return {own, {}};
    const Choice plain = Nearest(own, frame, box, false, false), spanned = Nearest(own, frame, box, true, false);
    return spanned.Apart < plain.Apart / 2 ? spanned : plain;
}

}  // namespace

Placement AsKritaDraws(const Placement& own, const PixelRect& frame, const PixelRect& box) {
    return Choose(own, static_cast<uint32_t>(GradientStyle::Linear), frame, box).Given;
}

double ReflectedReach(const Placement& p, const PixelRect& box) {
    if (!Finite(p) || box.IsEmpty()) return 1;
    return ReachOf(Rounded(p, box), box);
}

Placement ForKrita(const Placement& own, uint32_t gradientStyle, const PixelRect& frame, const PixelRect& box) {
    return Choose(own, gradientStyle, frame, box).Given;
}

Span SpanForKrita(const Placement& own, uint32_t gradientStyle, const PixelRect& frame, const PixelRect& box) {
    return Choose(own, gradientStyle, frame, box).Stops;
}

Span LinearSpan(const Placement& own, const PixelRect& frame, const PixelRect& box) {
    return SpanForKrita(own, static_cast<uint32_t>(GradientStyle::Linear), frame, box);
}

bool Applies(const LayerEffect& overlay) {
    return overlay.Kind() == "GradientOverlay" && overlay.AlignWithLayer() && overlay.Gradient() &&
           LaysBetweenEnds(overlay.Gradient()->GradientType);
}

Placement AsDrawnHere(const Placement& krita, const PixelRect& frame, const PixelRect& box) {
    if (!Finite(krita) || frame.IsEmpty() || box.IsEmpty()) return krita;
    return Through(Rounded(krita, box), Here(frame)).value_or(krita);
}

}  // namespace KraGradientPlacement

namespace KraGradientSmoothing {
namespace {

// Each span between two places where a stop lies is cut into this many runs
// at least, and a run further in halves until a straight run strays from the
// curve by at most half a level at its quarters.
constexpr uint32_t Runs = 32;
constexpr float Straight = 0.5f;
constexpr uint32_t End = 4096;

// A stop as Krita keeps it: a colour and an opacity at one place, 0..4096.
struct Stop {
    uint32_t Location = 0;
    Rgba Color{};
    uint8_t Opacity = 255;
    bool SameValue(const Stop& o) const { return Color == o.Color && Opacity == o.Opacity; }
};

// How far a stop lies from the straight run between two others, f of the
// way along.
float Off(const Stop& lo, const Stop& hi, const Stop& at, float f) {
    const auto along = [f](float a, float b) { return a + f * (b - a); };
    float off = std::abs(along(lo.Opacity, hi.Opacity) - at.Opacity);
    for (size_t c = 0; c < 4; ++c) off = std::max(off, std::abs(along(lo.Color[c], hi.Color[c]) - at.Color[c]));
    return off;
}

float Apart(const Stop& a, const Stop& b) { return Off(a, a, b, 0); }

// The stops sampled inside the run from lo to hi (lo already in out).
template <typename Sample>
void Refine(std::vector<Stop>& out, const Stop& lo, const Stop& hi, const Sample& sample) {
    const uint32_t width = hi.Location - lo.Location;
    if (width < 2) return;
    bool straight = true;
    for (const uint32_t quarter : {1u, 2u, 3u}) {
        const uint32_t at = lo.Location + width * quarter / 4;
        if (at == lo.Location) continue;
        straight = straight && Off(lo, hi, sample(at), static_cast<float>(at - lo.Location) / width) <= Straight;
    }
    if (straight) return;
    const Stop mid = sample(lo.Location + width / 2);
    Refine(out, lo, mid, sample);
    out.push_back(mid);
    Refine(out, mid, hi, sample);
}

template <typename Stops>
float Length(const Stops& stops) {
    uint32_t largest = End;
    for (const auto& stop : stops) largest = std::max(largest, stop.Location);
    return static_cast<float>(largest);
}

uint32_t OnScale(uint32_t location, float length) {
    return static_cast<uint32_t>(std::lround(location * static_cast<double>(End) / length));
}

// The places of sorted stops on the 0..4096 scale.
template <typename Stops>
std::vector<uint32_t> PlacesOnScale(const Stops& stops) {
    const float length = Length(stops);
    std::vector<uint32_t> places;
    places.reserve(stops.size());
    for (const auto& stop : stops) places.push_back(OnScale(stop.Location, length));
    return places;
}

// The value Krita draws at a place on the 0..4096 scale: straight from stop
// to stop (their places on the scale given, in order), the first before them
// and the last past them.
template <typename Stops, typename Value>
float StraightAt(const Stops& stops, const std::vector<uint32_t>& places, uint32_t at, const Value& value) {
    // The last stop i whose next one lies at or past at, or the last stop.
    const auto next = std::lower_bound(places.begin() + std::min<size_t>(1, places.size()), places.end(), at);
    const size_t i = next == places.end() ? places.size() - 1 : static_cast<size_t>(next - places.begin()) - 1;
    const auto lo = static_cast<float>(value(stops[i]));
    if (i + 1 == stops.size()) return lo;
    const auto a = static_cast<float>(places[i]);
    const auto b = static_cast<float>(places[i + 1]);
    const float f = b > a ? std::clamp((static_cast<float>(at) - a) / (b - a), 0.0f, 1.0f) : 1.0f;
    return lo + f * (static_cast<float>(value(stops[i + 1])) - lo);
}

bool OneOpacity(const std::vector<GradientTransparencyStop>& stops) {
    return std::all_of(stops.begin(), stops.end(), [&](const auto& s) { return s.Opacity == stops[0].Opacity; });
}

// The stops of both lists in place order on the 0..4096 scale, a colour
// stop and a transparency stop at one place as one; each takes the value of
// the other list it lacks from the given samplers.
template <typename ColorAt, typename OpacityAt>
std::vector<Stop> Merged(const GradientDef& g, bool withOpacities, const ColorAt& colorAt, const OpacityAt& opacityAt) {
    const float lc = Length(g.ColorStops), lt = Length(g.TransparencyStops);
    const size_t nc = g.ColorStops.size(), nt = withOpacities ? g.TransparencyStops.size() : 0;
    std::vector<Stop> stops;
    for (size_t i = 0, j = 0; i < nc || j < nt;) {
        const uint32_t pc = i < nc ? OnScale(g.ColorStops[i].Location, lc) : UINT32_MAX;
        const uint32_t pt = j < nt ? OnScale(g.TransparencyStops[j].Location, lt) : UINT32_MAX;
        if (pc < pt)
            stops.push_back({pc, g.ColorStops[i++].Color, opacityAt(pc)});
        else if (pt < pc)
            stops.push_back({pt, colorAt(pt), g.TransparencyStops[j++].Opacity});
        else
            stops.push_back({pc, g.ColorStops[i++].Color, g.TransparencyStops[j++].Opacity});
    }
    return stops;
}

GradientDef WithStops(GradientDef g, const std::vector<Stop>& stops, bool withOpacities) {
    g.ColorStops.clear();
    for (const Stop& s : stops) g.ColorStops.push_back({s.Location, s.Color});
    if (withOpacities) {
        g.TransparencyStops.clear();
        for (const Stop& s : stops) g.TransparencyStops.push_back({s.Location, s.Opacity});
    }
    // The stops hold the curve: every run is straight.
    g.ColorStopMidpoints.clear();
    g.TransparencyStopMidpoints.clear();
    return g;
}

}  // namespace

std::optional<GradientDef> AsKritaDraws(const GradientDef& gradient) {
    if (gradient.Noise || gradient.ColorStops.empty()) return std::nullopt;
    const GradientPtr sorted = GradientStopOrder::SortedForSampling(std::make_shared<const GradientDef>(gradient));
    const auto colorAt = [&](uint32_t at) {
        return EffectGenerators::SampleGradient(*sorted, at / static_cast<float>(End));
    };
    const auto opacityAt = [&](uint32_t at) {
        return EffectGenerators::SampleGradientTransparency(*sorted, at / static_cast<float>(End));
    };
    const auto sample = [&](uint32_t at) { return Stop{at, colorAt(at), opacityAt(at)}; };
    // Krita takes a colour and an opacity at each place a stop lies, so both
    // lists are written at the same places, unless the opacity is one.
    const bool withOpacities = !OneOpacity(sorted->TransparencyStops);
    std::vector<Stop> places = Merged(*sorted, withOpacities, colorAt, opacityAt);
    // Krita draws nothing before the first stop, where this system goes on
    // with its value, and past the last: both ends get one.
    if (places.front().Location > 0) places.insert(places.begin(), sample(0));
    if (places.back().Location < End) places.push_back(sample(End));
    std::vector<Stop> out{places.front()};
    for (size_t k = 1; k < places.size(); ++k) {
        const Stop &lo = places[k - 1], &hi = places[k];
        const uint32_t width = hi.Location - lo.Location;
        bool varies = false;
        for (uint32_t j = 1; j < Runs && width >= 2 && !varies; ++j)
            varies = !sample(lo.Location + width * j / Runs).SameValue(lo);
        if (varies || !lo.SameValue(hi)) {
            for (uint32_t j = 1; j < Runs; ++j) {
                const uint32_t at = lo.Location + width * j / Runs;
                if (at <= out.back().Location) continue;
                const Stop next = sample(at);
                Refine(out, Stop(out.back()), next, sample);
                out.push_back(next);
            }
            Refine(out, Stop(out.back()), hi, sample);
        }
        out.push_back(hi);
    }
    GradientDef written = WithStops(*sorted, out, withOpacities);
    const bool same = written.ColorStops == sorted->ColorStops &&
                      (!withOpacities || written.TransparencyStops == sorted->TransparencyStops);
    if (same) return std::nullopt;
    return written;
}

GradientDef AsDrawnHere(const GradientDef& gradient) {
    if (gradient.Noise || gradient.ColorStops.empty()) return gradient;
    const GradientPtr sorted = GradientStopOrder::SortedForSampling(std::make_shared<const GradientDef>(gradient));
    const std::vector<uint32_t> colorPlaces = PlacesOnScale(sorted->ColorStops);
    const std::vector<uint32_t> opacityPlaces = PlacesOnScale(sorted->TransparencyStops);
    const auto colorAt = [&](uint32_t at) {
        Rgba c{};
        for (size_t ch = 0; ch < 4; ++ch)
            c[ch] = RoundToByte(
                StraightAt(sorted->ColorStops, colorPlaces, at, [ch](const auto& s) { return s.Color[ch]; }));
        return c;
    };
    const auto opacityAt = [&](uint32_t at) {
        if (sorted->TransparencyStops.empty()) return uint8_t{255};
        return RoundToByte(
            StraightAt(sorted->TransparencyStops, opacityPlaces, at, [](const auto& s) { return s.Opacity; }));
    };
    const auto along = [&](uint32_t at) { return Stop{at, colorAt(at), opacityAt(at)}; };
    std::vector<Stop> out = Merged(*sorted, true, colorAt, opacityAt);
    // Nothing before the first stop: clear up to it.
    const bool clearStart = out.front().Location > 0;
    if (clearStart) {
        const Rgba first = out.front().Color;
        out.insert(out.begin(), {Stop{0, first, 0}, Stop{out.front().Location, first, 0}});
    }
    // Runs this system eases away from Krita's straight ones by more than
    // half a level at their quarters are halved, until none is.
    for (int pass = 0; pass < 16; ++pass) {
        const GradientDef drawn = WithStops(*sorted, out, true);
        std::vector<Stop> next{out.front()};
        bool halved = false;
        for (size_t k = 1; k < out.size(); ++k) {
            const Stop &lo = out[k - 1], &hi = out[k];
            const uint32_t width = hi.Location - lo.Location;
            bool eased = false;
            for (const uint32_t quarter : {1u, 2u, 3u}) {
                if (width < 2 || lo.SameValue(hi) || eased) break;
                const uint32_t at = lo.Location + width * quarter / 4;
                const float t = static_cast<float>(at) / static_cast<float>(End);
                const Stop here{at, EffectGenerators::SampleGradient(drawn, t),
                                EffectGenerators::SampleGradientTransparency(drawn, t)};
                eased = Apart(here, along(at)) > Straight;
            }
            if (eased) next.push_back(along(lo.Location + width / 2));
            halved = halved || eased;
            next.push_back(hi);
        }
        if (!halved && pass == 0 && !clearStart) return gradient;
        out = std::move(next);
        if (!halved) break;
    }
    return WithStops(*sorted, out, true);
}

}  // namespace KraGradientSmoothing

namespace KraEffectReader {

using namespace psd;

namespace {

// The first object under the key, at any depth.
const DescriptorStructure* FindObject(const DescriptorStructure& d, std::string_view key) {
    if (const DescriptorStructure* child = d.Child(key)) return child;
    for (const std::string& name : d.Keys)
        if (const DescriptorStructure* child = d.Child(name))
            if (const DescriptorStructure* found = FindObject(*child, key)) return found;
    return nullptr;
}

// A shadow is moved as Krita moves it, unless its object holds the angle
// and distance its written ones were made from (the file is one of ours,
// the shadow as it was written).
void PlaceShadows(const DescriptorStructure& d, std::span<const std::shared_ptr<LayerEffect>> effects) {
    for (const auto& [key, kind] : {std::pair{"DrSh", "DropShadow"}, std::pair{"IrSh", "InnerShadow"}}) {
        const DescriptorStructure* object = FindObject(d, key);
        const auto* angle = object ? object->Get<UnitFloatStructure>(KraShadowOffset::OwnAngleKey) : nullptr;
        const auto* distance = object ? object->Get<UnitFloatStructure>(KraShadowOffset::OwnDistanceKey) : nullptr;
        bool first = true;
        for (const auto& effect : effects) {
            if (!effect || effect->Kind() != kind || effect->UseGlobalLight()) continue;
            const KraShadowOffset::Placement written{effect->Angle(), effect->Distance()};
            KraShadowOffset::Placement here = KraShadowOffset::AsDrawnHere(written.Angle, written.Distance);
            if (first && angle && distance) {
                const KraShadowOffset::Placement own{static_cast<float>(angle->Value),
                                                     static_cast<float>(distance->Value)};
                if (KraShadowOffset::AsKritaDraws(own.Angle, own.Distance) == written) here = own;
            }
            first = false;
            effect->SetAngle(here.Angle);
            effect->SetDistance(here.Distance);
        }
    }
}

// The gradient of an overlay, a stroke or a glow draws as Krita draws it:
// from its reverse flag (as it was written, for the files of this system)
// and its stops, unless its object keeps the stops it was made of (the file
// is one of ours).
void ReadGradients(const DescriptorStructure& d, std::span<const std::shared_ptr<LayerEffect>> effects) {
    for (const auto& [key, kind] : {std::pair{"GrFl", "GradientOverlay"}, std::pair{"FrFX", "Stroke"},
                                    std::pair{"OrGl", "OuterGlow"}, std::pair{"IrGl", "InnerGlow"}}) {
        const DescriptorStructure* object = FindObject(d, key);
        const DescriptorStructure* own = object ? object->Child(KraGradientSmoothing::OwnGradientKey) : nullptr;
        const bool styled = kind == std::string_view("GradientOverlay") || kind == std::string_view("Stroke");
        const bool* ownDiamond = object ? object->Get<bool>(KraGradientDirection::OwnDiamondKey) : nullptr;
        const bool diamond = ownDiamond && *ownDiamond;
        for (const auto& effect : effects) {
            if (!effect || effect->Kind() != kind || !effect->Gradient()) continue;
            uint32_t type = effect->Gradient()->GradientType;
            if (styled && type == static_cast<uint32_t>(GradientStyle::Diamond) && !diamond)
                type = static_cast<uint32_t>(GradientStyle::Linear);
            if (styled) effect->SetInvert(KraGradientDirection::ReverseAsKritaDraws(type, effect->Invert()));
            GradientDef gradient = own ? DescriptorAccessors::ParseGradientFromEntries(*own)
                                       : KraGradientSmoothing::AsDrawnHere(*effect->Gradient());
            gradient.GradientType = type;
            effect->SetGradient(std::make_shared<const GradientDef>(std::move(gradient)));
            own = nullptr;
        }
    }
}

// A glow draws as Krita draws it, unless its object holds the range it was
// written with (the file is one of ours); then the first takes that range
// and the opacity, spread and size it was made with where its object keeps
// them (it was written with those Krita draws closest to it).
void ReadGlows(const DescriptorStructure& d, std::span<const std::shared_ptr<LayerEffect>> effects) {
    for (const auto& [key, kind] : {std::pair{"OrGl", "OuterGlow"}, std::pair{"IrGl", "InnerGlow"}}) {
        const DescriptorStructure* object = FindObject(d, key);
        if (const auto* range = object ? object->Get<UnitFloatStructure>(KraGlowRange::OwnRangeKey) : nullptr) {
            const DescriptorStructure* own = object->Child(KraGlowRange::OwnGlowKey);
            const auto value = [&](const char* name) {
                const auto* v = own ? own->Get<UnitFloatStructure>(name) : nullptr;
                return v ? std::optional(static_cast<float>(v->Value)) : std::nullopt;
            };
            const auto opacity = value("Opct"), spread = value("Ckmt"), size = value("blur");
            const std::optional<Rgba> color =
                DescriptorAccessors::ParseColorFromKey(*object, KraGlowRange::OwnColorKey);
            for (const auto& effect : effects) {
                if (!effect || effect->Kind() != kind) continue;
                effect->SetRange(static_cast<float>(range->Value));
                if (color) effect->SetGradient(nullptr), effect->SetColor(*color);
                if (opacity && spread && size) {
                    effect->SetOpacity(*opacity / 100), effect->SetSize(*size);
                    kind == std::string_view("InnerGlow") ? effect->SetChoke(*spread) : effect->SetSpread(*spread);
                }
                break;
            }
            continue;
        }
        for (const auto& effect : effects) {
            if (!effect || effect->Kind() != kind) continue;
            effect->SetKritaGlow(true);
            if (kind == std::string_view("InnerGlow")) effect->SetTechnique(Technique::Smooth);
        }
    }
}

// A bevel draws as Krita draws it, unless its object holds the key of this
// system's bevels (the file is one of ours); the first takes the relief it
// was made with where its object keeps one.
void ReadBevels(const DescriptorStructure& d, std::span<const std::shared_ptr<LayerEffect>> effects) {
    const DescriptorStructure* object = FindObject(d, "ebbl");
    if (object && object->Get<bool>(KraBevelRelief::OwnBevelKey)) {
        const DescriptorStructure* own = object->Child(KraBevelRelief::OwnReliefKey);
        const auto value = [&](const char* key) {
            const auto* v = own ? own->Get<UnitFloatStructure>(key) : nullptr;
            return v ? std::optional(static_cast<float>(v->Value)) : std::nullopt;
        };
        const auto highlight = value("hglO"), shadow = value("sdwO"), altitude = value("Lald"), depth = value("srgR"),
                   size = value("blur"), soften = value("Sftn");
        if (!highlight || !shadow || !altitude || !depth || !size || !soften) return;
        for (const auto& effect : effects)
            if (effect && effect->Kind() == "BevelEmboss") {
                effect->SetHighlightOpacity(*highlight / 100), effect->SetShadowOpacity(*shadow / 100);
                effect->SetAltitude(*altitude), effect->SetDepth(*depth);
                effect->SetSize(*size), effect->SetSoften(*soften);
                return;
            }
        return;
    }
    for (const auto& effect : effects)
        if (effect && effect->Kind() == "BevelEmboss") effect->SetKritaBevel(true);
}

// The placement an overlay of this system was made with, where its object
// keeps one (the file is one of ours), by the overlay's index.
std::map<size_t, KraGradientPlacement::Placement> OwnPlacements(const DescriptorStructure& d,
                                                                std::span<const std::shared_ptr<LayerEffect>> effects,
                                                                size_t first) {
    const DescriptorStructure* object = FindObject(d, "GrFl");
    const DescriptorStructure* own = object ? object->Child(KraGradientPlacement::OwnPlacementKey) : nullptr;
    const auto* angle = own ? own->Get<UnitFloatStructure>("Angl") : nullptr;
    const auto* scale = own ? own->Get<UnitFloatStructure>("Scl ") : nullptr;
    const DescriptorStructure* offset = own ? own->Child("Ofst") : nullptr;
    const auto* horizontal = offset ? offset->Get<UnitFloatStructure>("Hrzn") : nullptr;
    const auto* vertical = offset ? offset->Get<UnitFloatStructure>("Vrtc") : nullptr;
    if (!angle || !scale || !horizontal || !vertical) return {};
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i] && effects[i]->Kind() == "GradientOverlay")
            return {{first + i,
                     {static_cast<float>(angle->Value), static_cast<float>(scale->Value),
                      static_cast<float>(horizontal->Value), static_cast<float>(vertical->Value)}}};
    return {};
}

std::string StyleUuid(const DescriptorStructure& identity) {
    const auto* text = identity.Get<std::string>("Idnt");
    if (!text) return {};
    std::string_view s = Trim(*text);
    while (!s.empty() && s.front() == '\0') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

KraAslLibrary ReadAslStyles(std::span<const uint8_t> data) {
    const uint64_t size = data.size();
    if (size < 14) throw LayerEffectParseError("ASL data too short");
    if (std::memcmp(data.data() + 2, "8BSL", 4) != 0) throw LayerEffectParseError("Invalid ASL signature");
    const uint64_t countAt = 12 + uint64_t{DescriptorAccessors::ReadU32(data, 8)};
    if (countAt > size || size - countAt < 4) throw LayerEffectParseError("ASL truncated before numStyles");
    const uint32_t count = DescriptorAccessors::ReadU32(data, countAt);
    // The patterns that pattern overlays, pattern strokes and bevel
    // textures name, as a PSD file's pattern block holds them.
    const std::vector<PsdFillLayers::EmbeddedPattern> patterns =
        PsdFillLayers::ParsePatternCollection(data.subspan(12, static_cast<size_t>(countAt - 12)));
    KraAslLibrary library;
    uint64_t start = countAt + 4;
    uint32_t read = 0;
    for (; read < count && start <= size && size - start >= 8; ++read) {
        const uint64_t end = start + 4 + uint64_t{DescriptorAccessors::ReadU32(data, start)};
        // A record longer than the data is read as far as the data goes.
        if (end > size) library.Damaged = true;
        const std::span<const uint8_t> record = data.first(static_cast<size_t>(std::min(end, size)));
        std::string uuid;
        std::vector<std::shared_ptr<LayerEffect>> effects;
        std::map<size_t, KraGradientPlacement::Placement> placements;
        uint64_t at = start + 4;
        for (int part = 0; part < 2; ++part) {
            if (at > record.size() || record.size() - at < 8) {
                library.Damaged = true;
                break;
            }
            SliceCursor cursor(record, static_cast<uint32_t>(at + 4));
            DescriptorStructure d;
            try {
                d = PsdDescriptorParser::ReadDescriptorBody(cursor, {true, true});
            } catch (const std::exception&) {
                library.Damaged = true;
                break;
            }
            if (d.Truncated) library.Damaged = true;
            if (part == 0)
                uuid = StyleUuid(d);
            else {
                const size_t before = effects.size();
                EffectWalker::CollectEffects(EffectFamily::Kra, d, effects);
                PlaceShadows(d, std::span(effects).subspan(before));
                ReadGradients(d, std::span(effects).subspan(before));
                ReadGlows(d, std::span(effects).subspan(before));
                ReadBevels(d, std::span(effects).subspan(before));
                placements.merge(OwnPlacements(d, std::span(effects).subspan(before), before));
            }
            at = cursor.Position();
        }
        PsdFillLayers::AttachEmbeddedTextures(effects, patterns);
        for (const auto& effect : effects)
            if (effect) effect->SetSize(KraEffectSize::AsDrawnHere(effect->Kind(), effect->Size()));
        if (!effects.empty()) library.Styles.push_back({std::move(uuid), std::move(effects), std::move(placements)});
        start = end;
    }
    // Fewer records than the count promised: the file was cut short.
    if (read < count) library.Damaged = true;
    return library;
}

std::vector<KraAslStyleEntry> ParseAslStyles(std::span<const uint8_t> data) { return ReadAslStyles(data).Styles; }

}  // namespace KraEffectReader

}  // namespace zamo::kra

namespace zamo::kra::KraPatternPlacement {

std::optional<PixelRect> InkBox(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                std::span<const uint8_t> mask) {
    int32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x)
            if (rgba[(row + static_cast<size_t>(x)) * 4 + 3] != 0 &&
                (mask.empty() || mask[row + static_cast<size_t>(x)]))
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = y + 1;
    }
    if (x0 >= x1) return std::nullopt;
    return PixelRect{x0, y0, x1, y1};
}

namespace {

// The tile the overlay draws here at its scale, as a pattern of its own at
// 100 %; none unless the scale gives whole tiles (and changes them) and the
// pattern is not turned.
PixelSourcePtr AtFullSize(const LayerEffect& overlay, const PixelSourcePtr& pattern) {
    const double scale = overlay.Scale();
    if (!(scale > 0) || scale == 100 || std::fmod(static_cast<double>(overlay.Angle()), 360.0) != 0) return nullptr;
    const double w = pattern->Width * scale / 100, h = pattern->Height * scale / 100;
    constexpr double Largest = 4096;
    if (!(w >= 1 && h >= 1 && w <= Largest && h <= Largest) || w != std::floor(w) || h != std::floor(h)) return nullptr;
    const auto tw = static_cast<int32_t>(w), th = static_cast<int32_t>(h);
    const std::vector<uint8_t> whole(static_cast<size_t>(tw) * static_cast<size_t>(th), 255);
    std::vector<uint8_t> tile =
        EffectPipeline::GeneratePatternOverlay(whole, tw, th, pattern.get(), overlay.Scale(), 0, 0, 0);
    return std::make_shared<const EffectPixelSource>(
        EffectPixelSource{std::move(tile), static_cast<uint32_t>(tw), static_cast<uint32_t>(th)});
}

}  // namespace

PlacedPattern AsKritaTilesIt(const LayerEffect& overlay, int32_t inkLeft, int32_t inkTop, float originX,
                             float originY) {
    PlacedPattern placed{overlay.PatternSource(), overlay.Scale()};
    PixelSourcePtr pattern = placed.Pattern;
    if (!pattern || !pattern->IsUsable()) return placed;
    if (pattern->Samples.size() < uint64_t{pattern->Width} * pattern->Height * 4) return placed;
    if (PixelSourcePtr full = AtFullSize(overlay, pattern)) placed = {full, 100}, pattern = std::move(full);
    const int64_t w = pattern->Width, h = pattern->Height;
    // The texel a canvas pixel p takes is R (p - origin) / scale here and
    // R (p + ink corner) / scale in Krita: the pattern moves by
    // R (ink corner + origin) / scale.
    const double t = static_cast<double>(overlay.Angle()) * 3.14159265358979323846 / 180.0;
    const double f = placed.Scale > 0 ? 100.0 / placed.Scale : 1.0;
    const double u = inkLeft + static_cast<double>(originX), v = inkTop + static_cast<double>(originY);
    const auto wrap = [](double value, int64_t size) {
        if (!std::isfinite(value)) return int64_t{0};
        const int64_t whole = static_cast<int64_t>(std::llround(std::fmod(value, static_cast<double>(size))));
        return ((whole % size) + size) % size;
    };
    const int64_t sx = wrap((u * std::cos(t) - v * std::sin(t)) * f, w);
    const int64_t sy = wrap((v * std::cos(t) + u * std::sin(t)) * f, h);
    if (sx == 0 && sy == 0) return placed;
    EffectPixelSource moved{std::vector<uint8_t>(static_cast<size_t>(w * h * 4)), pattern->Width, pattern->Height};
    for (int64_t j = 0; j < h; ++j)
        for (int64_t i = 0; i < w; ++i)
            std::copy_n(pattern->Samples.begin() + ((((j - sy + h) % h) * w + (i - sx + w) % w) * 4), 4,
                        moved.Samples.begin() + (j * w + i) * 4);
    placed.Pattern = std::make_shared<const EffectPixelSource>(std::move(moved));
    return placed;
}

}  // namespace zamo::kra::KraPatternPlacement
