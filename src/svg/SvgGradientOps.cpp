/*
 * Turns a gradient value into a linearGradient or radialGradient resource and points the fill or
 * stroke of the selected nodes at it. The request is checked first, then a resource id is chosen,
 * and the resource and the node paints are handed over together in one edit. Refusals come back as
 * results carrying a message, while a null document throws.
 */
#include "svg/SvgGradientOps.h"

#include "core/Errors.h"
#include "svg/SvgPaintResourceEdits.h"

namespace zamo::svg::SvgGradientOps {

namespace {

using namespace SvgPaintResourceEdits;

// Alpha is left out here; ToResource writes it as stop-opacity. Each byte gives two digits, high
// half first: 200 becomes c8.
std::string Hex(const Rgba& c) {
    static const char* digits = "0123456789abcdef";
    std::string s = "#";
    for (int i = 0; i < 3; ++i) {
        s += digits[c[i] >> 4];
        s += digits[c[i] & 15];
    }
    return s;
}

// Reads the stops without checking the list, so ApplyGradient tests IsUsable before calling it.
SvgPaintResource ToResource(const SvgGradientPaint& g, const std::string& id) {
    std::vector<std::pair<std::string, std::string>> a{
        {"gradientUnits", g.Units == SvgGradientUnits::UserSpaceOnUse ? "userSpaceOnUse" : "objectBoundingBox"},
        {"spreadMethod", g.Spread == SvgGradientSpread::Repeat
                             ? "repeat"
                             : (g.Spread == SvgGradientSpread::Reflect ? "reflect" : "pad")},
    };
    if (g.IsRadial) {
        for (const auto& [name, v] : {std::pair{"cx", g.Cx}, {"cy", g.Cy}, {"r", g.R}, {"fx", g.Fx}, {"fy", g.Fy}})
            a.emplace_back(name, Num(v));
    } else {
        for (const auto& [name, v] : {std::pair{"x1", g.X1}, {"y1", g.Y1}, {"x2", g.X2}, {"y2", g.Y2}})
            a.emplace_back(name, Num(v));
    }
    if (!g.Transform.IsIdentity()) a.emplace_back("gradientTransform", FormatMatrix(g.Transform));
    std::vector<std::string> stops;
    for (const SvgGradientStop& s : *g.Stops) {
        // A stop without a colour is written as opaque black, the same fallback the resolver uses
        // when it reads a stop with no colour.
        const Rgba c = s.Color ? *s.Color : Rgba{0, 0, 0, 255};
        std::string m = "<stop offset=\"" + Num(s.Offset) + "\" stop-color=\"" + Hex(c) + "\"";
        // Opacity is written as a fraction, so alpha 51 gives 0.2; a fully opaque stop omits it,
        // since reading defaults to 1.
        if (c[3] != 255) m += " stop-opacity=\"" + Num(c[3] / 255.0f) + "\"";
        stops.push_back(m + "/>");
    }
    return {id, g.IsRadial ? "radialGradient" : "linearGradient", Attributes(std::move(a)), MakeList(std::move(stops))};
}

}  // namespace

SvgSceneEditResult ApplyGradient(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgPaintRole role,
                                 const SvgGradientPaint& gradient, std::string& resourceId) {
    if (!document) throw ArgumentNullError("document");
    // Cleared before the first refusal, so a caller's old id can't pass for the result of a failed
    // edit.
    resourceId.clear();
    if (nodeIds.empty()) return Refuse(document, kNothingSelected);
    if (!gradient.IsUsable()) return Refuse(document, "A gradient needs at least one stop");
    // The first selected node alone decides which existing resource is a candidate for rewriting.
    const SvgNodePtr first = document->FindNode(nodeIds[0]);
    if (!first) return Refuse(document, kNotInScene);
    const SvgPaint& current = role == SvgPaintRole::Fill ? first->Style.Fill : first->Style.Stroke;
    std::optional<std::string> existing;
    // A resource-backed paint that doesn't lead to a gradient, such as a missing id or another
    // kind of element, refuses the edit instead of being replaced. A paint with no resource skips
    // this and gets a fresh id.
    if (current.IsResourceBacked()) {
        const std::string ref = current.ResourceId.value_or("");
        const SvgPaintResource* r = document->Resources->Find(ref);
        if (r && (r->ElementKind == "linearGradient" || r->ElementKind == "radialGradient"))
            existing = ref;
        else if (ref.empty())
            return Refuse(document, "The paint reference has no identifier");
        else
            return Refuse(document, "The reference \"" + ref + "\" cannot be resolved to a gradient");
    }
    // If two nodes use one gradient and only one is selected, the other still refers to it, so a
    // fresh id is taken. With both selected the id is kept.
    const std::string id =
        existing &&
                !IsReferencedOutside(*document, nodeIds, [&](const SvgSceneNode& n) { return PaintUses(n, *existing); })
            ? *existing
            : FreshResourceId(*document, "gradient");
    // The kind follows the new gradient even when the id is reused, so a linear gradient can
    // become radial under the same id.
    const SvgPaint paint =
        SvgPaint::Resource(gradient.IsRadial ? SvgPaintKind::RadialGradient : SvgPaintKind::LinearGradient, id);
    SvgSceneEditResult result = WriteAndPoint(document, nodeIds, ToResource(gradient, id), [&](SvgSceneNode& n) {
        (role == SvgPaintRole::Fill ? n.Style.Fill : n.Style.Stroke) = paint;
    });
    if (result.Success) resourceId = id;
    return result;
}

}  // namespace zamo::svg::SvgGradientOps
