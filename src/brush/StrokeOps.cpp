/*
 * Turns one polyline of pressure samples into paint. DrawSpecializedStroke validates the settings,
 * picks a path from style and wetness, and hands over to DabPath or to one of three functions
 * working on whole segments or wet dabs. Spacing leftovers, time leftovers and paint load live in
 * the caller's StrokeState: a path reads them at its start and writes them back at its end, so the
 * calls of a live stroke must share one state and come in stroke order. DrawFirstPoint marks the
 * call that starts afresh instead of reading the leftovers. Random draws follow a fixed order, so
 * reordering calls inside a dab changes what a seeded stroke looks like.
 */
#include "brush/StrokeOps.h"

#include <algorithm>
#include <cmath>

#include "brush/Brng.h"
#include "brush/BrushCore.h"
#include "brush/BrushStyles.h"
#include "brush/ColorVary.h"
#include "brush/HairyBrush.h"
#include "brush/MixerSection.h"
#include "brush/TipDynamics.h"
#include "brush/WetPaint.h"
#include "core/Errors.h"

namespace zamo::StrokeOps {

namespace {

// Timed dabs come every 8 ms of pointer time.
constexpr float TimedDabSeconds = 0.008f;
// The most timed and the most build-up dabs of one call.
constexpr int32_t MaxTimeDabs = 512;
// Rounding slack when deciding whether a spaced dab still lies on a segment,
// as a fraction of the step.
constexpr float SpacingSlack = 1e-4f;

// Overflow counts as non-finite too: when the squares exceed the float range the length becomes 0,
// and callers skip the segment.
float SegmentLength(const Point3& a, const Point3& b) {
    const float dx = b.X - a.X;
    const float dy = b.Y - a.Y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A segment to or from a non-finite point carries no dabs.
    return std::isfinite(len) ? len : 0.0f;
}

// Calls dab(t) every step along a segment of length len, the first one step
// after the last dab before it (carry pixels back from the segment start);
// returns the distance from the last dab to the segment end.
template <typename Dab>
float ForEachSpacedDab(float len, float step, float carry, Dab&& dab) {
    // With len 10, step 4 and carry 1 the dabs fall at 3 and 7, since 11 is past the end, and 3 is
    // returned; the next segment then starts its dabs 1 pixel in. A carry larger than the step
    // gives a dab right at the segment start.
    const float first = std::max(0.0f, step - carry);
    const float limit = len + step * SpacingSlack;
    float last = -1.0f;
    // The offset is computed afresh from k instead of being summed up, so rounding errors don't
    // build up along a long segment.
    for (int64_t k = 0;; ++k) {
        const float offset = first + static_cast<float>(k) * step;
        // Written as a negation so that a NaN offset or limit ends the loop instead of running on
        // forever.
        if (!(offset <= limit)) break;
        // Divides by len, so callers pass only lengths above 0. The slack can put the offset a
        // hair past the end, hence the cap at 1.
        dab(std::min(1.0f, offset / len));
        last = offset;
    }
    // A negative last means that no dab fell here, and the whole segment joins the carry: len 2,
    // step 4 and carry 1 return 3. Otherwise the slack could make len - last slightly negative,
    // which the maximum removes.
    return last < 0.0f ? carry + len : std::max(0.0f, len - last);
}

float PolylineLength(std::span<const Point3> points) {
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) total += SegmentLength(points[i - 1], points[i]);
    return total;
}

// The explicit finiteness tests catch NaN, which would pass the range comparisons. The elapsed
// time is checked even with build-up off, because timed dabs use it too; the rate is checked only
// with build-up on, and EmitBuildUpDabs relies on it being above 0 when it divides by it.
void Validate(const StrokeSettings& c) {
    if (!std::isfinite(c.ElapsedSeconds) || c.ElapsedSeconds < 0.0f) {
        throw ArgumentOutOfRangeError("buildUpSeconds", c.ElapsedSeconds,
                                      "elapsed stroke time must be a finite number of seconds and never negative; "
                                      "convert the host's monotonic timestamps into per-sample durations first");
    }
    if (c.BuildUp && (!std::isfinite(c.BuildUpRate) || c.BuildUpRate <= 0.0f || c.BuildUpRate > MaxBuildUpRate)) {
        throw ArgumentOutOfRangeError("buildUpRate", c.BuildUpRate,
                                      "build-up rate must be finite and within (0, 1000] dabs per second");
    }
}

// The general dab path of one call: spaced dabs along every segment, then
// timed and build-up dabs. Each kind of dab draws its random numbers in its
// own fixed order.
class DabPath {
public:
    // The step is a fraction of the size with a floor of 0.1 pixel: Size 20 at Spacing 0.25 gives
    // 5 pixels, while Size 1 at 0.01 would give 0.01 and is raised to 0.1. The floor keeps the
    // number of dabs per pixel bounded.
    DabPath(const StrokeSettings& c, StrokeState& s)
        : c_(c),
          s_(s),
          step_(std::max(0.1f, c.Size * std::clamp(c.Spacing, 0.01f, 5.0f))),
          dynamics_(c.Tip),
          distance_(c.DistanceSoFar),
          timeLength_(c.TimeDynamicsLength > 0.0f ? c.TimeDynamicsLength : 10.0f * std::max(1.0f, c.Size)) {
        // Emptied once per call, before the first dab, so that nothing it held from earlier calls
        // influences the colours of this one.
        if ((c.ColorVariant && c.VariantAmount > 0.0f) ||
            (c.Tip && c.Tip->ColorDynamics && c.Tip->ColorDynamics->Enabled)) {
            ColorVary::Walk().clear();
        }
        if (c.Tip) {
            flags_ = {c.Tip->Aliased, c.Tip->Noise, c.Tip->WetEdges, c.Tip->Square};
            // Sections passed in by the caller are used as they are, which saves preparing them
            // again on each call of a live stroke.
            if (c.Sections == nullptr) prepared_ = TipSections::Prepare(c.Tip);
        }
        sections_ = c.Sections ? c.Sections : prepared_.get();
        // All four conditions are needed: EmitTimedDabs divides by the elapsed time and uses
        // Remainders without a null check. If one fails, for instance for a whole stroke with
        // ElapsedSeconds 0, the spaced dabs are drawn even though the tip has spacing off.
        timed_ = c.Tip && !c.Tip->SpacingEnabled && c.ElapsedSeconds > 0.0f && s.Remainders;
    }

