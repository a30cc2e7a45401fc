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

// Copies rows of a rectangle saved row by row (bytesPerPixel per pixel) into
// a buffer of rows of width pixels. Each row is clipped to the buffer's
// columns, so nothing wraps into a neighbouring row; rows that do not fit in
// either buffer are skipped.
void CopyRectRows(std::span<uint8_t> target, std::span<const uint8_t> saved, const PixelRect& rect, uint32_t width,
                  int64_t bytesPerPixel) {
    if (rect.IsEmpty()) return;
    const int64_t savedRow = (int64_t{rect.X1} - rect.X0) * bytesPerPixel;
    const int64_t x0 = std::max<int64_t>(rect.X0, 0);
    const int64_t x1 = std::min<int64_t>(rect.X1, width);
    if (x0 >= x1) return;
    const int64_t length = (x1 - x0) * bytesPerPixel;
    const int64_t skip = (x0 - rect.X0) * bytesPerPixel;
    // Rows past this one cannot start inside the target; stopping there also
    // keeps the offsets below from overflowing.
    const int64_t lastRow = static_cast<int64_t>(target.size()) / bytesPerPixel / width;
    for (int64_t i = 0; i < int64_t{rect.Y1} - rect.Y0; ++i) {
        const int64_t y = rect.Y0 + i;
        if (y < 0) continue;
        if (y > lastRow) break;
        const int64_t source = savedRow * i + skip;
        const int64_t destination = (x0 + int64_t{width} * y) * bytesPerPixel;
        if (savedRow * (i + 1) > static_cast<int64_t>(saved.size())) break;
        if (destination + length > static_cast<int64_t>(target.size())) break;
        std::memcpy(target.data() + destination, saved.data() + source, static_cast<size_t>(length));
    }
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

Bytes CopyRows(const Bytes& pixels, uint32_t width, const PixelRect& rect) {
    const size_t rowBytes = static_cast<size_t>(rect.Width()) * 4;
    Bytes rows(rowBytes * static_cast<size_t>(rect.Height()));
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

}  // namespace

void Document::PushAction(LayerAction undo, LayerAction redo, std::string description, int64_t bytes) {
    std::shared_ptr<DeclaredMetadataBox> previous = TopDeclaredMetadata;
    const DeclaredMetadataBox before = previous ? *previous : DeclaredMetadataBox{ColorMode, BitsPerChannel};
    auto box = std::make_shared<DeclaredMetadataBox>(DeclaredMetadataBox{ColorMode, BitsPerChannel});
    TopDeclaredMetadata = box;
    std::shared_ptr<const SelectionStates> selection;
    if (NextEntrySelection) {
        for (const auto* mask : {&NextEntrySelection->Before, &NextEntrySelection->After})
            if (*mask) bytes += static_cast<int64_t>((*mask)->size());
        selection = std::make_shared<const SelectionStates>(std::move(*NextEntrySelection));
        NextEntrySelection.reset();
    }

    HistoryManager<LayerList>::Action action;
    action.Undo = [this, previous, before, selection, undo = std::move(undo)](LayerList& layers) {
        ColorMode = before.ColorMode;
        BitsPerChannel = before.BitsPerChannel;
        TopDeclaredMetadata = previous;
        if (undo) undo(layers);
        if (selection) RestoredSelection = selection->Before;
    };
    action.Redo = [this, box, selection, redo = std::move(redo)](LayerList& layers) {
        ColorMode = box->ColorMode;
        BitsPerChannel = box->BitsPerChannel;
        TopDeclaredMetadata = box;
        if (redo) redo(layers);
        if (selection) RestoredSelection = selection->After;
    };
    action.Description = [description = std::move(description)] { return std::optional<std::string>(description); };
    History.Push(std::move(action), bytes);
}

void Document::AmendTopDeclaredMetadata() {
    if (!TopDeclaredMetadata) return;
    TopDeclaredMetadata->ColorMode = ColorMode;
    TopDeclaredMetadata->BitsPerChannel = BitsPerChannel;
}

void Document::RecordFade(int32_t layerIndex, SharedBytes before, SharedBytes after, std::optional<PixelRect> rect,
                          const std::string& description) {
    if (StartsWithIgnoreCase(description, "fade ")) {
        LastFadeOperation.reset();
        return;
    }
    LastFadeOperation = FadeOperation{
        layerIndex, Layers[static_cast<size_t>(layerIndex)]->Id, std::move(before), std::move(after), rect,
        description};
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
    auto unchanged = [](const std::optional<AuxMapSnapshot>& aux) { return !aux || SeqEqual(aux->Before, aux->After); };
    if (before == after && unchanged(wetness) && unchanged(heightmap)) return;

    const int64_t bytes = static_cast<int64_t>(before.size() + after.size()) +
                          (wetness ? EstimateAuxSnapshotBytes(*wetness) : 0) +
                          (heightmap ? EstimateAuxSnapshotBytes(*heightmap) : 0) + 256;

    // A map or the parameters the stroke did not change are not part of the
    // entry (null, absent): undo and redo leave them as they are.
    struct Side {
        SharedBytes Pixels;
        const std::optional<Bytes>* Wetness;
        const std::optional<Bytes>* Heightmap;
        std::optional<PhysicalParamsSnapshot> Params;
    };
    struct Record {
        std::optional<AuxMapSnapshot> Wetness;
        std::optional<AuxMapSnapshot> Heightmap;
        Side Before;
        Side After;
    };
    auto generations = std::make_shared<SideGenerations>(SideGenerations{beforeGeneration, std::nullopt});
    auto record = std::make_shared<Record>();
    record->Wetness = std::move(wetness);
    record->Heightmap = std::move(heightmap);
    record->Before = {std::make_shared<const Bytes>(std::move(before)),
                      record->Wetness ? &record->Wetness->Before : nullptr,
                      record->Heightmap ? &record->Heightmap->Before : nullptr, paramsBefore};
    record->After = {std::make_shared<const Bytes>(std::move(after)),
                     record->Wetness ? &record->Wetness->After : nullptr,
                     record->Heightmap ? &record->Heightmap->After : nullptr, paramsAfter};

    auto apply = [this, layerId, layerIndex, rect](const Side& side, std::optional<uint64_t>& left,
                                                   std::optional<uint64_t>& restored, LayerList& layers) {
        Layer* layer = RecordedLayer(layers, layerId, layerIndex);
        if (!layer) return;
        PutBackSide(*layer, left, restored, [&] {
            RestoreSubrectInto(layer->Pixels, *side.Pixels, rect, layer->Width);
            if (side.Wetness) RestoreAuxMapInto(*layer, *side.Wetness, rect, layer->Width, layer->Height, false);
            if (side.Heightmap) RestoreAuxMapInto(*layer, *side.Heightmap, rect, layer->Width, layer->Height, true);
            if (side.Params) ApplyParams(*layer, *side.Params);
            MarkLayerPixelsChanged(*layer, rect);
        });
    };
    std::shared_ptr<const Record> stored = record;
    PushAction([apply, stored, generations](
                   LayerList& layers) { apply(stored->Before, generations->After, generations->Before, layers); },
               [apply, stored, generations](LayerList& layers) {
                   apply(stored->After, generations->Before, generations->After, layers);
               },
               description, bytes);
    RecordFade(layerIndex, stored->Before.Pixels, stored->After.Pixels, rect, description);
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
            Bytes savedRows = CopyRows(before, layer->Width, changed);
            Bytes resultRows = CopyRows(after, layer->Width, changed);
            PushDrawSnapshotSubRect(layerIndex, std::move(savedRows), std::move(resultRows), changed,
                                    std::move(description), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    beforeGeneration);
            return;
        }
    }
    if (before == after) return;
    const uint64_t layerId = layer->Id;
    auto saved = std::make_shared<const Bytes>(std::move(before));
    auto result = std::make_shared<const Bytes>(std::move(after));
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
    const int64_t bytes = EstimateGeometryStateBytes(before) + EstimateGeometryStateBytes(after);
    auto states =
        std::make_shared<const std::pair<LayerGeometryState, LayerGeometryState>>(std::move(before), std::move(after));
    auto apply = [this, layerId, layerIndex](const LayerGeometryState& state, LayerList& layers) {
        Layer* layer = RecordedLayer(layers, layerId, layerIndex);
        if (!layer) return;
        ApplyGeometryState(*layer, state);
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
    const int64_t bytes = EstimateGeometryStateBytes(before) + 256 + static_cast<int64_t>(recorded->Pixels.size()) +
                          mapBytes(recorded->WetnessMap) + mapBytes(recorded->Heightmap);
    // Undo and redo alternate, so the held state is always the one the layer
    // does not show.
    auto held = std::make_shared<LayerGeometryState>(std::move(before));
    auto trade = [this, layerId, layerIndex, held](LayerList& layers) {
        Layer* layer = RecordedLayer(layers, layerId, layerIndex);
        if (!layer) return;
        SwapGeometryState(*layer, *held);
        MergeLayerDirtyRect(*layer, 0, 0, layer->Width, layer->Height);
    };
    PushAction(trade, trade, std::move(description), bytes);
}

