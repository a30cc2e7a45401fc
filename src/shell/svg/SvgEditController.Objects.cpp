// Selecting scene objects, moving, resizing, rotating and skewing them with
// the selection box, and dragging the selected object's gradient knobs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/NumberText.h"
#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditController.h"
#include "svg/SvgGradientOps.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneHitTest.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneTransformOps.h"

namespace zamo {

using svg::SvgBounds;
using svg::SvgMatrix;
using svg::SvgPoint;

namespace {

bool Finite(SvgPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The six values are in SVG's a, b, c, d, e, f order, so the last two are the offset.
SvgMatrix Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }

// A node counts as locked when it or any group above it is.
bool IsLockedInScene(const svg::SvgSceneDocument& scene, const Guid& id) {
    // Climbs from the node through its parents and stops at the first lock found. An id that is
    // not in the scene counts as unlocked.
    for (svg::SvgNodePtr node = scene.FindNode(id); node; node = scene.FindParent(node->NodeId))
        if (node->Locked) return true;
    return false;
}

}  // namespace

// ---- The selection box ----

SvgBounds SvgEditController::SelectionBounds(const SvgEditSession& session, const svg::SvgSceneDocument& scene) {
    // Unites the boxes of the selected objects in user space. Node data comes from the scene
    // argument but ancestor transforms come from the session's own scene, so both must describe
    // the same tree. Ids the scene no longer holds are skipped.
    svg::SvgBoundsBuilder box;
    const auto shared = session.Scene();
    for (const Guid& id : session.SelectedObjects()) {
        const svg::SvgNodePtr node = scene.FindNode(id);
        if (!node) continue;
        const SvgBounds b = svg::SvgSceneGeometry::GetBounds(
            *node,
            shared ? svg::SvgSceneTransformOps::AccumulatedAncestorTransform(shared, id) : SvgMatrix::Identity());
        if (!(b.MaxX - b.MinX > 0) && !(b.MaxY - b.MinY > 0)) continue;
        box.Include({b.MinX, b.MinY});
        box.Include({b.MaxX, b.MaxY});
    }
    return box.Result();
}

// Reuses the last box while both the session's revision and the selection hash match. The
// selection is part of the key because another choice of objects at the same revision has another
// box.
SvgBounds SvgEditController::CachedSelectionBounds(const SvgEditSession& session, const svg::SvgSceneDocument& scene) {
    uint32_t hash = 17;
    for (const Guid& id : session.SelectedObjects()) {
        // The id's bytes folded four at a time.
        uint32_t code = 0;
        // Each byte is widened to unsigned before the shift, so a high byte moved up by 24 cannot
        // overflow a signed int. The loop reads four bytes per step and so needs a length that is
        // a multiple of four.
        for (size_t i = 0; i < id.Bytes.size(); i += 4)
            code ^= static_cast<uint32_t>(id.Bytes[i]) | static_cast<uint32_t>(id.Bytes[i + 1]) << 8 |
                    static_cast<uint32_t>(id.Bytes[i + 2]) << 16 | static_cast<uint32_t>(id.Bytes[i + 3]) << 24;
        // Multiplying before adding makes the order of the ids count. Unsigned arithmetic wraps,
        // where signed overflow would be undefined.
        hash = hash * 31u + code;
    }
    const auto selectionHash = static_cast<int32_t>(hash);
    if (boundsCache_ && boundsCache_->Revision == session.Revision() && boundsCache_->SelectionHash == selectionHash)
        return boundsCache_->Box;
    const SvgBounds box = SelectionBounds(session, scene);
    boundsCache_ = BoundsCache{session.Revision(), selectionHash, box};
    return box;
}

bool SvgEditController::BoxContains(const SvgBounds& box, SvgPoint point) {
    // Edges are inclusive, so a box that is flat on one axis still contains the points along its
    // line.
    return box.MinX <= point.X && point.X <= box.MaxX && box.MinY <= point.Y && point.Y <= box.MaxY;
}

SvgPoint SvgEditController::RotateHandlePoint(const SvgBounds& box, const SvgCanvasMapping& mapping) const {
    // The knob sits centred beyond the MinY edge. The distance goes through UserTolerance like the
    // hit tolerances do, so it is in the same user units as the box.
    return {(box.MinX + box.MaxX) * 0.5f, box.MinY - UserTolerance(mapping, 16)};
}

std::vector<std::pair<SvgObjectHandle, SvgPoint>> SvgEditController::EnumerateHandles(const SvgBounds& box) {
    const float midX = (box.MinX + box.MaxX) / 2, midY = (box.MinY + box.MaxY) / 2;
    // Corners are listed before edge midpoints, and HitTestHandle keeps the first of equally near
    // handles. On a box of zero height, TopLeft, BottomLeft and LeftCenter share one point and
    // TopLeft wins.
    return {{SvgObjectHandle::TopLeft, {box.MinX, box.MinY}},     {SvgObjectHandle::TopRight, {box.MaxX, box.MinY}},
            {SvgObjectHandle::BottomRight, {box.MaxX, box.MaxY}}, {SvgObjectHandle::BottomLeft, {box.MinX, box.MaxY}},
            {SvgObjectHandle::TopCenter, {midX, box.MinY}},       {SvgObjectHandle::RightCenter, {box.MaxX, midY}},
            {SvgObjectHandle::BottomCenter, {midX, box.MaxY}},    {SvgObjectHandle::LeftCenter, {box.MinX, midY}}};
}

SvgObjectHandle SvgEditController::HitTestHandle(const SvgBounds& box, const SvgCanvasMapping& mapping, float userX,
                                                 float userY) const {
    if (!(box.MaxX - box.MinX > 0) && !(box.MaxY - box.MinY > 0)) return SvgObjectHandle::None;
    const float tolerance = UserTolerance(mapping, ObjectHandleTolerancePx);
    const SvgPoint rotate = RotateHandlePoint(box, mapping);
    // The rotate knob is tested first and returns at once, so it wins even when a resize handle
    // within tolerance is nearer.
    if (std::hypot(rotate.X - userX, rotate.Y - userY) <= tolerance) return SvgObjectHandle::Rotate;
    SvgObjectHandle best = SvgObjectHandle::None;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& [handle, point] : EnumerateHandles(box)) {
        const float d = std::hypot(point.X - userX, point.Y - userY);
        if (d <= tolerance && d < bestDistance) {
            best = handle;
            bestDistance = d;
        }
    }
    return best;
}

