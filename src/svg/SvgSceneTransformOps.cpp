/*
 * Edits the transform of a single node, working on a clone of it. Translate, Scale and Rotate
 * check their numbers, build a matrix in the node's parent space and pass it to Compose, which
 * finds the node, checks locks and multiplies the matrix in. SetTransform replaces the matrix
 * outright and consults no locks. A refused edit returns a reason, while a null scene throws.
 */
#include "svg/SvgSceneTransformOps.h"

#include <cmath>
#include <vector>

#include "core/Errors.h"
#include "svg/SvgSceneOps.h"

namespace zamo::svg::SvgSceneTransformOps {

namespace {

void Require(const SvgScenePtr& document) {
    if (!document) throw ArgumentNullError("document");
}

// Hands back the scene it was given, so the result holds the caller's scene even when the edit is
// refused.
SvgSceneEditResult Refuse(const SvgScenePtr& document, std::string reason) {
    return {document, false, std::move(reason)};
}

bool IsFiniteMatrix(const SvgMatrix& m) {
    return std::isfinite(m.A) && std::isfinite(m.B) && std::isfinite(m.C) && std::isfinite(m.D) && std::isfinite(m.E) &&
           std::isfinite(m.F);
}

// The clone takes the new matrix, so the given node keeps its own. Callers compare the returned
// pointer with the scene they passed: the same pointer means nothing was replaced.
SvgScenePtr WithTransform(const SvgScenePtr& document, const SvgSceneNode& node, const SvgMatrix& transform) {
    auto copy = node.Clone();
    copy->Transform = transform;
    return SvgSceneOps::ReplaceNode(document, node.NodeId, copy);
}

SvgSceneEditResult Compose(const SvgScenePtr& document, const Guid& nodeId, const std::string& label,
                           const SvgMatrix& m) {
    const SvgNodePtr node = document->FindNode(nodeId);
    if (!node) return Refuse(document, "Object not found");
    if (IsLocked(document, nodeId)) return Refuse(document, "Object is locked");
    // On the left, m acts after the node's own transform, so in parent space: a move by 10 on a
    // node scaled by 2 gives an offset of 10, not 20.
    const SvgMatrix transform = m * node->Transform;
    // Repeated huge scales overflow; the product would be saved as zeros.
    if (!IsFiniteMatrix(transform)) return Refuse(document, "Transform is not finite");
    const SvgScenePtr result = WithTransform(document, *node, transform);
    if (result == document) return Refuse(document, label + " could not be applied");
    return {result, true, std::nullopt};
}

}  // namespace

SvgMatrix AccumulatedAncestorTransform(const SvgScenePtr& document, const Guid& nodeId) {
    Require(document);
    std::vector<SvgNodePtr> ancestors;
    // Climbs from the nearest parent outwards; the node's own transform is not included.
    for (SvgNodePtr p = document->FindParent(nodeId); p; p = document->FindParent(p->NodeId)) ancestors.push_back(p);
    SvgMatrix m = SvgMatrix::Identity();
    // Walks the list backwards to put the outermost ancestor leftmost, so a point passes through
    // the nearest parent first.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) m = m * (*it)->Transform;
    return m;
}

bool TryMapDeltaToParentSpace(const SvgScenePtr& document, const Guid& nodeId, float dx, float dy, SvgMatrix& matrix) {
    matrix = SvgMatrix::Identity();
    const SvgMatrix m = AccumulatedAncestorTransform(document, nodeId);
    // Written as a negation so that a NaN determinant fails too. Ancestors scaling both axes by
    // 0.00001 give 1e-10 and fail, leaving matrix as identity.
    if (!(std::fabs(m.Determinant()) >= 1e-9f)) return false;
    const SvgMatrix inv = m.Invert();
    // A delta has no position, so the inverse's offsets are left out. Under an ancestor scale of
    // 2, a dx of 10 becomes 5.
    matrix = {1, 0, 0, 1, dx * inv.A + dy * inv.C, dx * inv.B + dy * inv.D};
    return true;
}

// An unknown node counts as unlocked, so Compose looks the node up first.
bool IsLocked(const SvgScenePtr& document, const Guid& nodeId) {
    Require(document);
    const SvgNodePtr node = document->FindNode(nodeId);
    if (!node) return false;
    if (node->Locked) return true;
    for (SvgNodePtr p = document->FindParent(nodeId); p; p = document->FindParent(p->NodeId))
        if (p->Locked) return true;
    return false;
}

SvgSceneEditResult Translate(const SvgScenePtr& document, const Guid& nodeId, float dx, float dy) {
    Require(document);
    if (!std::isfinite(dx) || !std::isfinite(dy)) return Refuse(document, "Offset is not finite");
    if (dx == 0 && dy == 0) return Refuse(document, "Nothing to move");
    SvgMatrix m;
    if (!TryMapDeltaToParentSpace(document, nodeId, dx, dy, m)) return Refuse(document, "Object not found");
    return Compose(document, nodeId, "Move", m);
}

SvgSceneEditResult Scale(const SvgScenePtr& document, const Guid& nodeId, float sx, float sy, float originX,
                         float originY) {
    Require(document);
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(originX) || !std::isfinite(originY))
        return Refuse(document, "Scale factor is not finite");
    // Negative factors pass and mirror the object.
    if (sx == 0 || sy == 0) return Refuse(document, "A zero scale would collapse the object and cannot be undone");
    if (sx == 1 && sy == 1) return Refuse(document, "Nothing to scale");
    // Read from right to left: origin to zero, scale, then back. With originX 10 and sx 2, x = 10
    // stays put and x = 15 goes to 5, 10, then 20.
    const SvgMatrix m = SvgMatrix{1, 0, 0, 1, originX, originY} * SvgMatrix{sx, 0, 0, sy, 0, 0} *
                        SvgMatrix{1, 0, 0, 1, -originX, -originY};
    return Compose(document, nodeId, "Scale", m);
}

SvgSceneEditResult Rotate(const SvgScenePtr& document, const Guid& nodeId, float angle, float cx, float cy) {
    Require(document);
    if (!std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy))
        return Refuse(document, "Angle is not finite");
    if (angle == 0) return Refuse(document, "Nothing to rotate");
    return Compose(document, nodeId, "Rotate", SvgMatrix::Rotation(angle, cx, cy));
}

SvgSceneEditResult SetTransform(const SvgScenePtr& document, const Guid& nodeId, const SvgMatrix& matrix) {
    Require(document);
    const SvgNodePtr node = document->FindNode(nodeId);
    if (!node) return Refuse(document, "Object not found");
    // A non-finite matrix would be written as zeros and collapse the object.
    if (!IsFiniteMatrix(matrix)) return Refuse(document, "Transform is not finite");
    const SvgScenePtr result = WithTransform(document, *node, matrix);
    if (result == document) return Refuse(document, "Object could not be updated");
    return {result, true, std::nullopt};
}

}  // namespace zamo::svg::SvgSceneTransformOps
