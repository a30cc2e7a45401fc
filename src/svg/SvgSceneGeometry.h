#pragma once

#include <functional>

#include "svg/SvgScene.h"

// Bounds of scenes and subtrees, from the nodes with editable geometry
// (curves contribute their control polygon). Hidden nodes (not visible, or
// display:none in the markup) and their subtrees are left out.
namespace zamo::svg::SvgSceneGeometry {

SvgBounds GetBounds(const SvgSceneDocument& document);
// The subtree of `node` in the frame `matrix` maps its parent space to.
SvgBounds GetBounds(const SvgSceneNode& node, const SvgMatrix& matrix);
// The box that bounding-box units measure: shapes made invisible still
// count, what display:none or a hidden definition holds does not.
SvgBounds GetBoundingBox(const SvgSceneNode& node, const SvgMatrix& matrix);
// The same with texts counted, each by the box `textBox` gives it in its
// own space (empty for none): the geometry here does not lay text out.
using TextBox = std::function<SvgBounds(const SvgSceneNode&)>;
SvgBounds GetBoundingBox(const SvgSceneNode& node, const SvgMatrix& matrix, const TextBox& textBox);
// A shape's own geometry in its own user space (its transform left out);
// empty for a node without geometry.
SvgBounds GetLocalBox(const SvgSceneNode& node);
// What painting the scene under `placement` can touch, padded for strokes.
SvgBounds GetPaintedBounds(const SvgSceneDocument& document, const SvgMatrix& placement);
float MaxStrokeWidth(const SvgSceneDocument& document);

}  // namespace zamo::svg::SvgSceneGeometry
