// Scene objects: the selection box and its handles, selecting by click and
// marquee, moving, resizing, rotating and skewing the selection about its
// pivot, and the box, pivot, guides and marquee on the overlay.
#include "shell/svg/SvgObjectController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/NumberText.h"
#include "document/DocumentGuides.h"
#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditContext.h"
#include "shell/svg/SvgGradientKnobController.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneHitTest.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneTransformOps.h"

namespace zamo {

using svg::SvgBounds;
using svg::SvgMatrix;
using svg::SvgPoint;
namespace Colors = SvgOverlayColors;

namespace {

// Matrix products in this file apply the right factor first, so Translate(ax, ay) * M *
// Translate(-ax, -ay) carries out M about the point (ax, ay) and leaves that point where it is.
SvgMatrix Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }

// A node counts as locked when it or any group above it is.
bool IsLockedInScene(const svg::SvgSceneDocument& scene, const Guid& id) {
    // The walk starts at the node itself and climbs until FindParent gives nothing. An id that the
    // scene doesn't hold ends the loop at once and counts as unlocked.
    for (svg::SvgNodePtr node = scene.FindNode(id); node; node = scene.FindParent(node->NodeId))
        if (node->Locked) return true;
    return false;
}

}  // namespace

// Sorts the two corners, so a marquee can be pulled in any direction: from (40, 30) to (10, 50)
// gives X 10 to 40 and Y 30 to 50. With no End yet, the box is the start point with zero size.
svg::SvgBounds MarqueeSession::Bounds() const {
    const SvgPoint end = End.value_or(Start);
    return {std::min(Start.X, end.X), std::min(Start.Y, end.Y), std::max(Start.X, end.X), std::max(Start.Y, end.Y)};
}

// Drops the gesture state and the cached box. The selection itself lives in the session and isn't
// touched here.
void SvgObjectController::Reset() {
    objectDrag_.reset();
    marquee_.reset();
    pivot_.reset();
    objectGuides_.clear();
    boundsCache_.reset();
}

// ---- The selection box ----

SvgBounds SvgObjectController::SelectionBounds(const SvgEditSession& session, const svg::SvgSceneDocument& scene) {
    // Joins the boxes of the selected nodes in user coordinates. Nodes come from the scene
    // argument but their ancestor transforms from the session's scene, so callers have to pass the
    // scene the session currently holds.
    svg::SvgBoundsBuilder box;
    const auto shared = session.Scene();
    for (const Guid& id : session.SelectedObjects()) {
        const svg::SvgNodePtr node = scene.FindNode(id);
        if (!node) continue;
        const SvgBounds b = svg::SvgSceneGeometry::GetBounds(
            *node,
            shared ? svg::SvgSceneTransformOps::AccumulatedAncestorTransform(shared, id) : SvgMatrix::Identity());
        // Skips a box only when neither side has an extent. A horizontal line has zero height but
        // still counts through its width. Written as a negated "greater than", the test also skips
        // a box whose extents are NaN.
        if (!(b.MaxX - b.MinX > 0) && !(b.MaxY - b.MinY > 0)) continue;
        box.Include({b.MinX, b.MinY});
        box.Include({b.MaxX, b.MaxY});
    }
    return box.Result();
}

// Keeps the last box under the session revision and a hash of the selected ids; a change in either
// computes it again. The overlay reads the box through here, while presses and
// PlacePivotFromOffset call SelectionBounds directly.
SvgBounds SvgObjectController::CachedSelectionBounds(const SvgEditSession& session,
                                                     const svg::SvgSceneDocument& scene) {
    uint32_t hash = 17;
    for (const Guid& id : session.SelectedObjects()) {
        // The id's bytes folded four at a time.
        uint32_t code = 0;
        // Each turn reads four bytes, so the id's length has to be a multiple of four.
        for (size_t i = 0; i < id.Bytes.size(); i += 4)
            code ^= static_cast<uint32_t>(id.Bytes[i]) | static_cast<uint32_t>(id.Bytes[i + 1]) << 8 |
                    static_cast<uint32_t>(id.Bytes[i + 2]) << 16 | static_cast<uint32_t>(id.Bytes[i + 3]) << 24;
        // The arithmetic is unsigned, so overflow wraps in a defined way. Multiplying before
        // adding makes the order of the ids count: the same objects selected in another order give
        // another key and one more computation.
        hash = hash * 31u + code;
    }
    const auto selectionHash = static_cast<int32_t>(hash);
    if (boundsCache_ && boundsCache_->Revision == session.Revision() && boundsCache_->SelectionHash == selectionHash)
        return boundsCache_->Box;
    const SvgBounds box = SelectionBounds(session, scene);
    boundsCache_ = BoundsCache{session.Revision(), selectionHash, box};
    return box;
}

