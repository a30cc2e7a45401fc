/*
 * Measures, edits, copies and compares vector shapes, leaving the shape passed in untouched and
 * returning a changed copy. Free paths branch off early in the geometry functions, because their
 * position lies in their points and not in the stored box. Dragging a handle runs through
 * ApplyHandle: it normalises the box, moves or resizes it, and writes it back in its stored
 * orientation. Comparison by content ignores a shape's own id, while copying a group gives new ids
 * and reconnects its connectors.
 */
#include "document/VectorShapeExtensions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Numerics.h"

namespace zamo::VectorShapeExtensions {

namespace {

using Handle = VectorEditHandle;

// A copy of the shape with its common members changed.
template <typename Change>
VectorShape WithBase(const VectorShape& shape, Change&& change) {
    // Copying the whole variant keeps the kind and its own members; the change sees only the
    // common ones.
    VectorShape result = shape;
    change(ShapeBase(result));
    return result;
}

// A copy of the free path with new points.
template <typename MapPoint>
VectorShape WithMappedPoints(const FreePathShape& path, MapPoint&& map) {
    FreePathShape result = path;
    for (PointF& point : result.Pts) point = map(point);
    return result;
}

bool BaseContentEquals(const VectorShapeBase& a, const VectorShapeBase& b) {
    // ShapeId is left out, so a copy under a new id can still be equal. Floats compare plainly
    // here, so a NaN makes even a shape and its exact copy differ.
    return a.Name == b.Name && a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2 && a.Stroke == b.Stroke &&
           a.Angle == b.Angle && a.Opacity == b.Opacity && a.Hardness == b.Hardness && a.Fill == b.Fill &&
           a.Color == b.Color && a.FillColor == b.FillColor && a.Label.Text == b.Label.Text &&
           a.Label.FontSize == b.Label.FontSize && a.Label.Alignment == b.Label.Alignment &&
           a.Label.Position == b.Label.Position && a.Label.Color == b.Label.Color;
}

// The kind's own members with plain float comparison; free-path points
// compare as points do (two NaNs equal).
template <VectorShapeKind S>
bool OwnContentEquals(const S& a, const S& b) {
    // Kinds without own members compare two empty tuples, which are equal. For connectors this
    // includes the target ids of both ends.
    return a.OwnTie() == b.OwnTie();
}

// The scene is derived from the markup and not compared.
bool OwnContentEquals(const SvgShape& a, const SvgShape& b) { return a.Kind == b.Kind && a.Svg == b.Svg; }

// The fixed point opposite a resize handle.
PointF Anchor(Handle handle, const ShapeBox& box) {
    // Expects a normalised box, where X1 is the left side and Y1 the top. Side handles anchor at
    // the middle of the opposite side.
    const float cx = (box.X1 + box.X2) * 0.5f;
    const float cy = (box.Y1 + box.Y2) * 0.5f;
    switch (handle) {
        case Handle::TopLeft: return {box.X2, box.Y2};
        case Handle::Top: return {cx, box.Y2};
        case Handle::TopRight: return {box.X1, box.Y2};
        case Handle::Left: return {box.X2, cy};
        case Handle::Right: return {box.X1, cy};
        case Handle::BottomLeft: return {box.X2, box.Y1};
        case Handle::Bottom: return {cx, box.Y1};
        case Handle::BottomRight: return {box.X1, box.Y1};
        // The endpoint handles arrive here. DraggedSides moves nothing for them, so the point
        // cancels out in ResizedBox and the shift is zero.
        default: return {0, 0};
    }
}

// The sides the handle drags, moved by the delta in document axes.
ShapeBox DraggedSides(Handle handle, ShapeBox box, float dx, float dy) {
    const bool left = handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
    const bool right = handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
    const bool top = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
    const bool bottom = handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
    // A side may pass its opposite: moving the left of 0 to 10 by 15 leaves X1 at 15 and X2 at 10.
    if (left) box.X1 += dx;
    if (right) box.X2 += dx;
    if (top) box.Y1 += dy;
    if (bottom) box.Y2 += dy;
    return box;
}

// Adjusts the dragged box `n` of the original box `o` to the aspect ratio.
ShapeBox KeepAspect(Handle handle, const ShapeBox& o, ShapeBox n, float aspect) {
    // Absolute, since the drag may have crossed the sides over.
    float w = std::fabs(n.X2 - n.X1);
    float h = std::fabs(n.Y2 - n.Y1);
    if (handle == Handle::Top || handle == Handle::Bottom) {
        // The width follows the new height, centred.
        const float half = (h * aspect - std::fabs(o.X2 - o.X1)) * 0.5f;
        // For a 100 x 50 box at aspect 2 with the bottom dragged by 10, h is 60, the width must be
        // 120, half is 10, and the box grows by 10 on both left and right.
        n.X1 = o.X1 - half;
        n.X2 = o.X2 + half;
        return n;
    }
    if (handle == Handle::Left || handle == Handle::Right) {
        const float half = (w / aspect - std::fabs(o.Y2 - o.Y1)) * 0.5f;
        n.Y1 = o.Y1 - half;
        n.Y2 = o.Y2 + half;
        return n;
    }
    // Shrinks the side that is too long. At aspect 2, a corner drag to 140 x 60 gives a ratio of
    // 2.33, so w becomes 120 and h stays 60.
    if (w / h > aspect)
        w = aspect * h;
    else
        h = w / aspect;
    // Corners rebuild the box from the side the anchor had before the drag.
    switch (handle) {
        // Because w and h are not negative, a corner dragged past its anchor does not mirror the
        // box when the aspect is kept.
        case Handle::TopLeft:
            n.X1 = o.X2 - w;
            n.Y1 = o.Y2 - h;
            break;
        case Handle::TopRight:
            n.X2 = o.X1 + w;
            n.Y1 = o.Y2 - h;
            break;
        case Handle::BottomLeft:
            n.X1 = o.X2 - w;
            n.Y2 = o.Y1 + h;
            break;
        case Handle::BottomRight:
            n.X2 = o.X1 + w;
            n.Y2 = o.Y1 + h;
            break;
        default: break;
    }
    return n;
}

// The normalised box after a resize handle is dragged, shifted so that the
// anchor keeps its position on the canvas when the shape is rotated.
ShapeBox ResizedBox(Handle handle, const ShapeBox& box, float angle, float dx, float dy,
                    std::optional<float> aspectRatio) {
    ShapeBox n = DraggedSides(handle, box, dx, dy);
    // The aspect must be settled before the shift below, which depends on the final centre.
    if (aspectRatio) n = KeepAspect(handle, box, n, *aspectRatio);

    const float s = std::sin(angle);
    const float c = std::cos(angle);
    auto onCanvas = [&](float px, float py, float cx, float cy) {
        // Rotates a point about the given centre; with y pointing down, a positive angle turns
        // clockwise on screen.
        return PointF{cx + (px - cx) * c - (py - cy) * s, cy + (px - cx) * s + (py - cy) * c};
    };
    const PointF anchor = Anchor(handle, box);
    // Resizing moves the centre of rotation, which would make the anchor drift. Take the box (0,
    // 0, 100, 40) turned by a quarter, with its right side dragged by 20: the anchor (0, 20) is
    // drawn at (50, -30) before and (60, -40) after. The shift (-10, 10) gives (-10, 10, 110, 50),
    // whose left side is again drawn at (50, -30).
    const PointF before = onCanvas(anchor.X, anchor.Y, (box.X1 + box.X2) * 0.5f, (box.Y1 + box.Y2) * 0.5f);
    const float ncx = (n.X1 + n.X2) * 0.5f;
    const float ncy = (n.Y1 + n.Y2) * 0.5f;
    PointF moved = anchor;
    // A side's anchor is its middle, so it follows the new centre along that side.
    if (handle == Handle::Top || handle == Handle::Bottom) moved.X = ncx;
    if (handle == Handle::Left || handle == Handle::Right) moved.Y = ncy;
    const PointF after = onCanvas(moved.X, moved.Y, ncx, ncy);
    const float shiftX = before.X - after.X;
    const float shiftY = before.Y - after.Y;
    return {n.X1 + shiftX, n.Y1 + shiftY, n.X2 + shiftX, n.Y2 + shiftY};
}

}  // namespace

ShapeBox FreePathBounds(const FreePathShape& path) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inverted so that the first point sets the sides. An empty path returns this infinite
    // box as it is, so a caller that needs finite bounds must check Pts first.
    ShapeBox box{inf, inf, -inf, -inf};
    for (const PointF& p : path.Pts) {
        box.X1 = MathMin(box.X1, p.X);
        box.Y1 = MathMin(box.Y1, p.Y);
        box.X2 = MathMax(box.X2, p.X);
        box.Y2 = MathMax(box.Y2, p.Y);
    }
    return box;
}

