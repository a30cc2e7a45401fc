#pragma once

// The dialogs of adjustment layers: the slider dialog of the adjustments
// over a layer's own settings, on the scale the layer keeps them, the canvas
// following each slider and OK recording one entry.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Adjustment.h"
#include "shell/filters/AdjustmentSchemas.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class EngineService;
class IApplicationDialogHost;

namespace AdjustmentLayerDialogs {

// The kinds Layer > New Adjustment Layer makes, by the filter id of the
// adjustment of the same name ("curves", "hue_saturation",
// "brightness_contrast", "vibrance", "black_and_white", "color_balance",
// "photo_filter", "gradient_map"); none for another.
std::optional<AdjustmentKind> KindOfFilterId(std::string_view filterId);
// The name of a new layer of the kind ("Curves", "Hue/Saturation" ...), to
// which a number is added.
std::string LayerBaseName(AdjustmentKind kind);

// The sliders of a layer's settings, opening at them, and the settings the
// sliders' values give (the layer's others as they were).
struct LayerSliders {
    AdjustmentSchema Schema;
    std::function<Adjustment(const std::vector<double>&)> Settings;
};

// None for a kind without sliders (curves has its own dialog; gradient maps,
// channel mixers and selective colour are not edited here).
std::optional<LayerSliders> SlidersFor(const Adjustment& adjustment);

// The layer's dialog: each slider shows on the canvas at once, OK records
// the settings as one entry named after the dialog, Cancel and every other
// way of closing give the layer its own settings back. Completes with
// whether the settings changed; false at once for a layer that is gone, no
// adjustment layer or one without sliders.
Task<bool> EditAsync(IApplicationDialogHost& dialogs, std::shared_ptr<EngineService> engine, uint64_t layerId);

}  // namespace AdjustmentLayerDialogs

}  // namespace zamo