    void Run() {
        // Must be set before any dab is drawn, because Draw increments the value inside the
        // optional.
        s_.DabsDrawn = 0;
        s_.PaintedBounds.reset();
        const std::span<const Point3> points = c_.Points;
        // A single point has no segment to space dabs along, so it gets one dab whatever
        // DrawFirstPoint says, and the next call measures its spacing from there.
        if (points.size() == 1) {
            PointDab(points[0]);
            if (s_.Remainders) s_.Remainders->SpacingRemainder = 0.0f;
        } else {
            DrawSegments();
        }
        // Timed and build-up dabs come after the segments because they use the distance and the
        // headings that DrawSegments leaves behind. Swapping the two kinds would also change which
        // random numbers each one receives.
        if (timed_) EmitTimedDabs();
        if (c_.BuildUp && c_.ElapsedSeconds > 0.0f) EmitBuildUpDabs();
        // One dab with unknown reach makes the whole rectangle useless, so what earlier dabs
        // collected is dropped as well.
        if (!bounded_) s_.PaintedBounds.reset();
    }

private:
    // A colour together with whether the dispatcher still has to vary it. PerDab is false for a
    // colour that is plain or already varied, so no variation is applied twice.
    struct DabColour {
        Rgba Colour;
        bool PerDab = false;
    };

    void DrawSegments() {
        const std::span<const Point3> points = c_.Points;
        // Without a first dab the carry continues from the previous call. If there are no
        // Remainders it starts at 0, which puts the first dab one step into the polyline.
        float carry = c_.DrawFirstPoint || !s_.Remainders ? 0.0f : s_.Remainders->SpacingRemainder;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Point3& p0 = points[i];
            const Point3& p1 = points[i + 1];
            const float dx = p1.X - p0.X;
            const float dy = p1.Y - p0.Y;
            const float len = SegmentLength(p0, p1);
            // Segments this short give no dependable direction, so they leave the heading as it
            // was. The first usable segment of the call also fixes firstHeading_, which later
            // segments don't touch.
            if (len > 0.0001f) {
                heading_ = std::atan2(dy, dx);
                if (!hasHeading_) firstHeading_ = heading_;
                hasHeading_ = true;
            }
            // Drawn even if the first segment has no length, and also when timed dabs replace the
            // spaced ones.
            if (i == 0 && c_.DrawFirstPoint) {
                SegmentDab(p0.X, p0.Y, p0.Pressure, distance_, dx, dy);
                carry = 0.0f;
            }
            // With timed dabs the carry passes through unchanged, while the distance still grows.
            if (len > 0.0f && !timed_) carry = SpacedDabs(p0, p1, dx, dy, len, carry);
            // Added only after the segment's dabs, because SpacedDabs adds its own share of the
            // segment to distance_; adding it earlier would count the segment twice.
            distance_ += len;
        }
        if (s_.Remainders) s_.Remainders->SpacingRemainder = carry;
    }

    // Dabs every step along the segment, the first one step after the last
    // dab before it; returns the distance from the last dab to the segment end.
    float SpacedDabs(const Point3& p0, const Point3& p1, float dx, float dy, float len, float carry) {
        return ForEachSpacedDab(len, step_, carry, [&](float t) {
            const float pressure = p0.Pressure + (p1.Pressure - p0.Pressure) * t;
            const float x = p0.X + dx * t;
            const float y = p0.Y + dy * t;
            const float distance = distance_ + t * len;
            // Each copy is a complete dab with its own random draws around the same point.
            // SegmentDab gets the raw pressure because it applies EffectivePressure itself.
            const int32_t copies = ScatterCopies(dynamics_.EffectivePressure(pressure), distance);
            for (int32_t copy = 0; copy < copies; ++copy) SegmentDab(x, y, pressure, distance, dx, dy);
        });
    }

