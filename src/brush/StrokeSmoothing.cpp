/*
 * Turns raw pointer samples into the points a stroke is painted with, remembering the last raw and
 * the last smoothed position. Push must get the samples in order, because each result starts from
 * the previous smoothed point; the first sample passes through unchanged. Finish belongs after the
 * last Push and jumps to the last raw sample.
 */
#include "brush/StrokeSmoothing.h"

#include <algorithm>
#include <cmath>

namespace zamo {

namespace {

// The moving average closes its share of the gap once per reference frame.
constexpr double FrameSeconds = 0.016;
// Caps a pause at 64 x 0.016 = 1.024 s, which also bounds the loop in Push.
constexpr double MaxFrames = 64.0;

}  // namespace

StrokeSmoothing::StrokeSmoothing(const BrushSmoothing* settings, float zoom)
    : Settings(settings ? *settings : BrushSmoothing{}), Zoom(std::clamp(zoom, 0.01f, 1000.0f)) {}

std::optional<StrokeSmoothing> StrokeSmoothing::ForTip(const BrushTip* tip, float zoom) {
    if (tip == nullptr || !tip->Smoothing || !tip->Smoothing->Enabled || !(tip->Smoothing->Amount > 0.0f)) {
        return std::nullopt;
    }
    return StrokeSmoothing(tip->Smoothing.get(), zoom);
}

bool StrokeSmoothing::Active() const { return Settings.Enabled && Settings.Amount > 0.0f; }

Point3 StrokeSmoothing::Push(float x, float y, float pressure, double time) {
    const bool hadRaw = HasRaw;
    const double t0 = RawTime;
    const float x0 = RawX;
    const float y0 = RawY;
    HasRaw = true;
    RawTime = time;
    RawX = x;
    RawY = y;
    RawPressure = pressure;

    if (!Active() || !HasSmoothed) {
        HasSmoothed = true;
        SmoothedX = x;
        SmoothedY = y;
        SmoothedPressure = pressure;
        return Smoothed();
    }

    const float a = std::clamp(Settings.Amount, 0.0f, 1.0f);
    if (Settings.PulledString) {
        float radius = a * 100.0f;
        if (Settings.AdjustForZoom) radius /= Zoom;
        const float dx = x - SmoothedX;
        const float dy = y - SmoothedY;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // Within the slack the point and its pressure stay as they were. This also catches dist =
        // 0, so the division below never sees it.
        if (dist <= radius) return Smoothed();
        // Ends exactly radius away from the pointer.
        const float f = (dist - radius) / dist;
        SmoothedX += dx * f;
        SmoothedY += dy * f;
        SmoothedPressure = pressure;
        return Smoothed();
    }

    const double dt = hadRaw ? time - t0 : 0.0;
    // A resting pointer holds the painted point still unless CatchUp lets it keep closing in.
    if (hadRaw && x == x0 && y == y0 && !Settings.CatchUp) return Smoothed();
    // The share of the gap closed per reference frame.
    float alpha = 1.0f - std::min(0.95f, a);
    int32_t steps = 1;
    if (dt > 0.0 && std::isfinite(dt)) {
        const double frames = dt / FrameSeconds;
        steps = static_cast<int32_t>(std::clamp(std::ceil(frames), 1.0, MaxFrames));
        // Spreads fractional frames over whole steps. With amount 0.5, 8 ms gives exponent 0.5 and
        // alpha 0.293, so two such samples close half the gap, as one 16 ms sample does.
        const auto exponent = static_cast<float>(std::min(MaxFrames, frames) / steps);
        alpha = 1.0f - std::pow(1.0f - alpha, exponent);
    }
    for (int32_t i = 0; i < steps; ++i) {
        SmoothedX += (x - SmoothedX) * alpha;
        SmoothedY += (y - SmoothedY) * alpha;
    }
    SmoothedPressure = pressure;
    return Smoothed();
}

std::optional<Point3> StrokeSmoothing::Finish() {
    if (!Active() || !Settings.CatchUpOnEnd || !HasSmoothed || !HasRaw || (SmoothedX == RawX && SmoothedY == RawY)) {
        return std::nullopt;
    }
    SmoothedX = RawX;
    SmoothedY = RawY;
    SmoothedPressure = RawPressure;
    return Smoothed();
}

}  // namespace zamo
