#include "document/LayerGrouping.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/Document.h"
#include "document/LayerOps.h"

namespace zamo {

uint64_t LayerGrouping::Group(Document& doc, std::span<const uint64_t> ids, const std::string& name) {
    doc.ValidateLayerHierarchy();
    if (ids.empty()) return 0;
    // Each layer's place and the size of its subtree, in one pass: a group
    // comes after its layers, bottom first.
    std::unordered_map<uint64_t, std::pair<int32_t, int32_t>> placeAndSize;
    placeAndSize.reserve(doc.Layers.size());
    for (size_t i = 0; i < doc.Layers.size(); ++i) {
        const Layer& layer = *doc.Layers[i];
        auto& [place, size] = placeAndSize[layer.Id];
        place = static_cast<int32_t>(i);
        size += 1;
        if (layer.ParentId) placeAndSize[*layer.ParentId].second += size;
    }
    // A layer inside another of the chosen goes along with it, as a range
    // of rows taken with Shift chooses a group with its layers.
    const std::unordered_set<uint64_t> chosen(ids.begin(), ids.end());
    const auto insideChosen = [&](const Layer& layer) {
        for (std::optional<uint64_t> at = layer.ParentId; at;) {
            if (chosen.contains(*at)) return true;
            auto parent = placeAndSize.find(*at);
            at = parent == placeAndSize.end() ? std::nullopt
                                              : doc.Layers[static_cast<size_t>(parent->second.first)]->ParentId;
        }
        return false;
    };
    std::optional<std::optional<uint64_t>> parent;
    // Siblings' subtrees do not overlap; bottom first.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (uint64_t id : chosen) {
        auto found = placeAndSize.find(id);
        if (found == placeAndSize.end()) return 0;
        const Layer& layer = *doc.Layers[static_cast<size_t>(found->second.first)];
        if (insideChosen(layer)) continue;
        if (parent && *parent != layer.ParentId) return 0;
        parent = layer.ParentId;
        const auto [place, size] = found->second;
        ranges.emplace_back(place + 1 - size, place + 1);
    }
    const LayerList before = LayerOps::CloneLayers(doc.Layers);
    std::shared_ptr<Layer> group = Layer::NewGroup(name, static_cast<uint32_t>(std::max(doc.Width, 0)),
                                                   static_cast<uint32_t>(std::max(doc.Height, 0)));
    group->Id = doc.AllocateLayerId();
    group->ParentId = *parent;
    // The chosen subtrees leave the list in one pass, keeping their order,
    // and go back as the group's layers where the topmost of them ended.
    std::vector<bool> taken(doc.Layers.size(), false);
    int32_t top = 0;
    for (const auto& [start, end] : ranges) {
        std::fill(taken.begin() + start, taken.begin() + end, true);
        doc.Layers[static_cast<size_t>(end - 1)]->ParentId = group->Id;
        top = std::max(top, end);
    }
    LayerList gathered;
    LayerList rest;
    int32_t at = 0;
    for (size_t i = 0; i < doc.Layers.size(); ++i) {
        (taken[i] ? gathered : rest).push_back(std::move(doc.Layers[i]));
        if (static_cast<int32_t>(i) < top && !taken[i]) ++at;
    }
    gathered.push_back(group);
    rest.insert(rest.begin() + at, gathered.begin(), gathered.end());
    doc.Layers = std::move(rest);
    doc.CommitStructureSnapshot(before, true, group->Id, "Group Layers");
    return group->Id;
}

namespace {

// A layer inside an isolated group that would draw otherwise over the
// backdrop beneath the group than over the group's own transparent start.
bool SeesTheBackdrop(const Layer& layer) {
    if (layer.Type == LayerType::Group)
        return layer.BlendMode != BlendMode::PassThrough && layer.BlendMode != BlendMode::Normal;
    return layer.BlendMode != BlendMode::Normal || layer.Knockout || layer.BlendIf.has_value() ||
           layer.Adjustment.has_value() || layer.AdjustmentRawKey.has_value() || !layer.Effects.empty() ||
           !layer.Styles.empty() || layer.BlendChannels != Layer::AllBlendChannels ||
           (layer.Type == LayerType::Text && layer.TextEdgeGamma != 1.0f);
}

}  // namespace

bool LayerGrouping::KeepsLookWhenUngrouped(const Document& doc, uint64_t groupId) {
    const Layer* group = doc.GetLayerById(groupId);
    if (!group || group->Type != LayerType::Group) return false;
    const auto [start, end] = doc.SubtreeRange(groupId);
    // Layers above clipped to the group would clip to its topmost child alone.
    if (static_cast<size_t>(end) < doc.Layers.size() && doc.Layers[static_cast<size_t>(end)]->ClippingMask &&
        doc.Layers[static_cast<size_t>(end)]->ParentId == group->ParentId)
        return false;
    if (!group->Visible) return true;
    const bool masked = group->Mask.has_value() && !group->MaskDisabled;
    if (masked || group->ClippingMask || group->FillOpacity < 1.0f || group->BlendIf || group->Knockout ||
        group->BlendChannels != Layer::AllBlendChannels || !group->Styles.empty() || !group->Effects.empty() ||
        group->ArtboardFrame || group->BlendInteriorAsGroup)
        return false;
    if (group->BlendMode != BlendMode::PassThrough && group->BlendMode != BlendMode::Normal) return false;
    int32_t children = 0;
    for (int32_t i = start; i < end - 1; ++i) {
        const Layer& layer = *doc.Layers[static_cast<size_t>(i)];
        if (layer.ParentId != groupId) continue;
        // The bottom child would clip to the layer beneath the group.
        if (children++ == 0 && layer.ClippingMask) return false;
    }
    if (group->Opacity < 1.0f && children > 1) return false;
    if (group->BlendMode == BlendMode::Normal)
        for (int32_t i = start; i < end - 1; ++i)
            if (doc.Layers[static_cast<size_t>(i)]->Visible && SeesTheBackdrop(*doc.Layers[static_cast<size_t>(i)]))
                return false;
    return true;
}

bool LayerGrouping::Ungroup(Document& doc, uint64_t groupId) {
    doc.ValidateLayerHierarchy();
    const Layer* group = doc.GetLayerById(groupId);
    if (!group || group->Type != LayerType::Group || !KeepsLookWhenUngrouped(doc, groupId)) return false;
    const auto [start, end] = doc.SubtreeRange(groupId);
    const LayerList before = LayerOps::CloneLayers(doc.Layers);
    const std::optional<uint64_t> parent = group->ParentId;
    std::vector<Layer*> children;
    for (int32_t i = start; i < end - 1; ++i)
        if (doc.Layers[static_cast<size_t>(i)]->ParentId == groupId)
            children.push_back(doc.Layers[static_cast<size_t>(i)].get());
    for (Layer* child : children) {
        child->ParentId = parent;
        child->Visible = child->Visible && group->Visible;
        if (children.size() == 1) child->Opacity *= std::clamp(group->Opacity, 0.0f, 1.0f);
    }
    doc.Layers.erase(doc.Layers.begin() + end - 1);
    const bool hadChildren = end - 1 > start;
    const uint64_t active = hadChildren ? doc.Layers[static_cast<size_t>(end - 2)]->Id : 0;
    doc.CommitStructureSnapshot(before, hadChildren, active, "Ungroup Layers");
    return true;
}

}  // namespace zamo
