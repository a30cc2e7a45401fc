/*
 * Keeps a stored pan velocity, tests it once to start a glide, then decays it and turns it into an
 * offset at each step.
 */
#include "shell/canvas/CanvasFlick.h"

#include <cmath>

namespace zamo {

void CanvasFlick::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!on) Cancel();
}

void CanvasFlick::SetVelocity(double vx, double vy) {
    velocityX_ = vx;
    velocityY_ = vy;
}

void CanvasFlick::Cancel() {
    running_ = false;
    velocityX_ = 0;
    velocityY_ = 0;
}

bool CanvasFlick::BeginIfEligible() {
    const double speed = std::hypot(velocityX_, velocityY_);
    if (enabled_ && (speed >= StartSpeed || std::isnan(speed))) {
        running_ = true;
        return true;
    }
    Cancel();
    return false;
}

std::optional<PointD> CanvasFlick::Advance(double dt) {
    if (!running_ || !(dt > 0) || !std::isfinite(dt)) return std::nullopt;
    // The decay follows elapsed time, not the number of calls: a step of 1/30 s gives 0.93² =
    // 0.8649.
    const double k = std::pow(DecayPerFrame, dt / FrameSeconds);
    velocityX_ *= k;
    velocityY_ *= k;
    const PointD glide{velocityX_ * dt, velocityY_ * dt};
    // Cancel zeroes the velocity, so the glide is computed before it.
    if (std::hypot(velocityX_, velocityY_) < StopSpeed) Cancel();
    return glide;
}

}  // namespace zamo
