/*
 * Turns finished edits into history entries: pixel, geometry, vector, text and whole-list changes
 * each become an undo and a redo that are pushed onto History. The recording methods run once the
 * document already shows the result, and several read the layer's present state as the side after.
 * Whole-buffer pixel edits are first narrowed to the changed rectangle and passed on to the
 * rectangle method. Pixel edits also refresh LastFadeOperation through RecordFade, after their
 * entry is pushed. The closures look their layer up again by its id at each run, because other
 * entries replace layer objects with clones.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Unicode.h"
#include "document/Document.h"
#include "document/DocumentEntries.h"
#include "document/LayerStackAction.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

// Gives end() when no layer has the id, so callers compare before they dereference or erase.
LayerList::iterator FindLayer(LayerList& layers, uint64_t id) {
    return std::find_if(layers.begin(), layers.end(), [id](const auto& layer) { return layer->Id == id; });
}

// The smallest rectangle holding every pixel that differs between two
// buffers of rows of width pixels (empty when none does).
PixelRect ChangedBounds(const Bytes& before, const Bytes& after, uint32_t width) {
    const size_t rowBytes = size_t{width} * 4;
    // A zero width would otherwise divide by zero on the next line.
    if (rowBytes == 0) return {};
    // The row count comes from before alone, so after must be at least as long;
    // PushDrawSnapshotFull checks that the sizes are equal first.
    const size_t rows = before.size() / rowBytes;
    auto rowDiffers = [&](size_t y) {
        return std::memcmp(before.data() + y * rowBytes, after.data() + y * rowBytes, rowBytes) != 0;
    };
    size_t top = 0;
    while (top < rows && !rowDiffers(top)) ++top;
    if (top == rows) return {};
    // This scan needs no lower limit: row top is known to differ, so it stops at top + 1 at the
    // latest.
    size_t bottom = rows;
    while (!rowDiffers(bottom - 1)) --bottom;
    // The edges start crossed and each row can only widen them. With width 10, row 3 differing in
    // pixels 4 to 6 and row 5 in pixel 2, row 3 gives left 4 and right 7, row 5 moves left to 2,
    // and the result is {2, 3, 7, 6}, with right and bottom exclusive.
    size_t left = width, right = 0;
    for (size_t y = top; y < bottom; ++y) {
        const uint8_t* a = before.data() + y * rowBytes;
        const uint8_t* b = after.data() + y * rowBytes;
        // The scan ends at left, since a difference further right cannot move that edge.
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

// Packs the rows of rect without gaps, so the result has its own stride; rect must lie inside the
// buffer. For width 10 and rect {2, 3, 7, 6} it takes 60 bytes, and row 4 is read from byte (4 *
// 10 + 2) * 4 = 168 and written at byte 20.
Bytes CopyRows(HistoryBufferPool& pool, const Bytes& pixels, uint32_t width, const PixelRect& rect) {
    const size_t rowBytes = static_cast<size_t>(rect.Width()) * 4;
    Bytes rows = pool.Take(rowBytes * static_cast<size_t>(rect.Height()));
    for (int64_t y = rect.Y0; y < rect.Y1; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y - rect.Y0) * rowBytes,
                    pixels.data() + (static_cast<size_t>(y) * width + static_cast<size_t>(rect.X0)) * 4, rowBytes);
    return rows;
}

}  // namespace

// The general route for entries made of two closures. Each must cope with its layer being absent
// from the list it is given.
void Document::PushAction(LayerAction undo, LayerAction redo, std::string description, int64_t bytes) {
    auto entry = MakeEntry<const StepsEntry>(*this, std::move(description), bytes, std::move(undo), std::move(redo));
    History.Push(std::move(entry), bytes);
}

// Rewrites the colour mode and bit depth held by the record in place, without pushing an entry;
// with no such record it does nothing.
void Document::AmendTopDeclaredMetadata() {
    if (!TopDeclaredMetadata) return;
    TopDeclaredMetadata->ColorMode = ColorMode;
    TopDeclaredMetadata->BitsPerChannel = BitsPerChannel;
}

// Keeps the latest pixel edit in one of three forms: both buffers, the before buffer with a
// generation, or an inverse edit with a generation and null buffers. An absent rect means that the
// buffers cover the whole layer. layerIndex is used unchecked, so callers must have found the
// layer first.
void Document::RecordFade(int32_t layerIndex, SharedBytes before, SharedBytes after, std::optional<PixelRect> rect,
                          const std::string& description, std::optional<uint64_t> afterGeneration,
                          const std::shared_ptr<const ISelfInverseEdit>& inverse) {
    // A record's name never starts with "fade ": the name it has needs no
    // look.
    const bool renamed = !LastFadeOperation || LastFadeOperation->Description != description;
    // A fade is not itself kept as the operation to fade: "Fade Blur" after "Blur" has a new name
    // with this prefix, so the record is dropped. The next "Blur" then starts a fresh record.
    if (renamed && StartsWithIgnoreCase(description, "fade ")) {
        LastFadeOperation.reset();
        return;
    }
    // Written over the record before: the same edit made again (a filter
    // over the same selection) keeps its name and its edit as they are.
    FadeOperation& fade = LastFadeOperation ? *LastFadeOperation : LastFadeOperation.emplace();
    fade.LayerIndex = layerIndex;
    fade.LayerId = Layers[static_cast<size_t>(layerIndex)]->Id;
    fade.Before = std::move(before);
    fade.After = std::move(after);
    fade.Rect = rect;
    if (renamed) fade.Description = description;
    fade.AfterGeneration = afterGeneration;
    if (fade.Inverse != inverse) fade.Inverse = inverse;
}

// Both buffers hold just the rows of rect, packed as CopyRows leaves them. They are taken by value
// and end up owned by the entry and the fade record together.
void Document::PushDrawSnapshotSubRect(int32_t layerIndex, Bytes before, Bytes after, PixelRect rect,
                                       std::string description, std::optional<AuxMapSnapshot> wetness,
                                       std::optional<AuxMapSnapshot> heightmap,
                                       std::optional<PhysicalParamsSnapshot> paramsBefore,
                                       std::optional<PhysicalParamsSnapshot> paramsAfter,
                                       std::optional<uint64_t> beforeGeneration) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded) return;
    const uint64_t layerId = recorded->Id;
    // A missing snapshot counts as unchanged, so an edit of the wetness or height map alone still
    // gets its entry.
    auto unchanged = [](const std::optional<AuxMapSnapshot>& aux) {
        return !aux || LayerOps::SeqEqual(aux->Before, aux->After);
    };
    // An edit whose pixels the layer already shows may pass no after bytes:
    // the entry keeps the bytes before alone and exchanges them with the
    // layer's rectangle on undo and redo, so that, as the two alternate, they
    // always hold the side the layer does not show.
    const bool exchanged = after.empty() && !before.empty();
    // The parameter snapshots take no part in this test. Two empty buffers also compare equal
    // here, which leaves the maps to decide.
    if (!exchanged && before == after && unchanged(wetness) && unchanged(heightmap)) return;

    // Sizes are read before the buffers are moved away below. A 5 by 3 rectangle without maps
    // counts 60 + 60 + 256 = 376 bytes with both sides, and 316 when exchanged.
    const int64_t bytes = static_cast<int64_t>(before.size() + after.size()) +
                          (wetness ? LayerOps::EstimateAuxSnapshotBytes(*wetness) : 0) +
                          (heightmap ? LayerOps::EstimateAuxSnapshotBytes(*heightmap) : 0) + 256;

    SharedBytes beforePixels, afterPixels;
    // Stays null when the two sides are kept separately.
    std::shared_ptr<Bytes> exchange;
    if (exchanged) {
        exchange = HistoryBuffers->Hold(std::move(before));
        // Both sides point to the one buffer, so a write through exchange changes what either of
        // them reads.
        beforePixels = afterPixels = exchange;
    } else {
        beforePixels = HistoryBuffers->Share(std::move(before));
        afterPixels = HistoryBuffers->Share(std::move(after));
    }
    int64_t counted = bytes;
    // The pixel pointers are copied into the sides, not moved, because RecordFade still needs them
    // after the push.
    auto entry = MakeEntry<const RegionEntry>(*this, description, counted,
                                              RegionEntry::Region{{layerId, layerIndex, rect, beforeGeneration},
                                                                  std::move(exchange),
                                                                  std::move(wetness),
                                                                  std::move(heightmap)},
                                              RegionEntry::Side{beforePixels, std::move(paramsBefore)},
                                              RegionEntry::Side{afterPixels, std::move(paramsAfter)});
    History.Push(std::move(entry), counted);
    // An exchanged edit has no separate after bytes to give, so the layer's present content
    // generation is recorded instead. The fade record shares its before buffer with the entry, and
    // an undo changes what that buffer holds.
    RecordFade(layerIndex, std::move(beforePixels), exchanged ? nullptr : std::move(afterPixels), rect, description,
               exchanged ? std::optional<uint64_t>(recorded->ContentGeneration()) : std::nullopt);
}

// For an edit that undoes itself when applied again: the entry needs the edit and its rectangle
// but no pixels. Nothing is compared, so a call that passes the guard makes an entry even if no
// pixel changed.
void Document::PushDrawSnapshotSubRect(int32_t layerIndex, PixelRect rect,
                                       const std::shared_ptr<const ISelfInverseEdit>& edit,
                                       const std::string& description, std::optional<uint64_t> beforeGeneration) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded || !edit || rect.IsEmpty()) return;
    int64_t counted = edit->Bytes() + 256;
    auto entry = MakeEntry<const SelfInverseEntry>(*this, description, counted, recorded->Id, layerIndex, rect,
                                                   beforeGeneration, edit);
    History.Push(std::move(entry), counted);
    RecordFade(layerIndex, nullptr, nullptr, rect, description, recorded->ContentGeneration(), edit);
}

// Call this after the edit, because the layer's present pixels are taken as the result. They are
// copied, since the layer goes on using them.
void Document::PushDrawSnapshotFull(int32_t layerIndex, Bytes before, std::string description,
                                    std::optional<uint64_t> beforeGeneration) {
    const Layer* layer = LayerAt(Layers, layerIndex);
    if (!layer) return;
    Bytes after = layer->Pixels;
    PushDrawSnapshotFull(layerIndex, std::move(before), std::move(after), std::move(description), beforeGeneration);
}

// Equal buffers make no entry, a partial change is stored as a rectangle, and the rest keeps both
// buffers whole.
void Document::PushDrawSnapshotFull(int32_t layerIndex, Bytes before, Bytes after, std::string description,
                                    std::optional<uint64_t> beforeGeneration) {
    const Layer* layer = LayerAt(Layers, layerIndex);
    if (!layer) return;
    // With the layer's size unchanged, the entry keeps only the rectangle
    // that the edit changed.
    const uint64_t pixelCount = static_cast<uint64_t>(layer->Width) * layer->Height;
    // Both buffers must fit the layer's present size, as the helpers find rows by its width.
    if (before.size() == after.size() && before.size() == pixelCount * 4) {
        const PixelRect changed = ChangedBounds(before, after, layer->Width);
        if (changed.IsEmpty()) return;
        // When the whole layer changed, cropping would only copy everything, so the buffers are
        // kept as they are.
        if (changed != PixelRect{0, 0, static_cast<int32_t>(layer->Width), static_cast<int32_t>(layer->Height)}) {
            // On a 1000 by 1000 layer, a 10 by 10 change keeps 400 bytes a side instead of
            // 4,000,000.
            Bytes savedRows = CopyRows(*HistoryBuffers, before, layer->Width, changed);
            Bytes resultRows = CopyRows(*HistoryBuffers, after, layer->Width, changed);
            PushDrawSnapshotSubRect(layerIndex, std::move(savedRows), std::move(resultRows), changed,
                                    std::move(description), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    beforeGeneration);
            return;
        }
    }
    // Buffers of the layer's size were already settled by the changed rectangle; this catches
    // equal ones of another size.
    if (before == after) return;
    const uint64_t layerId = layer->Id;
    SharedBytes saved = HistoryBuffers->Share(std::move(before));
    SharedBytes result = HistoryBuffers->Share(std::move(after));
    const int64_t bytes = static_cast<int64_t>(saved->size() + result->size()) + 256;

    // Undo and redo share this pair by reference and pass it in opposite order, so what one run
    // stores is there for the next.
    auto generations = std::make_shared<SideGenerations>(SideGenerations{beforeGeneration, std::nullopt});
    // The closure captures this, so the entry must not outlive the document.
    auto apply = [this, layerId, layerIndex](const Bytes& pixels, std::optional<uint64_t>& left,
                                             std::optional<uint64_t>& restored, LayerList& layers) {
        Layer* target = RecordedLayer(layers, layerId, layerIndex);
        if (!target) return;
        PutBackSide(*target, left, restored, [&] {
            // Copied, not moved, because the same entry can be undone and redone repeatedly.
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

// Keeps both states, so undo and redo each apply a fixed one; the overload below keeps a single
// state and trades it.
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
        // The size is read after the state is put back, so the dirty rectangle matches the layer
        // as it now stands.
        MergeLayerDirtyRect(*layer, 0, 0, layer->Width, layer->Height);
    };
    PushAction([apply, states](LayerList& layers) { apply(states->first, layers); },
               [apply, states](LayerList& layers) { apply(states->second, layers); }, std::move(description), bytes);
}

// Call this after the change: the layer itself holds the other side.
void Document::PushLayerGeometrySnapshot(int32_t layerIndex, LayerGeometryState before, std::string description) {
    const Layer* recorded = LayerAt(Layers, layerIndex);
    if (!recorded) return;
    const uint64_t layerId = recorded->Id;
    const auto mapBytes = [](const std::optional<Bytes>& map) { return map ? static_cast<int64_t>(map->size()) : 0; };
    // After an undo the held state is what the layer shows now, so the present pixels and maps are
    // counted along with the state before.
    const int64_t bytes = LayerOps::EstimateGeometryStateBytes(before) + 256 +
                          static_cast<int64_t>(recorded->Pixels.size()) + mapBytes(recorded->WetnessMap) +
                          mapBytes(recorded->Heightmap);
    // Undo and redo alternate, so the held state is always the one the layer
    // does not show.
    auto held = std::make_shared<LayerGeometryState>(std::move(before));
    // PushAction receives two copies of this closure, and the shared pointer makes both trade the
    // same state. Captured by value, undo and redo would each hold their own and drift apart.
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
        // Gives null if the layer no longer holds vector data, and the step then leaves it alone.
        auto* data = std::get_if<VectorData>(&layer->Data);
        if (!data) return;
        // Shapes are values: the copy is deep, and Connectable stays as it is.
        data->Shapes = list;
        MarkLayerPixelsChanged(*layer);
    };
    PushAction([apply, shapes](LayerList& layers) { apply(shapes->first, layers); },
               [apply, shapes](LayerList& layers) { apply(shapes->second, layers); }, std::move(description), bytes);
}

// Clones both layers, so later edits to the originals cannot reach the entry. The layer is found
// by its id alone, with no index to fall back on.
void Document::PushTextSnapshot(uint64_t layerId, const Layer& before, const Layer& after, std::string description) {
    const int64_t bytes = LayerOps::EstimateLayerSnapshotBytes(before) + LayerOps::EstimateLayerSnapshotBytes(after);
    std::shared_ptr<const Layer> savedBefore = Layer::CloneLayer(before);
    std::shared_ptr<const Layer> savedAfter = Layer::CloneLayer(after);
    auto apply = [this, layerId](const Layer& saved, LayerList& layers) {
        LayerOps::RestoreLayerSnapshot(layers, layerId, saved);
        // Looked up after the restore, so that the layer marked is the one the list then holds.
        auto restored = FindLayer(layers, layerId);
        if (restored != layers.end()) MarkLayerPixelsChanged(**restored);
    };
    PushAction([apply, savedBefore](LayerList& layers) { apply(*savedBefore, layers); },
               [apply, savedAfter](LayerList& layers) { apply(*savedAfter, layers); }, std::move(description), bytes);
}

// The layer must already be in the document, since its index is recorded for redo; an unknown id
// records nothing.
void Document::PushTextCreationSnapshot(uint64_t layerId, const Layer& created, std::string description) {
    const int32_t index = LayerIndexById(layerId);
    if (index < 0) return;
    std::shared_ptr<const Layer> stored = Layer::CloneLayer(created);
    // Read before the last line of the method overwrites it, so undo can return to the layer
    // active before.
    const std::optional<uint64_t> previousActive = SavedActiveLayerId;
    auto undo = [this, layerId, previousActive](LayerList& layers) {
        auto it = FindLayer(layers, layerId);
        if (it != layers.end()) layers.erase(it);
        SavedActiveLayerId = previousActive;
    };
    auto redo = [this, layerId, index, stored](LayerList& layers) {
        // A layer with this id already in the list is kept, which prevents a duplicate.
        if (FindLayer(layers, layerId) == layers.end()) {
            // The list may be shorter than when the layer was made: index 5 in a list of 3 becomes
            // 3, the end.
            const auto at = std::min<size_t>(static_cast<size_t>(index), layers.size());
            // A fresh clone goes in, so later edits to it leave the stored layer intact for
            // another redo.
            layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), Layer::CloneLayer(*stored));
        }
        SavedActiveLayerId = layerId;
    };
    PushAction(std::move(undo), std::move(redo), std::move(description), LayerOps::EstimateLayerSnapshotBytes(*stored));
    SavedActiveLayerId = layerId;
}

// Expects Layers to hold the result already and beforeLayers to be a copy from before the edit, as
// ReparentLayer does.
void Document::CommitStructureSnapshot(const LayerList& beforeLayers, bool hadActive, uint64_t activeId,
                                       std::string description) {
    // The edits that commit a snapshot leave the active layer to it: the one
    // recorded is still the one before them, unless the history left it
    // naming a layer that was gone; then the index tells it.
    std::optional<uint64_t> previousActive = SavedActiveLayerId;
    // If the saved id is 7 and no layer before had it, an ActiveLayerIndex of 2 gives the id of
    // beforeLayers[2]; an index outside that list gives none.
    const auto recorded = [&](uint64_t id) {
        return std::any_of(beforeLayers.begin(), beforeLayers.end(),
                           [id](const auto& layer) { return layer->Id == id; });
    };
    if (!previousActive || !recorded(*previousActive))
        previousActive = ActiveLayerIndex >= 0 && static_cast<size_t>(ActiveLayerIndex) < beforeLayers.size()
                             ? std::optional<uint64_t>(beforeLayers[static_cast<size_t>(ActiveLayerIndex)]->Id)
                             : std::nullopt;
    auto before = std::make_shared<const LayerList>(LayerOps::CloneLayers(beforeLayers));
    auto after = std::make_shared<const LayerList>(LayerOps::CloneLayers(Layers));
    // Must follow the choice of previousActive, which may still need the old ActiveLayerIndex.
    SetActiveLayerById(hadActive, activeId);
    MarkStructuralChange();
    const int64_t bytes =
        LayerOps::EstimateLayerListSnapshotBytes(*before) + LayerOps::EstimateLayerListSnapshotBytes(*after);
    // Each run hands out new clones, so edits made afterwards cannot alter the stored lists.
    PushLayerStackAction(
        *this, [before](LayerList& layers) { layers = LayerOps::CloneLayers(*before); },
        [after](LayerList& layers) { layers = LayerOps::CloneLayers(*after); }, std::move(description), bytes,
        previousActive);
}

}  // namespace zamo
