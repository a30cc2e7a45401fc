/*
 * Edits a scene's pattern paints by writing pattern resources and pointing nodes at them.
 * ApplyPattern and SetPatternTile look at the paint of the first selected node, decide whether its
 * pattern may be rewritten under its own id or needs a fresh one, and hand the resource to Point.
 * MakePatternFromSelection only adds a resource and repaints no node. A null document throws,
 * while other unmet conditions come back as a refusal with a reason.
 */
#include "svg/SvgPatternOps.h"

#include <cmath>

#include "core/Errors.h"
#include "svg/SvgPaintResourceEdits.h"
#include "svg/SvgSceneGeometry.h"

namespace zamo::svg::SvgPatternOps {

namespace {

using namespace SvgPaintResourceEdits;

SvgPaintResource ToResource(const SvgPatternPaint& p, const std::string& id) {
    std::vector<std::pair<std::string, std::string>> a{
        {"width", Num(p.Width)},
        {"height", Num(p.Height)},
        {"x", Num(p.X)},
        {"y", Num(p.Y)},
        {"patternUnits", p.Units == SvgGradientUnits::UserSpaceOnUse ? "userSpaceOnUse" : "objectBoundingBox"},
    };
    // Left out for an identity, which is what a pattern without the attribute has anyway.
    if (!p.Transform.IsIdentity()) a.emplace_back("patternTransform", FormatMatrix(p.Transform));
    return {id, "pattern", Attributes(std::move(a)), SerializeContent(p.Content)};
}

const SvgPaint& RolePaint(const SvgSceneNode& n, SvgPaintRole role) {
    return role == SvgPaintRole::Fill ? n.Style.Fill : n.Style.Stroke;
}

// The pattern the role of the first node uses: absent when its paint is no
// resource; a refusal reason when the reference does not name a pattern.
std::optional<std::string> TryReadPatternRole(const SvgSceneDocument& document, const Guid& first, SvgPaintRole role,
                                              std::optional<std::string>& existing) {
    // Callers must test the returned reason first: an absent reason with existing unset means the
    // node has no pattern yet, which ApplyPattern accepts and SetPatternTile refuses.
    const SvgNodePtr node = document.FindNode(first);
    if (!node) return kNotInScene;
    const SvgPaint& paint = RolePaint(*node, role);
    if (!paint.IsResourceBacked()) return std::nullopt;
    const std::string ref = paint.ResourceId.value_or("");
    const SvgPaintResource* r = document.Resources->Find(ref);
    // An id that is found but belongs to another kind of resource is refused as well, so that
    // resource is not overwritten with a pattern.
    if (r && r->ElementKind == "pattern") {
        existing = ref;
        return std::nullopt;
    }
    if (ref.empty()) return "The paint reference has no identifier";
    return "The reference \"" + ref + "\" cannot be resolved to a pattern";
}

// Tells whether a pattern may be rewritten in place. If two of three nodes using it are selected,
// a rewrite would also change the third, so callers take a fresh id.
bool Shared(const SvgSceneDocument& document, const std::vector<Guid>& nodeIds, const std::string& id) {
    return IsReferencedOutside(document, nodeIds, [&](const SvgSceneNode& n) { return PaintUses(n, id); });
}

// The id is handed out only on success; callers clear it beforehand, so after a refusal it stays
// empty.
SvgSceneEditResult Point(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgPaintRole role,
                         const SvgPaintResource& resource, std::string& resourceId) {
    const SvgPaint paint = SvgPaint::Resource(SvgPaintKind::Pattern, resource.Id);
    SvgSceneEditResult result = WriteAndPoint(document, nodeIds, resource, [&](SvgSceneNode& n) {
        (role == SvgPaintRole::Fill ? n.Style.Fill : n.Style.Stroke) = paint;
    });
    if (result.Success) resourceId = resource.Id;
    return result;
}

}  // namespace

SvgSceneEditResult ApplyPattern(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgPaintRole role,
                                const SvgPatternPaint& pattern, std::string& resourceId) {
    if (!document) throw ArgumentNullError("document");
    resourceId.clear();
    if (nodeIds.empty()) return Refuse(document, kNothingSelected);
    if (!pattern.IsUsable()) return Refuse(document, "A pattern needs a positive tile size and content to draw");
    std::optional<std::string> existing;
    if (auto refusal = TryReadPatternRole(*document, nodeIds[0], role, existing)) return Refuse(document, *refusal);
    // Reusing an unshared id replaces the old pattern instead of leaving it behind unused.
    const std::string id =
        existing && !Shared(*document, nodeIds, *existing) ? *existing : FreshResourceId(*document, "pattern");
    return Point(document, nodeIds, role, ToResource(pattern, id), resourceId);
}

SvgSceneEditResult MakePatternFromSelection(const SvgScenePtr& document, const std::vector<Guid>& nodeIds,
                                            std::optional<SvgPatternPaint>& pattern, std::string& resourceId) {
    if (!document) throw ArgumentNullError("document");
    pattern.reset();
    resourceId.clear();
    if (nodeIds.empty()) return Refuse(document, kNothingSelected);
    std::vector<SvgNodePtr> collected;
    SvgBoundsBuilder box;
    for (const Guid& id : nodeIds) {
        const SvgNodePtr node = document->FindNode(id);
        if (!node) return Refuse(document, kNotInScene);
        const SvgBounds b = SvgSceneGeometry::GetBounds(*node, SvgMatrix::Identity());
        if (!(b.Width() > 0) && !(b.Height() > 0)) continue;
        collected.push_back(node);
        box.Include({b.MinX, b.MinY});
        box.Include({b.MaxX, b.MaxY});
    }
    const SvgBounds u = box.Result();
    // The union needs both extents: one horizontal line alone is refused, but together with a
    // vertical one it spans a tile.
    if (collected.empty() || !(u.Width() > 0 && u.Height() > 0))
        return Refuse(document, "The selection has no area to turn into a tile");
    std::vector<SvgNodePtr> content;
    for (const auto& node : collected) {
        auto copy = node->Clone();
        // The original stays in the scene, so the copy needs an identity of its own.
        copy->NodeId = Guid::NewGuid();
        // The shift stands on the left and so applies after the node's own transform: with u.MinX
        // = 20, a point the node puts at x = 25 lands at 5 in the tile.
        copy->Transform = SvgMatrix{1, 0, 0, 1, -u.MinX, -u.MinY} * node->Transform;
        content.push_back(copy);
    }
    SvgPatternPaint tile;
    tile.Content = MakeList(std::move(content));
    tile.Width = u.Width();
    tile.Height = u.Height();
    tile.Units = SvgGradientUnits::UserSpaceOnUse;
    const std::string id = FreshResourceId(*document, "pattern");
    // The map and the document are copied before the change, so the document passed in keeps its
    // old resources.
    auto resources = std::make_shared<SvgResourceMap>(*document->Resources);
    resources->Set(id, ToResource(tile, id));
    auto result = std::make_shared<SvgSceneDocument>(*document);
    result->Resources = resources;
    pattern = tile;
    resourceId = id;
    return {result, true, std::nullopt};
}

SvgSceneEditResult SetPatternTile(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgPaintRole role,
                                  std::optional<float> width, std::optional<float> height, std::optional<float> x,
                                  std::optional<float> y, std::string& resourceId) {
    if (!document) throw ArgumentNullError("document");
    resourceId.clear();
    if (nodeIds.empty()) return Refuse(document, kNothingSelected);
    // Numbers that are not finite would be written as 0.
    auto bad = [](const std::optional<float>& v) { return v && !std::isfinite(*v); };
    // An absent width passes and leaves the attribute alone; zero, negative, NaN and infinite ones
    // are refused.
    if (width && !(*width > 0 && std::isfinite(*width)))
        return Refuse(document, "A pattern tile needs a positive width");
    if (height && !(*height > 0 && std::isfinite(*height)))
        return Refuse(document, "A pattern tile needs a positive height");
    if (bad(x) || bad(y)) return Refuse(document, "A pattern tile needs a finite position");
    std::optional<std::string> existing;
    if (auto refusal = TryReadPatternRole(*document, nodeIds[0], role, existing)) return Refuse(document, *refusal);
    if (!existing) return Refuse(document, "The fill does not reference a pattern");
    // Works on the raw resource rather than a resolved paint, so its content and the attributes
    // not edited here survive. The attribute map is held by pointer and needs its own copy before
    // Set.
    SvgPaintResource resource = *document->Resources->Find(*existing);
    auto attributes = std::make_shared<AttributeMap>(*resource.Attributes);
    for (const auto& [name, value] : {std::pair{"width", width}, {"height", height}, {"x", x}, {"y", y}})
        if (value) attributes->Set(name, Num(*value));
    // Splits the pattern off for the selection. The id is held twice, in the resource and in its
    // attributes, and both must change together.
    if (Shared(*document, nodeIds, *existing)) {
        resource.Id = FreshResourceId(*document, "pattern");
        attributes->Set("id", resource.Id);
    }
    resource.Attributes = attributes;
    // All the selected nodes are pointed at the pattern, including those that had another paint
    // before.
    return Point(document, nodeIds, role, resource, resourceId);
}

}  // namespace zamo::svg::SvgPatternOps
