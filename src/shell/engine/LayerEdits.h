#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/BlendMode.h"
#include "document/Layer.h"
#include "document/Rgba.h"
#include "engine/ClipboardRegion.h"
#include "engine/EngineMasks.h"
#include "engine/LayerInfo.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// What AddLayerMask made the mask from; Refused when the layer has one.
enum class AddedLayerMask { Refused, Whole, Selection };

// EngineService's edits of the layer stack and of single layers' properties,
// and the queries the layers panel reads (LayerEdits.cpp). Each edit ends as
// its comment says: a refresh (a recomposite of what is dirty, which raises
// Changed when it published), Changed, or both; "once" is a refresh and
// exactly one Changed.
class LayerEdits : public EngineEditFamily<LayerEdits> {
public:
    // ---- The stack ----
    // Each refreshes.
    uint64_t AddLayer(std::string name);
    uint64_t AddVectorLayer(std::string name);
    uint64_t AddTextLayer(std::string name);
    void DeleteLayer(uint64_t id);
    // The layers with their subtrees as one step; false, nothing done, when
    // none of the ids names a layer or no layer would be left.
    bool DeleteLayers(std::span<const uint64_t> ids);
    // No history; a refresh, then Changed.
    void DuplicateLayer(uint64_t id);
    // Neither refreshes nor raises: the caller refreshes.
    void MoveLayer(uint64_t id, int32_t targetIndex);
    // The layer's subtree as the topmost child of the group; false when
    // refused. Once.
    bool ReparentLayerIntoGroup(uint64_t id, uint64_t groupId);
    // Raises Changed.
    void SetActiveLayer(uint64_t id);
    // The layers panel's own choice of the active layer, which it shows
    // itself: no refresh, no Changed.
    void ChooseActiveLayer(uint64_t id);
    // The layers chosen with the active one (it among them), which the
    // history gives back around each edit of the stack; no refresh, no
    // Changed.
    void ChooseLayers(std::span<const uint64_t> ids);
    const std::vector<uint64_t>& ChosenLayerIds() const;
    // True when any layer's link group changed. Once.
    bool LinkLayers(std::span<const uint64_t> ids);
    bool UnlinkLayers(std::span<const uint64_t> ids);

    // ---- Properties ----
    // The visibility edits refresh once, after the last id; ids that name no
    // layer are skipped.
    void SetLayerVisible(uint64_t id, bool visible);
    void SetLayersVisible(std::span<const uint64_t> ids, bool visible);
    // A refresh, then Changed.
    void SetLayerLocked(uint64_t id, bool locked);
    void SetLayerLockFlags(uint64_t id, LayerLockFlags flags);
    // No history; each refreshes.
    void SetLayerOpacity(uint64_t id, float opacity);
    void SetLayerFillOpacity(uint64_t id, float fillOpacity);
    void SetLayerBlendMode(uint64_t id, BlendMode mode);
    void SetLayerClippingMask(uint64_t id, bool enabled);
    // Raises Changed alone: the pixels do not change.
    void SetLayerColorLabel(uint64_t id, LayerColorLabel label);
    // A mask revealing the selection, or all of the layer without one. Once.
    AddedLayerMask AddLayerMask(uint64_t id);
    // False when nothing changed. Once.
    bool SetLayerMaskEnabled(uint64_t id, bool enabled);
    // The mask taken into a painted layer's alpha, or dropped (false
    // without a mask). Once.
    EngineMasks::MaskApplication ApplyLayerMask(uint64_t id);
    bool DeleteLayerMask(uint64_t id);
    // The layer whose mask the brush and the eraser paint instead of its
    // pixels; none ends it. Raises Changed when it changes. A stroke still
    // held ends first as its own step: it paints what it began on.
    void SetEditingMask(std::optional<uint64_t> id);
    // The same for the stroke that is starting on the mask of the active
    // adjustment layer: no stroke is held yet to end.
    void EditMaskForStroke(uint64_t id);
    // None once that layer or its mask is gone.
    std::optional<uint64_t> EditingMask() const;
    // The layer whose mask the canvas shows alone in place of the image.
    void SetShownMask(std::optional<uint64_t> id);
    std::optional<uint64_t> ShownMask() const;
    // False for an id that names no layer.
    bool GetLayerClippingMask(uint64_t id) const;
    // Sets the name and the modified flag; no history, no refresh, no Changed.
    void RenameLayer(uint64_t id, std::string name);

    // ---- Queries ----
    std::vector<LayerInfo> Layers() const;
    uint64_t ActiveLayerId() const;
    std::optional<LayerType> ActiveLayerType() const;
    std::string ActiveLayerName() const;
    bool IsLayerLocked(uint64_t layerId) const;
    bool IsLayerPositionLocked(uint64_t layerId) const;
    bool IsLayerPaintLocked(uint64_t layerId) const;
    bool IsLayerTransparencyLocked(uint64_t layerId) const;
    // The active layer's pixel at (x, y), or none outside it or without an
    // active layer.
    std::optional<Rgba> PickActiveLayerPixel(float x, float y) const;

    // ---- Clipboard ----
    // The selected part of the active layer (its bounding box, unselected
    // pixels transparent), or the whole layer without a selection.
    std::optional<ClipboardRegion> CopyActiveLayerRegion() const;
    // The copy; an editable layer also loses the copied pixels ("Cut"), or
    // under a transparency lock has them painted lockedColour. Once.
    std::optional<ClipboardRegion> CutActiveLayerRegion(const Rgba& lockedColour);
    // A new raster layer of the pixels above the active one ("Paste"), the
    // selection dropped; once. ArgumentError ("pixels")
    // unless the buffer holds width x height x 4 bytes.
    uint64_t PasteLayerFromPixels(std::string name, std::vector<uint8_t> pixels, uint32_t width, uint32_t height,
                                  float x, float y);

    // ---- Edits with their own history ----
    // What the layers panel, the canvas and the clipboard do: each records
    // its entry in the engine; once.
    uint64_t AddGroup(std::string name);
    // The layers gathered into a new group, 0 when refused; a group
    // dissolved into its parent, false for a layer that is not one.
    uint64_t GroupLayers(std::span<const uint64_t> ids, const std::string& name);
    bool UngroupLayer(uint64_t groupId);
    // The copy's id, 0 when nothing was copied.
    uint64_t DuplicateLayerUndoable(uint64_t id);
    // Each layer copied above itself as one step, the copies chosen; their
    // ids, none when nothing was copied.
    std::vector<uint64_t> DuplicateLayersUndoable(std::span<const uint64_t> ids);
    // False (and nothing raised) for an unknown id, an empty or the same name.
    bool RenameLayerUndoable(uint64_t id, std::string name);
    // The stack into the order topFirst (topmost first); false when it did
    // not change.
    bool ArrangeLayers(std::span<const uint64_t> topFirst, std::string description);
    // The number of layers changed.
    int SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description);
    // The same after a preview (below) that began from the states in
    // `from`: the step records the change from those. Once.
    int SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description,
                            std::span<const std::pair<uint64_t, bool>> from);
    // The layers shown or hidden at once, without history, while a gesture
    // goes on; a refresh.
    void PreviewLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes);

protected:
    LayerEdits() = default;

private:
    // EndHeldGesture when the edit is on the active layer, when it makes
    // another layer active, when it hides the active layer.
    void EndHeldGestureOn(uint64_t id);
    void EndHeldGestureLeaving(uint64_t id);
    void EndHeldGestureBeforeHiding(uint64_t id, bool visible);
    void ChangeEditingMask(std::optional<uint64_t> id);
};

}  // namespace zamo
