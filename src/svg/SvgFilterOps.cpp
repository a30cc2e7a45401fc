/*
 * Puts filters on scene nodes and takes them off again by building changed copies of the scene,
 * while the scene passed in stays as it was. Both edits first check the whole selection and
 * collect the filter ids it refers to, then replace the nodes one after another, and at the end
 * drop those collected filters that have lost their last reference. That clean-up has to come
 * last, because it counts the references in the edited scene. A request that cannot be carried out
 * returns the original scene with a reason, whereas a null scene throws.
 */
#include "svg/SvgFilterOps.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "svg/SvgCapability.h"
#include "svg/SvgSceneOps.h"

namespace zamo::svg::SvgFilterOps {
namespace {

constexpr std::string_view FilterAttribute = "filter";

bool Contains(const std::vector<Guid>& ids, const Guid& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The id inside a node's filter reference, when it has one that parses.
std::optional<std::string> ReferencedFilterId(const SvgSceneNode& node) {
    std::string reference, id;
    // The attribute text is read first and its id parsed second; a node may therefore have a
    // filter attribute and still give no id here.
    if (!TryReadFilterReference(node, reference) || !SvgFilterReference::TryParseId(reference, id)) return std::nullopt;
    return id;
}

// Tells whether some node refers to `id`, leaving out the nodes listed in `skip`; a null `skip`
// leaves out none.
bool AnyReferences(const SvgSceneDocument& scene, const std::string& id, const std::vector<Guid>* skip) {
    bool found = false;
    scene.Visit([&](const SvgSceneNode& node) {
        // Once a match is found the remaining nodes must not be evaluated, or a later node without
        // the reference would set `found` back to false.
        if (found || (skip && Contains(*skip, node.NodeId))) return;
        const std::optional<std::string> referenced = ReferencedFilterId(node);
        found = referenced && *referenced == id;
    });
    return found;
}

// A copy of the node whose extra attributes are changed by `edit` (null
// when none are left).
SvgNodePtr WithAttributes(const SvgSceneNode& node, const std::function<void(AttributeMap&)>& edit) {
    // The map is copied before `edit` runs, so the original node keeps its attributes.
    AttributeMap attributes = node.ExtraAttributes ? *node.ExtraAttributes : AttributeMap();
    edit(attributes);
    auto copy = node.Clone();
    copy->ExtraAttributes = attributes.Empty() ? nullptr : std::make_shared<const AttributeMap>(attributes);
    return copy;
}

// The scene without the filter resources of `ids` that nothing references.
SvgScenePtr DropOrphanFilters(const SvgScenePtr& scene, const std::set<std::string>& ids, const std::string& keep) {
    // Only the ids passed in are candidates; a filter that was already unreferenced but is not
    // among them stays. `keep` is spared without looking at its references.
    std::set<std::string> orphans;
    for (const std::string& id : ids)
        if (id != keep && !AnyReferences(*scene, id, nullptr)) orphans.insert(id);
    // With nothing to drop the same scene pointer comes back and no copy is made.
    if (orphans.empty()) return scene;
    SvgResourceMap resources;
    for (const auto& [key, resource] : *scene->Resources)
        if (!orphans.count(key)) resources.Set(key, resource);
    auto copy = std::make_shared<SvgSceneDocument>(*scene);
    copy->Resources = std::make_shared<const SvgResourceMap>(std::move(resources));
    return copy;
}

// The result of an edit that did not happen: the scene as given, the flag false, and the reason as
// text.
SvgSceneEditResult Refused(const SvgScenePtr& scene, std::string reason) { return {scene, false, std::move(reason)}; }

}  // namespace

SvgSceneEditResult ApplyFilterToScene(const SvgScenePtr& scene, const std::vector<Guid>& nodeIds,
                                      const SvgFilterDefinition& definition) {
    if (!scene) throw ArgumentNullError("document");
    if (nodeIds.empty()) return Refused(scene, "Nothing is selected to edit");
    if (definition.Primitives->empty()) return Refused(scene, "A filter needs at least one primitive");
    if (!SvgCapability::IsAppliedByRenderer(definition))
        return Refused(scene, "This filter chain is not applied by the renderer");
    // Written as a negated comparison so that a NaN size is refused too, which `<= 0` would let
    // through.
    if (!(definition.Region.Width.Value > 0) || !(definition.Region.Height.Value > 0))
        return Refused(scene, "The filter region must have a positive size");
    // The distinct ids the selection refers to now. Nodes without a readable reference add
    // nothing, so one node using "a" and one unfiltered node still count as a single id, and "a"
    // can be reused. With "a" and "b" both present a fresh id is taken.
    std::set<std::string> current;
    for (const Guid& nodeId : nodeIds) {
        const SvgNodePtr node = scene->FindNode(nodeId);
        // A missing node is refused here, before anything is changed, which is why the replacing
        // loop below can dereference its node without a check.
        if (!node) return Refused(scene, "The selected object is not in the scene");
        if (const std::optional<std::string> id = ReferencedFilterId(*node)) current.insert(*id);
    }
    // A filter only the selection uses is rewritten in place; a shared one
    // stays for the others.
    const std::string id = current.size() == 1 && !IsFilterReferencedOutside(*scene, *current.begin(), nodeIds)
                               ? *current.begin()
                               : FreshFilterId(*scene);
    SvgResourceMap resources = *scene->Resources;
    // The resource stored under this id is passed along, so that rewriting in place keeps the
    // extra attributes it carries.
    resources.Set(id, BuildFilterResource(id, definition, scene->Resources->Find(id)));
    auto withResource = std::make_shared<SvgSceneDocument>(*scene);
    withResource->Resources = std::make_shared<const SvgResourceMap>(std::move(resources));
    SvgScenePtr working = withResource;
    const std::string value = "url(#" + id + ")";
    for (const Guid& nodeId : nodeIds) {
        // Looked up in `working`, not in `scene`, because the node may have changed in an earlier
        // round. A node id listed twice just gets the same value again.
        const SvgNodePtr node = working->FindNode(nodeId);
        working = SvgSceneOps::ReplaceNode(working, nodeId, WithAttributes(*node, [&](AttributeMap& a) {
                                               a.Set(std::string(FilterAttribute), value);
                                           }));
    }
    // If the selection used "a" and "b" and now uses "filter", both old ones go unless some other
    // node still refers to them.
    return {DropOrphanFilters(working, current, id), true, std::nullopt};
}

// Nodes without a filter are passed over, so a mixed selection works; it is refused only if no
// node in it has one.
SvgSceneEditResult RemoveFilterFromScene(const SvgScenePtr& scene, const std::vector<Guid>& nodeIds) {
    if (!scene) throw ArgumentNullError("document");
    if (nodeIds.empty()) return Refused(scene, "Nothing is selected to edit");
    std::set<std::string> referenced;
    std::vector<Guid> filtered;
    for (const Guid& nodeId : nodeIds) {
        const SvgNodePtr node = scene->FindNode(nodeId);
        if (!node) return Refused(scene, "The selected object is not in the scene");
        std::string reference;
        if (!TryReadFilterReference(*node, reference)) continue;
        // The node is listed before its id is parsed. A reference that does not parse is thus
        // still removed from the node, though it names no resource to clean up.
        filtered.push_back(nodeId);
        if (const std::optional<std::string> id = ReferencedFilterId(*node)) referenced.insert(*id);
    }
    if (filtered.empty()) return Refused(scene, "The selection has no filter");
    SvgScenePtr working = scene;
    for (const Guid& nodeId : filtered) {
        const SvgNodePtr node = working->FindNode(nodeId);
        working = SvgSceneOps::ReplaceNode(working, nodeId, WithAttributes(*node, [](AttributeMap& a) {
                                               // The map is rebuilt without the filter entry, and
                                               // the other entries keep their order of insertion
                                               // into the new one.
                                               AttributeMap kept;
                                               for (const auto& [key, value] : a)
                                                   if (key != FilterAttribute) kept.Set(key, value);
                                               a = std::move(kept);
                                           }));
    }
    return {DropOrphanFilters(working, referenced, std::string()), true, std::nullopt};
}

// What the definition writes takes precedence. `existing` may be null, in which case there is
// nothing to carry over.
SvgPaintResource BuildFilterResource(const std::string& id, const SvgFilterDefinition& definition,
                                     const SvgPaintResource* existing) {
    AttributeMap attributes;
    for (const auto& [key, value] : SvgFilterWriter::WriteAttributes(definition)) attributes.Set(key, value);
    // A modelled attribute the definition no longer writes is left out on purpose of this test, so
    // an old "primitiveUnits" does not linger and change the meaning of the new primitives.
    if (existing)
        for (const auto& [key, value] : *existing->Attributes)
            if (!IsModelledFilterAttribute(key) && !attributes.Contains(key)) attributes.Set(key, value);
    SvgPaintResource resource;
    resource.Id = id;
    resource.ElementKind = "filter";
    resource.Attributes = std::make_shared<const AttributeMap>(std::move(attributes));
    // The child markup comes from the definition alone; none of the existing children are kept.
    resource.ChildMarkup = MakeList(SvgFilterWriter::WritePrimitives(definition));
    return resource;
}

// The comparison is exact and includes case. "id" is in the list so that BuildFilterResource does
// not copy it from the old attributes.
bool IsModelledFilterAttribute(std::string_view name) {
    constexpr std::string_view modelled[] = {"x", "y", "id", "width", "height", "filterUnits", "primitiveUnits"};
    return std::find(std::begin(modelled), std::end(modelled), name) != std::end(modelled);
}

bool IsParameterEditablePrimitive(const SvgFilterPrimitive& primitive) {
    using Kind = SvgFilterPrimitiveKind;
    // A shadow made by SvgFilterFunctions has its colour as "rgb(...)" text and so is not editable
    // here, while one with no colour or a "#" colour is. A colour matrix without a type also
    // counts as editable.
    switch (primitive.Kind) {
        case Kind::GaussianBlur: return true;
        // The panel's colour box edits hexadecimal colours only.
        case Kind::DropShadow: return !primitive.FloodColor || primitive.FloodColor->starts_with('#');
        case Kind::ColorMatrix: {
            if (!primitive.ColorMatrixType) return true;
            const std::string& type = *primitive.ColorMatrixType;
            return type == "matrix" || type == "saturate" || type == "hueRotate" || type == "luminanceToAlpha";
        }
        default: return false;
    }
}

// True means that the attribute holds more than white space, not that it parses as a reference. On
// false `reference` is left empty.
bool TryReadFilterReference(const SvgSceneNode& node, std::string& reference) {
    reference.clear();
    const std::string* value =
        node.ExtraAttributes ? node.ExtraAttributes->Find(std::string(FilterAttribute)) : nullptr;
    if (!value || IsNullOrWhiteSpace(*value)) return false;
    reference = *value;
    return true;
}

// Only the listed nodes themselves are skipped, so a reference from any other visited node makes
// the filter count as shared.
bool IsFilterReferencedOutside(const SvgSceneDocument& scene, const std::string& id, const std::vector<Guid>& nodeIds) {
    return AnyReferences(scene, id, &nodeIds);
}

bool IsFilterReferencedAnywhere(const SvgSceneDocument& scene, const std::string& id) {
    return AnyReferences(scene, id, nullptr);
}

std::string FreshFilterId(const SvgSceneDocument& scene) {
    // An id an object or a clip already carries would make the reference
    // ambiguous in the written file.
    std::set<std::string> taken;
    scene.Visit([&taken](const SvgSceneNode& node) {
        if (node.SvgId) taken.insert(*node.SvgId);
    });
    // An id must be free among resources, clips and nodes alike, since they share one set of ids
    // in a written file.
    const auto free = [&](const std::string& id) {
        return !scene.Resources->Contains(id) && !scene.Clips->Contains(id) && !taken.count(id);
    };
    if (free("filter")) return "filter";
    // Numbering starts at 2, so the ids run "filter", "filter2", "filter3". The loop ends because
    // a scene holds finitely many ids.
    for (int n = 2;; ++n) {
        std::string id = "filter" + std::to_string(n);
        if (free(id)) return id;
    }
}

}  // namespace zamo::svg::SvgFilterOps
