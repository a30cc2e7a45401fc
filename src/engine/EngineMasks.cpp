#include "engine/EngineMasks.h"

#include "core/Errors.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

// The list position a mask or lock entry acts on: that of the layer it was
// recorded for, so that unrecorded moves cannot send it to another layer,
// and the recorded position only once no layer has the id.
int32_t EntryPosition(const LayerList& layers, uint64_t id, int32_t recorded) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->Id == id) return static_cast<int32_t>(i);
    return recorded;
}

Layer* LayerAt(const LayerList& layers, int32_t position) {
    if (position < 0 || static_cast<size_t>(position) >= layers.size()) return nullptr;
    return layers[static_cast<size_t>(position)].get();
}

struct LockState {
    bool Locked = false;
    LayerLockFlags Flags = LayerLockFlags::None;
};

}  // namespace

bool EngineMasks::HasLock(const Layer* layer, LayerLockFlags bit) {
    if (!layer) return false;
    if (layer->Locked && layer->LockFlags == LayerLockFlags::None) return true;
    return (layer->EffectiveLockFlags() & bit) != LayerLockFlags::None;
}

void EngineMasks::ApplyLayerMaskState(LayerList& layers, int32_t position,
                                      const std::optional<std::vector<uint8_t>>& mask,
                                      const std::optional<LayerMaskBounds>& bounds, uint8_t defaultColor,
                                      bool disabled) {
    Layer* layer = LayerAt(layers, position);
    if (!layer) return;
    layer->Mask = mask;
    layer->MaskBounds = bounds;
    layer->MaskDefaultColor = defaultColor;
    layer->MaskDisabled = disabled;
}

bool EngineMasks::AddLayerMask(uint64_t id, std::optional<std::span<const uint8_t>> mask) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    const int32_t position = document.LayerIndexById(id);
    if (!layer || layer->Mask || document.Width <= 0 || document.Height <= 0 || position < 0) return false;
    const int64_t count = int64_t{document.Width} * document.Height;
    if (count > INT32_MAX) throw OverflowError("The canvas has too many pixels for a layer mask.");

    struct MaskState {
        std::optional<std::vector<uint8_t>> Mask;
        std::optional<LayerMaskBounds> Bounds;
        uint8_t DefaultColor = 0;
        bool Disabled = false;
    };
    auto before = std::make_shared<const MaskState>(
        MaskState{layer->Mask, layer->MaskBounds, layer->MaskDefaultColor, layer->MaskDisabled});
    MaskState added;
    if (mask && static_cast<int64_t>(mask->size()) == count) {
        added.Mask = std::vector<uint8_t>(mask->begin(), mask->end());
        added.DefaultColor = 0;
    } else {
        added.Mask = std::vector<uint8_t>(static_cast<size_t>(count), 255);
        added.DefaultColor = 255;
    }
    added.Bounds = LayerMaskBounds{0, 0, document.Height, document.Width};
    auto after = std::make_shared<const MaskState>(std::move(added));

    ApplyLayerMaskState(document.Layers, position, after->Mask, after->Bounds, after->DefaultColor, false);
    engine_.MarkDocumentChanged();
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    auto apply = [id, position](const MaskState& state, LayerList& layers) {
        ApplyLayerMaskState(layers, EntryPosition(layers, id, position), state.Mask, state.Bounds, state.DefaultColor,
                            state.Disabled);
    };
    document.PushAction([apply, before](LayerList& layers) { apply(*before, layers); },
                        [apply, after](LayerList& layers) { apply(*after, layers); }, "Add Layer Mask", 0);
    return true;
}

bool EngineMasks::SetLayerMaskDisabled(uint64_t id, bool disabled) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    const int32_t position = document.LayerIndexById(id);
    if (!layer || !layer->Mask || layer->MaskDisabled == disabled || position < 0) return false;
    layer->MaskDisabled = disabled;
    engine_.MarkDocumentChanged();
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    auto set = [id, position](bool value, LayerList& layers) {
        if (Layer* target = LayerAt(layers, EntryPosition(layers, id, position))) target->MaskDisabled = value;
    };
    document.PushAction([set, disabled](LayerList& layers) { set(!disabled, layers); },
                        [set, disabled](LayerList& layers) { set(disabled, layers); },
                        disabled ? "Disable Layer Mask" : "Enable Layer Mask", 0);
    return true;
}

namespace {

void PushLockEntry(Document& document, uint64_t id, int32_t position, LockState before, LockState after) {
    auto apply = [id, position](const LockState& state, LayerList& layers) {
        if (Layer* target = LayerAt(layers, EntryPosition(layers, id, position))) {
            target->Locked = state.Locked;
            target->LockFlags = state.Flags;
        }
    };
    document.PushAction([apply, before](LayerList& layers) { apply(before, layers); },
                        [apply, after](LayerList& layers) { apply(after, layers); }, "Lock Layer", 0);
}

}  // namespace

void EngineMasks::LockLayer(uint64_t id, bool locked) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    if (!layer) return;
    if (layer->Locked == locked && (locked || layer->LockFlags == LayerLockFlags::None)) return;
    const int32_t position = document.LayerIndexById(id);
    if (position < 0) return;
    const LockState before{layer->Locked, layer->LockFlags};
    const LockState after{locked, locked ? layer->LockFlags : LayerLockFlags::None};
    layer->Locked = after.Locked;
    layer->LockFlags = after.Flags;
    document.Modified = true;
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    PushLockEntry(document, id, position, before, after);
}

bool EngineMasks::SetLayerLockFlags(uint64_t id, LayerLockFlags flags) {
    Document& document = engine_.RecordingDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    if (!layer) return false;
    const bool locked = flags != LayerLockFlags::None;
    if (layer->LockFlags == flags && layer->Locked == locked) return false;
    const int32_t position = document.LayerIndexById(id);
    if (position < 0) return false;
    const LockState before{layer->Locked, layer->LockFlags};
    layer->LockFlags = flags;
    layer->Locked = locked;
    document.Modified = true;
    engine_.Rendering().BumpLayerPropertyGeneration(id);
    PushLockEntry(document, id, position, before, {locked, flags});
    return true;
}

bool EngineMasks::IsLayerLocked(uint64_t layerId) const {
    const Layer* layer = engine_.GetDocument().GetLayerById(layerId);
    return layer && (layer->Locked || layer->EffectiveLockFlags() == LayerLockFlags::All);
}

bool EngineMasks::IsLayerPositionLocked(uint64_t layerId) const {
    return HasLock(engine_.GetDocument().GetLayerById(layerId), LayerLockFlags::Position);
}

bool EngineMasks::IsLayerPaintLocked(uint64_t layerId) const {
    return HasLock(engine_.GetDocument().GetLayerById(layerId), LayerLockFlags::Paint);
}

bool EngineMasks::IsLayerTransparencyLocked(uint64_t layerId) const {
    return HasLock(engine_.GetDocument().GetLayerById(layerId), LayerLockFlags::Transparency);
}

}  // namespace zamo
