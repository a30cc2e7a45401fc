#include <algorithm>
#include <set>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "svg/SvgMarkerOps.h"
#include "svg/SvgPatternOps.h"
#include "svg/SvgSceneOps.h"

// Gradients, patterns, markers and filters put on the selected objects of
// the open scene. Filters are kept by the session itself: one filter
// resource per definition, referenced through each object's "filter"
// attribute, and resources that nothing references any more are dropped.

namespace zamo {
namespace {

constexpr std::string_view FilterAttribute = "filter";

bool Contains(const std::vector<Guid>& ids, const Guid& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The id inside a node's filter reference, when it has one that parses.
std::optional<std::string> ReferencedFilterId(const svg::SvgSceneNode& node) {
    std::string reference, id;
    if (!SvgEditSession::TryReadFilterReference(node, reference) || !svg::SvgFilterReference::TryParseId(reference, id))
        return std::nullopt;
    return id;
}

bool AnyReferences(const svg::SvgSceneDocument& scene, const std::string& id, const std::vector<Guid>* skip) {
    bool found = false;
    scene.Visit([&](const svg::SvgSceneNode& node) {
        if (found || (skip && Contains(*skip, node.NodeId))) return;
        const std::optional<std::string> referenced = ReferencedFilterId(node);
        found = referenced && *referenced == id;
    });
    return found;
}

// A copy of the node whose extra attributes are changed by `edit` (null
// when none are left).
svg::SvgNodePtr WithAttributes(const svg::SvgSceneNode& node, const std::function<void(svg::AttributeMap&)>& edit) {
    svg::AttributeMap attributes = node.ExtraAttributes ? *node.ExtraAttributes : svg::AttributeMap();
    edit(attributes);
    auto copy = node.Clone();
    copy->ExtraAttributes = attributes.Empty() ? nullptr : std::make_shared<const svg::AttributeMap>(attributes);
    return copy;
}

// The scene without the filter resources of `ids` that nothing references.
svg::SvgScenePtr DropOrphanFilters(const svg::SvgScenePtr& scene, const std::set<std::string>& ids,
                                   const std::string& keep) {
    std::set<std::string> orphans;
    for (const std::string& id : ids)
        if (id != keep && !AnyReferences(*scene, id, nullptr)) orphans.insert(id);
    if (orphans.empty()) return scene;
    svg::SvgResourceMap resources;
    for (const auto& [key, resource] : *scene->Resources)
        if (!orphans.count(key)) resources.Set(key, resource);
    auto copy = std::make_shared<svg::SvgSceneDocument>(*scene);
    copy->Resources = std::make_shared<const svg::SvgResourceMap>(std::move(resources));
    return copy;
}

svg::SvgSceneEditResult Refused(const svg::SvgScenePtr& scene, std::string reason) {
    return {scene, false, std::move(reason)};
}

}  // namespace

bool SvgEditSession::TryApplySelectionOperation(
    const std::function<svg::SvgSceneEditResult(const svg::SvgScenePtr&, const std::vector<Guid>&)>& operation,
    std::string_view label, std::string_view refusal, std::string& reason) {
    svg::SvgScenePtr scene;
    if (!TryBeginSceneEdit(scene, reason)) return false;
    if (selectedObjects_.empty()) {
        reason = "Select an object first";
        return false;
    }
    const svg::SvgSceneEditResult result = operation(scene, selectedObjects_);
    if (!result.Success) {
        reason = result.Reason ? *result.Reason : std::string(refusal);
        return false;
    }
    if (!ReplaceScene(result.Document, std::string(label))) {
        reason = "Nothing changed";
        return false;
    }
    return true;
}

bool SvgEditSession::TryApplyGradient(svg::SvgPaintRole role, const svg::SvgGradientPaint& gradient,
                                      std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgGradientOps::ApplyGradient(scene, ids, role, gradient, id);
        },
        "Apply gradient", "The gradient edit was refused", reason);
}

bool SvgEditSession::TryApplyPattern(svg::SvgPaintRole role, const svg::SvgPatternPaint& pattern, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgPatternOps::ApplyPattern(scene, ids, role, pattern, id);
        },
        "Apply pattern", "The pattern edit was refused", reason);
}

bool SvgEditSession::TryMakePatternFromSelection(std::string& patternId, std::string& reason) {
    patternId.clear();
    std::string made;
    const bool accepted = TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::optional<svg::SvgPatternPaint> pattern;
            return svg::SvgPatternOps::MakePatternFromSelection(scene, ids, pattern, made);
        },
        "Make pattern from selection", "The pattern edit was refused", reason);
    if (accepted) patternId = made;
    return accepted;
}

bool SvgEditSession::TrySetPatternTile(svg::SvgPaintRole role, std::optional<float> width, std::optional<float> height,
                                       std::optional<float> x, std::optional<float> y, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgPatternOps::SetPatternTile(scene, ids, role, width, height, x, y, id);
        },
        "Set pattern tile", "The pattern edit was refused", reason);
}

