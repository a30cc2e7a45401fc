/*
 * Builds the fallback gradient, setting only colour stops and type; other fields keep their
 * defaults.
 */
#include "document/GradientDef.h"

namespace zamo {

GradientDef GradientDef::BlackToWhite(uint32_t gradientType) {
    GradientDef gradient;
    gradient.ColorStops = {{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}};
    gradient.GradientType = gradientType;
    return gradient;
}

}  // namespace zamo
