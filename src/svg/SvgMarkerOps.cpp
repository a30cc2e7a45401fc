/*
 * Edits the marker that one slot of the selected nodes refers to, either by writing a whole marker
 * resource or by changing single attributes of the one in use. Both edits check their input, read
 * the slot of the first selected node, settle on a resource id and hand a finished resource to
 * Point, which stores it and sets the slot on the whole selection. A marker that nodes outside the
 * selection also use is left as it is, and the edit goes to a fresh id. A refusal carries the
 * given document back with a reason.
 */
#include "svg/SvgMarkerOps.h"

#include <cmath>

#include "core/Errors.h"
#include "svg/SvgPaintResourceEdits.h"

namespace zamo::svg::SvgMarkerOps {

namespace {

using SvgPaintResourceEdits::Refuse;

// A template, so that one choice serves both const nodes being read and copies being changed.
// Whatever is neither Start nor Mid falls to the end slot.
template <class Node>
auto& SlotOf(Node& n, SvgMarkerSlot slot) {
    return slot == SvgMarkerSlot::Start ? n.MarkerStartId
                                        : (slot == SvgMarkerSlot::Mid ? n.MarkerMidId : n.MarkerEndId);
}

// Degrees count only for Angle: Angle with 45 gives "45", while Auto with 45 still gives "auto".
std::string OrientText(SvgMarkerOrient orient, float degrees) {
    if (orient == SvgMarkerOrient::AutoStartReverse) return "auto-start-reverse";
    if (orient == SvgMarkerOrient::Angle) return Num(degrees);
    return "auto";
}

SvgPaintResource ToResource(const SvgMarkerPaint& m, const std::string& id) {
    using SvgPaintResourceEdits::Attributes;
    return {id, "marker",
            Attributes({{"markerWidth", Num(m.MarkerWidth)},
                        {"markerHeight", Num(m.MarkerHeight)},
                        {"refX", Num(m.RefX)},
                        {"refY", Num(m.RefY)},
                        {"orient", OrientText(m.Orient, m.AngleDegrees)},
                        {"markerUnits", m.ScalesWithStroke ? "strokeWidth" : "userSpaceOnUse"}}),
            SvgPaintResourceEdits::SerializeContent(m.Content)};
}

// Has three outcomes: a returned text is a refusal, no text with `existing` set means a marker was
// found, and no text with `existing` untouched means an empty slot. Callers have to test the
// returned text first.
std::optional<std::string> TryReadMarkerSlot(const SvgSceneDocument& document, const Guid& first, SvgMarkerSlot slot,
                                             std::optional<std::string>& existing) {
    const SvgNodePtr node = document.FindNode(first);
    if (!node) return SvgPaintResourceEdits::kNotInScene;
    const auto& id = SlotOf(*node, slot);
    if (!id) return std::nullopt;
    // The id may belong to a resource of another kind, so finding it is not enough.
    const SvgPaintResource* r = document.Resources->Find(*id);
    if (r && r->ElementKind == "marker") {
        existing = id;
        return std::nullopt;
    }
    return "The reference \"" + *id + "\" cannot be resolved to a marker";
}

// Looks at all three slots, because a marker edited through the start slot may serve another node
// as its mid or end marker.
bool Shared(const SvgSceneDocument& document, const std::vector<Guid>& nodeIds, const std::string& id) {
    return SvgPaintResourceEdits::IsReferencedOutside(document, nodeIds, [&](const SvgSceneNode& n) {
        return n.MarkerStartId == id || n.MarkerMidId == id || n.MarkerEndId == id;
    });
}

SvgSceneEditResult Point(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgMarkerSlot slot,
                         const SvgPaintResource& resource, std::string& resourceId) {
    // The lambda holds references to the parameters, which works because WriteAndPoint runs it
    // before it returns.
    SvgSceneEditResult result = SvgPaintResourceEdits::WriteAndPoint(
        document, nodeIds, resource, [&](SvgSceneNode& n) { SlotOf(n, slot) = resource.Id; });
    // Set on success only; both callers clear it beforehand, so it stays empty after a refusal.
    if (result.Success) resourceId = resource.Id;
    return result;
}

}  // namespace

std::string Num(float value) { return SvgPaintResourceEdits::Num(value, 4); }

SvgSceneEditResult ApplyMarker(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgMarkerSlot slot,
                               const SvgMarkerPaint& marker, std::string& resourceId) {
    if (!document) throw ArgumentNullError("document");
    // Cleared ahead of the first refusal, so that an id from an earlier call cannot pass for the
    // result of this one.
    resourceId.clear();
    if (nodeIds.empty()) return Refuse(document, SvgPaintResourceEdits::kNothingSelected);
    if (!marker.IsUsable()) return Refuse(document, "A marker needs content and a positive size");
    std::optional<std::string> existing;
    // Only the first node's slot decides which id is reused; the slots of the other selected nodes
    // are not read and simply receive the result.
    if (auto refusal = TryReadMarkerSlot(*document, nodeIds[0], slot, existing)) return Refuse(document, *refusal);
    // If the slot holds "marker" and an unselected node uses it too, the edit is written as
    // "marker2", provided that id is free; otherwise "marker" is replaced in place.
    const std::string id = existing && !Shared(*document, nodeIds, *existing)
                               ? *existing
                               : SvgPaintResourceEdits::FreshResourceId(*document, "marker");
    return Point(document, nodeIds, slot, ToResource(marker, id), resourceId);
}

SvgSceneEditResult SetMarkerShape(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, SvgMarkerSlot slot,
                                  std::optional<float> width, std::optional<float> height, std::optional<float> refX,
                                  std::optional<float> refY, std::optional<SvgMarkerOrient> orientation,
                                  std::optional<float> degrees, std::optional<bool> scalesWithStroke,
                                  std::string& resourceId) {
    if (!document) throw ArgumentNullError("document");
    resourceId.clear();
    if (nodeIds.empty()) return Refuse(document, SvgPaintResourceEdits::kNothingSelected);
    // Numbers that are not finite would be written as 0.
    auto bad = [](const std::optional<float>& v) { return v && !std::isfinite(*v); };
    // Zero, negative, infinite and NaN sizes are refused, while an absent one passes and leaves
    // the attribute alone.
    if (width && !(*width > 0 && std::isfinite(*width))) return Refuse(document, "A marker needs a positive width");
    if (height && !(*height > 0 && std::isfinite(*height))) return Refuse(document, "A marker needs a positive height");
    if (bad(refX) || bad(refY)) return Refuse(document, "A marker needs a finite reference point");
    if (bad(degrees)) return Refuse(document, "An angle orientation needs finite degrees");
    std::optional<std::string> orient;
    if (orientation || degrees) {
        // Degrees of 30 alone are written as "30"; together with Auto they are ignored and "auto"
        // is written.
        const SvgMarkerOrient o = orientation.value_or(SvgMarkerOrient::Angle);
        if (o == SvgMarkerOrient::Angle && !degrees) return Refuse(document, "An angle orientation needs degrees");
        orient = OrientText(o, degrees.value_or(0));
    }
    std::optional<std::string> existing;
    if (auto refusal = TryReadMarkerSlot(*document, nodeIds[0], slot, existing)) return Refuse(document, *refusal);
    if (!existing) return Refuse(document, "The slot does not reference a marker");
    // The lookup cannot miss here, as TryReadMarkerSlot has just found this id in the same
    // document.
    SvgPaintResource resource = *document->Resources->Find(*existing);
    // The attributes are held by pointer and shared with the given document, so they are copied
    // before any change. Those not set below keep their values.
    auto attributes = std::make_shared<AttributeMap>(*resource.Attributes);
    for (const auto& [name, value] :
         {std::pair{"markerWidth", width}, {"markerHeight", height}, {"refX", refX}, {"refY", refY}})
        if (value) attributes->Set(name, Num(*value));
    if (orient) attributes->Set("orient", *orient);
    if (scalesWithStroke) attributes->Set("markerUnits", *scalesWithStroke ? "strokeWidth" : "userSpaceOnUse");
    if (Shared(*document, nodeIds, *existing)) {
        resource.Id = SvgPaintResourceEdits::FreshResourceId(*document, "marker");
        // The attributes were copied from the old resource, so the new id is set in them too and
        // agrees with resource.Id.
        attributes->Set("id", resource.Id);
    }
    resource.Attributes = attributes;
    return Point(document, nodeIds, slot, resource, resourceId);
}

}  // namespace zamo::svg::SvgMarkerOps
