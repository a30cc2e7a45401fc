#pragma once

#include "svg/SvgScene.h"

// Moves, scales, rotates and sets the transform of one node of a scene.
// Moves, scales and rotations are refused for locked nodes and for nodes
// inside a locked group.
namespace zamo::svg::SvgSceneTransformOps {

// dx, dy in document space.
SvgSceneEditResult Translate(const SvgScenePtr& document, const Guid& nodeId, float dx, float dy);
// About (originX, originY) in the node's parent space.
SvgSceneEditResult Scale(const SvgScenePtr& document, const Guid& nodeId, float sx, float sy, float originX,
                         float originY);
// By `angle` radians about (cx, cy) in the node's parent space.
SvgSceneEditResult Rotate(const SvgScenePtr& document, const Guid& nodeId, float angle, float cx, float cy);
SvgSceneEditResult SetTransform(const SvgScenePtr& document, const Guid& nodeId, const SvgMatrix& matrix);
// Parent space to document space: root × … × parent.
SvgMatrix AccumulatedAncestorTransform(const SvgScenePtr& document, const Guid& nodeId);
// A document-space delta as a translation in the node's parent space.
bool TryMapDeltaToParentSpace(const SvgScenePtr& document, const Guid& nodeId, float dx, float dy, SvgMatrix& matrix);
bool IsLocked(const SvgScenePtr& document, const Guid& nodeId);

}  // namespace zamo::svg::SvgSceneTransformOps
