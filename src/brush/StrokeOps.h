#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "brush/BrushTip.h"
#include "brush/BuildUpState.h"
#include "brush/DabOps.h"
#include "brush/TipSections.h"
#include "brush/WetPaintState.h"
#include "document/PixelRect.h"
#include "document/Point2.h"
#include "document/Point3.h"
#include "document/Rgba.h"

// The stroke pipeline: from a brush and a short polyline of pressure samples
// to dabs on one RGBA buffer. Dabs are placed by distance (spacing), by
// pointer time when spacing is off, and by dwell time (build-up); every dab
// evaluates the tip's dynamics and goes through the per-style dispatcher.
//
// Random draws come from the calling thread's brush generator in a fixed order
// per dab, so a seeded generator reproduces a stroke exactly. Nothing here
// reads a clock: the caller says how much time passed.
namespace zamo::StrokeOps {

// What one call of DrawSpecializedStroke paints with, read only. ForTip fills
// the tip's own values; the caller then sets the target, the points, the
// colour and whatever it passes differently from the tip (the opacity when
// painting into a stroke buffer, the eraser, the timing).
struct StrokeSettings {
    // The target buffer and its optional selection mask.
    DabOps::DabTarget Target;
    // The polyline in target pixel coordinates; may be empty.
    std::span<const Point3> Points;
    BrushStyle Style = BrushStyle::Round;
    Rgba Colour{0, 0, 0, 255};
    float Size = 10.0f;
    float Hardness = 0.8f;
    // The tip's Opacity, or its clamped Flow when the caller paints into a
    // stroke buffer that it merges later.
    float Opacity = 1.0f;
    float Spacing = 0.25f;
    float SprayParticleSize = 2.0f;
    float VariantAmount = 0.0f;
    float Density = 1.0f;
    float Jitter = 0.0f;
    bool Eraser = false;
    int32_t SprayDensity = 100;
    // Whole strokes only: the pixels as they were before the stroke.
    std::optional<std::span<const uint8_t>> BaseSnapshot;
    bool ColorVariant = false;
    float Scatter = 0.0f;
    // Radians.
    float Angle = 0.0f;
    float Roundness = 1.0f;
    float RotationRandom = 0.0f;
    bool DrawingAngle = false;
    // Draw a dab at the first point. A live stroke sets it only for the press:
    // later segments continue the spacing of the ones before.
    bool DrawFirstPoint = true;
    // The wet-paint settings that choose a stroke's path.
    float SmudgeRate = 0.0f;
    float PaintThickness = 0.0f;
    float WetnessDeposit = 0.0f;
    float PickupRate = 0.0f;
    // The rest of the wet-paint model; DepletionRate also empties the hairy
    // brushes.
    float ColorRate = 1.0f;
    float DepletionRate = 0.3f;
    float PigmentMix = 0.0f;
    float StreakPreservation = 0.0f;
    float Flow = 1.0f;
    bool TimeEnabled = false;
    float TimeSizeStart = 1.0f;
    float TimeSizeEnd = 1.0f;
    float TimeAngleStart = 0.0f;
    float TimeAngleEnd = 0.0f;
    // Length of the stroke drawn before this call, pixels.
    float DistanceSoFar = 0.0f;
    // Distance over which the time dynamics run; 0 or less means
    // 10 x max(1, Size).
    float TimeDynamicsLength = 0.0f;
    // The tip's prepared stamp (Bitmap style); empty for none.
    std::span<const uint8_t> BitmapStamp;
    // The whole tip (sections and flags); may be null.
    const BrushTip* Tip = nullptr;
    // Prepared once per stroke; prepared from the tip when null.
    const TipSections* Sections = nullptr;
    bool BuildUp = false;
    // Build-up dabs per second, (0, 1000].
    float BuildUpRate = 20.0f;
    // Seconds since the previous sample; 0 for whole strokes.
    float ElapsedSeconds = 0.0f;