    // Maps the driven value onto 1 to ScatterCount: with a count of 5, a value of 0.5 gives 0.5 *
    // 4 + 1 = 3 copies. The saturating cast comes before the clamp because converting an
    // out-of-range float to an integer directly is undefined. The result is at least 1, so
    // scattering never removes a spaced dab, and at most 16.
    int32_t ScatterCopies(float pressure, float distance) const {
        if (!dynamics_.Scattering || dynamics_.ScatterCount <= 1) return 1;
        const float v = dynamics_.Driven(dynamics_.Scattering->CountDynamic, pressure, distance, step_);
        const float copies = RoundHalfEven(v * static_cast<float>(dynamics_.ScatterCount - 1) + 1.0f);
        return std::clamp(SaturatingCast<int32_t>(copies), 1, 16);
    }

    // A tip with a scattering section ignores the plain Scatter setting altogether.
    float ScatterAmount(float pressure, float distance) const {
        if (!dynamics_.Scattering) return c_.Scatter;
        return dynamics_.Amplitude(dynamics_.Scattering->ScatterDynamic, pressure, distance, step_);
    }

    // A factor for the base size, 1 when the tip has no shape dynamics; OpacityScale works the
    // same way with the transfer section.
    float SizeScale(float pressure, float distance) const {
        if (!dynamics_.ShapeDynamics) return 1.0f;
        return dynamics_.ReduceScale(dynamics_.ShapeDynamics->SizeDynamic, pressure, distance, step_);
    }

    float OpacityScale(float pressure, float distance) const {
        if (!dynamics_.Transfer) return 1.0f;
        return dynamics_.ReduceScale(dynamics_.Transfer->OpacityDynamic, pressure, distance, step_);
    }

    float DabAngle(float dx, float dy) const {
        return BrushCore::EffectiveDabAngle(c_.Angle, c_.RotationRandom, c_.DrawingAngle, dx, dy);
    }

    float ColourAmount(float pressure, float distance) const {
        return dynamics_.HasColorDynamics ? dynamics_.ColorAmount(pressure, distance, step_).Amount : c_.VariantAmount;
    }

    // With per-stroke colour dynamics the stroke's colour is varied once, on
    // its first dab; otherwise a varied dab varies on its own.
    DabColour ResolveColour(float amount) {
        // Colour stays plain unless the variant switch is on or the dynamics yield an amount above
        // 0 for this dab.
        if (!c_.ColorVariant && !(dynamics_.HasColorDynamics && amount > 0.0f)) return {c_.Colour, false};
        if (dynamics_.HasColorDynamics && !dynamics_.ColorDynamics->ApplyPerTip) {
            // The amount of the first dab to get here decides the colour; later dabs reuse it and
            // draw no random numbers for it.
            if (!strokeColour_) strokeColour_ = ColorVary::VaryColorHsl(c_.Colour, Brng::Current(), amount);
            return {*strokeColour_, false};
        }
        return {c_.Colour, true};
    }

    // The first dab of a polyline and every spaced dab; without a direction
    // also the timed and build-up dabs.
    void SegmentDab(float x, float y, float rawPressure, float distance, float dx, float dy) {
        const float pressure = dynamics_.EffectivePressure(rawPressure);
        // Jitter and scatter are scaled by the full brush size, not by the size after dynamics, so
        // a light touch makes smaller dabs but doesn't narrow their spread. Jitter, scatter, angle
        // and colour are worked out in this order, which must stay fixed for seeded strokes.
        const BrushCore::Offset jitter = BrushCore::JitterOffset(c_.Jitter, c_.Size);
        const float amount = ScatterAmount(pressure, distance);
        BrushCore::Offset scatter;
        // The offset is the direction turned by a right angle and scaled to k: a direction of (3,
        // 4) with k = 10 gives (-8, 6). For random values from 0 to 1, amount 1 and Size 20 keep k
        // between -6 and 6. Dabs without a direction take the other branch, which also avoids
        // dividing by a zero length.
        if (dynamics_.Scattering && !dynamics_.BothAxes && (dx != 0.0f || dy != 0.0f)) {
            // Across the stroke only; the draw happens even for no amount.
            const float k = (Brng::Current().NextFloat() - 0.5f) * 2.0f * amount * c_.Size * 0.3f;
            const float length = std::sqrt(dx * dx + dy * dy);
            scatter = {-dy / length * k, dx / length * k};
        } else {
            scatter = BrushCore::ScatterOffset(amount, c_.Size);
        }
        const float angle =
            DabAngle(dx, dy) + dynamics_.AngleOffset(pressure, distance, step_, heading_, firstHeading_);
        // The time dynamics multiply the size already reduced by the shape dynamics and add to the
        // finished angle, so both effects combine.
        const SizeAndAngle timed =
            ApplyTimeDynamics(c_.TimeEnabled, c_.Size * SizeScale(pressure, distance), angle, distance, timeLength_,
                              c_.TimeSizeStart, c_.TimeSizeEnd, c_.TimeAngleStart, c_.TimeAngleEnd);
        const float colourAmount = ColourAmount(pressure, distance);
        const DabColour colour = ResolveColour(colourAmount);
        const float opacity = c_.Opacity * OpacityScale(pressure, distance);
        const float roundness = c_.Roundness * dynamics_.RoundnessScale(pressure, distance, step_);
        Draw(x + jitter.X + scatter.X, y + jitter.Y + scatter.Y, timed.Size, pressure, opacity, timed.Angle, roundness,
             colour, colourAmount);
    }