ObjectDragSession SvgEditController::StartObjectDrag(SvgObjectHandle handle, const SvgBounds& box,
                                                     const svg::SvgSceneDocument& scene, const SvgEditSession& session,
                                                     bool skew, SvgPoint press) const {
    // Stores each object's transform as it was at the press. HandleObjectMove applies the whole
    // gesture to these values on every move, so steps do not pile up on already moved transforms.
    // Ids missing from the scene get no entry and are not moved.
    ObjectDragSession drag{handle, box, {}, skew, press};
    for (const Guid& id : session.SelectedObjects())
        if (const svg::SvgNodePtr node = scene.FindNode(id)) drag.TransformBaseline.emplace_back(id, node->Transform);
    return drag;
}

// ---- Press ----

bool SvgEditController::HandleObjectPress(const svg::SvgScenePtr& scene, SvgEditSession& session,
                                          const SvgCanvasMapping& mapping, float canvasX, float canvasY,
                                          KeyModifiers modifiers) {
    // The tests run in a fixed order: pivot, gradient knobs, box handles, box interior, objects,
    // then marquee. The first match takes the press, so reordering them changes what a press does
    // where targets overlap. Every path returns true, including the one for a point that is not
    // finite.
    const SvgPoint p = ToUserPoint(mapping, canvasX, canvasY);
    if (!Finite(p)) return true;
    const bool shift = HasAny(modifiers, KeyModifiers::Shift);
    const bool hasSelection = !session.SelectedObjects().empty();
    // Alt with a selection only sets the pivot, and a press outside the box clears it. No drag
    // starts, and nothing under the pointer is selected.
    if (HasAny(modifiers, KeyModifiers::Alt) && hasSelection) {
        const SvgBounds box = SelectionBounds(session, *scene);
        if (BoxContains(box, p))
            pivot_ = p;
        else
            pivot_.reset();
        objectDrag_.reset();
        Invalidate();
        return true;
    }
    // Shift skips the knobs and handles. Otherwise a Shift press inside the selection box would
    // begin a body drag and never reach the toggle below.
    if (hasSelection && !shift) {
        const SvgBounds box = SelectionBounds(session, *scene);
        GradientHandle knob = GradientHandle::None;
        if (TryHitGradientHandle(session, *scene, mapping, p.X, p.Y, knob)) {
            gradientHandle_ = knob;
            // Control is read once, at the press, and MoveGradientHandle uses the stored flag for
            // the whole drag to leave the focal point where it is.
            gradientCenterOnly_ = knob == GradientHandle::RadialCenter && HasAny(modifiers, KeyModifiers::Control);
            objectDrag_.reset();
            Invalidate();
            return true;
        }
        SvgObjectHandle h = HitTestHandle(box, mapping, p.X, p.Y);
        // The whole inside of the box drags the selection, gaps included. This comes before the
        // object hit test, so an unselected object lying inside the box is not picked by a plain
        // press.
        if (h == SvgObjectHandle::None && BoxContains(box, p)) h = SvgObjectHandle::Body;
        if (h != SvgObjectHandle::None) {
            // Either modifier turns on skewing, fixed for the whole drag. The flag may also be set
            // for Body and Rotate, where HandleObjectMove and DescribeObjectGesture check the
            // handle first and ignore it.
            objectDrag_ = StartObjectDrag(h, box, *scene, session,
                                          HasAny(modifiers, KeyModifiers::Control | KeyModifiers::Meta), p);
            Invalidate();
            return true;
        }
    }
    const svg::SvgSceneHit hit = svg::SvgSceneHitTest::HitTestObject(scene, p, UserTolerance(mapping, 9));
    if (hit.Found && shift) {
        // Shift toggles the object that was hit in a copy of the selection: present ids are
        // removed, others go to the end. No drag follows.
        std::vector<Guid> selection = session.SelectedObjects();
        const auto found = std::find(selection.begin(), selection.end(), hit.NodeId);
        if (found != selection.end())
            selection.erase(found);
        else
            selection.push_back(hit.NodeId);
        session.SetSelectedObjects(selection);
        objectDrag_.reset();
        Invalidate();
        NotifySelectionChanged();
        return true;
    }
    if (hit.Found) {
        const auto& selected = session.SelectedObjects();
        // Pressing an object that is already selected keeps the whole selection, so several
        // objects can be dragged together, and the pivot stays. Only a new selection drops the
        // pivot, which was placed for the old box.
        if (std::find(selected.begin(), selected.end(), hit.NodeId) == selected.end()) {
            session.SetSelectedObjects({hit.NodeId});
            NotifySelectionChanged();
            pivot_.reset();
        }
        // The box and the baseline are taken after the selection is updated, because both are
        // built from the session's selected ids.
        const svg::SvgScenePtr current = session.Scene();
        objectDrag_ =
            StartObjectDrag(SvgObjectHandle::Body, SelectionBounds(session, *current), *current, session, false, p);
        Invalidate();
        NotifySelectionChanged();
        return true;
    }
    // Empty canvas: a marquee. Shift keeps what was selected and adds to it.
    std::vector<Guid> before = shift ? session.SelectedObjects() : std::vector<Guid>{};
    if (!shift) session.SetSelectedObjects({});
    objectDrag_.reset();
    marquee_ = MarqueeSession{p, shift, std::nullopt, std::move(before)};
    Invalidate();
    NotifySelectionChanged();
    return true;
}

