#pragma once

#include <cmath>

namespace zamo::print_detail {

// Half away from zero by adding the largest double below one half and
// truncating, so 0.49999999999999994 stays 0 where std::round would give 1.
inline double RoundHalfAway(double value) { return std::trunc(value + std::copysign(0.49999999999999994, value)); }

}  // namespace zamo::print_detail
