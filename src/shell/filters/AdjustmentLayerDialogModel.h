#pragma once

// The dialog of an adjustment layer over the layer's own settings: its
// controls follow the layer's kind, every change shows on the canvas at
// once, Apply records the settings as one entry named after the dialog, and
// Cancel and every other way of closing give the layer its own settings back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "shell/filters/AdjustmentLayerControls.h"

namespace zamo {

class EngineService;

class AdjustmentLayerDialogModel {
public:
    static constexpr int PreferredWidth = 400;

    // None for a layer that is gone, no adjustment layer or a curves layer.
    static std::shared_ptr<AdjustmentLayerDialogModel> Open(std::shared_ptr<EngineService> engine, uint64_t layerId);
    AdjustmentLayerDialogModel(std::shared_ptr<EngineService> engine, uint64_t layerId, Adjustment own,
                               AdjustmentLayerForm form);
    AdjustmentLayerDialogModel(const AdjustmentLayerDialogModel&) = delete;
    AdjustmentLayerDialogModel& operator=(const AdjustmentLayerDialogModel&) = delete;

    const std::string& Title() const { return form_.Title; }
    uint64_t LayerId() const { return layerId_; }
    const std::vector<AdjustmentControl>& Controls() const { return form_.Controls; }
    // The content's height: a row per control, more for a slider or the strip.
    int PreferredHeight() const;

    double Value(size_t index) const;
    // A slider's value kept inside its range and whole, a choice's inside its
    // options; previews the settings when they changed. Raises ValuesChanged
    // on any change, since one control may move others (a page, a range).
    void SetValue(size_t index, double value);
    std::pair<double, double> Range(size_t index) const;
    bool IsEnabled(size_t index) const;
    std::string ValueText(size_t index) const;
    // A colour swatch's colour as 0xAARRGGBB (opaque) and the colour picked
    // for it; the alpha is ignored.
    uint32_t Color(size_t index) const;
    void SetColor(size_t index, uint32_t argb);
    // Reset: the settings a new layer of the kind is made with, which leave
    // the canvas as it was, shown at once; Cancel still gives the layer its
    // own settings back. Raises ValuesChanged.
    void ResetValues();
    // A gradient map's colour at each input (0xRRGGBB).
    std::vector<uint32_t> GradientColors() const;

    const Adjustment& Settings() const { return state_.Settings; }
    const Adjustment& Own() const { return state_.Opened; }

    // Records the settings as one entry (nothing when they are the layer's
    // own) and asks to close.
    void Apply();
    // Puts the layer back and asks to close.
    void Cancel();
    // Every other way of closing: unless applied, the layer goes back. Runs once.
    void CloseForHost();
    // Applied with settings other than the layer's own.
    bool IsApplied() const { return applied_; }

    Event<> ValuesChanged;
    Event<> RequestClose;

private:
    void Restore();

    std::shared_ptr<EngineService> engine_;
    uint64_t layerId_;
    AdjustmentLayerForm form_;
    AdjustmentLayerState state_;
    bool previewed_ = false;
    bool applied_ = false;
    bool closed_ = false;
};

}  // namespace zamo