// ---- Marquee ----

void SvgEditController::CollectMarqueeSelection(const svg::SvgSceneNode& node, const svg::SvgSceneDocument& scene,
                                                const SvgBounds& area, std::vector<Guid>& selected,
                                                const SvgMatrix& ancestor) {
    // A hidden group returns before its children are visited, so its whole subtree stays out of
    // the marquee.
    if (!node.Visible || node.AuthoredHidden) return;
    const SvgBounds b = svg::SvgSceneGeometry::GetBounds(node, ancestor);
    // Overlap is enough, and touching counts: with an area from x 0 to 10, an object from 10 to 20
    // passes the x test. Objects with no extent on either axis never qualify.
    const bool qualifies = (b.MaxX - b.MinX > 0 || b.MaxY - b.MinY > 0) && b.MinX <= area.MaxX && b.MaxX >= area.MinX &&
                           b.MinY <= area.MaxY && b.MaxY >= area.MinY;
    // The root is recognised by address, so the node must belong to this very scene. It is never
    // selected itself, only searched.
    const bool isRoot = &node == scene.Root.get();
    if (!node.Children->empty()) {
        // A group that overlaps is taken as one object and its children are not visited, so a
        // group and its own child are not both collected.
        if (qualifies && !isRoot) {
            selected.push_back(node.NodeId);
            return;
        }
        // Children get the parent's ancestor matrix times the parent's own transform, which brings
        // their bounds into the same user space as the area.
        for (const svg::SvgNodePtr& child : *node.Children)
            CollectMarqueeSelection(*child, scene, area, selected, ancestor * node.Transform);
        return;
    }
    if (qualifies && !isRoot) selected.push_back(node.NodeId);
}