    // The dab of a one-point polyline: no direction and no time dynamics.
    void PointDab(const Point3& point) {
        const float pressure = dynamics_.EffectivePressure(point.Pressure);
        const float distance = distance_;
        // The angle is worked out before jitter and scatter here, the reverse of SegmentDab;
        // aligning the two would change seeded one-point strokes.
        const float angle =
            DabAngle(0.0f, 0.0f) + dynamics_.AngleOffset(pressure, distance, step_, heading_, firstHeading_);
        const BrushCore::Offset jitter = BrushCore::JitterOffset(c_.Jitter, c_.Size);
        const BrushCore::Offset scatter = BrushCore::ScatterOffset(ScatterAmount(pressure, distance), c_.Size);
        const float colourAmount = ColourAmount(pressure, distance);
        const DabColour colour = ResolveColour(colourAmount);
        const float size = c_.Size * SizeScale(pressure, distance);
        const float opacity = c_.Opacity * OpacityScale(pressure, distance);
        const float roundness = c_.Roundness * dynamics_.RoundnessScale(pressure, distance, step_);
        Draw(point.X + jitter.X + scatter.X, point.Y + jitter.Y + scatter.Y, size, pressure, opacity, angle, roundness,
             colour, colourAmount);
    }

    void Draw(float x, float y, float size, float pressure, float opacity, float angle, float roundness,
              const DabColour& colour, float colourAmount) {
        // Counts dabs handed to the dispatcher, including those it then skips for having no
        // pressure, size or opacity.
        ++*s_.DabsDrawn;
        Bound(x, y, size);
        StyleDab dab;
        dab.Target = c_.Target;
        dab.Colour = colour.Colour;
        dab.Style = c_.Style;
        dab.Eraser = c_.Eraser;
        dab.X = x;
        dab.Y = y;
        dab.Size = size;
        dab.Pressure = pressure;
        dab.Opacity = opacity;
        dab.SprayParticleSize = c_.SprayParticleSize;
        dab.Hardness = c_.Hardness;
        // The cap takes the setting itself while dab.Opacity carries the value after dynamics, so
        // a dab lightened by pressure doesn't lower the limit for the stroke.
        dab.Cap = c_.Opacity;
        dab.SketchTrail = s_.SketchTrail;
        dab.SprayDensity = c_.SprayDensity;
        dab.StrokeCoverage = s_.StrokeCoverage;
        dab.BaseSnapshot = c_.BaseSnapshot;
        dab.PerDabVariation = colour.PerDab;
        dab.ColorAmount = colourAmount;
        dab.Density = c_.Density;
        dab.Angle = angle;
        dab.Roundness = roundness;
        dab.BitmapStamp = c_.BitmapStamp;
        dab.Flags = flags_;
        dab.Sections = sections_;
        DrawBrushStyleDab(dab);
    }

