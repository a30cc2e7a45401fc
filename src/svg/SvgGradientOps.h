#pragma once

#include <string>
#include <vector>

#include "svg/SvgGradientPaint.h"
#include "svg/SvgScene.h"

// Gives the selected nodes of a scene a gradient fill or stroke, written as
// a raw gradient resource. A resource the selection alone uses is rewritten
// in place; a shared one stays for the others and a new one is written.
namespace zamo::svg {

enum class SvgPaintRole : int32_t { Fill = 0, Stroke = 1 };

namespace SvgGradientOps {
SvgSceneEditResult ApplyGradient(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgPaintRole role,
                                 const SvgGradientPaint& gradient, std::string& resourceId);
}  // namespace SvgGradientOps

}  // namespace zamo::svg