bool SvgEditSession::TryApplyMarker(svg::SvgMarkerSlot slot, const svg::SvgMarkerPaint& marker, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgMarkerOps::ApplyMarker(scene, ids, slot, marker, id);
        },
        "Apply marker", "The marker edit was refused", reason);
}

bool SvgEditSession::TrySetMarkerShape(svg::SvgMarkerSlot slot, std::optional<float> width, std::optional<float> height,
                                       std::optional<float> refX, std::optional<float> refY,
                                       std::optional<svg::SvgMarkerOrient> orient, std::optional<float> angleDegrees,
                                       std::optional<bool> scaleWithStroke, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgMarkerOps::SetMarkerShape(scene, ids, slot, width, height, refX, refY, orient, angleDegrees,
                                                     scaleWithStroke, id);
        },
        "Set marker shape", "The marker edit was refused", reason);
}

bool SvgEditSession::TryGetFilter(std::optional<svg::SvgFilterDefinition>& definition, bool& editable,
                                  std::string& reason) const {
    definition.reset();
    editable = false;
    svg::SvgScenePtr scene;
    if (!TryBeginSceneEdit(scene, reason)) return false;
    if (selectedObjects_.empty()) {
        reason = "Select an object first";
        return false;
    }
    const svg::SvgNodePtr node = scene->FindNode(selectedObjects_.front());
    if (!node) {
        reason = "The selected object is not in the scene";
        return false;
    }
    std::string reference, id;
    if (!TryReadFilterReference(*node, reference)) {
        reason = "The selection has no filter";
        return false;
    }
    const svg::SvgPaintResource* resource =
        svg::SvgFilterReference::TryParseId(reference, id) ? scene->Resources->Find(id) : nullptr;
    if (!resource || resource->ElementKind != "filter") {
        reason = "The filter reference cannot be resolved";
        return false;
    }
    svg::SvgLosses diagnostics;
    definition = svg::SvgFilterParser::Parse(*resource, diagnostics);
    editable = diagnostics.empty() && definition->Primitives->size() == 1 &&
               IsParameterEditablePrimitive(definition->Primitives->front()) &&
               svg::SvgCapability::IsAppliedByRenderer(*definition);
    return true;
}

bool SvgEditSession::TryApplyFilter(const svg::SvgFilterDefinition& definition, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            return ApplyFilterToScene(scene, ids, definition);
        },
        "Assign SVG filter", "The filter edit was refused", reason);
}

bool SvgEditSession::TrySetFilterParameters(const svg::SvgFilterDefinition& definition, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            return ApplyFilterToScene(scene, ids, definition);
        },
        "Edit SVG filter parameters", "The filter edit was refused", reason);
}

bool SvgEditSession::TryRemoveFilter(std::string& reason) {
    return TryApplySelectionOperation(
        [](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) { return RemoveFilterFromScene(scene, ids); },
        "Remove SVG filter", "The filter edit was refused", reason);
}

svg::SvgSceneEditResult SvgEditSession::ApplyFilterToScene(const svg::SvgScenePtr& scene,
                                                           const std::vector<Guid>& nodeIds,
                                                           const svg::SvgFilterDefinition& definition) {
    if (!scene) throw ArgumentNullError("document");
    if (nodeIds.empty()) return Refused(scene, "Nothing is selected to edit");
    if (definition.Primitives->empty()) return Refused(scene, "A filter needs at least one primitive");
    if (!svg::SvgCapability::IsAppliedByRenderer(definition))
        return Refused(scene, "This filter chain is not applied by the renderer");
    if (!(definition.Region.Width.Value > 0) || !(definition.Region.Height.Value > 0))
        return Refused(scene, "The filter region must have a positive size");
    std::set<std::string> current;
    for (const Guid& nodeId : nodeIds) {
        const svg::SvgNodePtr node = scene->FindNode(nodeId);
        if (!node) return Refused(scene, "The selected object is not in the scene");
        if (const std::optional<std::string> id = ReferencedFilterId(*node)) current.insert(*id);
    }
    // A filter only the selection uses is rewritten in place; a shared one
    // stays for the others.
    const std::string id = current.size() == 1 && !IsFilterReferencedOutside(*scene, *current.begin(), nodeIds)
                               ? *current.begin()
                               : FreshFilterId(*scene);
    svg::SvgResourceMap resources = *scene->Resources;
    resources.Set(id, BuildFilterResource(id, definition, scene->Resources->Find(id)));
    auto withResource = std::make_shared<svg::SvgSceneDocument>(*scene);
    withResource->Resources = std::make_shared<const svg::SvgResourceMap>(std::move(resources));
    svg::SvgScenePtr working = withResource;
    const std::string value = "url(#" + id + ")";
    for (const Guid& nodeId : nodeIds) {
        const svg::SvgNodePtr node = working->FindNode(nodeId);
        working = svg::SvgSceneOps::ReplaceNode(working, nodeId, WithAttributes(*node, [&](svg::AttributeMap& a) {
                                                    a.Set(std::string(FilterAttribute), value);
                                                }));
    }
    return {DropOrphanFilters(working, current, id), true, std::nullopt};
}