void SvgEditController::SelectObjectsInMarquee(SvgEditSession& session, const MarqueeSession& marquee) {
    const svg::SvgScenePtr scene = session.Scene();
    if (!scene) return;
    // Starts from the selection saved at the press, not the current one, so objects the marquee no
    // longer touches drop out again when this runs anew.
    std::vector<Guid> selected = marquee.Additive ? marquee.SelectionAtStart : std::vector<Guid>{};
    std::vector<Guid> collected;
    CollectMarqueeSelection(*scene->Root, *scene, marquee.Bounds(), collected, SvgMatrix::Identity());
    // Keeps the earlier ids first and adds only those not yet present, so an object selected
    // before the marquee is not listed twice.
    for (const Guid& id : collected)
        if (std::find(selected.begin(), selected.end(), id) == selected.end()) selected.push_back(id);
    session.SetSelectedObjects(selected);
    Invalidate();
}

// ---- Move ----

std::string SvgEditController::DescribeObjectGesture(SvgObjectHandle handle, bool isSkew) {
    // Body and Rotate are settled before the skew flag is looked at, since that flag records only
    // the modifier held at the press.
    if (handle == SvgObjectHandle::Body) return "Move object";
    if (handle == SvgObjectHandle::Rotate) return "Rotate object";
    return isSkew ? "Skew object" : "Resize object";
}