ShapeBox Bounds(const VectorShape& shape) {
    if (const auto* path = std::get_if<FreePathShape>(&shape)) return FreePathBounds(*path);
    const VectorShapeBase& b = ShapeBase(shape);
    return {b.X1, b.Y1, b.X2, b.Y2};
}

ShapeBox NormalizedBounds(const VectorShape& shape) {
    const ShapeBox raw = Bounds(shape);
    // A box stored as (10, 0, 2, 5) gives (2, 0, 10, 5). The drawing direction is lost, which is
    // why ApplyHandle reads it from the stored members.
    return {MathMin(raw.X1, raw.X2), MathMin(raw.Y1, raw.Y2), MathMax(raw.X1, raw.X2), MathMax(raw.Y1, raw.Y2)};
}

VectorShape WithColor(const VectorShape& shape, const Rgba& color) {
    return WithBase(shape, [&](VectorShapeBase& b) { b.Color = color; });
}

VectorShape WithShapeOpacity(const VectorShape& shape, float opacity) {
    return WithBase(shape, [&](VectorShapeBase& b) { b.Opacity = MathClamp(opacity, 0.0f, 1.0f); });
}

VectorShape WithHardness(const VectorShape& shape, float hardness) {
    return WithBase(shape, [&](VectorShapeBase& b) { b.Hardness = MathClamp(hardness, 0.0f, 1.0f); });
}

