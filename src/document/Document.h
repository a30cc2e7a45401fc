#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Guid.h"
#include "document/Artboard.h"
#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"
#include "document/DocumentFormatKind.h"
#include "document/DocumentGuides.h"
#include "document/DocumentNotes.h"
#include "document/DocumentPaths.h"
#include "document/DocumentSlices.h"
#include "document/FadeOperation.h"
#include "document/HistoryBufferPool.h"
#include "document/HistoryManager.h"
#include "document/Layer.h"
#include "document/LayerIdIndex.h"
#include "document/LayerOps.h"
#include "document/LayerSnapshots.h"
#include "document/NamedSelectionStore.h"
#include "document/PixelRect.h"
#include "document/PsdRoundTripPayload.h"
#include "document/VectorShape.h"

namespace zamo {

// One open image: its canvas, its flat layer list (bottom to top; each
// group's subtree contiguous and in post-order, the group after its
// descendants), the active layer, artboards and document-level records, the
// dirty state that drives recompositing, and the undo history.
//
// Used from one thread at a time. History entries refer back to the document,
// so a document never moves: the engine holds it by pointer.
class Document {
public:
    // The declared colour mode and depth that ride along with a history entry.
    struct DeclaredMetadataBox {
        ::zamo::ColorMode ColorMode = ::zamo::ColorMode::Rgb;
        ::zamo::BitsPerChannel BitsPerChannel = ::zamo::BitsPerChannel::Eight;
    };

    using LayerAction = std::function<void(LayerList&)>;

    static constexpr int32_t HistoryMaxEntries = 128;
    static constexpr int64_t HistoryByteBudget = 536870912;

    // A canvas of width x height with one canvas-sized "Background" layer,
    // opaque white or transparent, active, and the default artboard. Negative
    // sizes are refused with an argument-out-of-range error.
    Document(std::string name, int32_t width, int32_t height, bool transparent);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Canvas and identity.
    std::string Name;
    int32_t Width = 0;
    int32_t Height = 0;
    float ResolutionPpi = 72;
    ::zamo::ColorMode ColorMode = ::zamo::ColorMode::Rgb;
    ::zamo::BitsPerChannel BitsPerChannel = ::zamo::BitsPerChannel::Eight;
    DocumentFormatKind SourceFormat = DocumentFormatKind::Zamo;
    bool HasKraRoundTrip = false;

    // Layers. ActiveLayerIndex may be out of range (an empty list).
    LayerList Layers;
    int32_t ActiveLayerIndex = 0;
    // The active layer as history entries remember it; the index is derived
    // from it after every undo, redo or history jump.
    std::optional<uint64_t> SavedActiveLayerId;
    // The layers chosen together in the layers panel, the active one among
    // them. An edit of the stack gives back the choice on either side of it
    // (PushLayerStackAction): its undo the layers chosen before it, its redo
    // those after it.
    std::vector<uint64_t> ChosenLayerIds;

    // Document-level records. Artboards is never empty; its first element is
    // the default artboard.
    std::vector<Artboard> Artboards;
    std::optional<DocumentGuides> Guides;
    std::optional<DocumentPaths> Paths;
    std::optional<DocumentSlices> Slices;
    // Colour entries of an indexed-colour source.
    std::vector<std::vector<uint8_t>> Palette;
    // Name to value, in insertion order; names are unique.
    std::vector<std::pair<std::string, std::string>> Variables;
    // The annotation notes, replaced as a whole (never changed in place), so
    // a duplicate shares them; none when the document has none.
    std::shared_ptr<const PsdNotes> Notes;
    // Import-only records: only an import sets them and nothing changes them
    // in place, so a duplicate shares them. The PSD document-level
    // round-trip list goes back into the next PSD export; the ICC profile is
    // the one the imported file embedded.
    std::shared_ptr<const PsdDocumentRoundTripList> PsdDocumentRoundTrip;
    std::shared_ptr<const std::vector<uint8_t>> ImportedIccProfile;