// Builds one user-space matrix for the gesture so far, then rewrites the transform of each
// unlocked object from its baseline. Returns true only when the session has taken a new scene.
bool SvgEditController::HandleObjectMove(const svg::SvgScenePtr& scene, SvgEditSession& session, float canvasX,
                                         float canvasY, KeyModifiers modifiers) {
    RefreshMappingIfNeeded();
    if (!mapping_ || !objectDrag_) return false;
    const SvgPoint p = ToUserPoint(*mapping_, canvasX, canvasY);
    if (!Finite(p)) return false;
    const ObjectDragSession& drag = *objectDrag_;
    const SvgBounds& box = drag.BoxAtStart;
    SvgMatrix g;
    if (drag.Handle == SvgObjectHandle::Body) {
        const float dx = p.X - drag.PressPoint.X, dy = p.Y - drag.PressPoint.Y;
        // The objects being dragged are passed as excluded, so that the selection does not snap to
        // itself.
        std::vector<Guid> excluded = session.SelectedObjects();
        const std::vector<DocumentGuide> guides = [&] {
            std::vector<DocumentGuide> mapped;
            const std::vector<DocumentGuide>* canvasGuides = Guides();
            // Under a rotated mapping a canvas guide may not run along a user axis, so one x or y
            // could not describe it. No guides are handed to the snap then.
            if (!canvasGuides || mapping_->IsRotated()) return mapped;
            // The document's guides are canvas lines; the snap compares user
            // coordinates.
            for (DocumentGuide guide : *canvasGuides) {
                const auto position = static_cast<float>(guide.Position);
                // A vertical guide's position is an x and a horizontal one's is a y, so each needs
                // its own conversion.
                guide.Position = guide.Direction == GuideDirection::Vertical ? mapping_->CanvasXToUser(position)
                                                                             : mapping_->CanvasYToUser(position);
                mapped.push_back(guide);
            }
            return mapped;
        }();
        // The snap is given the starting box shifted by the pointer's full travel. With a left
        // edge at 100 and a travel of 7 it gets 107; if it answers 110, the offset ox is 10, again
        // counted from the start of the drag.
        const SvgObjectSnapResult snapped =
            SvgSnap::SnapObjects(scene, box.MinX + dx, box.MinY + dy, box.MaxX + dx, box.MaxY + dy,
                                 UserTolerance(*mapping_, ScreenSnapTolerancePx), &excluded, Snapping(), &guides);
        objectGuides_ = snapped.Guides;
        const float ox = snapped.X - box.MinX, oy = snapped.Y - box.MinY;
        if (ox == 0 && oy == 0) return false;
        g = Translate(ox, oy);
    } else {
        // Snap guides belong to body moves, so those of an earlier move are cleared.
        objectGuides_.clear();
        bool built;
        if (drag.Handle == SvgObjectHandle::Rotate)
            built = TryBuildRotateGesture(box, pivot_, drag.PressPoint, p.X, p.Y, modifiers, g);
        else if (drag.IsSkew)
            built = TryBuildSkewGesture(drag.Handle, box, drag.PressPoint, p.X, p.Y, g);
        else
            built = TryBuildScaleGesture(drag.Handle, box, p.X, p.Y, modifiers, pivot_, g);
        if (!built) return false;
    }
    // Each replacement is made on the result of the one before, and nodes are looked up in that
    // result. Going back to the scene argument would lose the earlier objects' changes.
    svg::SvgScenePtr working = scene;
    bool changed = false, locked = false;
    for (const auto& [id, t0] : drag.TransformBaseline) {
        const svg::SvgNodePtr node = working->FindNode(id);
        if (!node) continue;
        // A locked object, or one inside a locked group, keeps its place.
        if (IsLockedInScene(*working, id)) {
            locked = true;
            continue;
        }
        // The gesture is in user space, but a node's transform acts beneath its ancestors' matrix
        // a. Solving a * l * t0 = g * a * t0 gives l = a⁻¹ * g * a. In a group scaled by 2, a move
        // of 10 becomes a local move of 5. Where a has almost no determinant it cannot be
        // inverted, and g is used as it is.
        const SvgMatrix a = svg::SvgSceneTransformOps::AccumulatedAncestorTransform(working, id);
        SvgMatrix l = g;
        if (!a.IsIdentity() && std::fabs(a.Determinant()) > 1e-9f) l = a.Invert() * g * a;
        const SvgMatrix next = l * t0;
        if (next == node->Transform) continue;
        // The node is cloned before it is changed, because the scene it was found in still refers
        // to it.
        auto copy = node->Clone();
        copy->Transform = next;
        working = svg::SvgSceneOps::ReplaceNode(working, id, copy);
        changed = true;
    }
    // The lock message appears only when no object changed; in a mixed selection the unlocked ones
    // move without it.
    if (!changed) {
        if (locked) Status("Object is locked");
        return false;
    }
    if (!session.ReplaceScene(working, DescribeObjectGesture(drag.Handle, drag.IsSkew))) return false;
    Preview(session);
    previewDirty_ = true;
    Invalidate();
    return true;
}

bool SvgEditController::TryBuildScaleGesture(SvgObjectHandle handle, const SvgBounds& start, float userX, float userY,
                                             KeyModifiers modifiers, const std::optional<SvgPoint>& pivot,
                                             SvgMatrix& gesture) {
    using H = SvgObjectHandle;
    gesture = SvgMatrix::Identity();
    const float w = start.MaxX - start.MinX, h = start.MaxY - start.MinY;
    // A box flat on one axis can still be scaled along the other. Only one with no extent at all
    // is refused.
    if (!(w > 0) && !(h > 0)) return false;
    const bool corner =
        handle == H::TopLeft || handle == H::TopRight || handle == H::BottomRight || handle == H::BottomLeft;
    const bool scalesX = corner || handle == H::RightCenter || handle == H::LeftCenter;
    const bool scalesY = corner || handle == H::TopCenter || handle == H::BottomCenter;
    const float midX = (start.MinX + start.MaxX) / 2, midY = (start.MinY + start.MaxY) / 2;
    // Without a pivot the side opposite the handle stays put. An edge handle also gets a midpoint
    // on the axis it does not scale, which has no effect because that factor stays 1.
    float ax = handle == H::TopLeft || handle == H::BottomLeft || handle == H::LeftCenter      ? start.MaxX
               : handle == H::TopRight || handle == H::BottomRight || handle == H::RightCenter ? start.MinX
                                                                                               : midX;
    float ay = handle == H::TopLeft || handle == H::TopRight || handle == H::TopCenter            ? start.MaxY
               : handle == H::BottomRight || handle == H::BottomLeft || handle == H::BottomCenter ? start.MinY
                                                                                                  : midY;
    if (pivot) {
        ax = pivot->X;
        ay = pivot->Y;
    }
    float sx = 1, sy = 1;
    if (scalesX && w > 0) {
        // Measures from the anchor towards the dragged side. For a box from x 10 to 50 held at 10,
        // a pointer at 70 gives 60 / 40 = 1.5; held at 50, a pointer at 30 gives 20 / 40 = 0.5.
        const float distance = ax > midX ? ax - userX : userX - ax;
        // A pointer on or past the anchor is refused, so the factor stays positive and the object
        // neither collapses to nothing nor flips over.
        if (distance <= 0.001f) return false;
        sx = distance / w;
    }
    if (scalesY && h > 0) {
        const float distance = ay > midY ? ay - userY : userY - ay;
        if (distance <= 0.001f) return false;
        sy = distance / h;
    }
    // Shift keeps proportions by using the larger factor on both axes: 1.5 and 1.2 become 1.5 and
    // 1.5.
    if (corner && HasAny(modifiers, KeyModifiers::Shift)) sx = sy = std::max(sx, sy);
    if (!std::isfinite(sx) || !std::isfinite(sy)) return false;
    // Reads from right to left: bring the anchor to the origin, scale, and put it back. With
    // anchor 10 and factor 1.5, x 50 becomes 40, then 60, then 70, while the anchor itself does
    // not move.
    gesture = Translate(ax, ay) * SvgMatrix{sx, 0, 0, sy, 0, 0} * Translate(-ax, -ay);
    return true;
}

