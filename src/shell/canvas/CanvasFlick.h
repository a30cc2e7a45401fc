#pragma once

#include <optional>

#include "document/Point2.h"

namespace zamo {

// The flick of the canvas: a pan gesture released fast enough keeps the
// view gliding, slower each frame, until it falls below the stop speed.
class CanvasFlick {
public:
    static constexpr double StartSpeed = 140.0;
    static constexpr double StopSpeed = 8.0;
    static constexpr double DecayPerFrame = 0.93;
    static constexpr double FrameSeconds = 1.0 / 60.0;
    // The extra workspace the pan clamp allows beside the document while a
    // flick runs.
    static constexpr double OverscrollMargin = 140.0;

    bool Enabled() const { return enabled_; }
    // Turning it off stops a running flick.
    void SetEnabled(bool on);
    // The gesture's velocity in control units per second.
    void SetVelocity(double vx, double vy);
    double VelocityX() const { return velocityX_; }
    double VelocityY() const { return velocityY_; }
    bool IsRunning() const { return running_; }
    void Cancel();
    // Starts when enabled and the velocity reaches StartSpeed; else cancels.
    // True when it started.
    bool BeginIfEligible();
    // One animation step of dt seconds: how far the view glides in it; none
    // while no flick runs or for a step that is not a positive time.
    std::optional<PointD> Advance(double dt);

private:
    bool enabled_ = true;
    bool running_ = false;
    double velocityX_ = 0;
    double velocityY_ = 0;
};

}  // namespace zamo
