#pragma once

#include <cstdint>

namespace zamo {

// How the canvas frames the document: Fit refits it to the view whenever a
// fit is requested.
enum class CanvasCameraMode : int32_t { Fit = 0, ActualPixels = 1, Manual = 2 };

}  // namespace zamo