bool SvgEditController::TryBuildRotateGesture(const SvgBounds& start, const std::optional<SvgPoint>& pivot,
                                              SvgPoint pressPoint, float userX, float userY, KeyModifiers modifiers,
                                              SvgMatrix& gesture) {
    gesture = SvgMatrix::Identity();
    const SvgPoint c = pivot.value_or(start.Center());
    // Takes the angle turned since the press, so the object does not jump when the knob is grabbed
    // off centre. A difference that is a full turn too large or small gives the same rotation.
    float angle = std::atan2(userY - c.Y, userX - c.X) - std::atan2(pressPoint.Y - c.Y, pressPoint.X - c.X);
    if (!std::isfinite(angle)) return false;
    // The step is 15 degrees in radians. With Shift, 0.6 is about 2.29 steps, rounds to 2 and
    // becomes about 0.524, or 30 degrees.
    constexpr float step = 0.2617994f;
    if (HasAny(modifiers, KeyModifiers::Shift)) angle = std::nearbyint(angle / step) * step;
    if (angle == 0) return false;
    gesture = SvgMatrix::Rotation(angle, c.X, c.Y);
    return true;
}

bool SvgEditController::TryBuildSkewGesture(SvgObjectHandle handle, const SvgBounds& start, SvgPoint pressPoint,
                                            float userX, float userY, SvgMatrix& gesture) {
    using H = SvgObjectHandle;
    gesture = SvgMatrix::Identity();
    // Only the four edge handles skew; corners fall through to the false at the end. Top and
    // bottom slant along x, left and right along y.
    if (handle == H::TopCenter || handle == H::BottomCenter) {
        const float h = start.MaxY - start.MinY;
        const float dx = userX - pressPoint.X;
        if (!(h > 0) || dx == 0) return false;
        const float fixed = handle == H::TopCenter ? start.MaxY : start.MinY;
        // The sign makes the dragged edge follow the pointer while the opposite edge stays fixed.
        // For height 40 and a top handle moved by 20, k is -0.5; the top edge lies at -40 from the
        // fixed one, so it shifts by +20. The clamp limits the slope to 10, short of the right
        // angle where a skew becomes infinite.
        const float k = std::clamp(handle == H::TopCenter ? -dx / h : dx / h, -10.0f, 10.0f);
        gesture = Translate(0, fixed) * SvgMatrix::SkewX(std::atan(k)) * Translate(0, -fixed);
        return true;
    }
    if (handle == H::RightCenter || handle == H::LeftCenter) {
        const float w = start.MaxX - start.MinX;
        const float dy = userY - pressPoint.Y;
        if (!(w > 0) || dy == 0) return false;
        const float fixed = handle == H::RightCenter ? start.MinX : start.MaxX;
        // The same rule turned to the y axis: a point shifts by k times its x distance from the
        // fixed side, so the left handle needs the opposite sign to the right one.
        const float k = std::clamp(handle == H::RightCenter ? dy / w : -dy / w, -10.0f, 10.0f);
        gesture = Translate(fixed, 0) * SvgMatrix::SkewY(std::atan(k)) * Translate(-fixed, 0);
        return true;
    }
    return false;
}