VectorShape WithStroke(const VectorShape& shape, float stroke) {
    // NaN > 0 is false, so without the isnan test a NaN width would turn into 0 as negative widths
    // do.
    return WithBase(shape, [&](VectorShapeBase& b) { b.Stroke = stroke > 0 || std::isnan(stroke) ? stroke : 0.0f; });
}

VectorShape WithBounds(const VectorShape& shape, float x1, float y1, float x2, float y2) {
    const auto* path = std::get_if<FreePathShape>(&shape);
    if (!path) return WithCoordsDirect(shape, x1, y1, x2, y2);
    if (path->Pts.empty()) return shape;
    const ShapeBox extent = FreePathBounds(*path);
    // The floor keeps a path that is flat in one axis from dividing by zero.
    constexpr float minExtent = 1e-6f;
    float w = extent.X2 - extent.X1;
    float h = extent.Y2 - extent.Y1;
    // In a path with no width, p.X - extent.X1 is 0 for its points, so they land on x1.
    if (w < minExtent) w = minExtent;
    if (h < minExtent) h = minExtent;
    return WithMappedPoints(*path, [&](const PointF& p) {
        // Maps the old extent linearly onto the new box: with x from 10 to 30 and a target of 0 to
        // 100, a point at 15 goes to 5 / 20 * 100 = 25. A target with x2 below x1 mirrors the
        // path.
        return PointF{(p.X - extent.X1) / w * (x2 - x1) + x1, (p.Y - extent.Y1) / h * (y2 - y1) + y1};
    });
}

VectorShape WithCoordsDirect(const VectorShape& shape, float x1, float y1, float x2, float y2) {
    // A free path is returned unchanged, as its stored box does not place it; WithBounds moves its
    // points instead.
    if (std::holds_alternative<FreePathShape>(shape)) return shape;
    return WithBase(shape, [&](VectorShapeBase& b) {
        b.X1 = x1;
        b.Y1 = y1;
        b.X2 = x2;
        b.Y2 = y2;
    });
}

VectorShape WithAngle(const VectorShape& shape, float angle) {
    if (std::holds_alternative<FreePathShape>(shape)) return shape;
    return WithBase(shape, [&](VectorShapeBase& b) { b.Angle = angle; });
}

VectorShape Translate(const VectorShape& shape, float dx, float dy) {
    if (const auto* path = std::get_if<FreePathShape>(&shape))
        return WithMappedPoints(*path, [&](const PointF& p) { return PointF{p.X + dx, p.Y + dy}; });
    // For connectors this moves both end points, attached or not.
    return WithBase(shape, [&](VectorShapeBase& b) {
        b.X1 += dx;
        b.Y1 += dy;
        b.X2 += dx;
        b.Y2 += dy;
    });
}