    // Grows the painted bounds by a dab of the round family, whose diameter
    // is at most its size (the pressure is at most 1): its kernels touch the
    // columns floor(x - r - 0.5) to ceil(x + r + 0.5), here with a pixel to
    // spare. Any other style may reach further and leaves the bounds unknown.
    void Bound(float x, float y, float size) {
        // Once false, bounded_ stays false for the rest of the call. The finiteness test also has
        // to precede the integer casts below, which are undefined for NaN and infinity.
        if (!bounded_) return;
        if (!IsRoundFamily(c_.Style) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size)) {
            bounded_ = false;
            return;
        }
        // For x = 100 and size 20, r is 11.5 and the columns run from 88 to 112, stored with the
        // exclusive end 113. The minimum radius of 0.5 covers dabs smaller than a pixel.
        const float r = std::max(0.5f, size * 0.5f) + 1.5f;
        const PixelRect dab =
            PixelRect::Clamped(static_cast<int64_t>(std::floor(x - r)), static_cast<int64_t>(std::floor(y - r)),
                               static_cast<int64_t>(std::ceil(x + r)) + 1, static_cast<int64_t>(std::ceil(y + r)) + 1,
                               c_.Target.Width, c_.Target.Height);
        // A dab wholly outside the target adds nothing, and skipping it keeps an empty rectangle
        // out of the union.
        if (dab.IsEmpty()) return;
        s_.PaintedBounds = s_.PaintedBounds ? s_.PaintedBounds->Union(dab) : dab;
    }

    // List a style here only if its pixels stay within the margin that Bound computes; otherwise a
    // live stroke would leave painted pixels out of its recomposite. Unlisted styles merely lose
    // the bounds.
    static bool IsRoundFamily(BrushStyle style) {
        switch (style) {
            case BrushStyle::Round:
            case BrushStyle::HardRound:
            case BrushStyle::SoftRound:
            case BrushStyle::Default: return true;
            default: return false;
        }
    }

    // Spacing off: a dab every 8 ms of pointer time, at most two per pixel of
    // path.
    // At the distance reached after all segments.
    void TimedDab(const Point3& point) { SegmentDab(point.X, point.Y, point.Pressure, distance_, 0.0f, 0.0f); }

    // acc is pointer time not yet turned into dabs. With 0.003 s left over and 0.020 s elapsed it
    // starts at 0.023; the first dab leaves 0.015 and lands at (0.020 - 0.015) / 0.020 = 0.25 of
    // the path, the second leaves 0.007 and lands at 0.65, and 0.007 is carried on. That assumes a
    // path long enough for two dabs; a pointer at rest gets at most one per call.
    void EmitTimedDabs() {
        const float elapsed = c_.ElapsedSeconds;
        const float length = PolylineLength(c_.Points);
        const int32_t cap = std::clamp(SaturatingCast<int32_t>(std::ceil(2.0f * length)), 1, MaxTimeDabs);
        float acc = s_.Remainders->TimedRemainder + elapsed;
        int32_t k = 0;
        while (acc >= TimedDabSeconds && k < cap) {
            acc -= TimedDabSeconds;
            TimedDab(PointAtArcFraction(c_.Points, (elapsed - acc) / elapsed));
            ++k;
        }
        // When the cap stops the loop, whole intervals still owed are dropped and only the
        // fraction is kept. Otherwise a slow pointer would pile up time and release it as a burst
        // of dabs on the next fast movement.
        if (k == cap && acc >= TimedDabSeconds) acc = std::fmod(acc, TimedDabSeconds);
        s_.Remainders->TimedRemainder = acc;
    }

    // BuildUpRate dabs per second of dwell, on top of the spaced dabs.
    void EmitBuildUpDabs() {
        const float elapsed = c_.ElapsedSeconds;
        const float interval = 1.0f / c_.BuildUpRate;
        // At 20 dabs per second the interval is 0.05 s and the limit is 25.6 s. A longer gap gets
        // a single dab at the last point and clears the remainder, instead of hundreds of dabs at
        // once.
        if (elapsed > static_cast<float>(MaxTimeDabs) * interval) {
            if (s_.Remainders) s_.Remainders->BuildUpRemainder = 0.0f;
            TimedDab(c_.Points.back());
            return;
        }
        // Same bookkeeping as for the timed dabs. At 20 dabs per second, 0.01 s left over and 0.12
        // s elapsed give 0.13: dabs land at one third and three quarters of the path, and 0.03 is
        // carried on. Without Remainders that rest is lost.
        float acc = elapsed + (s_.Remainders ? s_.Remainders->BuildUpRemainder : 0.0f);
        for (int32_t k = 0; k < MaxTimeDabs && acc >= interval; ++k) {
            acc -= interval;
            TimedDab(PointAtArcFraction(c_.Points, (elapsed - acc) / elapsed));
        }
        if (s_.Remainders) s_.Remainders->BuildUpRemainder = acc;
    }

    // Settings and state are held by reference, so both must outlive the object; it serves a
    // single call of Run.
    const StrokeSettings& c_;
    StrokeState& s_;
    float step_;
    TipDynamics dynamics_;
    // Path length from the start of the stroke to the start of the segment being drawn, and to the
    // end of the polyline once DrawSegments is done.
    float distance_;
    float timeLength_;
    DabOps::DabFlags flags_;
    // Owns the sections prepared here and keeps them alive for as long as sections_ points at
    // them.
    std::shared_ptr<const TipSections> prepared_;
    const ITipSections* sections_ = nullptr;
    bool timed_ = false;
    bool bounded_ = true;
    // Direction in radians of the latest usable segment. It starts at 0 in each call, so a call
    // without movement works with heading 0.
    float heading_ = 0.0f;
    float firstHeading_ = 0.0f;
    bool hasHeading_ = false;
    std::optional<Rgba> strokeColour_;
};

