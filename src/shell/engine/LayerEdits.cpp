/*
 * Changes the layer stack, layer properties, masks and visibility, moves pixels to and from the
 * clipboard, and answers queries about the layers. Because a held stroke paints the active layer,
 * an edit first settles whether that stroke must end: many stack edits end it outright, lock and
 * mask edits only when they touch the active layer, and opacity or blend changes let it go on. The
 * work is mostly done by the parts of the engine behind Core(). A few methods write to the
 * Document themselves and then also have to report the change to the renderer or mark the
 * document.
 */
#include "shell/engine/LayerEdits.h"

#include <cmath>

#include "core/Numerics.h"
#include "document/ChosenLayers.h"
#include "shell/engine/EngineEditing.h"

// The layer stack and single layers' properties: each edit forwards to the
// engine, then refreshes the presentation, raises Changed, or both.
namespace zamo {

// ---- The stack ----

uint64_t LayerEdits::AddLayer(std::string name) {
    EndHeldGesture();
    const uint64_t id = Core().LayerList().AddLayer(std::move(name));
    Refresh();
    return id;
}

uint64_t LayerEdits::AddVectorLayer(std::string name) {
    EndHeldGesture();
    const uint64_t id = Core().LayerList().AddVectorLayer(std::move(name));
    Refresh();
    return id;
}

uint64_t LayerEdits::AddTextLayer(std::string name) {
    EndHeldGesture();
    const uint64_t id = Core().LayerList().AddTextLayer(std::move(name));
    Refresh();
    return id;
}

void LayerEdits::DeleteLayer(uint64_t id) {
    EndHeldGesture();
    Core().LayerList().DeleteLayer(id);
    Refresh();
}

bool LayerEdits::DeleteLayers(std::span<const uint64_t> ids) {
    const Document& document = Core().GetDocument();
    // Counts whole subtrees, not just the ids given. In a document of 5 layers, choosing a group
    // with 2 children gives 3 and the delete goes ahead; a group with 4 children gives 5, which
    // would leave nothing, so it is refused.
    const size_t removing = ChosenLayers::RemovedCount(document, ids);
    // Checked before EndHeldGesture, so a refused request does not cut off a stroke.
    if (removing == 0 || removing >= document.Layers.size()) return false;
    EndHeldGesture();
    Core().LayerList().DeleteLayers(ids);
    Refresh();
    return true;
}

void LayerEdits::DuplicateLayer(uint64_t id) {
    EndHeldGesture();
    Core().LayerList().DuplicateLayer(id);
    RefreshAndNotify();
}

void LayerEdits::MoveLayer(uint64_t id, int32_t targetIndex) {
    EndHeldGesture();
    Core().LayerList().MoveLayer(id, targetIndex);
}

bool LayerEdits::ReparentLayerIntoGroup(uint64_t id, uint64_t groupId) {
    EndHeldGesture();
    const bool moved = Core().LayerList().ReparentLayer(id, true, groupId);
    RefreshAndNotifyOnce();
    return moved;
}

void LayerEdits::SetActiveLayer(uint64_t id) {
    // Must come before SetActiveLayer: the helper compares id with the layer that is active now,
    // and after the switch the two would match and the stroke would never be ended. Choosing the
    // layer that is already active keeps the stroke going.
    EndHeldGestureLeaving(id);
    Core().LayerList().SetActiveLayer(id);
    Notify();
}

void LayerEdits::ChooseActiveLayer(uint64_t id) {
    EndHeldGestureLeaving(id);
    Core().LayerList().SetActiveLayer(id);
}

void LayerEdits::ChooseLayers(std::span<const uint64_t> ids) {
    // Replaces the whole list, so an empty span clears it. The span must not view ChosenLayerIds()
    // itself, since a vector cannot be assigned from its own range.
    Core().MutableDocument().ChosenLayerIds.assign(ids.begin(), ids.end());
}

// Refers to the document's own list, which the next ChooseLayers overwrites; copy it to keep an
// earlier choice.
const std::vector<uint64_t>& LayerEdits::ChosenLayerIds() const { return Core().GetDocument().ChosenLayerIds; }

bool LayerEdits::LinkLayers(std::span<const uint64_t> ids) {
    const bool linked = Core().LayerList().LinkLayers(ids);
    RefreshAndNotifyOnce();
    return linked;
}

bool LayerEdits::UnlinkLayers(std::span<const uint64_t> ids) {
    const bool unlinked = Core().LayerList().UnlinkLayers(ids);
    RefreshAndNotifyOnce();
    return unlinked;
}

// ---- Properties ----

void LayerEdits::SetLayerVisible(uint64_t id, bool visible) {
    // The span views the parameter itself, so it is valid only for the length of this call.
    SetLayersVisible(std::span<const uint64_t>(&id, 1), visible);
}

void LayerEdits::SetLayersVisible(std::span<const uint64_t> ids, bool visible) {
    // Every gesture that has to end does so before the pending strokes are committed below, so
    // that a stroke queued by that ending is committed with them and still precedes the visibility
    // entries.
    for (const uint64_t id : ids) EndHeldGestureBeforeHiding(id, visible);
    // The visibility entries go to the history directly, so no queued
    // stroke may land after them.
    Core().History().CommitPendingStrokeHistory();
    Document& document = Core().MutableDocument();
    for (const uint64_t id : ids) {
        const int32_t index = document.LayerIndexById(id);
        if (index == -1) continue;
        document.SetLayerVisible(index, visible);
        // The document was changed directly, so the renderer has to be told for each layer that
        // its properties are different now.
        Core().Rendering().BumpLayerPropertyGeneration(id);
    }
    Refresh();
}

// A lock changes no pixel, but a locked text or vector layer is no longer
// drawn at the display scale, so the composite may have to take it back.
void LayerEdits::SetLayerLocked(uint64_t id, bool locked) {
    EndHeldGestureOn(id);
    Core().Masks().LockLayer(id, locked);
    Refresh();
    Notify();
}

void LayerEdits::SetLayerLockFlags(uint64_t id, LayerLockFlags flags) {
    EndHeldGestureOn(id);
    Core().Masks().SetLayerLockFlags(id, flags);
    Refresh();
    Notify();
}

void LayerEdits::SetLayerOpacity(uint64_t id, float opacity) {
    // A held stroke goes on here: opacity affects how the layer is composited, not what the stroke
    // may paint.
    Core().LayerProperties().SetLayerOpacity(id, opacity);
    Refresh();
}

void LayerEdits::SetLayerFillOpacity(uint64_t id, float fillOpacity) {
    Core().LayerProperties().SetLayerFillOpacity(id, fillOpacity);
    Refresh();
}

void LayerEdits::SetLayerBlendMode(uint64_t id, BlendMode mode) {
    Core().LayerProperties().SetLayerBlendMode(id, mode);
    Refresh();
}

void LayerEdits::SetLayerClippingMask(uint64_t id, bool enabled) {
    Core().LayerProperties().SetLayerClippingMask(id, enabled);
    Refresh();
}

void LayerEdits::SetLayerColorLabel(uint64_t id, LayerColorLabel label) {
    Core().LayerProperties().SetLayerColorLabel(id, label);
    Notify();
}

AddedLayerMask LayerEdits::AddLayerMask(uint64_t id) {
    EndHeldGestureOn(id);
    const auto& selection = Core().Selection().GetSelectionMask();
    // A selection mask that is absent and one that is empty count alike: both lead to a mask over
    // the whole layer. The answer is kept for the result below, so the selection is not read again
    // after the refresh.
    const bool fromSelection = selection && !selection->empty();
    const bool added = fromSelection ? Core().Masks().AddLayerMask(id, std::span<const uint8_t>(*selection))
                                     : Core().Masks().AddLayerMask(id);
    RefreshAndNotifyOnce();
    // Tested before the source of the mask, so a layer that refuses a mask reports Refused even
    // when there is a selection.
    if (!added) return AddedLayerMask::Refused;
    return fromSelection ? AddedLayerMask::Selection : AddedLayerMask::Whole;
}

EngineMasks::MaskApplication LayerEdits::ApplyLayerMask(uint64_t id) {
    EndHeldGestureOn(id);
    const EngineMasks::MaskApplication applied = Core().Masks().ApplyLayerMask(id);
    RefreshAndNotifyOnce();
    return applied;
}

bool LayerEdits::DeleteLayerMask(uint64_t id) {
    EndHeldGestureOn(id);
    const bool deleted = Core().Masks().DeleteLayerMask(id);
    RefreshAndNotifyOnce();
    return deleted;
}

void LayerEdits::SetEditingMask(std::optional<uint64_t> id) {
    // Asking for the mask already being edited returns here, so it neither ends a stroke nor
    // raises Changed.
    if (Core().Masks().EditingMask() == id) return;
    EndHeldGesture();
    ChangeEditingMask(id);
}

void LayerEdits::EditMaskForStroke(uint64_t id) {
    // An empty optional differs from any id, so this also switches when no mask was being edited.
    if (Core().Masks().EditingMask() != id) ChangeEditingMask(id);
}

void LayerEdits::ChangeEditingMask(std::optional<uint64_t> id) {
    Core().Masks().SetEditingMask(id);
    RefreshAndNotify();
}

std::optional<uint64_t> LayerEdits::EditingMask() const { return Core().Masks().EditingMask(); }

void LayerEdits::SetShownMask(std::optional<uint64_t> id) {
    // Only what the canvas shows is at stake, so a held stroke is left running, and an unchanged
    // choice causes no redraw.
    if (Core().Masks().ShownMask() == id) return;
    Core().Masks().SetShownMask(id);
    RefreshAndNotify();
}

std::optional<uint64_t> LayerEdits::ShownMask() const { return Core().Masks().ShownMask(); }

bool LayerEdits::SetLayerMaskEnabled(uint64_t id, bool enabled) {
    EndHeldGestureOn(id);
    // The engine keeps the opposite flag, so enabling the mask passes false for disabled.
    const bool changed = Core().Masks().SetLayerMaskDisabled(id, !enabled);
    RefreshAndNotifyOnce();
    return changed;
}

bool LayerEdits::GetLayerClippingMask(uint64_t id) const {
    const Layer* layer = Core().GetDocument().GetLayerById(id);
    return layer && layer->ClippingMask;
}

void LayerEdits::RenameLayer(uint64_t id, std::string name) {
    Document& document = Core().MutableDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    if (!layer) return;
    layer->Name = std::move(name);
    // The name was written without the engine's history, so the document has to be marked here;
    // otherwise nothing would tell that it changed.
    MarkUnrecordedChange(document);
}

// ---- Queries ----

std::vector<LayerInfo> LayerEdits::Layers() const { return Core().LayerList().LayerInfos(); }

uint64_t LayerEdits::ActiveLayerId() const { return Core().LayerList().ActiveLayerId(); }

std::optional<LayerType> LayerEdits::ActiveLayerType() const {
    const Layer* layer = Core().GetDocument().ActiveLayerRef();
    // No active layer gives no value here, while ActiveLayerName answers with an empty string,
    // which a layer without a name would give as well.
    if (!layer) return std::nullopt;
    return layer->Type;
}

std::string LayerEdits::ActiveLayerName() const {
    const Layer* layer = Core().GetDocument().ActiveLayerRef();
    return layer ? layer->Name : std::string();
}

bool LayerEdits::IsLayerLocked(uint64_t layerId) const { return Core().Masks().IsLayerLocked(layerId); }
bool LayerEdits::IsLayerPositionLocked(uint64_t layerId) const { return Core().Masks().IsLayerPositionLocked(layerId); }
bool LayerEdits::IsLayerPaintLocked(uint64_t layerId) const { return Core().Masks().IsLayerPaintLocked(layerId); }
bool LayerEdits::IsLayerTransparencyLocked(uint64_t layerId) const {
    return Core().Masks().IsLayerTransparencyLocked(layerId);
}

std::optional<Rgba> LayerEdits::PickActiveLayerPixel(float x, float y) const {
    const Layer* layer = Core().GetDocument().ActiveLayerRef();
    if (!layer) return std::nullopt;
    Rgba pixel{};
    // Rounding down keeps points just outside the layer outside: x = -0.5 becomes -1, where a
    // plain cast would give 0 and pick an edge pixel, while 3.7 becomes 3. The saturating cast
    // holds huge coordinates at the int32_t limits, since converting an out-of-range float
    // directly is undefined.
    if (!layer->TryGetPixel(SaturatingCast<int32_t>(std::floor(x)), SaturatingCast<int32_t>(std::floor(y)), pixel))
        return std::nullopt;
    return pixel;
}

// ---- Clipboard ----

std::optional<ClipboardRegion> LayerEdits::CopyActiveLayerRegion() const {
    return Core().Clipboard().CopyActiveLayerRegion();
}

std::optional<ClipboardRegion> LayerEdits::CutActiveLayerRegion(const Rgba& lockedColour) {
    std::optional<ClipboardRegion> region = Core().Clipboard().CutActiveLayerRegion(lockedColour);
    // Runs even when no region came back, so Changed does not prove that something was cut.
    RefreshAndNotifyOnce();
    return region;
}

uint64_t LayerEdits::PasteLayerFromPixels(std::string name, std::vector<uint8_t> pixels, uint32_t width,
                                          uint32_t height, float x, float y) {
    EndHeldGesture();
    const uint64_t id = Core().Clipboard().AddLayerFromPixels(std::move(name), std::move(pixels), width, height, x, y);
    // Cleared only once the layer exists: if the pixels are rejected with an exception, the
    // selection survives. It also comes before the refresh, so the new layer and the dropped
    // selection appear together.
    Core().Selection().ClearSelection();
    RefreshAndNotifyOnce();
    return id;
}

// ---- Edits with their own history ----

uint64_t LayerEdits::AddGroup(std::string name) {
    EndHeldGesture();
    const uint64_t id = Core().LayerList().AddGroup(std::move(name));
    RefreshAndNotifyOnce();
    return id;
}

uint64_t LayerEdits::GroupLayers(std::span<const uint64_t> ids, const std::string& name) {
    EndHeldGesture();
    const uint64_t id = Core().LayerList().GroupLayers(ids, name);
    RefreshAndNotifyOnce();
    return id;
}

bool LayerEdits::UngroupLayer(uint64_t groupId) {
    EndHeldGesture();
    const bool dissolved = Core().LayerList().UngroupLayer(groupId);
    RefreshAndNotifyOnce();
    return dissolved;
}

uint64_t LayerEdits::DuplicateLayerUndoable(uint64_t id) {
    EndHeldGesture();
    const uint64_t copy = Core().LayerList().DuplicateLayerUndoable(id);
    RefreshAndNotifyOnce();
    return copy;
}

std::vector<uint64_t> LayerEdits::DuplicateLayersUndoable(std::span<const uint64_t> ids) {
    EndHeldGesture();
    std::vector<uint64_t> copies = Core().LayerList().DuplicateLayersUndoable(ids);
    RefreshAndNotifyOnce();
    return copies;
}

bool LayerEdits::RenameLayerUndoable(uint64_t id, std::string name) {
    const bool renamed = Core().LayerList().RenameLayer(id, std::move(name));
    // A refused name raises nothing, unlike the grouping and duplicating edits above, which
    // refresh whatever the engine answers.
    if (renamed) RefreshAndNotifyOnce();
    return renamed;
}

bool LayerEdits::ArrangeLayers(std::span<const uint64_t> topFirst, std::string description) {
    EndHeldGesture();
    const bool moved = Core().LayerList().ArrangeLayers(topFirst, std::move(description));
    RefreshAndNotifyOnce();
    return moved;
}

// A stroke paints the active layer. An edit of the stack moves it, takes it
// away or makes another layer active; a lock or the hiding of the layer
// itself stops what it may paint. Either way the stroke ends before the
// edit, and the rest of the drag paints nothing.
void LayerEdits::EndHeldGestureOn(uint64_t id) {
    // Compares with the layer active at this moment, so callers run it before their own edit
    // reaches the engine.
    if (id == ActiveLayerId()) EndHeldGesture();
}

void LayerEdits::EndHeldGestureLeaving(uint64_t id) {
    // The reverse test of EndHeldGestureOn: the stroke ends when the id names a layer other than
    // the active one.
    if (id != ActiveLayerId()) EndHeldGesture();
}

void LayerEdits::EndHeldGestureBeforeHiding(uint64_t id, bool visible) {
    // Showing a layer takes nothing away from a stroke, so only hiding is passed on.
    if (!visible) EndHeldGestureOn(id);
}

int LayerEdits::SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description) {
    // Each pair is judged by itself. With layer 9 active, the changes (7, true) and (9, false) end
    // the gesture at the second pair, and the first has no effect on it.
    for (const auto& [id, visible] : changes) EndHeldGestureBeforeHiding(id, visible);
    const int changed = Core().LayerList().SetLayersVisibility(changes, std::move(description));
    RefreshAndNotifyOnce();
    return changed;
}

// Rewinds to the states in from, then makes the recorded change. Say a layer was visible and the
// preview hid it: without the rewind the engine would go from hidden to hidden and find no change,
// while with it the step runs from visible to hidden. The rewind calls the engine directly rather
// than this class's PreviewLayersVisibility, whose refresh would make the old state flash up.
int LayerEdits::SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description,
                                    std::span<const std::pair<uint64_t, bool>> from) {
    // Back where the preview began, unseen, so the step holds the whole change.
    Core().LayerList().PreviewLayersVisibility(from);
    return SetLayersVisibility(changes, std::move(description));
}

void LayerEdits::PreviewLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes) {
    // Hiding the active layer ends its stroke even in a preview, and showing the layer again later
    // does not resume it.
    for (const auto& [id, visible] : changes) EndHeldGestureBeforeHiding(id, visible);
    Core().LayerList().PreviewLayersVisibility(changes);
    Refresh();
}

}  // namespace zamo