// The edges belong to the box, so a point exactly on a side is inside.
bool SvgObjectController::BoxContains(const SvgBounds& box, SvgPoint point) {
    return box.MinX <= point.X && point.X <= box.MaxX && box.MinY <= point.Y && point.Y <= box.MaxY;
}

// The knob sits beyond the middle of the MinY edge. Its gap goes through UserTolerance with the
// mapping instead of being a fixed user distance. HitTestHandle and DrawObjectOverlay both take
// the point from here, which keeps the knob grabbable where it is drawn.
SvgPoint SvgObjectController::RotateHandlePoint(const SvgBounds& box, const SvgCanvasMapping& mapping) const {
    return {(box.MinX + box.MaxX) * 0.5f, box.MinY - context_.UserTolerance(mapping, 16)};
}

// Corners come before edge middles, and HitTestHandle depends on that order when two handles are
// equally near.
std::vector<std::pair<SvgObjectHandle, SvgPoint>> SvgObjectController::EnumerateHandles(const SvgBounds& box) {
    const float midX = (box.MinX + box.MaxX) / 2, midY = (box.MinY + box.MaxY) / 2;
    return {{SvgObjectHandle::TopLeft, {box.MinX, box.MinY}},     {SvgObjectHandle::TopRight, {box.MaxX, box.MinY}},
            {SvgObjectHandle::BottomRight, {box.MaxX, box.MaxY}}, {SvgObjectHandle::BottomLeft, {box.MinX, box.MaxY}},
            {SvgObjectHandle::TopCenter, {midX, box.MinY}},       {SvgObjectHandle::RightCenter, {box.MaxX, midY}},
            {SvgObjectHandle::BottomCenter, {midX, box.MaxY}},    {SvgObjectHandle::LeftCenter, {box.MinX, midY}}};
}

SvgObjectHandle SvgObjectController::HitTestHandle(const SvgBounds& box, const SvgCanvasMapping& mapping, float userX,
                                                   float userY) const {
    // A box with no extent shows no handles on the overlay, so none can be grabbed either.
    if (!(box.MaxX - box.MinX > 0) && !(box.MaxY - box.MinY > 0)) return SvgObjectHandle::None;
    const float tolerance = context_.UserTolerance(mapping, ObjectHandleTolerancePx);
    const SvgPoint rotate = RotateHandlePoint(box, mapping);
    // The rotate knob is tested first and wins whenever it is in reach, even if a box handle is
    // nearer.
    if (std::hypot(rotate.X - userX, rotate.Y - userY) <= tolerance) return SvgObjectHandle::Rotate;
    SvgObjectHandle best = SvgObjectHandle::None;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& [handle, point] : EnumerateHandles(box)) {
        const float d = std::hypot(point.X - userX, point.Y - userY);
        // The strict comparison keeps the earlier handle on a tie. On a box so small that several
        // handles are in reach, the nearest wins, and a corner beats an edge middle at the same
        // distance.
        if (d <= tolerance && d < bestDistance) {
            best = handle;
            bestDistance = d;
        }
    }
    return best;
}

// Records the box, the press point and each selected node's transform as they are at the press.
// HandleObjectMove works from these start values on every move, so rounding doesn't build up over
// a long drag. Ids the scene doesn't hold are left out.
ObjectDragSession SvgObjectController::StartObjectDrag(SvgObjectHandle handle, const SvgBounds& box,
                                                       const svg::SvgSceneDocument& scene,
                                                       const SvgEditSession& session, bool skew, SvgPoint press) const {
    ObjectDragSession drag{handle, box, {}, skew, press};
    for (const Guid& id : session.SelectedObjects())
        if (const svg::SvgNodePtr node = scene.FindNode(id)) drag.TransformBaseline.emplace_back(id, node->Transform);
    return drag;
}