// Bristles of whole path segments, so a stroke shows unbroken hair lines,
// with an oriented imprint where the stroke begins.
void DrawBristlePath(const StrokeSettings& c) {
    // Nothing is carried between calls on this path, so it needs no StrokeState.
    const std::span<const Point3> points = c.Points;
    if (points.size() == 1) {
        BrushStyles::DrawBristleBrushOriented(c.Target, c.Colour, c.Eraser, points[0].X, points[0].Y, c.Size,
                                              points[0].Pressure, c.Opacity, c.Angle);
        return;
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point3& p0 = points[i];
        const Point3& p1 = points[i + 1];
        const float dx = p1.X - p0.X;
        const float dy = p1.Y - p0.Y;
        if (i == 0 && c.DrawFirstPoint) {
            // Two equal points have no direction, so the imprint falls back to the brush's own
            // angle; atan2 of two zeros would turn it to 0.
            const float angle = std::fabs(dx) + std::fabs(dy) > 0.0f ? std::atan2(dy, dx) : c.Angle;
            BrushStyles::DrawBristleBrushOriented(c.Target, c.Colour, c.Eraser, p0.X, p0.Y, c.Size, p0.Pressure,
                                                  c.Opacity, angle);
        }
        // A segment takes one pressure, the mean of its ends: 0.4 and 0.8 draw at 0.6.
        BrushStyles::DrawBristleSegment(c.Target, c.Colour, c.Eraser, p0.X, p0.Y, p1.X, p1.Y, c.Size,
                                        (p0.Pressure + p1.Pressure) * 0.5f, c.Opacity);
    }
}

// Hairy segments from sample to sample; the brush runs dry along the stroke,
// across the calls of a live one too.
void DrawHairyPath(const StrokeSettings& c, StrokeState& s) {
    const std::span<const Point3> points = c.Points;
    // The same bristles for every segment of a stroke of one colour and size.
    const uint64_t seed = static_cast<uint64_t>(c.Colour[0]) ^ static_cast<uint64_t>(c.Colour[1]) << 8 ^
                          static_cast<uint64_t>(c.Colour[2]) << 16 ^ static_cast<uint64_t>(FloatBits(c.Size)) << 24;
    // A press, or a call without Remainders, starts with a full load of 1; otherwise the brush
    // goes on with what the previous call left.
    float load = c.DrawFirstPoint || !s.Remainders ? 1.0f : s.Remainders->HairyLoad;
    for (size_t k = 0; k < points.size(); ++k) {
        // A continuing call skips the imprint at its first point, which the previous call has
        // already reached. A one-point call is still drawn, or it would leave no mark.
        if (k == 0 && !c.DrawFirstPoint && points.size() > 1) continue;
        // The first point is drawn as a segment from itself to itself.
        const Point3& from = points[k == 0 ? 0 : k - 1];
        const Point3& to = points[k];
        const HairyBrush::SegmentResult result = HairyBrush::DrawHairySegment(
            c.Target, c.Colour, seed, c.Eraser, from.X, from.Y, to.X, to.Y, c.Size, to.Pressure, c.Opacity, c.Hardness,
            c.Angle, load, c.DepletionRate, c.DrawingAngle);
        // Each segment is drawn with the load left by the one before it, so segments must be drawn
        // in path order.
        load = std::max(0.0f, load - result.PaintUsed);
    }
    if (s.Remainders) s.Remainders->HairyLoad = load;
}