svg::SvgSceneEditResult SvgEditSession::RemoveFilterFromScene(const svg::SvgScenePtr& scene,
                                                              const std::vector<Guid>& nodeIds) {
    if (!scene) throw ArgumentNullError("document");
    if (nodeIds.empty()) return Refused(scene, "Nothing is selected to edit");
    std::set<std::string> referenced;
    std::vector<Guid> filtered;
    for (const Guid& nodeId : nodeIds) {
        const svg::SvgNodePtr node = scene->FindNode(nodeId);
        if (!node) return Refused(scene, "The selected object is not in the scene");
        std::string reference;
        if (!TryReadFilterReference(*node, reference)) continue;
        filtered.push_back(nodeId);
        if (const std::optional<std::string> id = ReferencedFilterId(*node)) referenced.insert(*id);
    }
    if (filtered.empty()) return Refused(scene, "The selection has no filter");
    svg::SvgScenePtr working = scene;
    for (const Guid& nodeId : filtered) {
        const svg::SvgNodePtr node = working->FindNode(nodeId);
        working = svg::SvgSceneOps::ReplaceNode(working, nodeId, WithAttributes(*node, [](svg::AttributeMap& a) {
                                                    svg::AttributeMap kept;
                                                    for (const auto& [key, value] : a)
                                                        if (key != FilterAttribute) kept.Set(key, value);
                                                    a = std::move(kept);
                                                }));
    }
    return {DropOrphanFilters(working, referenced, std::string()), true, std::nullopt};
}

svg::SvgPaintResource SvgEditSession::BuildFilterResource(const std::string& id,
                                                          const svg::SvgFilterDefinition& definition,
                                                          const svg::SvgPaintResource* existing) {
    svg::AttributeMap attributes;
    for (const auto& [key, value] : svg::SvgFilterWriter::WriteAttributes(definition)) attributes.Set(key, value);
    if (existing)
        for (const auto& [key, value] : *existing->Attributes)
            if (!IsModelledFilterAttribute(key) && !attributes.Contains(key)) attributes.Set(key, value);
    svg::SvgPaintResource resource;
    resource.Id = id;
    resource.ElementKind = "filter";
    resource.Attributes = std::make_shared<const svg::AttributeMap>(std::move(attributes));
    resource.ChildMarkup = svg::MakeList(svg::SvgFilterWriter::WritePrimitives(definition));
    return resource;
}

bool SvgEditSession::IsModelledFilterAttribute(std::string_view name) {
    constexpr std::string_view modelled[] = {"x", "y", "id", "width", "height", "filterUnits", "primitiveUnits"};
    return std::find(std::begin(modelled), std::end(modelled), name) != std::end(modelled);
}

bool SvgEditSession::IsParameterEditablePrimitive(const svg::SvgFilterPrimitive& primitive) {
    using Kind = svg::SvgFilterPrimitiveKind;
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

bool SvgEditSession::TryReadFilterReference(const svg::SvgSceneNode& node, std::string& reference) {
    reference.clear();
    const std::string* value =
        node.ExtraAttributes ? node.ExtraAttributes->Find(std::string(FilterAttribute)) : nullptr;
    if (!value || IsNullOrWhiteSpace(*value)) return false;
    reference = *value;
    return true;
}

bool SvgEditSession::IsFilterReferencedOutside(const svg::SvgSceneDocument& scene, const std::string& id,
                                               const std::vector<Guid>& nodeIds) {
    return AnyReferences(scene, id, &nodeIds);
}

bool SvgEditSession::IsFilterReferencedAnywhere(const svg::SvgSceneDocument& scene, const std::string& id) {
    return AnyReferences(scene, id, nullptr);
}

std::string SvgEditSession::FreshFilterId(const svg::SvgSceneDocument& scene) {
    // An id an object or a clip already carries would make the reference
    // ambiguous in the written file.
    std::set<std::string> taken;
    scene.Visit([&taken](const svg::SvgSceneNode& node) {
        if (node.SvgId) taken.insert(*node.SvgId);
    });
    const auto free = [&](const std::string& id) {
        return !scene.Resources->Contains(id) && !scene.Clips->Contains(id) && !taken.count(id);
    };
    if (free("filter")) return "filter";
    for (int n = 2;; ++n) {
        std::string id = "filter" + std::to_string(n);
        if (free(id)) return id;
    }
}

}  // namespace zamo
