/*
 * Decides whether a transform is worth applying: scale is measured from 1, translation and angle
 * from 0.
 */
#include "document/FreeTransformParams.h"

#include <cmath>

namespace zamo {

bool FreeTransformParams::HasEffect() const {
    constexpr float epsilon = 0.0001f;
    return std::fabs(TranslateX) > epsilon || std::fabs(TranslateY) > epsilon || std::fabs(ScaleX - 1) > epsilon ||
           std::fabs(ScaleY - 1) > epsilon || std::fabs(AngleRad) > epsilon;
}

}  // namespace zamo