void Document::PushVectorSnapshot(int32_t layerIndex, std::vector<VectorShape> beforeShapes,
                                  std::vector<VectorShape> afterShapes, std::string description) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded) return;
    const uint64_t layerId = recorded->Id;
    const int64_t bytes = EstimateShapesBytes(beforeShapes) + EstimateShapesBytes(afterShapes) + 256;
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
    const int64_t bytes = EstimateLayerSnapshotBytes(before) + EstimateLayerSnapshotBytes(after);
    std::shared_ptr<const Layer> savedBefore = Layer::CloneLayer(before);
    std::shared_ptr<const Layer> savedAfter = Layer::CloneLayer(after);
    auto apply = [this, layerId](const Layer& saved, LayerList& layers) {
        RestoreLayerSnapshot(layers, layerId, saved);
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
    PushAction(std::move(undo), std::move(redo), std::move(description), EstimateLayerSnapshotBytes(*stored));
    SavedActiveLayerId = layerId;
}

void Document::CommitStructureSnapshot(const LayerList& beforeLayers, bool hadActive, uint64_t activeId,
                                       std::string description) {
    auto before = std::make_shared<const LayerList>(CloneLayers(beforeLayers));
    auto after = std::make_shared<const LayerList>(CloneLayers(Layers));
    SetActiveLayerById(hadActive, activeId);
    MarkStructuralChange();
    const int64_t bytes = EstimateLayerListSnapshotBytes(*before) + EstimateLayerListSnapshotBytes(*after);
    PushAction([before](LayerList& layers) { layers = CloneLayers(*before); },
               [after](LayerList& layers) { layers = CloneLayers(*after); }, std::move(description), bytes);
    SavedActiveLayerId = hadActive ? std::optional<uint64_t>(activeId) : std::nullopt;
}

