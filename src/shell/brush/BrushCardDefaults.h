#pragma once

#include <memory>

#include "brush/BrushStyle.h"
#include "shell/brush/BrushCardParameters.h"

namespace zamo::BrushCardDefaults {

// The style's base hardness as a fraction.
float BaseHardness(BrushStyle style);
// The default card of a style, its hardness and size scaled.
std::shared_ptr<const BrushCardParameters> ForStyle(BrushStyle style, float hardnessScale, float sizeScale);

}  // namespace zamo::BrushCardDefaults
