#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Unicode.h"
#include "document/Document.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

Layer* LayerAt(const LayerList& layers, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) return nullptr;
    return layers[static_cast<size_t>(index)].get();
}

// The layer an entry recorded: found by its id, so that moves the history
// does not know of cannot redirect the entry; by the recorded position only
// when no layer has the id any more.
Layer* RecordedLayer(const LayerList& layers, uint64_t id, int32_t index) {
    for (const auto& layer : layers)
        if (layer->Id == id) return layer.get();
    return LayerAt(layers, index);
}

LayerList::iterator FindLayer(LayerList& layers, uint64_t id) {
    return std::find_if(layers.begin(), layers.end(), [id](const auto& layer) { return layer->Id == id; });
}

// The smallest rectangle holding every pixel that differs between two
// buffers of rows of width pixels (empty when none does).
PixelRect ChangedBounds(const Bytes& before, const Bytes& after, uint32_t width) {
    const size_t rowBytes = size_t{width} * 4;
    if (rowBytes == 0) return {};
    const size_t rows = before.size() / rowBytes;
    auto rowDiffers = [&](size_t y) {
        return std::memcmp(before.data() + y * rowBytes, after.data() + y * rowBytes, rowBytes) != 0;
    };
    size_t top = 0;
    while (top < rows && !rowDiffers(top)) ++top;
    if (top == rows) return {};
    size_t bottom = rows;
    while (!rowDiffers(bottom - 1)) --bottom;
    size_t left = width, right = 0;
    for (size_t y = top; y < bottom; ++y) {
        const uint8_t* a = before.data() + y * rowBytes;
        const uint8_t* b = after.data() + y * rowBytes;
        size_t x = 0;
        while (x < left && std::memcmp(a + x * 4, b + x * 4, 4) == 0) ++x;
        left = std::min(left, x);
        size_t end = width;
        while (end > std::max(right, left) && std::memcmp(a + (end - 1) * 4, b + (end - 1) * 4, 4) == 0) --end;
        right = std::max(right, end);
    }
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
            static_cast<int32_t>(bottom)};
}

Bytes CopyRows(HistoryBufferPool& pool, const Bytes& pixels, uint32_t width, const PixelRect& rect) {
    const size_t rowBytes = static_cast<size_t>(rect.Width()) * 4;
    Bytes rows = pool.Take(rowBytes * static_cast<size_t>(rect.Height()));
    for (int64_t y = rect.Y0; y < rect.Y1; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y - rect.Y0) * rowBytes,
                    pixels.data() + (static_cast<size_t>(y) * width + static_cast<size_t>(rect.X0)) * 4, rowBytes);
    return rows;
}

// The content generations that last held the two sides of a pixel entry
// (absent while unknown): putting a side back gives the layer the effect
// shape and shape stroke of those pixels again, without comparing bytes.
struct SideGenerations {
    std::optional<uint64_t> Before;
    std::optional<uint64_t> After;
};

// Runs restore, which puts back one side and marks the layer changed. The
// side the layer showed is known from then on by the generation it had, the
// side put back by the one the change gave it.
template <typename Restore>
void PutBackSide(Layer& layer, std::optional<uint64_t>& left, std::optional<uint64_t>& restored, Restore&& restore) {
    left = layer.ContentGeneration();
    restore();
    if (restored) layer.CarryEffectShape(*restored);
    restored = layer.ContentGeneration();
}

// What every entry of the document carries besides its change: the
// declared colour mode and depth on either side of it, which it puts back,
// and the selection masks it gives the engine back on undo and redo. Made
// when the entry is recorded: it takes the document's next entry selection
// (adding the masks to bytes) and becomes the newest holder of the declared
// metadata.
class DocumentEntry : public HistoryEntry<LayerList> {
public:
    DocumentEntry(Document& document, std::string description, int64_t& bytes)
        : document_(document),
          previous_(document.TopDeclaredMetadata),
          before_(previous_ ? *previous_
                            : Document::DeclaredMetadataBox{document.ColorMode, document.BitsPerChannel}),
          box_(std::make_shared<Document::DeclaredMetadataBox>(
              Document::DeclaredMetadataBox{document.ColorMode, document.BitsPerChannel})),
          description_(std::move(description)) {
        document.TopDeclaredMetadata = box_;
        if (document.NextEntrySelection) {
            for (const auto* mask : {&document.NextEntrySelection->Before, &document.NextEntrySelection->After})
                if (*mask) bytes += static_cast<int64_t>((*mask)->size());
            selection_ = std::move(document.NextEntrySelection);
            document.NextEntrySelection.reset();
        }
    }