    static StrokeSettings ForTip(const BrushTip& tip);
};

// Everything besides the target's pixels that a call of DrawSpecializedStroke
// writes: what the caller keeps from one call of a stroke to the next, and
// the layer maps the stroke paints into. Each part is optional; a call does
// without an absent one (or with a fresh one of its own).
struct StrokeState {
    // The Sketch style's point trail.
    std::vector<PointF>* SketchTrail = nullptr;
    // Whole strokes only: the coverage of capped dabs, one byte per pixel.
    std::span<uint8_t> StrokeCoverage;
    // The layer's heightmap, one byte per pixel.
    std::span<uint8_t> Heightmap;
    // The layer's wetness map, which a wet stroke creates when it is empty.
    std::vector<uint8_t>* WetnessMap = nullptr;
    // The stroke's wet-paint state, created by its first wet call and kept
    // until the stroke ends; without it every call starts with a freshly
    // loaded brush.
    std::optional<WetPaintState>* WetState = nullptr;
    // The spacing, timing and build-up remainders of the stroke so far.
    BuildUpState* Remainders = nullptr;
    // Set by the dab path only, to the number of dabs it drew: a live stroke
    // whose segment fell between two dabs has nothing to recomposite. The
    // other paths leave it empty (they may paint without a dab).
    std::optional<uint32_t> DabsDrawn;
    // Set by the dab path when every dab it drew was of the round family,
    // whose pixels lie within the dab's diameter: target pixels (exclusive
    // ends, clipped to the target) holding every pixel the call painted, so a
    // live stroke recomposites that and not the tip's whole dirty radius.
    // Empty for the other paths and styles, and when no dab was drawn.
    std::optional<PixelRect> PaintedBounds;
};

// The highest build-up rate, dabs per second.
constexpr float MaxBuildUpRate = 1000.0f;

// Paints the polyline. Raises ArgumentOutOfRangeError ("buildUpSeconds") for
// a negative or non-finite elapsed time, and ("buildUpRate") with build-up on
// for a rate outside (0, 1000], before drawing anything. Everything else that
// is out of range quietly draws less.
void DrawSpecializedStroke(const StrokeSettings& settings, StrokeState& state);
// The same with nothing carried over from an earlier call.
void DrawSpecializedStroke(const StrokeSettings& settings);

// The four ways a stroke is drawn.
enum class StrokePath {
    // Bristle segments.
    Bristle,
    // Hairy, round-fan and flat-brush segments.
    Hairy,
    // The wet-paint model.
    Wet,
    // Spaced, timed and build-up dabs through the per-style dispatcher.
    Dabs,
};

StrokePath ChooseStrokePath(const StrokeSettings& settings);

// One dab as the per-style dispatcher receives it.
struct StyleDab {
    DabOps::DabTarget Target;
    Rgba Colour{0, 0, 0, 255};
    BrushStyle Style = BrushStyle::Round;
    bool Eraser = false;
    float X = 0.0f;
    float Y = 0.0f;
    float Size = 0.0f;
    float Pressure = 1.0f;
    float Opacity = 1.0f;
    float SprayParticleSize = 2.0f;
    float Hardness = 0.8f;
    // The stroke's unscaled opacity: the alpha the capped kernels stop at.
    float Cap = 1.0f;
    std::vector<PointF>* SketchTrail = nullptr;
    int32_t SprayDensity = 100;
    std::span<uint8_t> StrokeCoverage;
    std::optional<std::span<const uint8_t>> BaseSnapshot;
    // Vary the colour of this dab by ColorAmount.
    bool PerDabVariation = false;
    float ColorAmount = 0.0f;
    float Density = 1.0f;
    // Radians.
    float Angle = 0.0f;
    float Roundness = 1.0f;
    std::span<const uint8_t> BitmapStamp;
    DabOps::DabFlags Flags;
    const ITipSections* Sections = nullptr;
};

// Draws one dab with the renderer of its style. Pressure is clamped to 0..1;
// a dab with no pressure, size or opacity, or on an empty buffer, draws
// nothing.
void DrawBrushStyleDab(const StyleDab& dab);

// The pen dab: an elliptical dab of diameter size x pressure at hardness 0.98,
// capped when the stroke has a coverage buffer.
void DrawPenBrush(const DabOps::DabTarget& target, const Rgba& colour, bool eraser, float x, float y, float size,
                  float pressure, float opacity, float roundness, float angle, const DabOps::StrokeCap& cap,
                  const ITipSections* sections, DabOps::DabFlags flags);

// Records the coverage of an elliptical dab (byte-wise maximum) in a stroke
// coverage buffer of width x height bytes, so later capped dabs respect it.
void AccumulateRotatedStrokeMask(std::span<uint8_t> coverage, int32_t width, int32_t height,
                                 std::optional<std::span<const uint8_t>> mask, float x, float y, float diameter,
                                 float hardness, float angle, float roundness, float opacity);

// The point at a fraction (clamped to 0..1) of the polyline's length, with
// interpolated pressure; the origin for an empty polyline.
Point3 PointAtArcFraction(std::span<const Point3> points, float fraction);

struct SizeAndAngle {
    float Size = 0.0f;
    float Angle = 0.0f;
};

// Size and angle after the time dynamics at distance s of a run of the given
// length; unchanged when disabled.
SizeAndAngle ApplyTimeDynamics(bool enabled, float size, float angle, float s, float length, float sizeStart,
                               float sizeEnd, float angleStart, float angleEnd);

}  // namespace zamo::StrokeOps
