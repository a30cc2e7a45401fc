/*
 * Pulls a dragged point or a moving box onto nearby reference lines. For a point, the held keys
 * are first resolved into a set of sources, and each source then offers coordinates to two
 * independent axes that keep the nearest one within a radius. Canvas-side references pass through
 * a frame into the shape's user space. For a box, three lines per axis are compared with guides
 * and with the bounds of other objects, and the winning lines are returned as alignment guides.
 * Nothing is stored between calls, and the order in which sources are tried settles ties.
 */
#include "shell/svg/SvgSnap.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "shell/svg/SvgCanvasMapping.h"
#include "svg/SvgSceneGeometry.h"

namespace zamo {

std::string ToString(const SvgAlignmentGuide& guide) {
    return "SvgAlignmentGuide { Position = " + FormatFloat(guide.Position) +
           ", IsVertical = " + (guide.IsVertical ? "True" : "False") +
           ", ReferenceMin = " + FormatFloat(guide.ReferenceMin) +
           ", ReferenceMax = " + FormatFloat(guide.ReferenceMax) + " }";
}

namespace SvgSnap {
namespace {

// One axis of a point snap: the best candidate so far.
struct Axis {
    // Best starts as the snap radius and shrinks with each accepted offer; Coordinate starts as
    // Value, so an axis without a match gives back its input.
    float Value, Best, Coordinate;
    SvgSnapMode Source = SvgSnapMode::None;
    void Offer(float candidate, SvgSnapMode source) {
        if (!std::isfinite(candidate)) return;
        const float d = std::fabs(candidate - Value);
        // Equal distance is accepted, so the later offer wins and the radius itself still counts.
        // With Value 10 and radius 3, offers of 12, 8 and 14 end at 8.
        if (d > Best) return;
        Best = d;
        Coordinate = candidate;
        Source = source;
    }
};

// The canvas line at c in user space, or none where a canvas line is not an
// axis line of the user space.
struct Frame {
    const SvgCanvasMapping* Mapping;
    // CanvasX and CanvasY pass 0 for the other coordinate, which gives the right answer only while
    // the two axes do not mix; callers therefore test this first.
    bool Usable() const { return !Mapping || !Mapping->IsRotated(); }
    float X(float c) const { return Mapping ? Mapping->CanvasXToUser(c) : c; }
    float Y(float c) const { return Mapping ? Mapping->CanvasYToUser(c) : c; }
    float CanvasX(float u) const { return Mapping ? Mapping->ToCanvas(u, 0).first : u; }
    float CanvasY(float u) const { return Mapping ? Mapping->ToCanvas(0, u).second : u; }
};

}  // namespace

SvgSnapMode ResolveModes(KeyModifiers modifiers, bool snappingEnabled, const SvgSnapSettings& settings) {
    // Alt wins over any other held key.
    if (HasAny(modifiers, KeyModifiers::Alt) || !snappingEnabled) return SvgSnapMode::None;
    SvgSnapMode modes =
        HasAny(modifiers, KeyModifiers::Shift) ? SvgSnapMode::PathAnchors | SvgSnapMode::Canvas : SvgSnapMode::None;
    // Keys add up: Shift with Control asks for anchors, canvas and grid, and the settings then
    // strike out those that are switched off.
    if (HasAny(modifiers, KeyModifiers::Control | KeyModifiers::Meta)) modes = modes | SvgSnapMode::Grid;
    return settings.Enabled ? modes & settings.Modes : SvgSnapMode::None;
}

SvgSnapResult Snap(const svg::SvgPathDocument& document, float userX, float userY, float tolerance, SvgSnapMode modes,
                   const SvgSnapSettings& settings, const SvgSnapReferences& references) {
    const float radius = settings.Distance > 0 ? static_cast<float>(settings.Distance) : tolerance;
    const SvgSnapMode active = modes & settings.Modes;
    // Guides depend on the settings alone and not on the requested modes, so a point snaps to them
    // with no key held.
    const bool guides =
        settings.Enabled && HasFlag(settings.Modes, SvgSnapMode::Guides) && references.Guides != nullptr;
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!(radius > 0) || !settings.Enabled || (active == SvgSnapMode::None && !guides))
        return {userX, userY, SvgSnapMode::None};
    Axis x{userX, radius, userX}, y{userY, radius, userY};
    const Frame frame{references.Frame};
    if (HasFlag(active, SvgSnapMode::Grid) && references.GridStep > 0 && frame.Usable()) {
        const float step = references.GridStep;
        // Rounds in canvas pixels, where the grid is even, and takes the line back to user space.
        // With step 8, canvas position 21 gives 2.625, rounds to 3 and lands on 24.
        x.Offer(frame.X(std::nearbyint(frame.CanvasX(userX) / step) * step), SvgSnapMode::Grid);
        y.Offer(frame.Y(std::nearbyint(frame.CanvasY(userY) / step) * step), SvgSnapMode::Grid);
    }
    // Anchors are already in user space, so they need no frame and work under a rotated placement
    // too. The x may come from one node and the y from another.
    if (HasFlag(active, SvgSnapMode::PathAnchors)) {
        for (size_t s = 0; s < document.SubPaths->size(); ++s) {
            const auto& nodes = *(*document.SubPaths)[s].Nodes;
            for (size_t n = 0; n < nodes.size(); ++n) {
                // Both indices must match, which keeps a dragged node from snapping to itself; the
                // defaults of -1 match no node.
                if (static_cast<int>(s) == references.ExcludedSubPath && static_cast<int>(n) == references.ExcludedNode)
                    continue;
                const svg::SvgPoint p = nodes[n].Point;
                if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
                x.Offer(p.X, SvgSnapMode::PathAnchors);
                y.Offer(p.Y, SvgSnapMode::PathAnchors);
            }
        }
    }
    if (HasFlag(active, SvgSnapMode::Canvas) && frame.Usable()) {
        x.Offer(frame.X(0), SvgSnapMode::Canvas);
        y.Offer(frame.Y(0), SvgSnapMode::Canvas);
        // The far edge and the middle need a known extent; at 0 only the near edge is offered.
        if (references.CanvasMaxX > 0) {
            x.Offer(frame.X(references.CanvasMaxX), SvgSnapMode::Canvas);
            x.Offer(frame.X(references.CanvasMaxX * 0.5f), SvgSnapMode::Canvas);
        }
        if (references.CanvasMaxY > 0) {
            y.Offer(frame.Y(references.CanvasMaxY), SvgSnapMode::Canvas);
            y.Offer(frame.Y(references.CanvasMaxY * 0.5f), SvgSnapMode::Canvas);
        }
    }
    // Guides are offered last, so at equal distance they win over grid, anchors and canvas.
    if (guides && frame.Usable()) {
        for (const DocumentGuide& guide : *references.Guides) {
            const auto position = static_cast<float>(guide.Position);
            if (!std::isfinite(position)) continue;
            if (guide.Direction == GuideDirection::Horizontal)
                y.Offer(frame.Y(position), SvgSnapMode::Guides);
            else
                x.Offer(frame.X(position), SvgSnapMode::Guides);
        }
    }
    // Joins the sources of both axes. If only one axis found a match, the other keeps the input
    // coordinate.
    const SvgSnapMode mode = x.Source | y.Source;
    if (mode == SvgSnapMode::None) return {userX, userY, SvgSnapMode::None};
    return {x.Coordinate, y.Coordinate, mode};
}

SvgObjectSnapResult SnapObjects(const svg::SvgScenePtr& document, float movingLeft, float movingTop, float movingRight,
                                float movingBottom, float tolerance, const std::vector<Guid>* excluded,
                                const SvgSnapSettings& settings, const std::vector<DocumentGuide>* guides) {
    if (!document) throw ArgumentNullError("document");
    SvgObjectSnapResult result{movingLeft, movingTop, {}};
    // The tolerance has to be positive even when the settings' distance replaces it below. Each
    // refusal returns the box where it was, without guides.
    if (!(tolerance > 0) || !std::isfinite(movingLeft) || !std::isfinite(movingTop) || !std::isfinite(movingRight) ||
        !std::isfinite(movingBottom) || !settings.Enabled || !HasFlag(settings.Modes, SvgSnapMode::ObjectEdges))
        return result;
    const float radius = settings.Distance > 0 ? static_cast<float>(settings.Distance) : tolerance;
    const float xs[] = {movingLeft, (movingLeft + movingRight) * 0.5f, movingRight};
    const float ys[] = {movingTop, (movingTop + movingBottom) * 0.5f, movingBottom};
    float bestX = radius, bestY = radius, snappedX = movingLeft, snappedY = movingTop;
    std::optional<SvgAlignmentGuide> guideX, guideY;
    auto alignX = [&](float r, const SvgAlignmentGuide& guide) {
        // Tries the left, centre and right line of the box, and the offset that aligns one of them
        // shifts the whole box. For a box from 10 to 30 with radius 5, a reference at 32 is 2 from
        // the right side, so the left becomes 12.
        for (float m : xs) {
            const float diff = r - m;
            if (std::fabs(diff) > bestX) continue;
            bestX = std::fabs(diff);
            snappedX = movingLeft + diff;
            guideX = guide;
        }
    };
    auto alignY = [&](float r, const SvgAlignmentGuide& guide) {
        for (float m : ys) {
            const float diff = r - m;
            if (std::fabs(diff) > bestY) continue;
            bestY = std::fabs(diff);
            snappedY = movingTop + diff;
            guideY = guide;
        }
    };
    if (HasFlag(settings.Modes, SvgSnapMode::Guides) && guides) {
        for (const DocumentGuide& guide : *guides) {
            const auto p = static_cast<float>(guide.Position);
            if (!std::isfinite(p)) continue;
            if (guide.Direction == GuideDirection::Vertical)
                alignX(p, {p, true, movingTop, movingBottom});
            else
                alignY(p, {p, false, movingLeft, movingRight});
        }
    }
    document->Visit([&](const svg::SvgSceneNode& node) {
        if (!node.Visible || !node.HasEditableGeometry()) return;
        // Without this the moving objects would line up with their own bounds at distance zero.
        if (excluded && std::find(excluded->begin(), excluded->end(), node.NodeId) != excluded->end()) return;
        const svg::SvgBounds box = svg::SvgSceneGeometry::GetBounds(node, svg::SvgMatrix::Identity());
        // Skips bounds that have neither width nor height, while a level or upright line still
        // counts.
        if (!(box.MaxX - box.MinX > 0) && !(box.MaxY - box.MinY > 0)) return;
        const float cx = (box.MinX + box.MaxX) * 0.5f, cy = (box.MinY + box.MaxY) * 0.5f;
        for (float r : {box.MinX, cx, box.MaxX}) alignX(r, {r, true, box.MinY, box.MaxY});
        for (float r : {box.MinY, cy, box.MaxY}) alignY(r, {r, false, box.MinX, box.MaxX});
    });
    result.X = snappedX;
    result.Y = snappedY;
    // The vertical guide comes first, and an axis that found nothing adds none.
    if (guideX) result.Guides.push_back(*guideX);
    if (guideY) result.Guides.push_back(*guideY);
    return result;
}

}  // namespace SvgSnap
}  // namespace zamo
