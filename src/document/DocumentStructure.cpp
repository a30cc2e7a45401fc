#include <algorithm>
#include <set>

#include "document/ChosenLayers.h"
#include "document/Document.h"
#include "document/LayerStackAction.h"

// Structural layer edits: adding, deleting, flattening, merging and
// reparenting layers, and visibility. Each records one history entry.

namespace zamo {
namespace {

bool ContainsId(const LayerList& layers, uint64_t id) {
    return std::any_of(layers.begin(), layers.end(), [id](const auto& layer) { return layer->Id == id; });
}

void InsertAt(LayerList& layers, size_t index, LayerList::value_type layer) {
    const size_t at = std::min(index, layers.size());
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(layer));
}

uint32_t CanvasExtent(int32_t size) { return static_cast<uint32_t>(std::max(size, 0)); }

// How an added layer marks the document and whether its entry moves the
// active layer.
struct AddedLayerRules {
    // A full-canvas change (MarkStructuralChange) rather than a bare change.
    bool Structural = false;
    // Undo restores the previously active layer and the layers chosen with
    // it, redo activates the new one alone.
    bool TracksActive = false;
};

// Gives the layer a new id, inserts it at the list position (the top for
// the size of the list), makes it active and records the entry that removes
// it (found by its id) and re-inserts a fresh copy.
uint64_t InsertRecordedLayer(Document& doc, std::shared_ptr<Layer> layer, size_t position, std::string description,
                             AddedLayerRules rules) {
    const std::optional<uint64_t> previousActive = doc.ActiveLayerId();
    layer->Id = doc.AllocateLayerId();
    const uint64_t id = layer->Id;
    const size_t index = std::min(position, doc.Layers.size());
    InsertAt(doc.Layers, index, layer);
    doc.SetActiveLayer(static_cast<int32_t>(index));
    if (rules.Structural) {
        doc.MarkStructuralChange();
    } else {
        doc.Dirty = true;
        doc.Modified = true;
        ++doc.ChangeCounter;
    }

    std::shared_ptr<const Layer> stored = Layer::CloneLayer(*layer);
    const int64_t bytes = LayerOps::EstimateLayerSnapshotBytes(*stored);
    auto undo = [id](LayerList& layers) {
        const auto it =
            std::find_if(layers.begin(), layers.end(), [id](const auto& candidate) { return candidate->Id == id; });
        if (it != layers.end()) layers.erase(it);
    };
    auto redo = [index, id, stored](LayerList& layers) {
        if (!ContainsId(layers, id)) InsertAt(layers, index, Layer::CloneLayer(*stored));
    };
    doc.SavedActiveLayerId = id;
    if (rules.TracksActive) {
        // Undo chooses again the layers chosen before, redo the new layer.
        PushLayerStackAction(doc, std::move(undo), std::move(redo), std::move(description), bytes, previousActive);
    } else {
        doc.PushAction(std::move(undo), std::move(redo), std::move(description), bytes);
    }
    return id;
}

uint64_t AppendRecordedLayer(Document& doc, std::shared_ptr<Layer> layer, std::string description,
                             AddedLayerRules rules) {
    return InsertRecordedLayer(doc, std::move(layer), doc.Layers.size(), std::move(description), rules);
}

// The raster layer that replaces flattened or merged layers.
std::shared_ptr<Layer> CompositeLayer(Document& doc, std::vector<uint8_t> pixels, std::string name) {
    auto layer = Layer::WithPixels(std::move(name), CanvasExtent(doc.Width), CanvasExtent(doc.Height),
                                   std::move(pixels), LayerType::Raster);
    layer->Id = doc.AllocateLayerId();
    layer->EffectCache.Invalidate();
    return layer;
}

// The document's light angle is held by its lowest layer that carries one.
// A layer made of merged ones takes it over when that layer is among them:
// dropped, the angle would fall back to the default and move the shadows of
// the layers that stay.
template <typename IsMerged>
void TakeOverLightAngle(const Document& doc, IsMerged isMerged, Layer& into) {
    const auto carrier = std::find_if(doc.Layers.begin(), doc.Layers.end(),
                                      [](const auto& layer) { return layer->HasGlobalLightAngle; });
    if (carrier == doc.Layers.end() || !isMerged(*carrier)) return;
    into.HasGlobalLightAngle = true;
    into.GlobalLightAngle = (*carrier)->GlobalLightAngle;
}

bool HoldsCanvas(const Document& doc, const std::vector<uint8_t>& pixels) {
    return static_cast<uint64_t>(pixels.size()) == uint64_t{CanvasExtent(doc.Width)} * CanvasExtent(doc.Height) * 4;
}

// Records the swap between two whole lists and makes the new one current,
// with its layer at activeIndex active.
void CommitListReplacement(Document& doc, LayerList replacement, int32_t activeIndex, std::string description) {
    const std::optional<uint64_t> previousActive = doc.ActiveLayerId();
    auto before = std::make_shared<const LayerList>(LayerOps::CloneLayers(doc.Layers));
    auto after = std::make_shared<const LayerList>(LayerOps::CloneLayers(replacement));
    const int64_t bytes =
        LayerOps::EstimateLayerListSnapshotBytes(*before) + LayerOps::EstimateLayerListSnapshotBytes(*after);

    doc.Layers = std::move(replacement);
    doc.ActiveLayerIndex = activeIndex;
    doc.MarkStructuralChange();

    PushLayerStackAction(
        doc, [before](LayerList& layers) { layers = LayerOps::CloneLayers(*before); },
        [after](LayerList& layers) { layers = LayerOps::CloneLayers(*after); }, std::move(description), bytes,
        previousActive);
}

}  // namespace

