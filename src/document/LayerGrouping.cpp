#include "document/LayerGrouping.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/Document.h"
#include "document/LayerOps.h"

namespace zamo {

uint64_t LayerGrouping::Group(Document& doc, std::span<const uint64_t> ids, const std::string& name) {
    doc.ValidateLayerHierarchy();
    if (ids.empty()) return 0;
    const Layer* first = doc.GetLayerById(ids.front());
    if (!first) return 0;
    const std::optional<uint64_t> parent = first->ParentId;
    // Siblings' subtrees do not overlap; bottom first.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (uint64_t id : ids) {
        const Layer* layer = doc.GetLayerById(id);
        if (!layer || layer->ParentId != parent) return 0;
        const auto range = doc.SubtreeRange(id);
        if (std::find(ranges.begin(), ranges.end(), range) == ranges.end()) ranges.push_back(range);
    }
    std::sort(ranges.begin(), ranges.end());
    const LayerList before = LayerOps::CloneLayers(doc.Layers);
    std::shared_ptr<Layer> group = Layer::NewTransparent(name, static_cast<uint32_t>(std::max(doc.Width, 0)),
                                                         static_cast<uint32_t>(std::max(doc.Height, 0)));
    group->Type = LayerType::Group;
    group->IsGroup = true;
    group->Id = doc.AllocateLayerId();
    group->ParentId = parent;
    LayerList gathered;
    int32_t taken = 0;
    for (const auto& [start, end] : ranges) {
        gathered.insert(gathered.end(), doc.Layers.begin() + start - taken, doc.Layers.begin() + end - taken);
        gathered.back()->ParentId = group->Id;
        doc.Layers.erase(doc.Layers.begin() + start - taken, doc.Layers.begin() + end - taken);
        taken += end - start;
    }
    gathered.push_back(group);
    const int32_t at = ranges.back().second - taken;
    doc.Layers.insert(doc.Layers.begin() + at, gathered.begin(), gathered.end());
    doc.CommitStructureSnapshot(before, true, group->Id, "Group Layers");
    return group->Id;
}

bool LayerGrouping::Ungroup(Document& doc, uint64_t groupId) {
    doc.ValidateLayerHierarchy();
    const Layer* group = doc.GetLayerById(groupId);
    if (!group || group->Type != LayerType::Group) return false;
    const auto [start, end] = doc.SubtreeRange(groupId);
    const LayerList before = LayerOps::CloneLayers(doc.Layers);
    const std::optional<uint64_t> parent = group->ParentId;
    for (int32_t i = start; i < end - 1; ++i)
        if (doc.Layers[static_cast<size_t>(i)]->ParentId == groupId)
            doc.Layers[static_cast<size_t>(i)]->ParentId = parent;
    doc.Layers.erase(doc.Layers.begin() + end - 1);
    const bool hadChildren = end - 1 > start;
    const uint64_t active = hadChildren ? doc.Layers[static_cast<size_t>(end - 2)]->Id : 0;
    doc.CommitStructureSnapshot(before, hadChildren, active, "Ungroup Layers");
    return true;
}

}  // namespace zamo