// Wet dabs spaced along the stroke through the wet-paint model, the brush's
// settings overridden by a non-default mixer section.
void DrawWetPath(const StrokeSettings& c, StrokeState& s) {
    const BrushStyle style = c.Style;
    const bool blender = style == BrushStyle::Blender;
    const std::optional<MixerSection> mixer = MixerSection::From(c.Tip);
    const float flow = std::clamp(mixer ? mixer->Flow : c.Flow, 0.0f, 1.0f);
    const float wetness = std::clamp(mixer ? mixer->Wet : c.WetnessDeposit, 0.0f, 1.0f);

    // Blenders take the smudge rate in full with a floor of 0.5, other styles take three quarters
    // of it. SmudgeRate 0.8 and PickupRate 0.3 give 0.8 for a blender and 0.6 otherwise.
    float pickup =
        blender ? std::max(0.5f, std::max(c.SmudgeRate, c.PickupRate)) : std::max(c.SmudgeRate * 0.75f, c.PickupRate);
    if (style == BrushStyle::Mixer) pickup = std::max(0.6f, pickup);
    float colourRate = c.ColorRate;
    if (style == BrushStyle::PaletteKnife && colourRate < 0.7f) colourRate = 0.7f;
    float mix = mixer ? mixer->Mix : c.PigmentMix;
    // The floor applies only without a mixer section, so a low Mix chosen there is respected.
    if (!mixer && (style == BrushStyle::Mixer || blender)) mix = std::max(0.7f, mix);

    WetPaint::WetDab dab;
    dab.Hardness = c.Hardness;
    // A blender adds no colour of its own and only moves paint that is already there.
    dab.ColorDeposit = blender ? 0.0f : flow * colourRate;
    dab.Pickup = pickup * flow;
    dab.Mix = mix;
    dab.StreakPreservation = c.StreakPreservation;
    dab.PaintThickness = c.PaintThickness;
    dab.Eraser = c.Eraser;
    dab.Smear = style == BrushStyle::Mixer ? 0.8f : (blender ? 0.5f : 0.0f);
    dab.Opacity = c.Opacity;

    const std::span<const Point3> points = c.Points;
    std::optional<WetPaintState> ownState;
    // Binds to the caller's state if there is one and to a local otherwise, so the code below
    // needn't tell them apart. The local state and the local wetness map vanish on return.
    std::optional<WetPaintState>& state = s.WetState ? *s.WetState : ownState;
    if (!state) {
        float pressure = 0.0f;
        for (const Point3& p : points) pressure += p.Pressure;
        // The division is sound because DrawSpecializedStroke returns before this for an empty
        // polyline. The mean pressure sets the lane count once: 0.5 at Size 80 gives 0.5 * 80 *
        // 0.15 = 6, kept within 4 to 8. Later calls with the same state keep the colour, lanes and
        // wetness of the first.
        pressure /= static_cast<float>(points.size());
        const int32_t lanes = std::clamp(SaturatingCast<int32_t>(RoundHalfEven(pressure * c.Size * 0.15f)), 4, 8);
        state.emplace(c.Colour, lanes, wetness);
        if (mixer) state->Load = mixer->Load;
    }
    std::vector<uint8_t> ownMap;
    std::vector<uint8_t>& wetnessMap = s.WetnessMap ? *s.WetnessMap : ownMap;

    const auto apply = [&](float x, float y, float previousX, float previousY, float pressure) {
        dab.X = x;
        dab.Y = y;
        dab.PreviousX = previousX;
        dab.PreviousY = previousY;
        // The diameter never shrinks below a tenth of the size, while the pressure is passed on
        // without that floor: 0.05 at Size 20 still gives a dab 2 pixels wide.
        dab.Diameter = std::max(0.1f, pressure) * c.Size;
        dab.Pressure = pressure;
        WetPaint::ApplyWetPaintDab(c.Target, wetnessMap, s.Heightmap, *state, dab);
    };
    if (points.size() == 1) {
        apply(points[0].X, points[0].Y, points[0].X, points[0].Y, points[0].Pressure);
        return;
    }
    if (points.empty()) return;
    // Dabs every step along the whole stroke, the spacing carried from
    // segment to segment and from call to call, so a live stroke of short
    // pointer segments lays the dabs of the same stroke drawn whole. No dab
    // at the stroke's first point: each dab drags paint from the one before.
    const float step = std::max(0.1f, c.Size * std::clamp(c.Spacing, 0.01f, 5.0f));
    float carry = c.DrawFirstPoint || !s.Remainders ? 0.0f : s.Remainders->SpacingRemainder;
    // The carried position lets the first dab of a continuing call drag paint from the last dab of
    // the previous one.
    PointF previous = c.DrawFirstPoint || !state->LastDab ? PointF{points[0].X, points[0].Y} : *state->LastDab;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point3& p0 = points[i];
        const Point3& p1 = points[i + 1];
        const float len = SegmentLength(p0, p1);
        // Skipped because the spacing loop divides by the length; carry and previous stay valid
        // across the gap.
        if (!(len > 0.0f)) continue;
        carry = ForEachSpacedDab(len, step, carry, [&](float t) {
            const PointF at{p0.X + (p1.X - p0.X) * t, p0.Y + (p1.Y - p0.Y) * t};
            // Depletes by the nominal step before painting, so even the first spaced dab has lost
            // a little paint.
            state->Deplete(step, c.DepletionRate);
            apply(at.X, at.Y, previous.X, previous.Y, p0.Pressure + (p1.Pressure - p0.Pressure) * t);
            previous = at;
        });
    }
    // The remainder and LastDab describe the same dab and must be saved together, or the next call
    // would space from one place and drag paint from another.
    if (s.Remainders) s.Remainders->SpacingRemainder = carry;
    state->LastDab = previous;
}

}  // namespace

StrokeSettings StrokeSettings::ForTip(const BrushTip& tip) {
    StrokeSettings c;
    c.Style = tip.Style;
    c.Size = tip.Size;
    c.Hardness = tip.Hardness;
    c.Opacity = tip.Opacity;
    c.Spacing = tip.Spacing;
    c.SprayParticleSize = tip.SprayParticleSize;
    c.VariantAmount = tip.VariantAmount;
    c.Density = tip.Density;
    c.Jitter = tip.Jitter;
    c.SprayDensity = tip.SprayDensity;
    c.ColorVariant = tip.ColorVariant;
    c.Scatter = tip.Scatter;
    c.Angle = tip.Angle;
    c.Roundness = tip.Roundness;
    c.RotationRandom = tip.RotationRandom;
    c.DrawingAngle = tip.DrawingAngle;
    c.SmudgeRate = tip.SmudgeRate;
    c.PaintThickness = tip.PaintThickness;
    c.WetnessDeposit = tip.WetnessDeposit;
    c.PickupRate = tip.PickupRate;
    c.ColorRate = tip.ColorRate;
    c.DepletionRate = tip.DepletionRate;
    c.PigmentMix = tip.PigmentMix;
    c.StreakPreservation = tip.StreakPreservation;
    c.Flow = tip.Flow;
    c.TimeEnabled = tip.TimeEnabled;
    c.TimeSizeStart = tip.TimeSizeStart;
    c.TimeSizeEnd = tip.TimeSizeEnd;
    c.TimeAngleStart = tip.TimeAngleStart;
    c.TimeAngleEnd = tip.TimeAngleEnd;
    // Only the address is kept, so the tip must outlive the settings. Fields not assigned here,
    // among them DrawFirstPoint, DistanceSoFar and ElapsedSeconds, keep their defaults, which suit
    // a whole stroke.
    c.Tip = &tip;
    c.BuildUp = tip.BuildUp;
    c.BuildUpRate = tip.BuildUpRate;
    return c;
}

