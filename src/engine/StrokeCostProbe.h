#pragma once

#include <cstdint>
#include <string>

namespace zamo::StrokeCostProbe {

// What one live-stroke flush costs on this machine, timed on a scratch
// document of width x height with layerCount transparent layers: a black
// stroke of size 24 from the canvas centre along the diagonal, warmUp
// segments of step pixels and a composite untimed, then five segments and
// the composite of what they dirtied timed. Milliseconds, at least 0.1.
double TimeStroke(std::string documentName, int32_t width, int32_t height, int32_t layerCount, float step, int warmUp);

}  // namespace zamo::StrokeCostProbe
