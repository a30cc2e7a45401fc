#pragma once

#include "svg/SvgScene.h"

// Whether two scenes render and write alike, which decides whether a new
// scene changes anything.
namespace zamo::svg::SvgSceneEquivalence {

// Same view box and size, equivalent trees, paint and clip resources (in
// any order).
bool DocumentsAreEquivalent(const SvgSceneDocument& a, const SvgSceneDocument& b);
bool ScenesAreEquivalent(const SvgSceneNode& a, const SvgSceneNode& b);

}  // namespace zamo::svg::SvgSceneEquivalence
