#pragma once

#include <array>

namespace zamo {

// The zoom ratios the zoom commands and the wheel step through.
namespace CanvasZoomPresets {

inline constexpr std::array<double, 16> Ratios{0.125, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1,  1.5, 2,
                                               3,     4,    6,         8,   12,        16, 24,  32};
// A zoom this close to a preset counts as that preset.
inline constexpr double StepTolerance = 0.0001;

// The first ratio above current; 32 when none is.
double Next(double current);
// The last ratio below current. Below the smallest ratio there is none, and
// current stays as it is (a usable value never zooms in on a zoom-out step);
// 0.125 when current is not a positive number.
double Previous(double current);
// The ratio nearest in logarithmic distance (the lower one on a tie); 0.125
// when zoom is not a positive finite number.
double Nearest(double zoom);

}  // namespace CanvasZoomPresets

}  // namespace zamo