// ---- Pivot and selection by index ----

void SvgEditController::PlacePivotFromOffset(const std::string& offset) {
    const auto session = ActiveSession();
    if (!session || !session->Scene() || session->SelectedObjects().empty()) return;
    // Accepts exactly two numbers around one comma; other text leaves the pivot as it was. The
    // offset counts from the box's MinX, MinY corner, so "20,10" on a box starting at (100, 50)
    // puts the pivot at (120, 60). Unlike an Alt press, this may place it outside the box.
    const size_t comma = offset.find(',');
    if (comma == std::string::npos || offset.find(',', comma + 1) != std::string::npos) return;
    const std::optional<double> dx = ParseFloatInvariant(std::string_view(offset).substr(0, comma));
    const std::optional<double> dy = ParseFloatInvariant(std::string_view(offset).substr(comma + 1));
    if (!dx || !dy) return;
    const SvgBounds box = SelectionBounds(*session, *session->Scene());
    pivot_ = SvgPoint{box.MinX + static_cast<float>(*dx), box.MinY + static_cast<float>(*dy)};
    Invalidate();
}

void SvgEditController::SelectObjectByIndex(const svg::SvgScenePtr& scene, int index) {
    std::vector<Guid> selection;
    int count = 0;
    if (scene)
        scene->Visit([&](const svg::SvgSceneNode& node) {
            // Counts only nodes with editable geometry that cannot have children, from 0 in
            // visiting order. Once one is found, the remaining visits return at once.
            if (!selection.empty() || !node.HasEditableGeometry() || node.CanHaveChildren()) return;
            if (count++ == index) selection.push_back(node.NodeId);
        });
    // Applied even when nothing was found, so a negative or too large index, or a null scene,
    // clears the selection.
    if (const auto session = ActiveSession()) session->SetSelectedObjects(selection);
    Invalidate();
    NotifySelectionChanged();
}

// ---- Gradient knobs ----

std::optional<SvgEditController::SelectedGradient> SvgEditController::SelectedGradientForHandles(
    const SvgEditSession& session, const svg::SvgSceneDocument& scene) const {
    // Knobs exist for a single selected object that is not a container. Hit testing and dragging
    // both go through this method, so they agree on the paint and the matrix.
    if (!host_.Session || session.SelectedObjects().size() != 1) return std::nullopt;
    const Guid id = session.SelectedObjects()[0];
    const svg::SvgNodePtr node = scene.FindNode(id);
    if (!node || node->CanHaveChildren() || !node->HasEditableGeometry()) return std::nullopt;
    // Slot 1 means the stroke; another value, or no callback, means the fill.
    const svg::SvgPaintRole role =
        host_.GradientSlot && host_.GradientSlot() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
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
        // Passing the inverse of the node's transform as its ancestor cancels that transform,
        // which leaves the box in the object's own space.
        const SvgBounds local = svg::SvgSceneGeometry::GetBoundingBox(*node, node->Transform.Invert());
        const float w = std::max(0.0f, local.MaxX - local.MinX), h = std::max(0.0f, local.MaxY - local.MinY);
        // Maps the unit square onto the box: with a corner at (10, 20) and a size of 40 by 30,
        // (0.5, 0.5) lands on (30, 35). A flat side counts as 1, since a zero would make the
        // matrix impossible to invert when a knob is dragged.
        units = {w > 0 ? w : 1.0f, 0, 0, h > 0 ? h : 1.0f, local.MinX, local.MinY};
    }
    // Applied from right to left: gradient transform, units, object, then groups.
    // MoveGradientHandle inverts this product to get back from the pointer.
    return SelectedGradient{id, role, gradient, ancestors * node->Transform * units * gradient.Transform};
}

std::vector<SvgEditController::GradientHandle> SvgEditController::EnumerateGradientHandles(
    const svg::SvgGradientPaint& gradient) {
    if (gradient.IsRadial)
        return {GradientHandle::RadialCenter, GradientHandle::RadialRadius, GradientHandle::RadialFocal};
    return {GradientHandle::LinearStart, GradientHandle::LinearEnd};
}