// ---- Press ----

bool SvgObjectController::HandleObjectPress(const svg::SvgScenePtr& scene, SvgEditSession& session,
                                            const SvgCanvasMapping& mapping, float canvasX, float canvasY,
                                            KeyModifiers modifiers) {
    // Tries the possible targets in a fixed order: the pivot with Alt, then the gradient knobs,
    // handles and body of the present selection, then the object under the pointer, and last a
    // marquee on empty canvas. Every path returns true, so the press is always taken.
    const SvgPoint p = SvgEditContext::ToUserPoint(mapping, canvasX, canvasY);
    // A point that can't be mapped to finite user coordinates is swallowed without changing
    // anything.
    if (!SvgEditContext::IsFinite(p)) return true;
    const bool shift = HasAny(modifiers, KeyModifiers::Shift);
    const bool hasSelection = !session.SelectedObjects().empty();
    // With Alt, a press inside the selection box places the pivot there and a press outside
    // removes it, which brings back the default anchor or centre. Without a selection, Alt has no
    // effect and the press goes on as an ordinary one.
    if (HasAny(modifiers, KeyModifiers::Alt) && hasSelection) {
        const SvgBounds box = SelectionBounds(session, *scene);
        if (BoxContains(box, p))
            pivot_ = p;
        else
            pivot_.reset();
        objectDrag_.reset();
        context_.Invalidate();
        return true;
    }
    // Shift skips this block, so a Shift press inside the selection box reaches the hit test below
    // and can toggle an object there instead of starting a drag.
    if (hasSelection && !shift) {
        const SvgBounds box = SelectionBounds(session, *scene);
        // Gradient knobs go before the handles and the body, since a knob lying inside the box
        // would otherwise lose its press to the body drag.
        if (gradients_.TryGrab(session, *scene, mapping, p, modifiers)) {
            objectDrag_.reset();
            context_.Invalidate();
            return true;
        }
        SvgObjectHandle h = HitTestHandle(box, mapping, p.X, p.Y);
        // The body is considered only after the handles: they lie on the box's edges, which
        // BoxContains also counts as inside.
        if (h == SvgObjectHandle::None && BoxContains(box, p)) h = SvgObjectHandle::Body;
        if (h != SvgObjectHandle::None) {
            // The skew flag is stored for whichever handle was hit, but HandleObjectMove looks at
            // it only after ruling out Body and Rotate. It is fixed at the press; letting go of
            // Control or Meta during the drag doesn't turn a skew into a resize.
            objectDrag_ = StartObjectDrag(h, box, *scene, session,
                                          HasAny(modifiers, KeyModifiers::Control | KeyModifiers::Meta), p);
            context_.Invalidate();
            return true;
        }
    }
    const svg::SvgSceneHit hit = svg::SvgSceneHitTest::HitTestObject(scene, p, context_.UserTolerance(mapping, 9));
    if (hit.Found && shift) {
        // Shift toggles: a selected object leaves the selection, another one joins at the end. No
        // drag starts from such a press.
        std::vector<Guid> selection = session.SelectedObjects();
        const auto found = std::find(selection.begin(), selection.end(), hit.NodeId);
        if (found != selection.end())
            selection.erase(found);
        else
            selection.push_back(hit.NodeId);
        session.SetSelectedObjects(selection);
        objectDrag_.reset();
        context_.Invalidate();
        context_.NotifySelectionChanged();
        return true;
    }
    if (hit.Found) {
        const auto& selected = session.SelectedObjects();
        // An object that is already selected can still get here, when the press falls just outside
        // the box but within the hit tolerance. The whole selection and its pivot are then kept,
        // so the drag moves everything together. A newly picked object replaces the selection, and
        // the old pivot goes with it.
        if (std::find(selected.begin(), selected.end(), hit.NodeId) == selected.end()) {
            session.SetSelectedObjects({hit.NodeId});
            context_.NotifySelectionChanged();
            pivot_.reset();
        }
        // The box and baseline have to be taken after the selection has changed, otherwise the
        // drag would carry the previously selected objects.
        const svg::SvgScenePtr current = session.Scene();
        objectDrag_ =
            StartObjectDrag(SvgObjectHandle::Body, SelectionBounds(session, *current), *current, session, false, p);
        context_.Invalidate();
        context_.NotifySelectionChanged();
        return true;
    }
    // Empty canvas: a marquee. Shift keeps what was selected and adds to it.
    std::vector<Guid> before = shift ? session.SelectedObjects() : std::vector<Guid>{};
    if (!shift) session.SetSelectedObjects({});
    objectDrag_.reset();
    // End stays unset until the pointer moves. A plain click on empty canvas therefore just clears
    // the selection: Release finds no End and collects nothing.
    marquee_ = MarqueeSession{p, shift, std::nullopt, std::move(before)};
    context_.Invalidate();
    context_.NotifySelectionChanged();
    return true;
}

