#pragma once

#include "document/Layer.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AnnouncedValues.h"

namespace zamo {

class LayersViewModel;

// The selected layer's lock as the layers panel shows it.
#define ZAMO_LAYER_LOCKS_COMMANDS(C) \
    C(RelayCommand<>, ToggleSelectedLayerLockedCommand, ToggleSelectedLayerLocked, nullptr)

// The lock of the layers panel's selected layer: Locked is the layer's lock
// as a whole; the three aspects are bits of its effective lock flags.
// Setting an aspect writes the flags as one "Lock Layer" step, which marks
// the layer locked while any is set. Without a selection they read unlocked
// and writes change nothing.
class LayerLocksViewModel final : public FeatureViewModel {
public:
    LayerLocksViewModel(EditorContext& context, LayersViewModel& layers);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_LOCKS_COMMANDS, LayerLocksViewModel)

public:
    void Register(BindingRegistry& registry) override;

    bool SelectedLayerLocked() const;
    void SetSelectedLayerLocked(bool locked);
    void ToggleSelectedLayerLocked() { SetSelectedLayerLocked(!SelectedLayerLocked()); }
    LayerLockFlags ReadSelectedLayerEffectiveLockFlags() const;
    bool SelectedLayerLockTransparency() const { return HasSelectedLayerLock(LayerLockFlags::Transparency); }
    bool SelectedLayerLockPaint() const { return HasSelectedLayerLock(LayerLockFlags::Paint); }
    bool SelectedLayerLockPosition() const { return HasSelectedLayerLock(LayerLockFlags::Position); }
    void SetSelectedLayerLockTransparency(bool on) { SetSelectedLayerLockAspect(LayerLockFlags::Transparency, on); }
    void SetSelectedLayerLockPaint(bool on) { SetSelectedLayerLockAspect(LayerLockFlags::Paint, on); }
    void SetSelectedLayerLockPosition(bool on) { SetSelectedLayerLockAspect(LayerLockFlags::Position, on); }
    void SetSelectedLayerLockAspect(LayerLockFlags aspect, bool enabled);
    // Announces the lock and its aspects: all of them after an edit here
    // (a refused one snaps the switch back), else those that changed (after
    // another layer was chosen or the document changed).
    void RaiseSelectedLayerLockFlags(bool all = true);

private:
    bool HasSelectedLayerLock(LayerLockFlags aspect) const;

    LayersViewModel& layers_;
    AnnouncedValues announced_;
};

}  // namespace zamo
