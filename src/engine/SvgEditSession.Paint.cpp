/*
 * Translates between a scene node's style and the flat record shown in the inspector, in both
 * directions. Reading refuses, with a reason, nodes whose paint the record cannot express. Writing
 * builds a new style from the record, compares it with the old one by what would be drawn, and
 * passes a changed copy of the node to ReplaceScene. Both directions share the same rule for
 * outline widths.
 */
#include <algorithm>
#include <cmath>

#include "engine/SvgEditSession.h"
#include "svg/SvgSceneOps.h"

// The solid fill and outline of one scene object, read into and written
// from the paint inspector's record.

namespace zamo {
namespace {

constexpr Rgba OpaqueWhite{255, 255, 255, 255};
constexpr Rgba OpaqueBlack{0, 0, 0, 255};

const char* KindName(svg::SvgElementKind kind) {
    switch (kind) {
        case svg::SvgElementKind::Text: return "Text";
        case svg::SvgElementKind::Image: return "Image";
        case svg::SvgElementKind::Use: return "Use";
        default: return "These";
    }
}

// Negative, NaN and infinite widths all become 0. The finite test comes first, since a plain
// maximum would let infinity through.
float DrawableWidth(float width) { return std::isfinite(width) ? std::max(width, 0.0f) : 0.0f; }

// An outline of no width draws nothing whatever its paint, so two styles that
// differ only there render alike.
svg::SvgSceneStyle AsDrawn(svg::SvgSceneStyle style) {
    // Written as a negated comparison so that a NaN width also counts as no outline.
    if (!(style.StrokeWidth > 0)) style.Stroke = svg::SvgPaint::None();
    return style;
}

}  // namespace

// The record is reset first, so a refusal leaves it at its defaults. The session need not be open
// for reading: only a scene is required.
bool SvgEditSession::TryGetObjectPaint(const Guid& nodeId, SvgObjectPaint& paint, std::string& reason) const {
    paint = SvgObjectPaint();
    reason.clear();
    if (!scene_) {
        reason = "This object is edited as a flat path, not as a scene object.";
        return false;
    }
    const svg::SvgNodePtr node = scene_->FindNode(nodeId);
    if (!node) {
        reason = "The object is no longer in the scene.";
        return false;
    }
    if (node->CanHaveChildren()) {
        reason = "A group has no geometry of its own; select one of its contents.";
        return false;
    }
    if (!node->HasEditableGeometry()) {
        reason = std::string(KindName(node->Kind())) + " objects cannot be painted independently.";
        return false;
    }
    const svg::SvgSceneStyle& style = node->Style;
    if (style.Fill.IsResourceBacked() || style.Stroke.IsResourceBacked()) {
        reason = "A gradient or pattern paint is read-only here; this panel edits solid colours.";
        return false;
    }
    paint.Fill = !style.Fill.IsNone();
    paint.FillColor = style.Fill.Color ? *style.Fill.Color : OpaqueWhite;
    paint.StrokeWidth = DrawableWidth(style.StrokeWidth);
    // Needs both a paint and a width, so a coloured outline of width 0 is shown as off, while
    // StrokeColor below still carries its colour.
    paint.Stroke = !style.Stroke.IsNone() && paint.StrokeWidth > 0;
    paint.StrokeColor = style.Stroke.Color ? *style.Stroke.Color : OpaqueBlack;
    paint.FillOpacity = style.FillOpacity;
    paint.StrokeOpacity = style.StrokeOpacity;
    paint.DashArray.assign(style.DashArray->begin(), style.DashArray->end());
    paint.DashOffset = style.DashOffset;
    paint.LineCap = style.LineCap;
    paint.LineJoin = style.LineJoin;
    paint.MiterLimit = style.MiterLimit;
    paint.FillRule = style.FillRule;
    return true;
}

// Returns false both when the node cannot be painted and when the new style would draw the same as
// the old one; no reason is given.
bool SvgEditSession::TrySetObjectPaint(const Guid& nodeId, const SvgObjectPaint& paint,
                                       std::optional<std::string> label) {
    if (isClosed_ || !scene_) return false;
    const svg::SvgNodePtr node = scene_->FindNode(nodeId);
    if (!node || node->CanHaveChildren()) return false;
    const float width = DrawableWidth(paint.StrokeWidth);
    svg::SvgSceneStyle style = node->Style;
    style.Fill = paint.Fill ? svg::SvgPaint::Solid(paint.FillColor) : svg::SvgPaint::None();
    // An outline switched on with width 0 is stored as no paint, matching how TryGetObjectPaint
    // reports it.
    style.Stroke = paint.Stroke && width > 0 ? svg::SvgPaint::Solid(paint.StrokeColor) : svg::SvgPaint::None();
    style.StrokeWidth = width;
    // Normalized below makes a NaN opacity safe.
    style.FillOpacity = std::clamp(paint.FillOpacity, 0.0f, 1.0f);
    style.StrokeOpacity = std::clamp(paint.StrokeOpacity, 0.0f, 1.0f);
    style.DashArray = svg::MakeList(std::vector<float>(paint.DashArray));
    style.DashOffset = paint.DashOffset;
    style.LineCap = paint.LineCap;
    style.LineJoin = paint.LineJoin;
    style.MiterLimit = paint.MiterLimit;
    style.FillRule = paint.FillRule;
    style = style.Normalized();
    // Both sides are normalized and reduced to what is drawn. Going from a red outline of width 0
    // to no outline is therefore no change and adds no history entry.
    if (AsDrawn(style).RendersLike(AsDrawn(node->Style.Normalized()))) return false;
    // The node belongs to the scene document that is still current, so the edit goes into a copy
    // and ReplaceNode builds a new document around it.
    auto replacement = node->Clone();
    replacement->Style = style;
    return ReplaceScene(svg::SvgSceneOps::ReplaceNode(scene_, nodeId, std::move(replacement)),
                        label ? std::move(label) : std::optional<std::string>("Set object paint"));
}

}  // namespace zamo
