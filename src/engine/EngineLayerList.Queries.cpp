/*
 * Answers questions about the layer stack without changing it: which layers a move takes along,
 * and what each layer looks like as plain values. The move query starts from the linked siblings
 * and widens them by the contents of the groups involved. Lists follow the document's own order,
 * bottom first, and the layer pointers in them refer to layers the document holds, so they should
 * not be kept across edits.
 */
#include "engine/EngineLayerList.h"

#include <algorithm>

#include "engine/Engine.h"

namespace zamo {

std::vector<const Layer*> EngineLayerList::LinkedMoveSiblingsOf(uint64_t layerId) const {
    std::vector<const Layer*> siblings;
    const Layer* layer = Doc().GetLayerById(layerId);
    // Needed because two missing link ids compare equal: without it, unlinked layers would count
    // as siblings of each other.
    if (!layer || !layer->LinkGroupId) return siblings;
    for (const auto& other : Doc().Layers) {
        if (other.get() == layer || other->LinkGroupId != layer->LinkGroupId) continue;
        if ((other->EffectiveLockFlags() & LayerLockFlags::Position) != LayerLockFlags::None) continue;
        siblings.push_back(other.get());
    }
    return siblings;
}

// If layer 1 is linked to group 2, which holds layer 3 and the position-locked layer 4, then
// groups is {2} and the result is 3 and 2; layer 4 stays behind.
std::vector<const Layer*> EngineLayerList::LayersMovingWith(uint64_t layerId) const {
    const Layer* layer = Doc().GetLayerById(layerId);
    std::vector<const Layer*> linked = LinkedMoveSiblingsOf(layerId);
    if (!layer) return linked;
    std::vector<uint64_t> groups;
    if (layer->IsGroup) groups.push_back(layerId);
    for (const Layer* other : linked)
        if (other->IsGroup) groups.push_back(other->Id);
    if (groups.empty()) return linked;
    std::vector<const Layer*> moving;
    for (const auto& other : Doc().Layers) {
        if (other.get() == layer) continue;
        const bool isLinked = std::find(linked.begin(), linked.end(), other.get()) != linked.end();
        const bool inside = (other->EffectiveLockFlags() & LayerLockFlags::Position) == LayerLockFlags::None &&
                            std::any_of(groups.begin(), groups.end(),
                                        [&](uint64_t group) { return Doc().LayerIsDescendantOf(other->Id, group); });
        // One push per layer, so a linked layer that also lies inside a moving group is listed
        // once.
        if (isLinked || inside) moving.push_back(other.get());
    }
    return moving;
}

std::vector<LayerInfo> EngineLayerList::LayerInfos() const {
    std::vector<LayerInfo> infos;
    infos.reserve(Doc().Layers.size());
    // LayerInfoFrom is empty only for a null pointer, so the dereference relies on the list
    // holding no null layer.
    for (const auto& layer : Doc().Layers) infos.push_back(*LayerInfoFrom(layer.get()));
    return infos;
}

uint64_t EngineLayerList::ActiveLayerId() const { return Doc().ActiveLayerId().value_or(0); }

std::vector<uint64_t> EngineLayerList::GetAllLayerIds() const {
    std::vector<uint64_t> ids;
    ids.reserve(Doc().Layers.size());
    for (const auto& layer : Doc().Layers) ids.push_back(layer->Id);
    return ids;
}

std::optional<LayerInfo> EngineLayerList::LayerInfoFrom(const Layer* layer) {
    if (!layer) return std::nullopt;
    LayerInfo info;
    info.Id = layer->Id;
    info.Name = layer->Name;
    info.Kind = layer->Type;
    info.Width = layer->Width;
    info.Height = layer->Height;
    info.Opacity = layer->Opacity;
    info.FillOpacity = layer->FillOpacity;
    info.BlendMode = layer->BlendMode;
    info.Visible = layer->Visible;
    info.Locked = layer->Locked;
    info.ParentId = layer->ParentId;
    info.ClippingMask = layer->ClippingMask;
    info.Collapsed = layer->Collapsed;
    // Null when the layer holds another kind of data; a vector layer without shapes still reports
    // IsVector, with a count of 0.
    const auto* vector = std::get_if<VectorData>(&layer->Data);
    info.IsVector = vector != nullptr;
    info.ShapeCount = vector ? static_cast<int32_t>(vector->Shapes.size()) : 0;
    info.HasEffects = !layer->Effects.empty() || !layer->Styles.empty();
    info.HasAdjustment = layer->Adjustment.has_value();
    info.ColorLabel = layer->ColorLabel;
    return info;
}

}  // namespace zamo