void Document::RestoreSubrectInto(std::span<uint8_t> pixels, std::span<const uint8_t> saved, const PixelRect& rect,
                                  uint32_t layerWidth) {
    CopyRectRows(pixels, saved, rect, layerWidth, 4);
}

void Document::RestoreAuxMapInto(Layer& layer, const std::optional<Bytes>& saved, const std::optional<PixelRect>& rect,
                                 uint32_t width, uint32_t height, bool isHeightmap) {
    std::optional<Bytes>& target = isHeightmap ? layer.Heightmap : layer.WetnessMap;
    if (!saved) {
        target.reset();
        return;
    }
    if (!rect) {
        target = *saved;
        return;
    }
    const uint64_t size = static_cast<uint64_t>(width) * height;
    if (!target || target->size() != size) {
        // A map is one byte per layer pixel, so it is never larger than the
        // largest pixel buffer.
        if (size > Layer::MaxPixelBytes) return;
        target = Bytes(static_cast<size_t>(size), 0);
    }
    CopyRectRows(*target, *saved, *rect, width, 1);
}

void Document::ApplyParams(Layer& layer, const PhysicalParamsSnapshot& params) {
    layer.ImpastoDepth = params.ImpastoDepth;
    layer.ImpastoAngle = params.ImpastoAngle;
    layer.ImpastoAltitude = params.ImpastoAltitude;
    layer.DryingHalfLifeSecs = params.DryingHalfLifeSecs;
    layer.WetnessUpdatedUnixMs = params.WetnessUpdatedUnixMs;
}

void Document::ApplyGeometryState(Layer& layer, const LayerGeometryState& state) {
    layer.Width = state.Geometry.Width;
    layer.Height = state.Geometry.Height;
    layer.OffsetX = state.Geometry.OffsetX;
    layer.OffsetY = state.Geometry.OffsetY;
    layer.Pixels = state.Pixels;
    layer.WetnessMap = state.WetnessMap;
    layer.Heightmap = state.Heightmap;
    layer.EffectShape = state.EffectShape;
    layer.ShapeStroke = state.ShapeStroke;
    layer.MarkContentChanged();
    // A move or a transform put back or done again: planes that belonged to
    // the state's pixels belong to them again.
    if (state.Generation) layer.CarryEffectShape(*state.Generation);
    layer.EffectCache.Invalidate();
}

void Document::SwapGeometryState(Layer& layer, LayerGeometryState& state) {
    LayerGeometrySnapshot& g = state.Geometry;
    std::swap(layer.Width, g.Width);
    std::swap(layer.Height, g.Height);
    std::swap(layer.OffsetX, g.OffsetX);
    std::swap(layer.OffsetY, g.OffsetY);
    // The layer's bytes move out unless a snapshot shares them.
    std::vector<uint8_t> shown = std::move(layer.Pixels);
    layer.Pixels = std::move(state.Pixels);
    state.Pixels = std::move(shown);
    layer.WetnessMap.swap(state.WetnessMap);
    layer.Heightmap.swap(state.Heightmap);
    layer.EffectShape.swap(state.EffectShape);
    layer.ShapeStroke.swap(state.ShapeStroke);
    const std::optional<uint64_t> restored = std::exchange(state.Generation, layer.ContentGeneration());
    layer.MarkContentChanged();
    if (restored) layer.CarryEffectShape(*restored);
    layer.EffectCache.Invalidate();
}

void Document::RestoreLayerSnapshot(LayerList& layers, uint64_t layerId, const Layer& saved) {
    auto it = FindLayer(layers, layerId);
    if (it == layers.end()) return;
    *it = Layer::CloneLayer(saved);
    (*it)->RenewContentGeneration();
}

bool Document::SeqEqual(const std::optional<Bytes>& a, const std::optional<Bytes>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

}  // namespace zamo
