#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace zamo {

// The shape the crop tool keeps: none, the canvas's own, or width : height,
// each turned a quarter (portrait for landscape) when swapped.
struct CropAspect {
    enum class Kind : int32_t { Free = 0, Original = 1, Fixed = 2 };
    Kind Mode = Kind::Free;
    double Width = 1;
    double Height = 1;
    bool Swapped = false;

    // Width over height for a canvas of that size; none when free or the
    // numbers give no positive finite ratio.
    std::optional<double> Ratio(double canvasWidth, double canvasHeight) const {
        if (Mode == Kind::Free) return std::nullopt;
        const double w = Mode == Kind::Original ? canvasWidth : Width;
        const double h = Mode == Kind::Original ? canvasHeight : Height;
        const double ratio = Swapped ? h / w : w / h;
        if (!std::isfinite(ratio) || !(ratio > 0)) return std::nullopt;
        return ratio;
    }

    bool operator==(const CropAspect&) const = default;
};

}  // namespace zamo
