#pragma once

#include <cstdint>
#include <vector>

#include "core/Guid.h"
#include "document/LayerStyles.h"
#include "document/VectorShape.h"

// Model values for native-format tests, with every member away from its
// default so that a member a file drops shows.
namespace zamo::test {

ContourPtr HalfRoundContour();
GradientPtr TwoStopGradient();
// One record of each of the ten style kinds.
std::vector<LayerStyle> EveryStyleKind();

// An identifier whose sixteen bytes are all n.
Guid FilledId(uint8_t n);
// One shape of each of the nineteen kinds.
std::vector<VectorShape> EveryShapeKind();

}  // namespace zamo::test