    // State of change. DirtyRect and EffectDirtyRect are canvas pixels;
    // LayerDirtyRects are in each layer's own pixels. After every move
    // through the history Modified says whether the document differs from
    // its file: whether the history left the node the file holds, or a
    // change outside the history was made.
    bool Dirty = false;
    bool Modified = false;
    // A change no history entry records (a layer's opacity, say) was made
    // since the last save: no step of the history is what the file holds, so
    // every move through it leaves the document modified.
    bool ChangedOutsideHistory = false;
    uint64_t ChangeCounter = 0;
    std::optional<PixelRect> DirtyRect;
    std::optional<PixelRect> EffectDirtyRect;
    std::map<uint64_t, PixelRect> LayerDirtyRects;
    std::optional<FadeOperation> LastFadeOperation;

    // History over the layer list, and the declared metadata of its newest
    // entry.
    HistoryManager<LayerList> History{HistoryMaxEntries, HistoryByteBudget};
    std::shared_ptr<DeclaredMetadataBox> TopDeclaredMetadata;
    // The pixel entries' buffers, recycled from the entries the history
    // drops; edits take the buffers they record from it.
    std::shared_ptr<HistoryBufferPool> HistoryBuffers = std::make_shared<HistoryBufferPool>();

    // The engine keeps the selection (one byte per canvas pixel, or none);
    // an entry that changes the canvas or moves the selection carries it, so
    // that undo and redo bring back the selection that fits the pixels.
    struct SelectionStates {
        std::optional<std::vector<uint8_t>> Before;
        std::optional<std::vector<uint8_t>> After;
        // The selections saved by name, when the change carried them.
        std::optional<NamedSelectionStore> NamedBefore;
        std::optional<NamedSelectionStore> NamedAfter;
    };
    // Taken by the next PushAction for the entry it records.
    std::optional<SelectionStates> NextEntrySelection;
    // Left by the undo (Before) or redo (After) of an entry that carries a
    // selection, for the engine to take over; the last one applied wins.
    std::optional<std::optional<std::vector<uint8_t>>> RestoredSelection;
    std::optional<NamedSelectionStore> RestoredNamedSelections;

    // Lookups; none changes anything, none throws.
    Layer* ActiveLayerRef() const;
    std::optional<uint64_t> ActiveLayerId() const;
    const Layer* GetLayerById(uint64_t id) const;
    Layer* GetLayerByIdMut(uint64_t id);
    int32_t LayerIndexById(uint64_t id) const;
    const Artboard* DefaultArtboard() const;
    // Name, with " ●" when there are unsaved changes.
    std::string TabLabel() const;
    // The list range [first, second) of the layer's subtree, the layer last;
    // LayerNotFound for an id no layer has.
    std::pair<int32_t, int32_t> SubtreeRange(uint64_t id) const;
    // True when id is ancestorId or lies below it.
    bool LayerIsDescendantOf(uint64_t id, uint64_t ancestorId) const;

    // Active layer.
    void SetActiveLayer(int32_t index);
    void SetActiveLayerById(bool hasId, uint64_t id);
    void NormalizeActiveLayer();

    // Ids: the counter is shared by all documents of the process.
    uint64_t AllocateLayerId();
    // The id the shared counter hands out next.
    static uint64_t PeekNextLayerId();

    // Dirty state.
    void ExpandDirty(uint32_t x, uint32_t y, float radius);
    // `marked`, a layer whose change within the rectangle MarkLayerPixelsChanged
    // has marked already, holds its share when it is the active layer.
    void ExpandDirtyRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t pad,
                         const Layer* marked = nullptr);
    void InvalidateFullEffectOutput();
    void MarkStructuralChange();
    void ClearDirty();
    // A change of the layer's pixels within rect (layer pixels): marks the
    // layer Dirty, invalidates its effect cache and merges the rectangle,
    // clipped to the layer, into LayerDirtyRects.
    void MarkLayerPixelsChanged(Layer& layer, const PixelRect& rect);
    // The same for the whole layer.
    void MarkLayerPixelsChanged(Layer& layer);

    // Hierarchy: throws DurvLayerHierarchyException on the first fault.
    void ValidateLayerHierarchy() const;

    // Links (no history entry, no dirty marking).
    std::optional<Guid> LinkLayers(std::span<const uint64_t> ids);
    bool UnlinkLayer(uint64_t id);

    // Artboards: throws InvalidOperationError on the first fault.
    void ValidateArtboards() const;