SvgPoint SvgEditController::GradientHandlePoint(const svg::SvgGradientPaint& g, GradientHandle handle) {
    switch (handle) {
        case GradientHandle::LinearStart: return {g.X1, g.Y1};
        case GradientHandle::LinearEnd: return {g.X2, g.Y2};
        case GradientHandle::RadialCenter: return {g.Cx, g.Cy};
        // The radius has no point of its own in the gradient, so its knob is placed on the circle
        // in the +x direction from the centre.
        case GradientHandle::RadialRadius: return {g.Cx + g.R, g.Cy};
        case GradientHandle::RadialFocal: return {g.Fx, g.Fy};
        case GradientHandle::None: break;
    }
    return {0, 0};
}

bool SvgEditController::TryHitGradientHandle(const SvgEditSession& session, const svg::SvgSceneDocument& scene,
                                             const SvgCanvasMapping& mapping, float userX, float userY,
                                             GradientHandle& handle) const {
    handle = GradientHandle::None;
    const auto selected = SelectedGradientForHandles(session, scene);
    if (!selected) return false;
    const float radius = UserTolerance(mapping, 7);
    float best = std::numeric_limits<float>::infinity();
    for (GradientHandle h : EnumerateGradientHandles(selected->Gradient)) {
        // Knobs are compared in user space, after the gradient's matrix, so the hit radius is not
        // stretched by a scaled or skewed object.
        const SvgPoint at = selected->ToUser.Apply(GradientHandlePoint(selected->Gradient, h));
        const float d = std::hypot(userX - at.X, userY - at.Y);
        if (d <= radius && d < best) {
            best = d;
            handle = h;
        }
    }
    return handle != GradientHandle::None;
}

svg::SvgGradientPaint SvgEditController::MoveRadialCenter(const svg::SvgGradientPaint& gradient, float cx, float cy,
                                                          bool keepFocal) {
    svg::SvgGradientPaint moved = gradient;
    // A focal point sitting on the centre travels with it, unless keepFocal is set. One already
    // set apart stays where it is, and the radius is unchanged either way.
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

void SvgEditController::MoveGradientHandle(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                           float canvasY) {
    const svg::SvgScenePtr scene = session.Scene();
    if (!scene) return;
    // Worked out afresh from the session's current scene on each move, so it builds on the
    // gradient the previous move stored.
    const auto selected = SelectedGradientForHandles(session, *scene);
    if (!selected) return;
    const SvgPoint p = ToUserPoint(mapping, canvasX, canvasY);
    if (!Finite(p)) return;
    // A matrix with almost no area has no usable inverse, so the drag step is dropped before
    // Invert is called.
    if (std::fabs(selected->ToUser.Determinant()) <= 1e-12f) return;
    // Brings the pointer into the gradient's own coordinates, the space in which its end points,
    // centre and radius are stored.
    const SvgPoint q = selected->ToUser.Invert().Apply(p);
    if (!Finite(q)) return;
    svg::SvgGradientPaint g = selected->Gradient;
    switch (gradientHandle_) {
        case GradientHandle::LinearStart: g.X1 = q.X, g.Y1 = q.Y; break;
        case GradientHandle::LinearEnd: g.X2 = q.X, g.Y2 = q.Y; break;
        case GradientHandle::RadialCenter: g = MoveRadialCenter(g, q.X, q.Y, gradientCenterOnly_); break;
        // Any direction works for the radius: only the distance from the centre is kept. With the
        // centre at (0, 0), a pointer at (3, 4) gives 5, and the knob is then drawn from at (5,
        // 0).
        case GradientHandle::RadialRadius: g.R = std::hypot(q.X - g.Cx, q.Y - g.Cy); break;
        case GradientHandle::RadialFocal: g.Fx = q.X, g.Fy = q.Y; break;
        case GradientHandle::None: break;
    }
    std::string resourceId;
    const svg::SvgSceneEditResult applied =
        svg::SvgGradientOps::ApplyGradient(scene, {selected->NodeId}, selected->Role, g, resourceId);
    // If the edit fails or the session declines the new scene, the method leaves before the
    // preview and its dirty flag are touched.
    if (!applied.Success) return;
    if (!session.ReplaceScene(applied.Document, "Move gradient handle")) return;
    Preview(session);
    previewDirty_ = true;
    Invalidate();
}

}  // namespace zamo