uint64_t Document::AddLayerInternal(const std::string& name, int32_t kind) {
    const uint32_t w = CanvasExtent(Width);
    const uint32_t h = CanvasExtent(Height);
    std::shared_ptr<Layer> layer = kind == 1   ? Layer::NewVector(name, w, h)
                                   : kind == 2 ? Layer::NewText(name, w, h)
                                               : Layer::NewTransparent(name, w, h);
    return AppendRecordedLayer(*this, std::move(layer), "Add Layer: " + name, {false, true});
}

uint64_t Document::AddLayerFromTemplate(const Layer& layer, std::string description) {
    std::shared_ptr<Layer> copy = Layer::CloneLayer(layer);
    copy->RenewContentGeneration();
    // The copy goes to the top of the root level; a parent there would break
    // the group's contiguous subtree.
    copy->ParentId.reset();
    return AppendRecordedLayer(*this, std::move(copy), std::move(description), {true, true});
}

uint64_t Document::InsertLayerAt(std::shared_ptr<Layer> layer, int32_t index, std::string description) {
    layer->RenewContentGeneration();
    return InsertRecordedLayer(*this, std::move(layer), static_cast<size_t>(std::max(index, 0)), std::move(description),
                               {true, true});
}

uint64_t Document::AddGroup(const std::string& name) {
    std::shared_ptr<Layer> group = Layer::NewGroup(name, CanvasExtent(Width), CanvasExtent(Height));
    return AppendRecordedLayer(*this, std::move(group), "Add Group: " + name, {true, true});
}

uint64_t Document::AddVectorLayerWithShapes(std::string name, std::vector<VectorShape> shapes, std::string description,
                                            const std::function<void(Layer&)>& draw) {
    std::shared_ptr<Layer> layer = Layer::NewVector(std::move(name), CanvasExtent(Width), CanvasExtent(Height));
    layer->Data = VectorData{std::move(shapes), false};
    if (draw) draw(*layer);
    layer->MarkContentChanged();
    return AppendRecordedLayer(*this, std::move(layer), std::move(description), {false, false});
}

uint64_t Document::AddVectorLayerWithShape(std::string name, VectorShape shape, std::string description,
                                           const std::function<void(Layer&)>& draw) {
    std::vector<VectorShape> shapes;
    shapes.push_back(std::move(shape));
    return AddVectorLayerWithShapes(std::move(name), std::move(shapes), std::move(description), draw);
}

bool Document::DeleteLayerById(uint64_t id) { return ChosenLayers::Delete(*this, std::span<const uint64_t>(&id, 1)); }

bool Document::FlattenLayers(std::vector<uint8_t> pixels, std::string name) {
    if (Layers.empty() || !HoldsCanvas(*this, pixels)) return false;
    std::shared_ptr<Layer> flat = CompositeLayer(*this, std::move(pixels), std::move(name));
    TakeOverLightAngle(
        *this, [](const auto&) { return true; }, *flat);
    CommitListReplacement(*this, LayerList{std::move(flat)}, 0, "Flatten Image");
    return true;
}