    // Structural edits, one history entry each. New layers are canvas-sized,
    // appended at the top and made active; their redo inserts a fresh copy of
    // the recorded layer, so later unrecorded edits never reach the history.
    // kind: 0 raster, 1 vector, 2 text (anything else raster).
    uint64_t AddLayerInternal(const std::string& name, int32_t kind);
    uint64_t AddLayerFromTemplate(const Layer& layer, std::string description);
    // Inserts the layer at the list position (clamped to the list) with a new
    // id and makes it active; undo removes it again and reactivates the
    // layer that was active, redo puts a fresh copy back.
    uint64_t InsertLayerAt(std::shared_ptr<Layer> layer, int32_t index, std::string description);
    uint64_t AddGroup(const std::string& name);
    // draw, when given, paints the new layer's shapes into its pixels before
    // the layer is recorded, so that a redo brings the layer back drawn.
    uint64_t AddVectorLayerWithShapes(std::string name, std::vector<VectorShape> shapes, std::string description,
                                      const std::function<void(Layer&)>& draw = {});
    uint64_t AddVectorLayerWithShape(std::string name, VectorShape shape, std::string description,
                                     const std::function<void(Layer&)>& draw = {});
    // Removes the layer with its subtree; throws DurvLayerHierarchyException
    // on a broken list or an unknown id.
    bool DeleteLayerById(uint64_t id);
    // Replaces every layer by one raster layer of the canvas-sized composite;
    // false when the list is empty or pixels is not Width x Height x 4 bytes.
    bool FlattenLayers(std::vector<uint8_t> pixels, std::string name);
    // Whether MergeLayers merged, and when the hierarchy refused, why (an
    // English status text; empty for every other refusal).
    struct MergeResult {
        bool Merged = false;
        std::string Refusal;
        explicit operator bool() const { return Merged; }
    };
    static constexpr std::string_view MergeAcrossGroupsRefusal = "Layers of different groups cannot be merged.";
    static constexpr std::string_view MergePartOfGroupRefusal =
        "A group can only be merged together with all of its layers.";
    // Replaces the distinct layers of ids by one raster layer of the given
    // canvas-sized composite, placed where the lowest of them was, under
    // their common parent, as one history entry of that description. Refuses
    // fewer than two ids, a pixel buffer of the wrong size, ids no layer has,
    // and a merge that would split a group (a group without all of its
    // descendants, or layers of different parents); throws
    // DurvLayerHierarchyException on a broken list. With clipped set the
    // merged layer is clipped to the layer below it, as the merged ones were.
    MergeResult MergeLayers(std::span<const uint64_t> ids, std::vector<uint8_t> pixels, std::string name,
                            std::string description = "Merge Visible", bool clipped = false);
    // Moves the layer's subtree to the top of the group newParentId, or of
    // the root level; false when that changes nothing or is impossible.
    bool ReparentLayer(uint64_t id, std::optional<uint64_t> newParentId, std::string description);
    void SetLayerVisible(int32_t index, bool visible);
    // Width and height are refused with an argument-out-of-range error when 0
    // or beyond the 32-bit signed range of an artboard.
    Guid AddArtboard(std::string name, int32_t x, int32_t y, uint32_t width, uint32_t height);
    // Moves the artboard's layers to targetId (absent: the default artboard);
    // false for an unknown or only artboard or an unusable target.
    bool RemoveArtboard(const Guid& id, std::optional<Guid> targetId);

    // The global light angle: that of the first layer that carries one, else
    // 120. Setting it stores the angle reduced into [0, 360) on that layer (or
    // the bottom layer) and invalidates every layer's effect cache.
    float GlobalLightAngle() const;
    void SetGlobalLightAngle(float degrees);

    // History entry points.
    void Undo();
    void Redo();
    void JumpToHistory(int32_t index);
    bool RestoreHistorySnapshot(int32_t snapshotId);
    // Forgets the history together with the declared metadata and the fade
    // record that belong to its entries, as when a file replaces the content.
    void ClearHistory();

    // The one door for undoable changes: undo and redo act on the layer list;
    // the declared colour mode and depth are restored along with them.
    void PushAction(LayerAction undo, LayerAction redo, std::string description, int64_t bytes);
    // Folds the current colour mode and depth into the newest entry.
    void AmendTopDeclaredMetadata();

