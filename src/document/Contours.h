#pragma once

#include <string_view>

#include "document/ContourCurve.h"

namespace zamo::Contours {

// A new identity contour, points (0, 0) and (1, 1), named `name`, or "Linear"
// when the name is empty or white space.
ContourPtr LinearContour(std::string_view name = {});

}  // namespace zamo::Contours