    void Undo(LayerList& layers) const final {
        document_.ColorMode = before_.ColorMode;
        document_.BitsPerChannel = before_.BitsPerChannel;
        document_.TopDeclaredMetadata = previous_;
        UndoChange(layers);
        if (selection_) document_.RestoredSelection = selection_->Before;
    }

    void Redo(LayerList& layers) const final {
        document_.ColorMode = box_->ColorMode;
        document_.BitsPerChannel = box_->BitsPerChannel;
        document_.TopDeclaredMetadata = box_;
        RedoChange(layers);
        if (selection_) document_.RestoredSelection = selection_->After;
    }

    std::optional<std::string> Description() const final { return description_; }

protected:
    virtual void UndoChange(LayerList& layers) const = 0;
    virtual void RedoChange(LayerList& layers) const = 0;

    Document& document_;

private:
    std::shared_ptr<Document::DeclaredMetadataBox> previous_;
    Document::DeclaredMetadataBox before_;
    std::shared_ptr<Document::DeclaredMetadataBox> box_;
    std::optional<Document::SelectionStates> selection_;
    std::string description_;
};

// An entry whose change is a pair of functions.
class StepsEntry final : public DocumentEntry {
public:
    StepsEntry(Document& document, std::string description, int64_t& bytes, Document::LayerAction undo,
               Document::LayerAction redo)
        : DocumentEntry(document, std::move(description), bytes), undo_(std::move(undo)), redo_(std::move(redo)) {}

private:
    void UndoChange(LayerList& layers) const override {
        if (undo_) undo_(layers);
    }
    void RedoChange(LayerList& layers) const override {
        if (redo_) redo_(layers);
    }

    Document::LayerAction undo_;
    Document::LayerAction redo_;
};

// A rectangle of a layer's pixels, with the wetness and height maps and the
// paint parameters of a stroke, on either side of an edit. A map or the
// parameters the stroke did not change are not part of the entry (absent):
// undo and redo leave them as they are. An exchanged entry keeps one buffer,
// which both sides name.
class RegionEntry final : public DocumentEntry {
public:
    struct Region {
        uint64_t LayerId = 0;
        int32_t LayerIndex = 0;
        PixelRect Rect;
        std::shared_ptr<Bytes> Exchange;
        std::optional<AuxMapSnapshot> Wetness;
        std::optional<AuxMapSnapshot> Heightmap;
        std::optional<uint64_t> BeforeGeneration;
    };
    struct Side {
        SharedBytes Pixels;
        std::optional<PhysicalParamsSnapshot> Params;
    };

    RegionEntry(Document& document, std::string description, int64_t& bytes, Region region, Side before, Side after)
        : DocumentEntry(document, std::move(description), bytes),
          region_(std::move(region)),
          before_(std::move(before)),
          after_(std::move(after)),
          generations_{region_.BeforeGeneration, std::nullopt} {}

private:
    void UndoChange(LayerList& layers) const override {
        Apply(before_, region_.Wetness ? &region_.Wetness->Before : nullptr,
              region_.Heightmap ? &region_.Heightmap->Before : nullptr, generations_.After, generations_.Before,
              layers);
    }
    void RedoChange(LayerList& layers) const override {
        Apply(after_, region_.Wetness ? &region_.Wetness->After : nullptr,
              region_.Heightmap ? &region_.Heightmap->After : nullptr, generations_.Before, generations_.After,
              layers);
    }

    void Apply(const Side& side, const std::optional<Bytes>* wetness, const std::optional<Bytes>* heightmap,
               std::optional<uint64_t>& left, std::optional<uint64_t>& restored, LayerList& layers) const {
        const std::shared_ptr<Bytes>& exchange = region_.Exchange;
        const PixelRect& rect = region_.Rect;
        // A fade reading the exchanged bytes as the side before ends here.
        if (exchange && document_.LastFadeOperation && document_.LastFadeOperation->Before == exchange)
            document_.LastFadeOperation.reset();
        Layer* layer = RecordedLayer(layers, region_.LayerId, region_.LayerIndex);
        if (!layer) return;
        PutBackSide(*layer, left, restored, [&] {
            if (exchange)
                LayerOps::SwapSubrect(layer->Pixels, *exchange, rect, layer->Width);
            else
                LayerOps::RestoreSubrectInto(layer->Pixels, *side.Pixels, rect, layer->Width);
            if (wetness) LayerOps::RestoreAuxMapInto(*layer, *wetness, rect, layer->Width, layer->Height, false);
            if (heightmap) LayerOps::RestoreAuxMapInto(*layer, *heightmap, rect, layer->Width, layer->Height, true);
            if (side.Params) LayerOps::ApplyParams(*layer, *side.Params);
            document_.MarkLayerPixelsChanged(*layer, rect);
        });
    }

