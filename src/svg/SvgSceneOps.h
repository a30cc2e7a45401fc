#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "svg/SvgScene.h"

// Structural edits of a scene: insert, remove, group, ungroup, replace,
// duplicate, clone and detach clone instances; plus the point generators of
// the polygon and star tools. Every edit builds a new scene sharing all
// untouched subtrees; a refusal carries the given scene and a reason.
//
// A clone definition is a hidden group named "symbol" with a markup id; a
// clone instance is a use node referring to that id.
namespace zamo::svg::SvgSceneOps {

SvgSceneEditResult Insert(const SvgScenePtr& document, const Guid& containerId, const SvgNodePtr& node);
SvgSceneEditResult InsertAt(const SvgScenePtr& document, const Guid& containerId, int index, const SvgNodePtr& node);
SvgSceneEditResult Remove(const SvgScenePtr& document, const Guid& nodeId);
SvgSceneEditResult Group(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, const std::string& groupName);
SvgSceneEditResult Ungroup(const SvgScenePtr& document, const Guid& groupId);
// The same scene instance when nothing was replaced.
SvgScenePtr ReplaceNode(const SvgScenePtr& document, const Guid& nodeId, const SvgNodePtr& replacement);
SvgSceneEditResult Duplicate(const SvgScenePtr& document, const std::vector<Guid>& nodeIds,
                             std::vector<Guid>& newNodeIds);
SvgSceneEditResult Clone(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, std::vector<Guid>& newNodeIds);
SvgSceneEditResult MakeUnique(const SvgScenePtr& document, const Guid& useNodeId, std::optional<Guid>& newNodeId);

std::vector<SvgPoint> BuildRegularPolygon(int vertexCount, float x, float y, float width, float height);
std::vector<SvgPoint> BuildStarPoints(int pointCount, float x, float y, float width, float height, float innerRatio);

// The markup ids in use: resource ids and the SvgId of every node.
std::set<std::string> CollectSvgIds(const SvgSceneDocument& document);

}  // namespace zamo::svg::SvgSceneOps
