#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/Point2.h"

namespace zamo {

// The transfer curve of a layer effect (the contour of shadows, glows and
// satin, the gloss contour of a bevel). Points map an input level x to an
// output level y, both 0..1, in any order: the renderer sorts them by x.
//
// Records and effects hold contours through ContourPtr and compare them by
// identity; a held contour is never changed, a change stores a new one.
struct ContourCurve {
    std::string Name;
    std::vector<PointF> Points;
};

using ContourPtr = std::shared_ptr<const ContourCurve>;

}  // namespace zamo