    Region region_;
    Side before_;
    Side after_;
    mutable SideGenerations generations_;
};

}  // namespace

void Document::PushAction(LayerAction undo, LayerAction redo, std::string description, int64_t bytes) {
    auto entry = std::make_shared<const StepsEntry>(*this, std::move(description), bytes, std::move(undo), std::move(redo));
    History.Push(std::move(entry), bytes);
}

void Document::AmendTopDeclaredMetadata() {
    if (!TopDeclaredMetadata) return;
    TopDeclaredMetadata->ColorMode = ColorMode;
    TopDeclaredMetadata->BitsPerChannel = BitsPerChannel;
}

void Document::RecordFade(int32_t layerIndex, SharedBytes before, SharedBytes after, std::optional<PixelRect> rect,
                          const std::string& description, std::optional<uint64_t> afterGeneration) {
    if (StartsWithIgnoreCase(description, "fade ")) {
        LastFadeOperation.reset();
        return;
    }
    LastFadeOperation = FadeOperation{layerIndex,
                                      Layers[static_cast<size_t>(layerIndex)]->Id,
                                      std::move(before),
                                      std::move(after),
                                      rect,
                                      description,
                                      afterGeneration};
}

void Document::PushDrawSnapshotSubRect(int32_t layerIndex, Bytes before, Bytes after, PixelRect rect,
                                       std::string description, std::optional<AuxMapSnapshot> wetness,
                                       std::optional<AuxMapSnapshot> heightmap,
                                       std::optional<PhysicalParamsSnapshot> paramsBefore,
                                       std::optional<PhysicalParamsSnapshot> paramsAfter,
                                       std::optional<uint64_t> beforeGeneration) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded) return;
    const uint64_t layerId = recorded->Id;
    auto unchanged = [](const std::optional<AuxMapSnapshot>& aux) {
        return !aux || LayerOps::SeqEqual(aux->Before, aux->After);
    };
    // An edit whose pixels the layer already shows may pass no after bytes:
    // the entry keeps the bytes before alone and exchanges them with the
    // layer's rectangle on undo and redo, so that, as the two alternate, they
    // always hold the side the layer does not show.
    const bool exchanged = after.empty() && !before.empty();
    if (!exchanged && before == after && unchanged(wetness) && unchanged(heightmap)) return;

    const int64_t bytes = static_cast<int64_t>(before.size() + after.size()) +
                          (wetness ? LayerOps::EstimateAuxSnapshotBytes(*wetness) : 0) +
                          (heightmap ? LayerOps::EstimateAuxSnapshotBytes(*heightmap) : 0) + 256;

    SharedBytes beforePixels, afterPixels;
    std::shared_ptr<Bytes> exchange;
    if (exchanged) {
        exchange = HistoryBuffers->Hold(std::move(before));
        beforePixels = afterPixels = exchange;
    } else {
        beforePixels = HistoryBuffers->Share(std::move(before));
        afterPixels = HistoryBuffers->Share(std::move(after));
    }
    int64_t counted = bytes;
    auto entry = std::make_shared<const RegionEntry>(
        *this, description, counted,
        RegionEntry::Region{layerId, layerIndex, rect, std::move(exchange), std::move(wetness), std::move(heightmap),
                            beforeGeneration},
        RegionEntry::Side{beforePixels, std::move(paramsBefore)}, RegionEntry::Side{afterPixels, std::move(paramsAfter)});
    History.Push(std::move(entry), counted);
    RecordFade(layerIndex, std::move(beforePixels), exchanged ? nullptr : std::move(afterPixels), rect, description,
               exchanged ? std::optional<uint64_t>(recorded->ContentGeneration()) : std::nullopt);
}