// The order of the tests matters. A Bristle tip with no wetness or pickup gets its own path; with
// wetness 0.2 it goes to the wet model; with only a pickup rate it falls through to dabs, as
// Bristle isn't among the wet styles. Mixer and Blender are always wet, while Oil with all four
// wet settings at 0 is drawn as dabs.
StrokePath ChooseStrokePath(const StrokeSettings& c) {
    const bool dry = c.WetnessDeposit <= 0.0f && c.PickupRate <= 0.0f;
    const BrushStyle s = c.Style;
    if (s == BrushStyle::Bristle && dry) return StrokePath::Bristle;
    if ((s == BrushStyle::Hairy || s == BrushStyle::RoundFan || s == BrushStyle::FlatBrush) && dry) {
        return StrokePath::Hairy;
    }
    if (c.WetnessDeposit > 0.0f) return StrokePath::Wet;
    const bool mixing = s == BrushStyle::Mixer || s == BrushStyle::Blender;
    const bool wetStyle = mixing || s == BrushStyle::Oil || s == BrushStyle::WetPaint || s == BrushStyle::Smudge ||
                          s == BrushStyle::PaletteKnife;
    if (wetStyle && (mixing || c.PickupRate > 0.0f || c.SmudgeRate > 0.0f || c.PaintThickness > 0.0f)) {
        return StrokePath::Wet;
    }
    return StrokePath::Dabs;
}

void DrawSpecializedStroke(const StrokeSettings& settings, StrokeState& state) {
    Validate(settings);
    // Validation comes first, so bad timing raises an error even without points. An empty polyline
    // returns with the state untouched, DabsDrawn and PaintedBounds included.
    if (settings.Points.empty()) return;
    const StrokePath path = ChooseStrokePath(settings);
    if (path == StrokePath::Dabs) return DabPath(settings, state).Run();
    // The paths of whole segments take a pose's pressure for the pen's, as
    // every dab of the dab path does.
    StrokeSettings c = settings;
    // Holds the adjusted copy that c.Points then refers to, so it must live until the chosen path
    // has returned. The caller's points are read only and can't be changed in place.
    std::vector<Point3> posed;
    const TipDynamics dynamics(settings.Tip);
    if (dynamics.ActivePose && dynamics.ActivePose->OverridePressure) {
        posed.assign(settings.Points.begin(), settings.Points.end());
        for (Point3& p : posed) p.Pressure = dynamics.EffectivePressure(p.Pressure);
        c.Points = posed;
    }
    switch (path) {
        case StrokePath::Bristle: return DrawBristlePath(c);
        case StrokePath::Hairy: return DrawHairyPath(c, state);
        case StrokePath::Wet: return DrawWetPath(c, state);
        case StrokePath::Dabs: return;
    }
}

void DrawSpecializedStroke(const StrokeSettings& settings) {
    StrokeState fresh;
    DrawSpecializedStroke(settings, fresh);
}

Point3 PointAtArcFraction(std::span<const Point3> points, float fraction) {
    if (points.empty()) return {};
    if (points.size() == 1) return points[0];
    const float total = PolylineLength(points);
    if (total <= 0.000001f) return points.back();
    const float target = std::clamp(fraction, 0.0f, 1.0f) * total;
    float a = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const Point3& p0 = points[i - 1];
        const Point3& p1 = points[i];
        const float g = SegmentLength(p0, p1);
        // Segments of almost no length are passed over, which avoids dividing by a value near 0.
        if (g > 0.000001f && target <= a + g) {
            const float t = (target - a) / g;
            return {p0.X + (p1.X - p0.X) * t, p0.Y + (p1.Y - p0.Y) * t, p0.Pressure + (p1.Pressure - p0.Pressure) * t};
        }
        a += g;
    }
    // Reached when rounding leaves the target just beyond the summed lengths.
    return points.back();
}

SizeAndAngle ApplyTimeDynamics(bool enabled, float size, float angle, float s, float length, float sizeStart,
                               float sizeEnd, float angleStart, float angleEnd) {
    if (!enabled) return {size, angle};
    // At distance 50 of 200, t is 0.25; a size factor running from 1 to 0.2 is then 0.8, so size
    // 20 becomes 16. Beyond the length the end values hold, and a length of 0 or less keeps the
    // start values.
    const float t = length > 0.0f ? std::clamp(s / length, 0.0f, 1.0f) : 0.0f;
    return {size * (sizeStart + (sizeEnd - sizeStart) * t), angle + angleStart + (angleEnd - angleStart) * t};
}

}  // namespace zamo::StrokeOps