// ---- Marquee ----

void SvgObjectController::CollectMarqueeSelection(const svg::SvgSceneNode& node, const svg::SvgSceneDocument& scene,
                                                  const SvgBounds& area, std::vector<Guid>& selected,
                                                  const SvgMatrix& ancestor) {
    // A hidden group returns before its children are looked at, so nothing inside it can be
    // selected.
    if (!node.Visible || node.AuthoredHidden) return;
    // The ancestor matrix holds the transforms above this node and not its own, which is
    // multiplied on only when going down to the children.
    const SvgBounds b = svg::SvgSceneGeometry::GetBounds(node, ancestor);
    // Overlap is enough; the object needn't lie wholly inside. Touching counts too: an area ending
    // at X 10 meets an object starting at X 10, provided they also meet in Y.
    const bool qualifies = (b.MaxX - b.MinX > 0 || b.MaxY - b.MinY > 0) && b.MinX <= area.MaxX && b.MaxX >= area.MinX &&
                           b.MinY <= area.MaxY && b.MaxY >= area.MinY;
    const bool isRoot = &node == scene.Root.get();
    if (!node.Children->empty()) {
        // A group that meets the area is selected as a whole and its children aren't visited, so a
        // group and its content are never both collected. The root is never selected, only
        // searched. It is recognised by address, so node has to come from this very scene.
        if (qualifies && !isRoot) {
            selected.push_back(node.NodeId);
            return;
        }
        for (const svg::SvgNodePtr& child : *node.Children)
            CollectMarqueeSelection(*child, scene, area, selected, ancestor * node.Transform);
        return;
    }
    if (qualifies && !isRoot) selected.push_back(node.NodeId);
}

// An additive marquee starts from the selection at the press and appends what it finds, without
// duplicates: A, B at the start and B, C in the area give A, B, C. It never deselects. Otherwise
// the collected objects become the whole selection, which may be empty.
void SvgObjectController::SelectObjectsInMarquee(SvgEditSession& session, const MarqueeSession& marquee) {
    const svg::SvgScenePtr scene = session.Scene();
    if (!scene) return;
    std::vector<Guid> selected = marquee.Additive ? marquee.SelectionAtStart : std::vector<Guid>{};
    std::vector<Guid> collected;
    CollectMarqueeSelection(*scene->Root, *scene, marquee.Bounds(), collected, SvgMatrix::Identity());
    for (const Guid& id : collected)
        if (std::find(selected.begin(), selected.end(), id) == selected.end()) selected.push_back(id);
    session.SetSelectedObjects(selected);
    context_.Invalidate();
}

// Only stretches the marquee; the selection changes at Release. The caller must have a marquee
// under way, as it is written to without a test. With no mapping, the previous End stays.
void SvgObjectController::HandleMarqueeMove(float canvasX, float canvasY) {
    if (const std::optional<SvgCanvasMapping>& mapping = context_.Mapping())
        marquee_->End = SvgEditContext::ToUserPoint(*mapping, canvasX, canvasY);
    context_.Invalidate();
}

bool SvgObjectController::Release(SvgEditSession* session) {
    if (marquee_) {
        // The marquee is copied and cleared first, so the selection change and its notification
        // happen with no marquee active.
        const MarqueeSession marquee = *marquee_;
        marquee_.reset();
        if (marquee.End && session) {
            SelectObjectsInMarquee(*session, marquee);
            context_.NotifySelectionChanged();
        }
        return true;
    }
    if (!objectDrag_) return false;
    // HandleObjectMove has already written each step to the session, so ending the drag has
    // nothing to commit. The pivot stays for the next gesture. The result tells the caller whether
    // a gesture was under way.
    objectDrag_.reset();
    objectGuides_.clear();
    return true;
}