void Document::PushDrawSnapshotFull(int32_t layerIndex, Bytes before, std::string description,
                                    std::optional<uint64_t> beforeGeneration) {
    const Layer* layer = LayerAt(Layers, layerIndex);
    if (!layer) return;
    Bytes after = layer->Pixels;
    PushDrawSnapshotFull(layerIndex, std::move(before), std::move(after), std::move(description), beforeGeneration);
}

void Document::PushDrawSnapshotFull(int32_t layerIndex, Bytes before, Bytes after, std::string description,
                                    std::optional<uint64_t> beforeGeneration) {
    const Layer* layer = LayerAt(Layers, layerIndex);
    if (!layer) return;
    // With the layer's size unchanged, the entry keeps only the rectangle
    // that the edit changed.
    const uint64_t pixelCount = static_cast<uint64_t>(layer->Width) * layer->Height;
    if (before.size() == after.size() && before.size() == pixelCount * 4) {
        const PixelRect changed = ChangedBounds(before, after, layer->Width);
        if (changed.IsEmpty()) return;
        if (changed != PixelRect{0, 0, static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height)}) {
            Bytes savedRows = CopyRows(*HistoryBuffers, before, layer->Width, changed);
            Bytes resultRows = CopyRows(*HistoryBuffers, after, layer->Width, changed);
            PushDrawSnapshotSubRect(layerIndex, std::move(savedRows), std::move(resultRows), changed,
                                    std::move(description), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    beforeGeneration);
            return;
        }
    }
    if (before == after) return;
    const uint64_t layerId = layer->Id;
    SharedBytes saved = HistoryBuffers->Share(std::move(before));
    SharedBytes result = HistoryBuffers->Share(std::move(after));
    const int64_t bytes = static_cast<int64_t>(saved->size() + result->size()) + 256;

    auto generations = std::make_shared<SideGenerations>(SideGenerations{beforeGeneration, std::nullopt});
    auto apply = [this, layerId, layerIndex](const Bytes& pixels, std::optional<uint64_t>& left,
                                             std::optional<uint64_t>& restored, LayerList& layers) {
        Layer* target = RecordedLayer(layers, layerId, layerIndex);
        if (!target) return;
        PutBackSide(*target, left, restored, [&] {
            target->Pixels = pixels;
            MarkLayerPixelsChanged(*target);
        });
    };
    PushAction([apply, saved,
                generations](LayerList& layers) { apply(*saved, generations->After, generations->Before, layers); },
               [apply, result, generations](LayerList& layers) {
                   apply(*result, generations->Before, generations->After, layers);
               },
               description, bytes);
    RecordFade(layerIndex, saved, result, std::nullopt, description);
}

void Document::PushLayerGeometrySnapshot(int32_t layerIndex, LayerGeometryState before, LayerGeometryState after,
                                         std::string description) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded) return;
    const uint64_t layerId = recorded->Id;
    const int64_t bytes = LayerOps::EstimateGeometryStateBytes(before) + LayerOps::EstimateGeometryStateBytes(after);
    auto states =
        std::make_shared<const std::pair<LayerGeometryState, LayerGeometryState>>(std::move(before), std::move(after));
    auto apply = [this, layerId, layerIndex](const LayerGeometryState& state, LayerList& layers) {
        Layer* layer = RecordedLayer(layers, layerId, layerIndex);
        if (!layer) return;
        LayerOps::ApplyGeometryState(*layer, state);
        MergeLayerDirtyRect(*layer, 0, 0, layer->Width, layer->Height);
    };
    PushAction([apply, states](LayerList& layers) { apply(states->first, layers); },
               [apply, states](LayerList& layers) { apply(states->second, layers); }, std::move(description), bytes);
}

void Document::PushLayerGeometrySnapshot(int32_t layerIndex, LayerGeometryState before, std::string description) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded) return;
    const uint64_t layerId = recorded->Id;
    const auto mapBytes = [](const std::optional<Bytes>& map) { return map ? static_cast<int64_t>(map->size()) : 0; };
    const int64_t bytes = LayerOps::EstimateGeometryStateBytes(before) + 256 +
                          static_cast<int64_t>(recorded->Pixels.size()) + mapBytes(recorded->WetnessMap) +
                          mapBytes(recorded->Heightmap);
    // Undo and redo alternate, so the held state is always the one the layer
    // does not show.
    auto held = std::make_shared<LayerGeometryState>(std::move(before));
    auto trade = [this, layerId, layerIndex, held](LayerList& layers) {
        Layer* layer = RecordedLayer(layers, layerId, layerIndex);
        if (!layer) return;
        LayerOps::SwapGeometryState(*layer, *held);
        MergeLayerDirtyRect(*layer, 0, 0, layer->Width, layer->Height);
    };
    PushAction(trade, trade, std::move(description), bytes);
}

