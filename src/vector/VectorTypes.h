#pragma once

#include <vector>

#include "document/Point2.h"

namespace zamo::vector {

// Canvas pixels, y down. A point list that describes an area is implicitly
// closed; an outline is a list of point lists.
using PointList = std::vector<PointF>;
using Outline = std::vector<PointList>;

}  // namespace zamo::vector