VectorShape CloneShape(const VectorShape& shape) { return shape; }

std::vector<VectorShape> CopiesWithNewIds(std::span<const VectorShape> shapes, float dx, float dy) {
    std::vector<VectorShape> copies;
    // Pairs of old and new ids. They are gathered in full before connectors are updated, since a
    // connector may come before its target in the list.
    std::vector<std::pair<Guid, Guid>> renamed;
    copies.reserve(shapes.size());
    for (const VectorShape& shape : shapes) {
        VectorShape copy = dx == 0 && dy == 0 ? CloneShape(shape) : Translate(shape, dx, dy);
        Guid& id = ShapeBase(copy).ShapeId;
        const Guid fresh = Guid::NewGuid();
        // An empty id marks a detached connector end, so it must not become a key that ends could
        // be matched to.
        if (!id.IsEmpty()) renamed.emplace_back(id, fresh);
        // Written through a reference into the copy, so this has to come before the copy is moved
        // into the list.
        id = fresh;
        copies.push_back(std::move(copy));
    }
    const auto follow = [&](ConnectorEndpoint& end) {
        if (end.TargetShapeId.IsEmpty()) return;
        const auto to = std::find_if(renamed.begin(), renamed.end(),
                                     [&](const auto& pair) { return pair.first == end.TargetShapeId; });
        // An end whose target is not among the copied shapes becomes detached and stays at its
        // copied coordinates.
        end.TargetShapeId = to == renamed.end() ? Guid{} : to->second;
    };
    for (VectorShape& copy : copies)
        if (auto* connector = std::get_if<ConnectorShape>(&copy)) {
            follow(connector->Source);
            follow(connector->Target);
        }
    return copies;
}

bool ContentEquals(const VectorShape& a, const VectorShape& b) {
    // Must come first: std::get below throws if b holds another kind.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            const auto& y = std::get<std::decay_t<decltype(x)>>(b);
            // For SvgShape the plain overload wins over the template, so the source folder is not
            // compared either.
            return BaseContentEquals(x, y) && OwnContentEquals(x, y);
        },
        a);
}

VectorShape ApplyHandle(const VectorShape& shape, VectorEditHandle handle, float dx, float dy,
                        std::optional<float> aspectRatio) {
    if (handle == Handle::None || handle == Handle::Rotate) return shape;
    // Free paths can only be moved by a handle; resizing them goes through WithBounds.
    if (std::holds_alternative<FreePathShape>(shape)) return handle == Handle::Move ? Translate(shape, dx, dy) : shape;

    const VectorShapeBase& base = ShapeBase(shape);
    // Normalised so that the Left handle means the smaller x, whichever way the shape was drawn.
    const ShapeBox box = NormalizedBounds(shape);
    const ShapeBox n = handle == Handle::Move ? ShapeBox{box.X1 + dx, box.Y1 + dy, box.X2 + dx, box.Y2 + dy}
                                              : ResizedBox(handle, box, base.Angle, dx, dy, aspectRatio);
    const bool finite = std::isfinite(n.X1) && std::isfinite(n.Y1) && std::isfinite(n.X2) && std::isfinite(n.Y2);
    // A resize that collapses a side or yields an infinite or NaN coordinate is dropped whole, and
    // the shape stays as it was.
    if (!finite || std::fabs(n.X2 - n.X1) < 1e-6 || std::fabs(n.Y2 - n.Y1) < 1e-6) return shape;

    // Keep the stored orientation of the box (a NaN counts as reversed).
    const bool forwardX = base.X2 >= base.X1;
    const bool forwardY = base.Y2 >= base.Y1;
    // A line stored from x 100 to 0 is handled as 0 to 100. Dragging its right side by 20 gives 0
    // to 120, stored as 120 to 0, so its start and end keep their roles.
    return WithCoordsDirect(shape, forwardX ? n.X1 : n.X2, forwardY ? n.Y1 : n.Y2, forwardX ? n.X2 : n.X1,
                            forwardY ? n.Y2 : n.Y1);
}

}  // namespace zamo::VectorShapeExtensions