void Document::PushVectorSnapshot(int32_t layerIndex, std::vector<VectorShape> beforeShapes,
                                  std::vector<VectorShape> afterShapes, std::string description) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded) return;
    const uint64_t layerId = recorded->Id;
    const int64_t bytes =
        LayerOps::EstimateShapesBytes(beforeShapes) + LayerOps::EstimateShapesBytes(afterShapes) + 256;
    auto shapes = std::make_shared<const std::pair<std::vector<VectorShape>, std::vector<VectorShape>>>(
        std::move(beforeShapes), std::move(afterShapes));
    auto apply = [this, layerId, layerIndex](const std::vector<VectorShape>& list, LayerList& layers) {
        Layer* layer = RecordedLayer(layers, layerId, layerIndex);
        if (!layer) return;
        auto* data = std::get_if<VectorData>(&layer->Data);
        if (!data) return;
        // Shapes are values: the copy is deep, and Connectable stays as it is.
        data->Shapes = list;
        MarkLayerPixelsChanged(*layer);
    };
    PushAction([apply, shapes](LayerList& layers) { apply(shapes->first, layers); },
               [apply, shapes](LayerList& layers) { apply(shapes->second, layers); }, std::move(description), bytes);
}

void Document::PushTextSnapshot(uint64_t layerId, const Layer& before, const Layer& after, std::string description) {
    const int64_t bytes = LayerOps::EstimateLayerSnapshotBytes(before) + LayerOps::EstimateLayerSnapshotBytes(after);
    std::shared_ptr<const Layer> savedBefore = Layer::CloneLayer(before);
    std::shared_ptr<const Layer> savedAfter = Layer::CloneLayer(after);
    auto apply = [this, layerId](const Layer& saved, LayerList& layers) {
        LayerOps::RestoreLayerSnapshot(layers, layerId, saved);
        auto restored = FindLayer(layers, layerId);
        if (restored != layers.end()) MarkLayerPixelsChanged(**restored);
    };
    PushAction([apply, savedBefore](LayerList& layers) { apply(*savedBefore, layers); },
               [apply, savedAfter](LayerList& layers) { apply(*savedAfter, layers); }, std::move(description), bytes);
}

void Document::PushTextCreationSnapshot(uint64_t layerId, const Layer& created, std::string description) {
    const int32_t index = LayerIndexById(layerId);
    if (index < 0) return;
    std::shared_ptr<const Layer> stored = Layer::CloneLayer(created);
    const std::optional<uint64_t> previousActive = SavedActiveLayerId;
    auto undo = [this, layerId, previousActive](LayerList& layers) {
        auto it = FindLayer(layers, layerId);
        if (it != layers.end()) layers.erase(it);
        SavedActiveLayerId = previousActive;
    };
    auto redo = [this, layerId, index, stored](LayerList& layers) {
        if (FindLayer(layers, layerId) == layers.end()) {
            const auto at = std::min<size_t>(static_cast<size_t>(index), layers.size());
            layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), Layer::CloneLayer(*stored));
        }
        SavedActiveLayerId = layerId;
    };
    PushAction(std::move(undo), std::move(redo), std::move(description), LayerOps::EstimateLayerSnapshotBytes(*stored));
    SavedActiveLayerId = layerId;
}

void Document::CommitStructureSnapshot(const LayerList& beforeLayers, bool hadActive, uint64_t activeId,
                                       std::string description) {
    auto before = std::make_shared<const LayerList>(LayerOps::CloneLayers(beforeLayers));
    auto after = std::make_shared<const LayerList>(LayerOps::CloneLayers(Layers));
    SetActiveLayerById(hadActive, activeId);
    MarkStructuralChange();
    const int64_t bytes =
        LayerOps::EstimateLayerListSnapshotBytes(*before) + LayerOps::EstimateLayerListSnapshotBytes(*after);
    PushAction([before](LayerList& layers) { layers = LayerOps::CloneLayers(*before); },
               [after](LayerList& layers) { layers = LayerOps::CloneLayers(*after); }, std::move(description), bytes);
    SavedActiveLayerId = hadActive ? std::optional<uint64_t>(activeId) : std::nullopt;
}

}  // namespace zamo
