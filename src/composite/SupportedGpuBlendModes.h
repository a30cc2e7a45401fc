#pragma once

#include <span>

#include "document/BlendMode.h"

namespace zamo::SupportedGpuBlendModes {

// The blend modes the GPU preview draws itself: Normal, Multiply, Screen,
// Overlay, Darken, Lighten and Linear Dodge, in that order.
std::span<const BlendMode> Modes();

bool Contains(BlendMode mode);

}  // namespace zamo::SupportedGpuBlendModes