Document::MergeResult Document::MergeLayers(std::span<const uint64_t> ids, std::vector<uint8_t> pixels,
                                            std::string name, std::string description, bool clipped) {
    const std::set<uint64_t> merged(ids.begin(), ids.end());
    if (merged.size() <= 1 || !HoldsCanvas(*this, pixels)) return {};
    const auto isMerged = [&merged](const auto& layer) { return merged.contains(layer->Id); };
    const auto firstMerged = std::find_if(Layers.begin(), Layers.end(), isMerged);
    if (firstMerged == Layers.end()) return {};
    ValidateLayerHierarchy();

    // The merged layer replaces whole subtrees of one parent: every merged
    // group brings all its descendants, and the layers whose parent is not
    // merged share that parent.
    std::optional<std::optional<uint64_t>> commonParent;
    for (const auto& layer : Layers) {
        if (!isMerged(layer)) continue;
        if (layer->Type == LayerType::Group) {
            const auto [start, end] = SubtreeRange(layer->Id);
            if (!std::all_of(Layers.begin() + start, Layers.begin() + end, isMerged))
                return {false, std::string(MergePartOfGroupRefusal)};
        }
        if (layer->ParentId && merged.contains(*layer->ParentId)) continue;
        if (commonParent && *commonParent != layer->ParentId) return {false, std::string(MergeAcrossGroupsRefusal)};
        commonParent = layer->ParentId;
    }

    const int32_t first = static_cast<int32_t>(firstMerged - Layers.begin());
    std::shared_ptr<Layer> layer = CompositeLayer(*this, std::move(pixels), std::move(name));
    layer->ParentId = *commonParent;
    layer->ClippingMask = clipped;
    TakeOverLightAngle(*this, isMerged, *layer);

    LayerList remaining;
    remaining.reserve(Layers.size());
    int32_t position = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(Layers.size()); ++i) {
        if (isMerged(Layers[static_cast<size_t>(i)])) continue;
        remaining.push_back(Layers[static_cast<size_t>(i)]);
        if (i < first) ++position;
    }
    remaining.insert(remaining.begin() + position, std::move(layer));
    CommitListReplacement(*this, std::move(remaining), position, std::move(description));
    return {true, {}};
}

bool Document::ReparentLayer(uint64_t id, std::optional<uint64_t> newParentId, std::string description) {
    ValidateLayerHierarchy();
    const Layer* layer = GetLayerById(id);
    if (!layer) return false;
    const auto [start, end] = SubtreeRange(id);

    if (newParentId) {
        const int32_t parentIndex = LayerIndexById(*newParentId);
        if (parentIndex < 0) return false;
        if (Layers[static_cast<size_t>(parentIndex)]->Type != LayerType::Group) return false;
        if (*newParentId == id || LayerIsDescendantOf(*newParentId, id)) return false;
        if (layer->ParentId == newParentId && end == parentIndex) return false;
    } else if (!layer->ParentId && end == static_cast<int32_t>(Layers.size())) {
        return false;
    }

    const LayerList before = LayerOps::CloneLayers(Layers);
    const std::optional<uint64_t> active = ActiveLayerId();
    LayerList subtree(Layers.begin() + start, Layers.begin() + end);
    Layers.erase(Layers.begin() + start, Layers.begin() + end);
    const int32_t at = newParentId ? LayerIndexById(*newParentId) : static_cast<int32_t>(Layers.size());
    subtree.back()->ParentId = newParentId;
    Layers.insert(Layers.begin() + at, subtree.begin(), subtree.end());
    CommitStructureSnapshot(before, active.has_value(), active.value_or(0), std::move(description));
    return true;
}

void Document::SetLayerVisible(int32_t index, bool visible) {
    if (index < 0 || static_cast<size_t>(index) >= Layers.size()) return;
    Layer& layer = *Layers[static_cast<size_t>(index)];
    if (layer.Visible == visible) return;
    layer.Visible = visible;
    Dirty = true;
    Modified = true;
    ++ChangeCounter;
    auto setTo = [id = layer.Id](bool value) {
        return [id, value](LayerList& layers) {
            if (Layer* target = LayerOps::FindLayerIn(layers, id)) target->Visible = value;
        };
    };
    PushAction(setTo(!visible), setTo(visible), "Toggle Visibility: " + layer.Name, 0);
}

}  // namespace zamo
