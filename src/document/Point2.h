#pragma once

#include <tuple>

#include "document/RecordSupport.h"

namespace zamo {

// A pair of coordinates (x, y), compared as records compare floats: two NaNs
// are equal and 0 equals -0.
template <typename T>
struct Point2 {
    T X{};
    T Y{};

    auto Tie() const { return std::tie(X, Y); }
    ZAMO_VALUE_RECORD(Point2)
};

using PointF = Point2<float>;
using PointD = Point2<double>;

}  // namespace zamo