// ---- Move ----

std::string SvgObjectController::DescribeObjectGesture(SvgObjectHandle handle, bool isSkew) {
    // These texts label the scene edit in the session. Rotate is tested before the skew flag, so
    // rotating with Control held is still called a rotation.
    if (handle == SvgObjectHandle::Body) return "Move object";
    if (handle == SvgObjectHandle::Rotate) return "Rotate object";
    return isSkew ? "Skew object" : "Resize object";
}

bool SvgObjectController::HandleObjectMove(const svg::SvgScenePtr& scene, SvgEditSession& session, float canvasX,
                                           float canvasY, KeyModifiers modifiers) {
    // Builds one matrix g in user space for the whole way from press to pointer, then applies it
    // to the transforms saved at the press, not to the present ones, so successive moves don't
    // compound. Returns true only when the session took a new scene.
    if (!context_.Mapping() || !objectDrag_) return false;
    const SvgCanvasMapping& mapping = *context_.Mapping();
    const SvgPoint p = SvgEditContext::ToUserPoint(mapping, canvasX, canvasY);
    if (!SvgEditContext::IsFinite(p)) return false;
    const ObjectDragSession& drag = *objectDrag_;
    const SvgBounds& box = drag.BoxAtStart;
    SvgMatrix g;
    if (drag.Handle == SvgObjectHandle::Body) {
        const float dx = p.X - drag.PressPoint.X, dy = p.Y - drag.PressPoint.Y;
        std::vector<Guid> excluded = session.SelectedObjects();
        // On a rotated placement no guides are passed on: a vertical canvas line is no longer
        // vertical in user coordinates and a single position can't describe it.
        const std::vector<DocumentGuide> guides = [&] {
            std::vector<DocumentGuide> mapped;
            const std::vector<DocumentGuide>* canvasGuides = context_.Guides();
            if (!canvasGuides || mapping.IsRotated()) return mapped;
            // The document's guides are canvas lines; the snap compares user
            // coordinates.
            for (DocumentGuide guide : *canvasGuides) {
                const auto position = static_cast<float>(guide.Position);
                guide.Position = guide.Direction == GuideDirection::Vertical ? mapping.CanvasXToUser(position)
                                                                             : mapping.CanvasYToUser(position);
                mapped.push_back(guide);
            }
            return mapped;
        }();
        // The snap gets the start box shifted by the pointer's travel, and the selected objects
        // are excluded so that they don't snap to themselves.
        const SvgObjectSnapResult snapped =
            SvgSnap::SnapObjects(scene, box.MinX + dx, box.MinY + dy, box.MaxX + dx, box.MaxY + dy,
                                 context_.UserTolerance(mapping, SvgEditContext::ScreenSnapTolerancePx), &excluded,
                                 context_.Snapping(), &guides);
        objectGuides_ = snapped.Guides;
        // The snap answers with the place of the box's minimum corner, and the offset is taken
        // from the start box. With MinX 10 and a travel of 7 the snap is offered 17; if it returns
        // 20, the objects move by 10.
        const float ox = snapped.X - box.MinX, oy = snapped.Y - box.MinY;
        if (ox == 0 && oy == 0) return false;
        g = Translate(ox, oy);
    } else {
        // Alignment guides belong to moving only; the other gestures leave none on the overlay.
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
    svg::SvgScenePtr working = scene;
    bool changed = false, locked = false;
    // Each replacement yields a scene that the next turn works on, so all selected objects end up
    // in one scene and reach the session as a single edit.
    for (const auto& [id, t0] : drag.TransformBaseline) {
        const svg::SvgNodePtr node = working->FindNode(id);
        if (!node) continue;
        // A locked object, or one inside a locked group, keeps its place.
        if (IsLockedInScene(*working, id)) {
            locked = true;
            continue;
        }
        const SvgMatrix a = svg::SvgSceneTransformOps::AccumulatedAncestorTransform(working, id);
        SvgMatrix l = g;
        // g is in user space, but a node's transform acts inside its ancestors, so g is converted
        // to their coordinates. Inside a group scaled by 2, a move of 10 becomes a local move of
        // 5, which shows as 10 again. If the ancestors' matrix is nearly singular it can't be
        // inverted and g is used unconverted.
        if (!a.IsIdentity() && std::fabs(a.Determinant()) > 1e-9f) l = a.Invert() * g * a;
        // The start transform acts first and the gesture comes on top of it.
        const SvgMatrix next = l * t0;
        if (next == node->Transform) continue;
        auto copy = node->Clone();
        copy->Transform = next;
        working = svg::SvgSceneOps::ReplaceNode(working, id, copy);
        changed = true;
    }
    // The locked message appears only when nothing changed. In a mixed selection the unlocked
    // objects move and the locked ones stay without a message.
    if (!changed) {
        if (locked) context_.Status("Object is locked");
        return false;
    }
    if (!session.ReplaceScene(working, DescribeObjectGesture(drag.Handle, drag.IsSkew))) return false;
    context_.Preview(session);
    context_.PreviewDirty = true;
    context_.Invalidate();
    return true;
}

bool SvgObjectController::TryBuildScaleGesture(SvgObjectHandle handle, const SvgBounds& start, float userX, float userY,
                                               KeyModifiers modifiers, const std::optional<SvgPoint>& pivot,
                                               SvgMatrix& gesture) {
    using H = SvgObjectHandle;
    // Scales about an anchor, by default the opposite corner or edge middle, or about the pivot
    // when one is set. The gesture is set to identity first, so a false return leaves a harmless
    // matrix behind.
    gesture = SvgMatrix::Identity();
    const float w = start.MaxX - start.MinX, h = start.MaxY - start.MinY;
    if (!(w > 0) && !(h > 0)) return false;
    const bool corner =
        handle == H::TopLeft || handle == H::TopRight || handle == H::BottomRight || handle == H::BottomLeft;
    const bool scalesX = corner || handle == H::RightCenter || handle == H::LeftCenter;
    const bool scalesY = corner || handle == H::TopCenter || handle == H::BottomCenter;
    const float midX = (start.MinX + start.MaxX) / 2, midY = (start.MinY + start.MaxY) / 2;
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
    // A side with no extent keeps factor 1, which avoids dividing by zero: a vertical line can
    // still be stretched in Y from a corner.
    if (scalesX && w > 0) {
        // Without a pivot, the dragged edge follows the pointer. With X from 10 to 30 and the
        // right handle pulled to 50, the anchor is 10, the distance 40 and the width 20, so the
        // factor is 2.
        const float distance = ax > midX ? ax - userX : userX - ax;
        // A pointer at or beyond the anchor ends the attempt, so factors stay positive and the
        // objects can't collapse to nothing or flip over.
        if (distance <= 0.001f) return false;
        sx = distance / w;
    }
    if (scalesY && h > 0) {
        const float distance = ay > midY ? ay - userY : userY - ay;
        if (distance <= 0.001f) return false;
        sy = distance / h;
    }
    // Shift on a corner keeps the proportions by using the larger factor for both axes: 1.5 and 2
    // both become 2.
    if (corner && HasAny(modifiers, KeyModifiers::Shift)) sx = sy = std::max(sx, sy);
    // A NaN distance slips past the "<=" tests above, since comparisons with NaN are false, and is
    // stopped here.
    if (!std::isfinite(sx) || !std::isfinite(sy)) return false;
    gesture = Translate(ax, ay) * SvgMatrix{sx, 0, 0, sy, 0, 0} * Translate(-ax, -ay);
    return true;
}

bool SvgObjectController::TryBuildRotateGesture(const SvgBounds& start, const std::optional<SvgPoint>& pivot,
                                                SvgPoint pressPoint, float userX, float userY, KeyModifiers modifiers,
                                                SvgMatrix& gesture) {
    gesture = SvgMatrix::Identity();
    const SvgPoint c = pivot.value_or(start.Center());
    // The angle runs from the press direction to the pointer direction, both seen from the centre,
    // so the objects don't jump when the knob is grabbed off its middle. The difference can exceed
    // half a turn, as from 170 to -170 degrees, but -340 degrees gives the same rotation as 20.
    float angle = std::atan2(userY - c.Y, userX - c.X) - std::atan2(pressPoint.Y - c.Y, pressPoint.X - c.X);
    if (!std::isfinite(angle)) return false;
    // The step is in radians and equals 15 degrees. With Shift, an angle of 0.30 is about 1.15
    // steps and rounds to one, 0.2618.
    constexpr float step = 0.2617994f;
    if (HasAny(modifiers, KeyModifiers::Shift)) angle = std::nearbyint(angle / step) * step;
    if (angle == 0) return false;
    gesture = SvgMatrix::Rotation(angle, c.X, c.Y);
    return true;
}

bool SvgObjectController::TryBuildSkewGesture(SvgObjectHandle handle, const SvgBounds& start, SvgPoint pressPoint,
                                              float userX, float userY, SvgMatrix& gesture) {
    using H = SvgObjectHandle;
    // Slants the box while the edge opposite the handle stays fixed and the dragged edge follows
    // the pointer along its own direction. Only the four edge middles can skew.
    gesture = SvgMatrix::Identity();
    if (handle == H::TopCenter || handle == H::BottomCenter) {
        const float h = start.MaxY - start.MinY;
        const float dx = userX - pressPoint.X;
        if (!(h > 0) || dx == 0) return false;
        const float fixed = handle == H::TopCenter ? start.MaxY : start.MinY;
        // The sign depends on which side of the fixed edge the handle lies. For the top handle of
        // a box 20 high moved by 10, k is -0.5; the top lies at -20 from the fixed edge, so it
        // shifts by +10. The clamp keeps the slope finite, with the angle well short of 90
        // degrees.
        const float k = std::clamp(handle == H::TopCenter ? -dx / h : dx / h, -10.0f, 10.0f);
        gesture = Translate(0, fixed) * SvgMatrix::SkewX(std::atan(k)) * Translate(0, -fixed);
        return true;
    }
    if (handle == H::RightCenter || handle == H::LeftCenter) {
        const float w = start.MaxX - start.MinX;
        const float dy = userY - pressPoint.Y;
        if (!(w > 0) || dy == 0) return false;
        const float fixed = handle == H::RightCenter ? start.MinX : start.MaxX;
        // Same rule with the axes exchanged: the right edge lies at +w from its fixed edge and the
        // left one at -w, hence the opposite signs.
        const float k = std::clamp(handle == H::RightCenter ? dy / w : -dy / w, -10.0f, 10.0f);
        gesture = Translate(fixed, 0) * SvgMatrix::SkewY(std::atan(k)) * Translate(-fixed, 0);
        return true;
    }
    return false;
}

// ---- Pivot ----

void SvgObjectController::PlacePivotFromOffset(const std::string& offset) {
    // Takes text of the form "dx,dy", measured from the box's minimum corner. Without a scene or
    // selection, or with text that doesn't parse, the present pivot stays as it is.
    const auto session = context_.ActiveSession();
    if (!session || !session->Scene() || session->SelectedObjects().empty()) return;
    const size_t comma = offset.find(',');
    // Exactly one comma is accepted, so "1,2,3" is ignored instead of being read in part.
    if (comma == std::string::npos || offset.find(',', comma + 1) != std::string::npos) return;
    const std::optional<double> dx = ParseFloatInvariant(std::string_view(offset).substr(0, comma));
    const std::optional<double> dy = ParseFloatInvariant(std::string_view(offset).substr(comma + 1));
    if (!dx || !dy) return;
    const SvgBounds box = SelectionBounds(*session, *session->Scene());
    // With the box's minimum corner at (100, 40), "12,5" puts the pivot at (112, 45). Unlike an
    // Alt press, this may place it outside the box.
    pivot_ = SvgPoint{box.MinX + static_cast<float>(*dx), box.MinY + static_cast<float>(*dy)};
    context_.Invalidate();
}

// ---- Overlay ----

void SvgObjectController::DrawObjectOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                                            const svg::SvgSceneDocument& scene, const SvgCanvasMapping& mapping) {
    if (session.SelectedObjects().empty()) return;
    const svg::SvgBounds box = CachedSelectionBounds(session, scene);
    if (!(box.MaxX - box.MinX > 0) && !(box.MaxY - box.MinY > 0)) return;
    // The box may turn with the placement: its four corners, as a figure.
    std::vector<PointD> corners;
    for (const SvgPoint p : {SvgPoint{box.MinX, box.MinY}, SvgPoint{box.MaxX, box.MinY}, SvgPoint{box.MaxX, box.MaxY},
                             SvgPoint{box.MinX, box.MaxY}})
        if (const auto c = context_.Screen(mapping, p)) corners.push_back(*c);
    // The outline needs all four corners; if one has no screen position, the figure is left out
    // instead of being drawn with three.
    if (corners.size() == 4)
        items.push_back(
            {SvgOverlayItem::Shape::Polygon, corners, 0, 0, Colors::Accent, Colors::AccentWidth, std::nullopt});
    const SvgPoint rotate = RotateHandlePoint(box, mapping);
    const auto stemFrom = context_.Screen(mapping, {(box.MinX + box.MaxX) * 0.5f, box.MinY});
    const auto stemTo = context_.Screen(mapping, rotate);
    if (stemFrom && stemTo) {
        items.push_back(SvgOverlayMarks::Line(*stemFrom, *stemTo, Colors::Accent, Colors::HandleWidth));
        items.push_back(SvgOverlayMarks::Circle(*stemTo, 8, Colors::Accent, Colors::HandleWidth, Colors::White));
    }
    // Only a pivot set by the user is marked. The arm and radius sizes are added after mapping, so
    // the mark keeps its size on screen at any zoom.
    if (pivot_) {
        if (const auto c = context_.Screen(mapping, *pivot_)) {
            items.push_back(SvgOverlayMarks::Line({c->X - 6, c->Y}, {c->X + 6, c->Y}, Colors::Snap, 1));
            items.push_back(SvgOverlayMarks::Line({c->X, c->Y - 6}, {c->X, c->Y + 6}, Colors::Snap, 1));
            items.push_back(SvgOverlayMarks::Circle(*c, 7.2, Colors::Snap, 1, std::nullopt));
        }
    }
    for (const SvgAlignmentGuide& guide : objectGuides_) {
        // Position is the coordinate the guide holds constant, and the reference range runs along
        // the other axis. A vertical guide at 50 with range 10 to 80 goes from (50, 10) to (50,
        // 80).
        const SvgPoint a = guide.IsVertical ? SvgPoint{guide.Position, guide.ReferenceMin}
                                            : SvgPoint{guide.ReferenceMin, guide.Position};
        const SvgPoint b = guide.IsVertical ? SvgPoint{guide.Position, guide.ReferenceMax}
                                            : SvgPoint{guide.ReferenceMax, guide.Position};
        const auto sa = context_.Screen(mapping, a), sb = context_.Screen(mapping, b);
        if (sa && sb) items.push_back(SvgOverlayMarks::Line(*sa, *sb, Colors::Snap, 1));
    }
    for (const auto& [handle, point] : EnumerateHandles(box))
        if (const auto c = context_.Screen(mapping, point))
            items.push_back(SvgOverlayMarks::Square(*c, ObjectHandleHalf, Colors::White));
    gradients_.DrawKnobs(items, session, scene, mapping);
}

void SvgObjectController::DrawMarquee(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const {
    // A press that hasn't moved yet has no End, so nothing is drawn for it.
    if (!marquee_ || !marquee_->End) return;
    const svg::SvgBounds b = marquee_->Bounds();
    const auto a = context_.Screen(mapping, {b.MinX, b.MinY}), c = context_.Screen(mapping, {b.MaxX, b.MaxY});
    if (!a || !c) return;
    // The corners are sorted again after mapping, since the smaller user coordinate needn't be the
    // smaller one on screen.
    items.push_back({SvgOverlayItem::Shape::Rect,
                     {{std::min(a->X, c->X), std::min(a->Y, c->Y)}, {std::max(a->X, c->X), std::max(a->Y, c->Y)}},
                     0,
                     0,
                     Colors::MarqueePen,
                     1,
                     Colors::MarqueeFill});
}

}  // namespace zamo
