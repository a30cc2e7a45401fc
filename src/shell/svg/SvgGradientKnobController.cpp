// The selected object's gradient knobs: placed through the object's and its
// groups' transforms, hit by a press, and dragged to rewrite the gradient.
#include "shell/svg/SvgGradientKnobController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditContext.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneTransformOps.h"

namespace zamo {

using svg::SvgBounds;
using svg::SvgMatrix;
using svg::SvgPoint;
namespace Colors = SvgOverlayColors;

// Finds the gradient to show knobs for and the matrix that places them. Hit testing, dragging and
// drawing all go through here, so they agree on which gradient is meant and where its knobs lie.
// The result is empty without a host session, unless exactly one leaf object with editable
// geometry is selected, or when the slot's paint resolves to no gradient.
std::optional<SvgGradientKnobController::SelectedGradient> SvgGradientKnobController::SelectedGradientForHandles(
    const SvgEditSession& session, const svg::SvgSceneDocument& scene) const {
    const SvgEditHost& host = context_.Host();
    if (!host.Session || session.SelectedObjects().size() != 1) return std::nullopt;
    const Guid id = session.SelectedObjects()[0];
    const svg::SvgNodePtr node = scene.FindNode(id);
    if (!node || node->CanHaveChildren() || !node->HasEditableGeometry()) return std::nullopt;
    // Without a slot callback the fill is used; a slot value of 1 means the stroke.
    const svg::SvgPaintRole role =
        host.GradientSlot && host.GradientSlot() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
    const svg::SvgPaint& paint = role == svg::SvgPaintRole::Stroke ? node->Style.Stroke : node->Style.Fill;
    if (!paint.IsResourceBacked() || !paint.ResourceId) return std::nullopt;
    const svg::SvgGradientMap gradients = svg::SvgGradientResolver::ResolveAll(&scene);
    const auto found = gradients.find(*paint.ResourceId);
    if (found == gradients.end()) return std::nullopt;
    // Gradient coordinates live in the object's own space (its box for
    // bounding-box units), under the gradient's transform; the knobs follow
    // the object's and its groups' transforms too.
    const svg::SvgGradientPaint& gradient = found->second;
    const SvgMatrix ancestors = session.Scene()
                                    ? svg::SvgSceneTransformOps::AccumulatedAncestorTransform(session.Scene(), id)
                                    : SvgMatrix::Identity();
    SvgMatrix units = SvgMatrix::Identity();
    if (gradient.Units == svg::SvgGradientUnits::ObjectBoundingBox) {
        // The box is taken with the node's own transform undone, because that transform is
        // multiplied in again below.
        const SvgBounds local = svg::SvgSceneGeometry::GetBoundingBox(*node, node->Transform.Invert());
        const float w = std::max(0.0f, local.MaxX - local.MinX), h = std::max(0.0f, local.MaxY - local.MinY);
        // Maps the unit square onto the box: with x from 10 to 110 and y from 20 to 70 the matrix
        // is {100, 0, 0, 50, 10, 20}, so (0.5, 0.5) lands on (60, 45). A flat side counts as 1,
        // since a zero scale would make the matrix impossible to invert during a drag.
        units = {w > 0 ? w : 1.0f, 0, 0, h > 0 ? h : 1.0f, local.MinX, local.MinY};
    }
    // Applied to a point from right to left: the gradient's transform first, then the units, the
    // node and its ancestors.
    return SelectedGradient{id, role, gradient, ancestors * node->Transform * units * gradient.Transform};
}

// The order matters to callers: DrawKnobs joins the first two with a line, and a hit at equal
// distance goes to the earlier knob.
std::vector<SvgGradientKnobController::GradientHandle> SvgGradientKnobController::EnumerateGradientHandles(
    const svg::SvgGradientPaint& gradient) {
    if (gradient.IsRadial)
        return {GradientHandle::RadialCenter, GradientHandle::RadialRadius, GradientHandle::RadialFocal};
    return {GradientHandle::LinearStart, GradientHandle::LinearEnd};
}

SvgPoint SvgGradientKnobController::GradientHandlePoint(const svg::SvgGradientPaint& g, GradientHandle handle) {
    switch (handle) {
        case GradientHandle::LinearStart: return {g.X1, g.Y1};
        case GradientHandle::LinearEnd: return {g.X2, g.Y2};
        case GradientHandle::RadialCenter: return {g.Cx, g.Cy};
        // The radius has no point of its own, so its knob sits straight to the right of the
        // centre: centre (0.5, 0.5) with radius 0.25 puts it at (0.75, 0.5).
        case GradientHandle::RadialRadius: return {g.Cx + g.R, g.Cy};
        case GradientHandle::RadialFocal: return {g.Fx, g.Fy};
        case GradientHandle::None: break;
    }
    return {0, 0};
}

// Picks the nearest knob within the tolerance, comparing in user space after ToUser. The output is
// None whenever the result is false.
bool SvgGradientKnobController::TryHitGradientHandle(const SvgEditSession& session, const svg::SvgSceneDocument& scene,
                                                     const SvgCanvasMapping& mapping, float userX, float userY,
                                                     GradientHandle& handle) const {
    handle = GradientHandle::None;
    const auto selected = SelectedGradientForHandles(session, scene);
    if (!selected) return false;
    const float radius = context_.UserTolerance(mapping, 7);
    float best = std::numeric_limits<float>::infinity();
    for (GradientHandle h : EnumerateGradientHandles(selected->Gradient)) {
        const SvgPoint at = selected->ToUser.Apply(GradientHandlePoint(selected->Gradient, h));
        const float d = std::hypot(userX - at.X, userY - at.Y);
        // The strict comparison keeps the first of equally near knobs, so when the focal point
        // lies exactly on the centre the press takes the centre.
        if (d <= radius && d < best) {
            best = d;
            handle = h;
        }
    }
    return handle != GradientHandle::None;
}

bool SvgGradientKnobController::TryGrab(const SvgEditSession& session, const svg::SvgSceneDocument& scene,
                                        const SvgCanvasMapping& mapping, SvgPoint user, KeyModifiers modifiers) {
    GradientHandle knob = GradientHandle::None;
    if (!TryHitGradientHandle(session, scene, mapping, user.X, user.Y, knob)) return false;
    gradientHandle_ = knob;
    // Control is read once at the press and holds for the whole drag, whatever happens to the key
    // later.
    gradientCenterOnly_ = knob == GradientHandle::RadialCenter && HasAny(modifiers, KeyModifiers::Control);
    return true;
}

bool SvgGradientKnobController::Release() {
    if (gradientHandle_ == GradientHandle::None) return false;
    gradientHandle_ = GradientHandle::None;
    gradientCenterOnly_ = false;
    return true;
}

// Returns a copy with the new centre. A focal point that sat on the centre, within 1e-4 on both
// axes, follows it unless keepFocal is set: moving (0.5, 0.5) to (0.6, 0.5) takes a focal point at
// (0.5, 0.5) along, but leaves one at (0.3, 0.5) alone.
svg::SvgGradientPaint SvgGradientKnobController::MoveRadialCenter(const svg::SvgGradientPaint& gradient, float cx,
                                                                  float cy, bool keepFocal) {
    svg::SvgGradientPaint moved = gradient;
    const bool focalOnCentre =
        std::fabs(gradient.Fx - gradient.Cx) < 1e-4f && std::fabs(gradient.Fy - gradient.Cy) < 1e-4f;
    moved.Cx = cx;
    moved.Cy = cy;
    if (!keepFocal && focalOnCentre) {
        moved.Fx = cx;
        moved.Fy = cy;
    }
    return moved;
}

// One step of the drag. The pointer goes from canvas to user space, then back through the inverse
// of ToUser into gradient units, and the held knob's coordinates are set to that point. Positions
// are absolute and the gradient is read from the current scene each time, so steps don't add up
// rounding from earlier moves.
void SvgGradientKnobController::MoveGradientHandle(SvgEditSession& session, const SvgCanvasMapping& mapping,
                                                   float canvasX, float canvasY) {
    const svg::SvgScenePtr scene = session.Scene();
    if (!scene) return;
    const auto selected = SelectedGradientForHandles(session, *scene);
    if (!selected) return;
    const SvgPoint p = SvgEditContext::ToUserPoint(mapping, canvasX, canvasY);
    if (!SvgEditContext::IsFinite(p)) return;
    // A transform that flattens the object to almost no area has no usable inverse, so the drag
    // step is dropped.
    if (std::fabs(selected->ToUser.Determinant()) <= 1e-12f) return;
    const SvgPoint q = selected->ToUser.Invert().Apply(p);
    if (!SvgEditContext::IsFinite(q)) return;
    svg::SvgGradientPaint g = selected->Gradient;
    switch (gradientHandle_) {
        case GradientHandle::LinearStart: g.X1 = q.X, g.Y1 = q.Y; break;
        case GradientHandle::LinearEnd: g.X2 = q.X, g.Y2 = q.Y; break;
        case GradientHandle::RadialCenter: g = MoveRadialCenter(g, q.X, q.Y, gradientCenterOnly_); break;
        // Only the distance counts, not the direction: with the centre at (0.5, 0.5), dragging to
        // (0.5, 0.9) sets the radius to 0.4, and the knob is then drawn at (0.9, 0.5).
        case GradientHandle::RadialRadius: g.R = std::hypot(q.X - g.Cx, q.Y - g.Cy); break;
        case GradientHandle::RadialFocal: g.Fx = q.X, g.Fy = q.Y; break;
        case GradientHandle::None: break;
    }
    std::string resourceId;
    // Works on the scene and yields a new document; the session changes only when ReplaceScene
    // accepts it, and a failure at either step leaves the preview as it was.
    const svg::SvgSceneEditResult applied =
        svg::SvgGradientOps::ApplyGradient(scene, {selected->NodeId}, selected->Role, g, resourceId);
    if (!applied.Success) return;
    if (!session.ReplaceScene(applied.Document, "Move gradient handle")) return;
    context_.Preview(session);
    context_.PreviewDirty = true;
    context_.Invalidate();
}

void SvgGradientKnobController::DrawKnobs(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                                          const svg::SvgSceneDocument& scene, const SvgCanvasMapping& mapping) const {
    const auto gradient = SelectedGradientForHandles(session, scene);
    if (!gradient) return;
    // Gives no value when the point has no screen position, so each mark below is tested before it
    // is added.
    const auto at = [&](GradientHandle h) {
        return context_.Screen(mapping, gradient->ToUser.Apply(GradientHandlePoint(gradient->Gradient, h)));
    };
    const auto handles = EnumerateGradientHandles(gradient->Gradient);
    // Indexing is within range because both gradient kinds list at least two knobs. The line
    // therefore runs from start to end, or from centre to radius.
    const auto a = at(handles[0]), b = at(handles[1]);
    if (a && b) items.push_back(SvgOverlayMarks::Line(*a, *b, Colors::Accent, Colors::AccentWidth));
    for (GradientHandle h : handles)
        if (const auto c = at(h))
            items.push_back(SvgOverlayMarks::Circle(*c, 8, Colors::Accent, Colors::HandleWidth, Colors::White));
}

}  // namespace zamo
