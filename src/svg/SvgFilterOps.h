#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "svg/SvgFilters.h"
#include "svg/SvgScene.h"

// Filters put on scene nodes: one filter resource per definition,
// referenced through each node's "filter" attribute; resources that nothing
// references any more are dropped.
namespace zamo::svg::SvgFilterOps {

// A filter only the nodes use is rewritten in place; a shared one stays for
// the others and the nodes get a fresh resource.
SvgSceneEditResult ApplyFilterToScene(const SvgScenePtr& scene, const std::vector<Guid>& nodeIds,
                                      const SvgFilterDefinition& definition);
SvgSceneEditResult RemoveFilterFromScene(const SvgScenePtr& scene, const std::vector<Guid>& nodeIds);
// The resource of the definition, keeping the attributes of the existing
// one the definition does not model.
SvgPaintResource BuildFilterResource(const std::string& id, const SvgFilterDefinition& definition,
                                     const SvgPaintResource* existing);
bool IsModelledFilterAttribute(std::string_view name);
// Whether the filter panel edits the primitive's parameters exactly.
bool IsParameterEditablePrimitive(const SvgFilterPrimitive& primitive);
bool TryReadFilterReference(const SvgSceneNode& node, std::string& reference);
bool IsFilterReferencedOutside(const SvgSceneDocument& scene, const std::string& id, const std::vector<Guid>& nodeIds);
bool IsFilterReferencedAnywhere(const SvgSceneDocument& scene, const std::string& id);
// An id no resource, clip or node of the scene carries yet.
std::string FreshFilterId(const SvgSceneDocument& scene);

}  // namespace zamo::svg::SvgFilterOps