    // Snapshots of edits the engine has already made. Each entry finds its
    // layer by the id of the layer at layerIndex when it was pushed, and by
    // layerIndex only when no layer has that id any more.
    // beforeGeneration, when the caller knows it, is the layer's content
    // generation when the before pixels were taken: undoing the edit then
    // gives the layer back the effect shape and shape stroke those pixels had
    // (the edit left them behind), and redoing it after an undo those of the
    // after pixels. Without it they stay behind.
    // PushDrawSnapshotSubRect records the pixels of a rectangle before and
    // after the edit; with no after bytes (an edit the layer shows, which
    // changed the rectangle) the entry keeps the one buffer of the bytes
    // before and exchanges it with the layer's rectangle on undo and redo,
    // and a fade of the edit reads the layer for the side after.
    void PushDrawSnapshotSubRect(int32_t layerIndex, std::vector<uint8_t> before, std::vector<uint8_t> after,
                                 PixelRect rect, std::string description,
                                 std::optional<AuxMapSnapshot> wetness = std::nullopt,
                                 std::optional<AuxMapSnapshot> heightmap = std::nullopt,
                                 std::optional<PhysicalParamsSnapshot> paramsBefore = std::nullopt,
                                 std::optional<PhysicalParamsSnapshot> paramsAfter = std::nullopt,
                                 std::optional<uint64_t> beforeGeneration = std::nullopt);
    // Given an edit the layer shows that is its own inverse (see
    // ISelfInverseEdit) rather than bytes, the entry keeps the edit, which
    // undo and redo apply again to rect, and a fade of the edit finds the
    // side before by applying it to the layer's.
    void PushDrawSnapshotSubRect(int32_t layerIndex, PixelRect rect,
                                 const std::shared_ptr<const ISelfInverseEdit>& edit, const std::string& description,
                                 std::optional<uint64_t> beforeGeneration = std::nullopt);
    // The layer's current pixels are the after state.
    void PushDrawSnapshotFull(int32_t layerIndex, std::vector<uint8_t> before, std::string description,
                              std::optional<uint64_t> beforeGeneration = std::nullopt);
    void PushDrawSnapshotFull(int32_t layerIndex, std::vector<uint8_t> before, std::vector<uint8_t> after,
                              std::string description, std::optional<uint64_t> beforeGeneration = std::nullopt);
    void PushLayerGeometrySnapshot(int32_t layerIndex, LayerGeometryState before, LayerGeometryState after,
                                   std::string description);
    // The layer's current geometry, pixels and maps are the after state: the
    // entry holds only the other state and trades it with the layer's on every
    // undo and redo, so a large layer is neither copied at the push nor at a
    // history move.
    void PushLayerGeometrySnapshot(int32_t layerIndex, LayerGeometryState before, std::string description);
    void PushVectorSnapshot(int32_t layerIndex, std::vector<VectorShape> beforeShapes,
                            std::vector<VectorShape> afterShapes, std::string description);
    void PushTextSnapshot(uint64_t layerId, const Layer& before, const Layer& after, std::string description);
    void PushTextCreationSnapshot(uint64_t layerId, const Layer& created, std::string description);
    void CommitStructureSnapshot(const LayerList& beforeLayers, bool hadActive, uint64_t activeId,
                                 std::string description);

private:
    LayerIdIndex layerIndex_;

    // The steps after every history move.
    void AfterHistoryMove();
    // Merges a layer-local rectangle, clipped to the layer, into
    // LayerDirtyRects.
    void MergeLayerDirtyRect(const Layer& layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // The active layer's share of a canvas rectangle, grown by pad.
    void ExpandActiveLayerRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t pad);
    void MergeDirtyRect(const PixelRect& rect);
    // Records a fadeable edit, or forgets the last one for a "fade ..." edit.
    void RecordFade(int32_t layerIndex, std::shared_ptr<const std::vector<uint8_t>> before,
                    std::shared_ptr<const std::vector<uint8_t>> after, std::optional<PixelRect> rect,
                    const std::string& description, std::optional<uint64_t> afterGeneration = std::nullopt,
                    const std::shared_ptr<const ISelfInverseEdit>& inverse = nullptr);
};

// A change that records no history entry: the document is modified, and
// stays so through the history until it is saved.
void MarkUnrecordedChange(Document& doc);
// The document is as its file now holds it: the history's current node is
// the saved one.
void MarkSaved(Document& doc);
// A file was written that holds less than the document: the document stays
// as modified as it was, and no step of the history is what that file holds.
void MarkSavedWithLosses(Document& doc);

}  // namespace zamo
